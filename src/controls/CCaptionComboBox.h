#pragma once
// A drop-down list that shows a caption in place of a selection while nothing
// is chosen. The caption is an item of its own (item data 100) at the top of
// the closed list; the open list shows only the real items. Positions are
// those of the list as it stands, the caption included while it is there, as
// AddString returns them; counts and selections are of the real items.

#include <QComboBox>
#include <cstdint>
#include <string>

namespace tq {

class CCaptionComboBox : public QComboBox {
public:
    // The item data that marks the caption; callers give their items none or
    // a pointer.
    static constexpr std::int64_t kCaptionData = 100;

    explicit CCaptionComboBox(QWidget* parent = nullptr);

    // Stores the caption; shown at once when nothing is chosen.
    void SetCaption(const std::u16string& caption);
    // Empties the list down to the caption, which is selected.
    void ResetContent();
    // The new item's position; -1 when it was not added. Sorted lists sort it.
    int AddString(const std::u16string& text, std::int64_t itemData = 0);
    // Selects the real item at `index` (a position of the list as it stands)
    // and takes the caption away: the selection returned is the item's
    // position once the caption has gone. An index outside the list, or the
    // caption's own, changes nothing and gives -1. -1 chooses nothing: the
    // caption shows again.
    int SetCurSel(int index);
    // -1 while the caption shows; the list's own selection while it is open.
    int GetCurSel() const;
    // The real items, whether the caption is in the list or not.
    int GetCount() const;
    // The caption's position was 0 when the list last closed or changed.
    bool IsCaptionShown() const { return captionIndex_ == 0; }
    // The item data of the real item at a position of the list as it stands.
    std::int64_t GetItemData(int index) const;

    void showPopup() override;
    void hidePopup() override;
    // Never so narrow that the caption is cut.
    QSize minimumSizeHint() const override;

protected:
    // kPainted: the caption is never an item, so that positions are those
    // of the real items whether the list is open or closed; the subclass
    // paints it while nothing is chosen.
    enum class CaptionStyle { kItem, kPainted };
    CCaptionComboBox(QWidget* parent, CaptionStyle style);
    const std::u16string& Caption() const { return caption_; }

private:
    // The caption item's position in the list; -1 when it is not there.
    int FindCaption() const;
    void InsertCaption();
    // What closing the list does: the caption back when nothing was chosen.
    void CloseUp();

    std::u16string caption_;
    // Where the caption was when the list last closed or changed; -1 when it
    // was not in the list.
    int captionIndex_ = -1;
    bool open_ = false;
    CaptionStyle style_ = CaptionStyle::kItem;
};

}  // namespace tq
