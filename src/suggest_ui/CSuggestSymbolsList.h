#pragma once
// The list inside the suggestion popup: one row per offered entry, names as
// a group icon and their text (or the description they matched through),
// structures as an icon and their palette image, the selected row framed.
// Rows point at entries of the shared list and are measured once, as they
// come in. A click on a row or Enter accepts the selection; Up and Down
// move it. It scrolls by rows with its own scroll bar.

#include <QImage>
#include <QScrollBar>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "catalogue/NodeSymbol.h"
#include "suggest/SuggestRowGeometry.h"

namespace tq {

class CSuggestSymbolsList final : public QWidget {
public:
    static constexpr std::int32_t kScrollBarId = 102;

    explicit CSuggestSymbolsList(QWidget* parent = nullptr);

    // The row already showing an entry of the same kind, command id and
    // name, else a new row for `entry`; the entry listed.
    NodeSymbol* AddItem(NodeSymbol* entry);
    void Clear();
    // Drops the rows showing `entry`; the index of the first, or -1.
    std::int32_t RemoveEntry(const NodeSymbol& entry);

    std::int32_t GetCount() const { return static_cast<std::int32_t>(entries_.size()); }
    // Null outside the rows.
    NodeSymbol* GetItem(std::int32_t index) const;
    std::int32_t IndexOf(const NodeSymbol* entry) const;
    std::int32_t GetCurSel() const { return selection_; }
    // Selects a row and scrolls it into view; nothing for the current
    // selection or an index outside the rows.
    void SetCurSel(std::int32_t index);
    std::int32_t GetMaxItemWidth() const;
    std::int32_t GetTotalHeight() const { return Rows().Total(); }
    std::int32_t ItemWidth(std::int32_t index) const {
        return widths_.at(static_cast<std::size_t>(index));
    }
    std::int32_t ItemHeight(std::int32_t index) const {
        return heights_.at(static_cast<std::size_t>(index));
    }

    std::int32_t GetScrollPosition() const { return position_; }
    void Scroll(RowScroll code, std::int32_t thumb = 0);
    // The row at a point of the list; -1 outside every row.
    std::int32_t HitTest(QPoint point) const;
    const QScrollBar& ScrollBar() const { return bar_; }
    // The height rows may use: the list's.
    std::int32_t VisibleHeight() const { return height(); }

    // Called on a click on a row and on Enter.
    void SetAccept(std::function<void()> accept) { accept_ = std::move(accept); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    SuggestRows Rows() const { return {heights_}; }
    // Shown, ranged and placed as the rows and the size want.
    void UpdateScrollBar();
    const QImage& IconOf(const NodeSymbol& entry) const;

    std::vector<NodeSymbol*> entries_;
    std::vector<std::int32_t> widths_;
    std::vector<std::int32_t> heights_;
    QScrollBar bar_{Qt::Vertical, this};
    // Functions and structures, the user's functions, built-in values and
    // units, the user's variables and units.
    std::array<QImage, 4> icons_;
    std::int32_t position_ = 0;
    std::int32_t selection_ = -1;
    std::function<void()> accept_;
};

}  // namespace tq
