/*
 * Keeps the caption as a list item known by its data, puts it in while nothing is chosen and takes
 * it out when the list opens or an item is selected. showPopup removes it, and hidePopup has
 * CloseUp put it back if no item is current by then. FindCaption searches the list afresh, as
 * positions shift with each change, while captionIndex_ only records the last result. In the
 * painted style InsertCaption adds no item and just clears the selection.
 */
#include "controls/CCaptionComboBox.h"

#include <QAbstractItemView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>

namespace tq {

namespace {

constexpr int kDataRole = Qt::UserRole;

}  // namespace

CCaptionComboBox::CCaptionComboBox(QWidget* parent) : QComboBox(parent) {}

CCaptionComboBox::CCaptionComboBox(QWidget* parent, CaptionStyle style)
    : QComboBox(parent), style_(style) {}

// A caption already in the list is renamed in place; otherwise CloseUp puts it in if nothing is
// chosen, and update redraws a painted one.
void CCaptionComboBox::SetCaption(const std::u16string& caption) {
    caption_ = caption;
    updateGeometry();
    const int at = FindCaption();
    if (at >= 0) {
        setItemText(at, QString::fromStdU16String(caption_));
        return;
    }
    CloseUp();
    update();
}

QSize CCaptionComboBox::minimumSizeHint() const {
    const QSize least = QComboBox::minimumSizeHint();
    if (caption_.empty())
        return least;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QSize text(fontMetrics().horizontalAdvance(QString::fromStdU16String(caption_)),
                     fontMetrics().height());
    return least.expandedTo(style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this));
}

void CCaptionComboBox::ResetContent() {
    clear();
    InsertCaption();
}

int CCaptionComboBox::AddString(const std::u16string& text, std::int64_t data) {
    const int before = count();
    addItem(QString::fromStdU16String(text));
    if (count() == before)
        return -1;
    // A sorted list puts the new item in its place; it is the one without
    // data yet.
    int added = before;
    for (int i = 0; i < count(); ++i) {
        if (!itemData(i, kDataRole).isValid()) {
            added = i;
            break;
        }
    }
    // Stored even when it is 0, because the search above takes the first item without data for the
    // new one.
    setItemData(added, QVariant::fromValue<qint64>(data), kDataRole);
    captionIndex_ = FindCaption();
    return added;
}

// With the caption at 0 and items at 1 to 3, SetCurSel(2) removes the caption, selects position 1
// and returns 1.
int CCaptionComboBox::SetCurSel(int index) {
    const int caption = FindCaption();
    if (index == -1) {
        if (caption < 0) {
            setCurrentIndex(-1);
            CloseUp();
        }
        return -1;
    }
    if (index < 0 || index >= count() || index == caption)
        return -1;
    if (caption >= 0) {
        removeItem(caption);
        if (index > caption)
            --index;
    }
    captionIndex_ = -1;
    setCurrentIndex(index);
    return currentIndex();
}

int CCaptionComboBox::GetCurSel() const {
    if (!open_ && FindCaption() >= 0)
        return -1;
    return currentIndex();
}

int CCaptionComboBox::GetCount() const {
    return count() - (FindCaption() >= 0 ? 1 : 0);
}

std::int64_t CCaptionComboBox::GetItemData(int index) const {
    return itemData(index, kDataRole).toLongLong();
}

void CCaptionComboBox::showPopup() {
    open_ = true;
    const int caption = FindCaption();
    if (caption >= 0) {
        // Taking the chosen caption out would make Qt choose its neighbour.
        const QSignalBlocker quiet(this);
        removeItem(caption);
        // Undoes the choice of a neighbour, so that CloseUp can tell later whether the user chose
        // anything.
        setCurrentIndex(-1);
    }
    QComboBox::showPopup();
}

void CCaptionComboBox::hidePopup() {
    QComboBox::hidePopup();
    // The list hides before it reports the choice made in it.
    QTimer::singleShot(0, this, [this] {
        // Until this runs, GetCurSel still treats the list as open. With the box as context, Qt
        // drops the call if the box is destroyed first.
        open_ = false;
        CloseUp();
    });
}

int CCaptionComboBox::FindCaption() const {
    for (int i = 0; i < count(); ++i)
        if (itemData(i, kDataRole).toLongLong() == kCaptionData)
            return i;
    return -1;
}

void CCaptionComboBox::InsertCaption() {
    if (style_ == CaptionStyle::kPainted) {
        setCurrentIndex(-1);
        captionIndex_ = -1;
        return;
    }
    // Keeps the selection of the caption from being signalled as a choice.
    const QSignalBlocker quiet(this);
    insertItem(0, QString::fromStdU16String(caption_), QVariant::fromValue<qint64>(kCaptionData));
    captionIndex_ = 0;
    setCurrentIndex(0);
}

void CCaptionComboBox::CloseUp() {
    if (currentIndex() < 0 && FindCaption() < 0)
        InsertCaption();
    else
        captionIndex_ = FindCaption();
}

}  // namespace tq
