/*
 * Draws and scrolls a three-column list of symbols (image, output text, input lines) with its own
 * header and scroll bars. entries_ and heights_ run in parallel, and a row's position is the sum
 * of the heights before it, less the pixel offset top_; left_ is the same for the columns. Changes
 * to rows, size or offsets end in UpdateScrollBars, which limits the offsets and places the bars;
 * painting and hit testing then work from the same ContentRect. Editing passes copies of the
 * selected entry's texts to a dialog or to editor_, writes confirmed texts back and measures the
 * rows again.
 */
#include "settings_dialog/CSymbolsList.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>
#include <algorithm>
#include <numeric>

#include "catalogue/NodeSymbol.h"
#include "controls/DialogTemplate.h"
#include "controls/ResourceImages.h"
#include "platform/ImageList.h"
#include "platform/gfx/QtBackend.h"
#include "settings_dialog/CAccordanceDialog.h"

namespace tq {

namespace {

constexpr int kHeaderTextIds[] = {339, 340, 341};
// Tenths of the width each column starts with.
constexpr int kColumnTenths[] = {2, 4, 4};
// Pixels below each input line. Measure and paintEvent both use it, and must, or the lines would
// not fit the row height.
constexpr int kLineGap = 2;
constexpr int kHorizontalLine = 25;

// Without an image list the result is a null image of height 0, so the text alone decides the row
// height and painting skips the picture.
QImage ImageOf(const NodeSymbol& entry) {
    const ImageList* images = entry.GetImageList();
    return images ? gfx::ToQImage(images->Image(entry.ImageIndex())) : QImage();
}

// The lines of an input text, cut at CR LF, a lone CR or a lone LF.
std::vector<QString> LinesOf(const std::u16string& text) {
    std::vector<QString> lines;
    std::size_t start = 0;
    // Runs one past the last character, so the end of the text closes the last line. An empty text
    // therefore gives one empty line, and a text ending in a break gives an empty last line.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\r' || text[i] == u'\n') {
            lines.push_back(QString::fromStdU16String(text.substr(start, i - start)));
            // Steps over the LF of a CR LF pair so that it ends one line, not two: in "a", CR, LF,
            // "b" the CR at 1 ends "a", i moves to 2, and the next line starts at 3.
            if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    return lines;
}

}  // namespace

// Brings mixed line breaks to CR LF by splitting and rejoining. A trailing break survives as an
// empty last line: "a", LF, "b", CR becomes "a", CR LF, "b", CR LF. Text that already uses CR LF
// comes out unchanged.
std::u16string CSymbolsList::JoinedWithCrLf(const std::u16string& text) {
    std::u16string joined;
    joined.reserve(text.size() + text.size() / 8);
    const std::vector<QString> lines = LinesOf(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined += u"\r\n";
        joined += lines[i].toStdU16String();
    }
    return joined;
}

CSymbolsList::CSymbolsList(QWidget& parent, const QRect& rect)
    : QWidget(&parent),
      font_(parent.font()),
      headerModel_(0, 3),
      header_(Qt::Horizontal, this),
      vertical_(Qt::Vertical, this),
      horizontal_(Qt::Horizontal, this) {
    setProperty(kCtrlIdProperty, kListId);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    // Qt does not clear the background for such a widget, so paintEvent has to cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(rect);
    header_.setProperty(kCtrlIdProperty, kHeaderId);
    vertical_.setProperty(kCtrlIdProperty, kVerticalBarId);
    horizontal_.setProperty(kCtrlIdProperty, kHorizontalBarId);
    QStringList labels;
    for (const int id : kHeaderTextIds)
        labels << ResourceText(id);
    headerModel_.setHorizontalHeaderLabels(labels);
    header_.setModel(&headerModel_);
    header_.setFont(font_);
    header_.setDefaultAlignment(Qt::AlignCenter);
    header_.setSectionResizeMode(QHeaderView::Interactive);
    header_.setStretchLastSection(false);
    header_.setSectionsClickable(false);
    header_.setFocusPolicy(Qt::NoFocus);
    vertical_.setFocusPolicy(Qt::NoFocus);
    horizontal_.setFocusPolicy(Qt::NoFocus);
    // Done before the connection below, so this first sizing does not reach the resize handler.
    SizeColumns();
    // Only a resize from outside SizeColumns counts as the user's; from then on resizeEvent leaves
    // the column widths alone.
    connect(&header_, &QHeaderView::sectionResized, this, [this] {
        if (!sizingColumns_)
            userSized_ = true;
        update();
        UpdateScrollBars();
        setFocus();
    });
    // Line and page steps arrive as actions, thumb drags as value changes, hence two handlers per
    // bar. The value handlers ignore changes made while settingBars_ is set, since those come from
    // UpdateScrollBars itself.
    connect(&vertical_, &QScrollBar::actionTriggered, this,
            [this](int action) { ScrollVertically(action); });
    connect(&vertical_, &QScrollBar::valueChanged, this, [this](int value) {
        if (!settingBars_)
            SetTop(value);
    });
    connect(&horizontal_, &QScrollBar::actionTriggered, this,
            [this](int action) { ScrollHorizontally(action); });
    connect(&horizontal_, &QScrollBar::valueChanged, this, [this](int value) {
        if (settingBars_)
            return;
        left_ = std::max(0, value);
        UpdateScrollBars();
        update();
    });
    LayOut();
    UpdateScrollBars();
    show();
}

CSymbolsList::~CSymbolsList() = default;

// A symbol with the kind and command id of a listed one is not added; the listed one is returned,
// so the result may differ from the argument. The list keeps plain pointers and deletes none, so a
// symbol must live for as long as it is listed.
NodeSymbol* CSymbolsList::AddItem(NodeSymbol* symbol) {
    if (!symbol)
        return nullptr;
    for (NodeSymbol* listed : entries_) {
        if (listed->Kind() == symbol->Kind() && listed->CommandId() == symbol->CommandId())
            return listed;
    }
    entries_.push_back(symbol);
    heights_.push_back(Measure(*symbol));
    LayOut();
    UpdateScrollBars();
    update();
    return symbol;
}

NodeSymbol* CSymbolsList::GetItem(int index) const {
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return entries_[static_cast<std::size_t>(index)];
}

int CSymbolsList::TotalHeight() const {
    return std::accumulate(heights_.begin(), heights_.end(), 0);
}

// Forgets the symbols without deleting them. The selection must go too, as its index would point
// past the emptied vectors.
void CSymbolsList::RemoveAll() {
    entries_.clear();
    heights_.clear();
    selected_ = -1;
    top_ = 0;
    LayOut();
    UpdateScrollBars();
    update();
}

// The taller of image and text. Three input lines in a font 16 high need 3 * (16 + 2) = 54 pixels,
// so a 32 pixel image leaves the row at 54.
int CSymbolsList::Measure(const NodeSymbol& symbol) const {
    const QFontMetrics metrics(font_);
    const auto lines = static_cast<int>(LinesOf(symbol.InputForm()).size());
    const QImage image = ImageOf(symbol);
    return std::max(image.height(), lines * (metrics.height() + kLineGap));
}

void CSymbolsList::Remeasure() {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        heights_[i] = Measure(*entries_[i]);
    LayOut();
    UpdateScrollBars();
    update();
}

// The area below the header and clear of the visible bars. It changes when a bar appears or goes,
// so take it afresh after UpdateScrollBars.
QRect CSymbolsList::ContentRect() const {
    QRect content = rect();
    content.setTop(header_.height());
    if (vertical_.isVisible())
        content.setRight(content.right() - vertical_.width());
    if (horizontal_.isVisible())
        content.setBottom(content.bottom() - horizontal_.height());
    return content;
}

void CSymbolsList::LayOut() {
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int headerHeight = QFontMetrics(font_).height() + 6;
    const QRect client = rect();
    header_.setGeometry(client.left(), client.top(), client.width(), headerHeight);
    const int barsBottom = client.bottom() + 1 - (horizontal_.isVisible() ? extent : 0);
    // QRect's right is the last pixel inside, hence the + 1: in a client 300 wide with a bar of
    // 16, right is 299 and the bar starts at 284.
    vertical_.setGeometry(client.right() + 1 - extent, headerHeight, extent,
                          barsBottom - headerHeight);
    const int barsRight =
        client.right() + 1 - (vertical_.isEnabled() && vertical_.isVisible() ? extent : 0);
    horizontal_.setGeometry(client.left(), client.bottom() + 1 - extent, barsRight - client.left(),
                            extent);
    header_.setOffset(left_);
}

void CSymbolsList::UpdateScrollBars() {
    // Setting ranges and values makes the bars signal valueChanged; without this flag the handlers
    // would call back into this method.
    settingBars_ = true;
    header_.setOffset(left_);
    // Each bar's need depends on the other's, so settle them twice.
    for (int pass = 0; pass < 2; ++pass) {
        // Take a content 200 high, rows totalling 195 and columns too wide. The first pass needs
        // no vertical bar but shows a horizontal one of 17; the second finds 183 left for 195 and
        // shows the vertical bar as well.
        const QRect content = ContentRect();
        const int total = TotalHeight();
        // Rows that shrank may leave the offsets past the end.
        top_ = std::clamp(top_, 0, std::max(0, total - content.height()));
        if (content.height() < total) {
            vertical_.setEnabled(true);
            vertical_.setVisible(true);
            vertical_.setRange(0, total - content.height());
            vertical_.setPageStep(content.height());
            vertical_.setSingleStep(1);
            vertical_.setValue(top_);
        } else {
            vertical_.setEnabled(false);
            vertical_.setVisible(false);
        }
        int width = 0;
        for (int i = 0; i < header_.count(); ++i)
            width += header_.sectionSize(i);
        left_ = std::clamp(left_, 0, std::max(0, width - content.width()));
        if (content.width() < width) {
            horizontal_.setEnabled(true);
            horizontal_.setVisible(true);
            horizontal_.setRange(0, width - content.width());
            horizontal_.setPageStep(content.width());
            horizontal_.setValue(left_);
        } else {
            horizontal_.setEnabled(false);
            horizontal_.setVisible(false);
        }
        LayOut();
    }
    settingBars_ = false;
}

// The first row whose bottom lies below top_, so it may be partly scrolled away: with heights 20,
// 30, 20 and top_ 25 it is row 1. An empty list gives the item count, 0, which callers must not
// use as an index.
int CSymbolsList::TopRow() const {
    int bottom = 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        bottom += heights_[static_cast<std::size_t>(i)];
        if (bottom > top_)
            return i;
    }
    return GetItemCount();
}

