/*
 * Keeps three parallel vectors, one element per row, holding the entry, its width and its height;
 * drawing, scrolling and hit testing work from the heights through SuggestRows. The scroll
 * position is the pixel offset of the content's top, and it belongs to this class rather than to
 * the scroll bar. User actions on the bar come in through Scroll, and UpdateScrollBar writes the
 * result back to the bar. Whatever changes the rows, the position or the size must therefore end
 * in UpdateScrollBar. Accepting is left to a callback, which reads the selection.
 */
#include "suggest_ui/CSuggestSymbolsList.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>
#include <string>

#include "platform/ImageList.h"
#include "platform/ResourceLibrary.h"
#include "platform/gfx/QtBackend.h"

namespace tq {

namespace {

constexpr std::int32_t kIconSize = 16;
// In the order of icons_, whose slots IconOf picks by number: swapping two ids swaps the icons of
// two groups.
constexpr std::int32_t kIconIds[] = {206, 207, 208, 209};

// Groups 7 to 10 are drawn as an icon and text, and any other group as an image. AddItem and
// paintEvent must both ask this, or a row's measured size would not fit what is drawn in it.
bool IsName(const NodeSymbol& entry) {
    return entry.Group() >= 7 && entry.Group() <= 10;
}

// The flag must be final before the entry reaches AddItem, because the width is measured there
// from this text and is not measured again when the row is painted.
QString ShownText(const NodeSymbol& entry) {
    return QString::fromStdU16String(entry.Flag() != 0 ? entry.Description() : entry.Name());
}

// Without the library, the file or readable PNG data the image stays null. Drawing a null image
// does nothing, and names still start kIconSize from the left, so the rows keep their layout.
QImage LoadIcon(std::int32_t id) {
    const auto library = ResourceLibrary::Application();
    const auto data =
        library ? library->FindData("images/" + std::to_string(id) + ".png") : std::nullopt;
    QImage image;
    if (data)
        image.loadFromData(data->data(), static_cast<int>(data->size()), "PNG");
    return image;
}

QImage ImageOf(const NodeSymbol& entry) {
    const ImageList* images = entry.GetImageList();
    return images ? gfx::ToQImage(images->Image(entry.ImageIndex())) : QImage();
}

// Dragging and the jumps to either end have no case of their own. They count as thumb moves, for
// which the bar's slider position already holds the target.
RowScroll ScrollOf(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            return RowScroll::kLineUp;
        case QAbstractSlider::SliderSingleStepAdd:
            return RowScroll::kLineDown;
        case QAbstractSlider::SliderPageStepSub:
            return RowScroll::kPageUp;
        case QAbstractSlider::SliderPageStepAdd:
            return RowScroll::kPageDown;
        default:
            return RowScroll::kThumb;
    }
}

}  // namespace

CSuggestSymbolsList::CSuggestSymbolsList(QWidget* parent) : QWidget(parent) {
    for (std::size_t i = 0; i < icons_.size(); ++i)
        icons_[i] = LoadIcon(kIconIds[i]);
    // Every pixel is painted: nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setFont(QApplication::font());
    bar_.setProperty("ctrlId", kScrollBarId);
    bar_.setFocusPolicy(Qt::NoFocus);
    bar_.hide();
    // Qt emits actionTriggered after moving the slider position but before changing the value. The
    // setValue in UpdateScrollBar can therefore replace the bar's own step with the position that
    // SuggestRows chose.
    connect(&bar_, &QAbstractSlider::actionTriggered, this,
            [this](int action) { Scroll(ScrollOf(action), bar_.sliderPosition()); });
}

