#pragma once
// The math toolbar: one button per palette group of the symbol catalogue.
// Resting the pointer on a button for 100 ms, or pressing it, opens its
// palette and keeps the button down while the palette shows; a symbol chosen
// there goes to the main frame as WM_BAR_COMMAND.

#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "controls/CommandRouting.h"
#include "platform/WindowMessages.h"

namespace tq {

class CMathToolBarButtonWnd;

// A palette's symbol was clicked: to its toolbar, wParam the group button's
// command and lParam the symbol's command; from the toolbar to the main
// frame, wParam the symbol's command and lParam 0.
inline constexpr WindowMessageId WM_BAR_COMMAND = MessageInRange(MessageRange::kBarsUi, 0);

class CMathToolBar : public QToolBar, private CommandRouting {
public:
    static constexpr std::int32_t kToolBar = 148;
    static constexpr int kHoverDelayMs = 100;

    // A group button: its command, its palette's columns and its group.
    struct Group {
        std::int32_t command;
        int columns;
        std::int32_t group;
    };
    static const std::array<Group, 6>& Groups();

    CMathToolBar();
    ~CMathToolBar() override;
    CMathToolBar(const CMathToolBar&) = delete;
    CMathToolBar& operator=(const CMathToolBar&) = delete;

    // The window that receives the chosen symbols.
    void SetOwner(WindowHandle owner) { owner_ = owner; }
    // The buttons of toolbar 148 and their palettes; false when its data is
    // missing or malformed.
    bool Create(int imageSize);

    QToolButton* ButtonOf(std::int32_t command) const;
    // Null for a command without a palette.
    CMathToolBarButtonWnd* PaletteOf(std::int32_t command) const;
    // The palette showing; null when none is.
    CMathToolBarButtonWnd* OpenPalette() const;

    // Opens the command's palette below its button, the button held down;
    // returns at once. Another open palette closes first.
    void ShowPalette(std::int32_t command);
    // The palette's symbol was chosen: it closes, its button comes up and
    // the symbol's command is posted to the owner.
    void OnSymbolChosen(std::int32_t buttonCommand, std::int32_t symbolCommand);
    // The palette is to close: it does unless the pointer is on its button.
    void OnPaletteClose(std::int32_t buttonCommand, QPoint cursor);
    // A palette closed: its button comes up.
    void OnPaletteClosed(std::int32_t buttonCommand);

    // The rest on a button and what it does when it ends.
    QTimer& HoverTimer() { return hoverTimer_; }
    void OnHoverTimer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Handles(std::int32_t command) const override;
    void Run(std::int32_t command) override;

    WindowHandle owner_;
    std::map<std::int32_t, std::unique_ptr<CMathToolBarButtonWnd>> palettes_;
    QTimer hoverTimer_;
    std::int32_t hoverCommand_ = 0;
};

}  // namespace tq