// Only the lower bound is applied here; UpdateScrollBars limits the upper end.
void CSymbolsList::SetTop(int top) {
    top_ = std::max(0, top);
    UpdateScrollBars();
    update();
}

void CSymbolsList::ScrollVertically(int action) {
    const int page = ContentRect().height();
    const int total = TotalHeight();
    const int row = TopRow();
    const int rowHeight = row < GetItemCount() ? heights_[static_cast<std::size_t>(row)] : 0;
    int top = top_;
    switch (action) {
        // Steps by the height of the top row, provided the rows from there on exceed one page. An
        // offset into a row is added to, not aligned: top_ 30 with rows of 20 becomes 50.
        case QAbstractSlider::SliderSingleStepAdd: {
            int rest = 0;
            for (int i = row; i < GetItemCount(); ++i)
                rest += heights_[static_cast<std::size_t>(i)];
            if (rest > page)
                top += rowHeight;
            break;
        }
        case QAbstractSlider::SliderSingleStepSub:
            top -= rowHeight;
            break;
        case QAbstractSlider::SliderPageStepSub:
            top -= page;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            // Less than a page left after the step means going to the end. With total 500 and page
            // 200, top 50 leaves 250 and moves to 250; top 150 leaves 150 and stops at 300.
            top = total - (top + page) < page ? total - page : top + page;
            break;
        default:
            return;  // thumb moves arrive as value changes
    }
    top = std::clamp(top, 0, std::max(0, total - page));
    // The bar has already moved its slider by its own step when it reports the action, and takes
    // the slider position as its value afterwards. Overwriting the position makes it settle on the
    // row step chosen here.
    vertical_.setSliderPosition(top);
    SetTop(top);
}