// The returned entry may differ from the argument, so a caller looking for the row must pass the
// result, not its own pointer, to IndexOf.
NodeSymbol* CSuggestSymbolsList::AddItem(NodeSymbol* entry) {
    for (NodeSymbol* listed : entries_)
        if (listed->Kind() == entry->Kind() && listed->CommandId() == entry->CommandId() &&
            listed->Name() == entry->Name())
            return listed;
    // These zeros remain for a structure without an image list, which then gets the minimum row:
    // 16 wide and 16 + 2 = 18 high. A cell 30 high gives a row of 32. The widths cover the text or
    // image alone, without the icon column to its left.
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (IsName(*entry)) {
        const QFontMetrics metrics(font());
        const QString text = ShownText(*entry);
        width = metrics.horizontalAdvance(text);
        height = metrics.height();
    } else if (const ImageList* images = entry->GetImageList()) {
        width = images->CellWidth();
        height = images->CellHeight();
    }
    // The three vectors grow together so that one index names the same row in each of them.
    entries_.push_back(entry);
    widths_.push_back(std::max(width, kIconSize));
    heights_.push_back(std::max(height, kIconSize) + 2);
    UpdateScrollBar();
    update();
    return entry;
}

// Only the pointers are dropped; the entries themselves stay in the shared list.
void CSuggestSymbolsList::Clear() {
    entries_.clear();
    widths_.clear();
    heights_.clear();
    position_ = 0;
    selection_ = -1;
    UpdateScrollBar();
    update();
}

// Walks from the back, so an erase does not shift the rows still to be visited, and the last hit
// recorded is the lowest index.
std::int32_t CSuggestSymbolsList::RemoveEntry(const NodeSymbol& entry) {
    std::int32_t first = -1;
    for (std::int32_t i = GetCount() - 1; i >= 0; --i) {
        if (entries_[static_cast<std::size_t>(i)] != &entry)
            continue;
        first = i;
        const auto at = static_cast<std::ptrdiff_t>(i);
        entries_.erase(entries_.begin() + at);
        widths_.erase(widths_.begin() + at);
        heights_.erase(heights_.begin() + at);
        // The selection stays on its entry, or moves to a neighbour if that entry goes. With three
        // rows and row 2 selected, removing row 0 gives 1, and removing row 2 also gives 1. With
        // row 1 selected, removing row 1 keeps 1, now the following entry. Removing the only row
        // leaves -1.
        if (selection_ > i || selection_ >= GetCount())
            --selection_;
    }
    if (first < 0)
        return -1;
    // Shorter content may end above the old position: with 90 pixels visible and the total falling
    // from 180 to 162, position 90 becomes 72. The inner max keeps the upper bound from dropping
    // below 0, which std::clamp does not allow.
    position_ = std::clamp(position_, 0, std::max(GetTotalHeight() - VisibleHeight(), 0));
    UpdateScrollBar();
    update();
    return first;
}

NodeSymbol* CSuggestSymbolsList::GetItem(std::int32_t index) const {
    return index >= 0 && index < GetCount() ? entries_[static_cast<std::size_t>(index)] : nullptr;
}

// Compares addresses, not kind, command id and name as AddItem does.
std::int32_t CSuggestSymbolsList::IndexOf(const NodeSymbol* entry) const {
    const auto it = std::find(entries_.begin(), entries_.end(), entry);
    return it == entries_.end() ? -1 : static_cast<std::int32_t>(it - entries_.begin());
}

void CSuggestSymbolsList::SetCurSel(std::int32_t index) {
    if (index == selection_ || index < 0 || index >= GetCount())
        return;
    selection_ = index;
    // An empty result leaves the position as it is.
    if (const auto position = Rows().EnsureVisible(index, position_, VisibleHeight()))
        position_ = *position;
    update();
    UpdateScrollBar();
}

std::int32_t CSuggestSymbolsList::GetMaxItemWidth() const {
    return widths_.empty() ? 0 : *std::max_element(widths_.begin(), widths_.end());
}

void CSuggestSymbolsList::Scroll(RowScroll code, std::int32_t thumb) {
    position_ = Rows().Scroll(code, position_, VisibleHeight(), thumb);
    update();
    UpdateScrollBar();
}

// Leaves out the strip under a visible bar, with the same list width that paintEvent uses.
std::int32_t CSuggestSymbolsList::HitTest(QPoint point) const {
    const std::int32_t listWidth = width() - (bar_.isVisible() ? bar_.width() : 0);
    if (point.x() < 0 || point.x() >= listWidth || point.y() < 0 || point.y() >= height())
        return -1;
    return Rows().HitTest(position_, point.y());
}

