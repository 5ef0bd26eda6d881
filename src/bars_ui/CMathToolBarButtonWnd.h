#pragma once
// A math palette: a borderless grid of one catalogue group's images beside
// its toolbar button. A click on a cell with a symbol hands that symbol's
// command to the toolbar; leaving the palette for half a second (unless the
// pointer rests on its button) or a click outside it closes it. Showing it
// returns at once: no event loop of its own runs.

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "bars_ui/PaletteLayout.h"
#include "catalogue/NodeSymbol.h"

namespace tq {

class CMathToolBar;

class CMathToolBarButtonWnd : public QWidget {
public:
    static constexpr int kLeaveDelayMs = 500;

    // The palette of catalogue group `group` for the button of
    // `buttonCommand`, in `columns` columns.
    CMathToolBarButtonWnd(CMathToolBar& owner, std::int32_t group, std::int32_t buttonCommand,
                          int columns);
    ~CMathToolBarButtonWnd() override;
    CMathToolBarButtonWnd(const CMathToolBarButtonWnd&) = delete;
    CMathToolBarButtonWnd& operator=(const CMathToolBarButtonWnd&) = delete;

    // Shown below the button whose bottom-left corner is at `x`, `y` of the
    // screen (above it, or shifted left, where the available area ends).
    void Show(int x, int y, int buttonHeight);
    void ClosePalette();

    std::int32_t ButtonCommand() const { return buttonCommand_; }
    const std::vector<NodeSymbol>& Symbols() const { return symbols_; }
    const PaletteLayout& Layout() const { return layout_; }
    // The highlighted symbol; nothing when the pointer is on none.
    std::optional<int> HoverIndex() const { return hover_; }

    // The leave delay and what it does when it ends: the palette closes
    // unless the pointer is on it or on its button.
    QTimer& LeaveTimer() { return leaveTimer_; }
    void OnLeaveTimer();
    // Where the pointer is on the screen (tests place it).
    void SetCursorSource(std::function<QPoint()> cursor) { cursor_ = std::move(cursor); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // A click anywhere else while it shows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetHover(std::optional<int> index);

    CMathToolBar& owner_;
    std::int32_t buttonCommand_;
    std::vector<NodeSymbol> symbols_;
    std::vector<QImage> images_;
    PaletteLayout layout_;
    std::optional<int> hover_;
    QTimer leaveTimer_;
    std::function<QPoint()> cursor_;
};

}  // namespace tq