void CSymbolsList::ScrollHorizontally(int action) {
    const int page = ContentRect().width();
    // The maximum is the column width less one page, so adding the page gives the full width back:
    // 200 + 300 = 500.
    const int total = horizontal_.maximum() + page;
    int left = left_;
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            if (total - (left + page) > 0)
                left += kHorizontalLine;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            left -= kHorizontalLine;
            break;
        case QAbstractSlider::SliderPageStepSub:
            left -= page;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            left = total - (left + page) < page ? total - page : left + page;
            break;
        default:
            return;
    }
    // Cuts the last step short: at 190 with a limit of 200, a step of 25 ends at 200.
    left_ = std::clamp(left, 0, std::max(0, total - page));
    horizontal_.setSliderPosition(left_);
    UpdateScrollBars();
    update();
}

// Turns a widget point into a row index, or -1 outside the content and below the last row. With
// the content starting at 22 and top_ 25, y 32 becomes 35, which in heights 20 and 30 falls in row
// 1.
int CSymbolsList::HitTest(QPoint point) const {
    const QRect content = ContentRect();
    if (!content.contains(point))
        return -1;
    const int y = top_ + (point.y() - content.top());
    int bottom = 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        bottom += heights_[static_cast<std::size_t>(i)];
        if (y < bottom)
            return i;
    }
    return -1;
}