void CSuggestSymbolsList::UpdateScrollBar() {
    const std::int32_t barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    bar_.setGeometry(width() - barWidth, 0, barWidth, height());
    const std::int32_t total = GetTotalHeight();
    const std::int32_t visible = VisibleHeight();
    if (visible < total) {
        const QSignalBlocker block(bar_);
        // The range goes in before the value, because setValue clamps to the current range. With a
        // total of 180 and 90 visible, the range is 0 to 90.
        bar_.setRange(0, total - visible);
        bar_.setPageStep(visible);
        bar_.setValue(position_);
        bar_.show();
    } else {
        bar_.hide();
    }
}

const QImage& CSuggestSymbolsList::IconOf(const NodeSymbol& entry) const {
    switch (entry.Group()) {
        case 9:
            return icons_[1];
        case 8:
            return icons_[2];
        case 10:
            return icons_[3];
        // Group 7 ends here and shares icon 0 with the structures, for which paintEvent takes that
        // icon directly.
        default:
            return icons_[0];
    }
}

void CSuggestSymbolsList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const std::int32_t listWidth = width() - (bar_.isVisible() ? bar_.width() : 0);
    const QRect list(0, 0, listWidth, height());
    painter.fillRect(list, palette().base());
    // Cuts long names and wide images off where the scroll bar begins; the text rectangle below
    // reaches kIconSize past that edge.
    painter.setClipRect(list);
    painter.setPen(palette().color(QPalette::Text));
    std::int32_t index = Rows().FirstBelow(position_);
    // Zero or negative when the first row is partly scrolled out, so that its lower part still
    // shows at the top.
    std::int32_t y = Rows().TopOf(index) - position_;
    for (; index < GetCount() && y < list.bottom(); ++index) {
        const NodeSymbol& entry = *entries_[static_cast<std::size_t>(index)];
        const std::int32_t rowHeight = heights_[static_cast<std::size_t>(index)];
        if (IsName(entry)) {
            painter.drawImage(QPoint(0, y + 1), IconOf(entry));
            painter.drawText(QRect(kIconSize, y, listWidth, rowHeight),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ShownText(entry));
        } else {
            const QImage image = ImageOf(entry);
            // Centres the icon on the image's height: for an image 32 high it starts at y + 1 +
            // (32 - 16) / 2 = y + 9.
            painter.drawImage(QPoint(0, y + 1 + (image.height() - kIconSize) / 2), icons_[0]);
            painter.drawImage(QPoint(kIconSize, y + 1), image);
        }
        if (index == selection_) {
            // A dotted frame, as the focus is shown.
            painter.save();
            painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            // A one-pixel outline covers one pixel more than the rectangle's size, so the 1 taken
            // off each side keeps the frame inside the row: 18 high means lines at y and y + 17.
            painter.drawRect(QRect(0, y, listWidth - 1, rowHeight - 1));
            painter.restore();
        }
        y += rowHeight;
    }
}

void CSuggestSymbolsList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateScrollBar();
}

void CSuggestSymbolsList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Only a row is a choice.
    const std::int32_t hit = HitTest(event->position().toPoint());
    if (hit < 0)
        return;
    // The row is selected before the callback runs, since the popup's Accept looks at the current
    // selection. A click on the row already selected goes straight to accepting.
    if (hit != selection_) {
        selection_ = -1;
        SetCurSel(hit);
    }
    if (accept_)
        accept_();
}

// Up and Down are consumed even at the ends, where they neither wrap nor reach the parent. Without
// a selection both do nothing.
void CSuggestSymbolsList::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (accept_)
                accept_();
            return;
        case Qt::Key_Up:
            if (selection_ > 0)
                SetCurSel(selection_ - 1);
            return;
        case Qt::Key_Down:
            if (selection_ >= 0 && selection_ < GetCount() - 1)
                SetCurSel(selection_ + 1);
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

}  // namespace tq
