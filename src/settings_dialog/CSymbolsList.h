#pragma once
// A grid of catalogue entries: image, output form and input forms (one per
// line), rows of their own heights under a header whose dividers can be
// dragged, with its own scroll bars. A double click edits the selected row's
// forms in CAccordanceDialog; the new forms take effect on the entry at once.
// The entries belong to the catalogue.

#include <QFont>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tq {

class NodeSymbol;

class CSymbolsList : public QWidget {
public:
    static constexpr std::int32_t kListId = 10;
    static constexpr std::int32_t kHeaderId = 101;
    static constexpr std::int32_t kVerticalBarId = 102;
    static constexpr std::int32_t kHorizontalBarId = 103;

    // Edits an entry's output and input texts; false when cancelled. The
    // list's own runs CAccordanceDialog.
    using FormsEditor = std::function<bool(std::u16string& output, std::u16string& input)>;

    // A list in `rect` of `parent`, in the parent's font.
    CSymbolsList(QWidget& parent, const QRect& rect);
    ~CSymbolsList() override;

    // Appends the entry, or returns the listed one of the same kind and
    // command id.
    NodeSymbol* AddItem(NodeSymbol* symbol);
    // The entry at an index inside the list; null for any other index.
    NodeSymbol* GetItem(int index) const;
    int GetItemCount() const { return static_cast<int>(entries_.size()); }
    int GetSelectedIndex() const { return selected_; }
    NodeSymbol* GetSelectedItem() const { return GetItem(selected_); }
    int RowHeight(int index) const { return heights_.at(static_cast<std::size_t>(index)); }
    int TotalHeight() const;
    void RemoveAll();

    // The row under a client point; -1 for none.
    int HitTest(QPoint point) const;
    // The client rectangle without the header and the visible bars.
    QRect ContentRect() const;
    QHeaderView& Header() { return header_; }
    QScrollBar& VerticalBar() { return vertical_; }
    QScrollBar& HorizontalBar() { return horizontal_; }
    int VerticalOffset() const { return top_; }
    int HorizontalOffset() const { return left_; }

    void SetFormsEditor(FormsEditor editor) { editor_ = std::move(editor); }
    // Told of every click, as the parent's command notice.
    void SetOnClick(std::function<void()> onClick) { onClick_ = std::move(onClick); }
    // Edits the selected row's forms; nothing without a selection.
    void EditSelected();
    // Every row measured again, after the entries' forms changed.
    void Remeasure();

    // The input text of the editor's lines with every line end as CR LF.
    static std::u16string JoinedWithCrLf(const std::u16string& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int Measure(const NodeSymbol& symbol) const;
    void LayOut();
    void UpdateScrollBars();
    void ScrollIntoView(int row);
    void Select(int row);
    int TopRow() const;
    void SizeColumns();
    void ScrollVertically(int action);
    void ScrollHorizontally(int action);
    void SetTop(int top);
    bool RunDialog(std::u16string& output, std::u16string& input);

    QFont font_;
    QStandardItemModel headerModel_;
    QHeaderView header_;
    QScrollBar vertical_;
    QScrollBar horizontal_;
    std::vector<NodeSymbol*> entries_;
    std::vector<int> heights_;
    int top_ = 0;
    int left_ = 0;
    int selected_ = -1;
    FormsEditor editor_;
    std::function<void()> onClick_;
    // Set while the bars are being set, so that their moves are not scrolls.
    bool settingBars_ = false;
    bool sizingColumns_ = false;
    // Set once the user drags a divider.
    bool userSized_ = false;
};

}  // namespace tq