// Scrolls as little as possible; the row must be a valid index. A row above the view is aligned to
// its top and a fully visible one is left alone. One below is aligned to its bottom, so with page
// 100 a row from 180 to 210 gives top_ 110, unless it fills the page or more, when its top is
// shown.
void CSymbolsList::ScrollIntoView(int row) {
    int rowTop = 0;
    for (int i = 0; i < row; ++i)
        rowTop += heights_[static_cast<std::size_t>(i)];
    const int rowBottom = rowTop + heights_[static_cast<std::size_t>(row)];
    const int page = ContentRect().height();
    if (rowTop < top_)
        top_ = rowTop;
    else if (rowBottom <= top_ + page)
        return;
    else
        top_ = rowBottom - rowTop < page ? rowBottom - page : rowTop;
    UpdateScrollBars();
    update();
}

// A row of -1 clears the selection and scrolls nowhere.
void CSymbolsList::Select(int row) {
    selected_ = row;
    update();
    UpdateScrollBars();
    if (selected_ >= 0)
        ScrollIntoView(selected_);
}

void CSymbolsList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A press on empty space clears the selection. The selection is changed before onClick_ runs,
    // so the callback finds the new one.
    Select(HitTest(event->position().toPoint()));
    if (onClick_)
        onClick_();
    setFocus();
}

void CSymbolsList::mouseDoubleClickEvent(QMouseEvent* event) {
    // The first press of the double click has already selected its row; the comparison avoids
    // editing when the second lands on another.
    if (event->button() == Qt::LeftButton && HitTest(event->position().toPoint()) == selected_)
        EditSelected();
}

void CSymbolsList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up) {
        if (selected_ > 0)
            Select(selected_ - 1);
        // Accepted even when the selection cannot move, so the key does not pass on to the parent.
        return event->accept();
    }
    if (event->key() == Qt::Key_Down) {
        if (selected_ >= 0 && selected_ + 1 < GetItemCount())
            Select(selected_ + 1);
        return event->accept();
    }
    // Return must stop here too: passed on, it would press the default button of an enclosing
    // dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        EditSelected();
        return event->accept();
    }
    QWidget::keyPressEvent(event);
}

void CSymbolsList::wheelEvent(QWheelEvent* event) {
    // One event moves one row whatever the size of the angle; a purely sideways turn has 0 here
    // and does nothing.
    const int delta = event->angleDelta().y();
    if (delta != 0)
        ScrollVertically(delta < 0 ? QAbstractSlider::SliderSingleStepAdd
                                   : QAbstractSlider::SliderSingleStepSub);
    event->accept();
}

void CSymbolsList::SizeColumns() {
    // Leaves room for the vertical bar, so that its appearance does not call up the horizontal
    // one. A width of 317 with a bar of 16 leaves 300, shared out as 60, 120 and 120.
    const int width = this->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 1;
    sizingColumns_ = true;
    for (int i = 0; i < 3; ++i)
        header_.resizeSection(i, width * kColumnTenths[i] / 10);
    sizingColumns_ = false;
}

void CSymbolsList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A list placed by its parent's layout takes its columns from its size,
    // until the user sizes one.
    if (!userSized_)
        SizeColumns();
    LayOut();
    UpdateScrollBars();
}

// Both strings are in and out, and change only when the dialog is accepted.
bool CSymbolsList::RunDialog(std::u16string& output, std::u16string& input) {
    CAccordanceDialog dialog(this);
    dialog.SetTexts(output, input);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    output = dialog.OutputText();
    input = dialog.InputText();
    return true;
}

void CSymbolsList::EditSelected() {
    NodeSymbol* entry = GetSelectedItem();
    if (!entry)
        return;
    // Copies, so a cancelled edit leaves the entry as it was.
    std::u16string output = entry->OutputForm();
    std::u16string input = entry->InputForm();
    const bool confirmed = editor_ ? editor_(output, input) : RunDialog(output, input);
    if (!confirmed)
        return;
    entry->SetOutputForm(output);
    entry->SetInputForm(JoinedWithCrLf(input));
    // The new input may have more or fewer lines, which changes the row's height and the position
    // of the rows below.
    Remeasure();
}

void CSymbolsList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect content = ContentRect();
    // Covers the header strip and the corner between the bars as well, before the content gets its
    // own colour.
    painter.fillRect(rect(), palette().button());
    painter.fillRect(content, palette().base());
    painter.setClipRect(content);
    painter.setFont(font_);
    painter.setPen(palette().text().color());
    const int lineHeight = QFontMetrics(font_).height();
    int row = TopRow();
    int rowTop = 0;
    for (int i = 0; i < row; ++i)
        rowTop += heights_[static_cast<std::size_t>(i)];
    // Lies above the content when the top row is partly scrolled away: with rowTop 20 and top_ 25
    // it starts 5 pixels higher, and the clip hides that part.
    int y = content.top() + rowTop - top_;
    // sectionViewportPosition already takes in the header offset, which is left_, so it is not
    // subtracted again; the image, placed without the header, subtracts it itself.
    auto column = [&](int section, int top, int height) {
        return QRect(header_.sectionViewportPosition(section) + content.left(), top,
                     header_.sectionSize(section), height);
    };
    for (; row < GetItemCount() && y <= content.bottom(); ++row) {
        const NodeSymbol& entry = *entries_[static_cast<std::size_t>(row)];
        const int height = heights_[static_cast<std::size_t>(row)];
        if (row == selected_) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = QRect(content.left(), y, content.width(), height);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
        const QImage image = ImageOf(entry);
        if (!image.isNull())
            painter.drawImage(QPoint(content.left() - left_, y), image);
        const QRect output = column(1, y, height);
        // Keeps long text out of the next column. setClipRect replaces the former clip, so the
        // content has to be intersected in again.
        painter.setClipRect(output & content);
        painter.drawText(output, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         QString::fromStdU16String(entry.OutputForm()));
        const QRect inputs = column(2, y, height);
        painter.setClipRect(inputs & content);
        int lineTop = y;
        for (const QString& line : LinesOf(entry.InputForm())) {
            if (lineTop > content.bottom())
                break;
            // Lines above the content are not drawn but still advance lineTop, so the later ones
            // keep their places.
            if (lineTop + lineHeight >= content.top())
                painter.drawText(QRect(inputs.left(), lineTop, inputs.width(), lineHeight),
                                 Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
            lineTop += lineHeight + kLineGap;
        }
        // Undoes the column clip, which would otherwise cut off the next row's focus frame and
        // image.
        painter.setClipRect(content);
        y += height;
    }
}

}  // namespace tq
