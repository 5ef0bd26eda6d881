/*
 * Draws list rows as unit trees, and holds the row layout and painting that CUnitsComboBox uses as
 * well. The delegate takes each row's tree from the cache given to SetTrees, for its size and for
 * its picture. Look() joins the palette's colours to a check mark picture that MakeCheckMark
 * prepares at construction and again when palette or style changes. PaintUnitRowAt then draws the
 * row into an image of device pixels and puts that on the widget.
 */
#include "units_ui/CUnitsListBox.h"

#include <QEvent>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>
#include <optional>

#include "formula/tree/CFormulaTree.h"
#include "platform/CriticalSection.h"
#include "platform/gfx/QtBackend.h"
#include "units/UnitTreeCache.h"

namespace tq {

namespace {

ColorRef ToColorRef(const QColor& c) {
    return Rgb(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
               static_cast<std::uint8_t>(c.blue()));
}

}  // namespace

class CUnitsListBox::Delegate final : public QStyledItemDelegate {
public:
    explicit Delegate(CUnitsListBox& list) : QStyledItemDelegate(&list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Without a cache or a tree the row gets the size of an ordinary text item.
        CFormulaTree* tree = list_.trees_ ? list_.trees_->Get(index.row()) : nullptr;
        if (!tree)
            return QStyledItemDelegate::sizeHint(option, index);
        const NodeRect r = tree->GetRect();
        // The check mark's width is added to every row, checked or not, so moving the mark changes
        // no sizes. A tree of 60 by 20 with a mark 13 wide gives 73 by 21.
        return QSize(r.Width() + list_.checkWidth_, r.Height() + 1);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect rect = option.rect;
        if (rect.isEmpty())
            return;
        CFormulaTree* tree = list_.trees_ ? list_.trees_->Get(index.row()) : nullptr;
        PaintUnitRowAt(*painter, rect, tree, (option.state & QStyle::State_Selected) != 0,
                       index.row() == list_.checked_, list_.Look(), list_.metrics_);
        // Drawn last, because the row's image would cover it.
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.initFrom(&list_);
            focus.rect = rect;
            list_.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, &list_);
        }
    }

private:
    CUnitsListBox& list_;
};

CUnitsListBox::CUnitsListBox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new Delegate(*this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Trees differ in height, so the view has to ask for the size of each row.
    setUniformItemSizes(false);
    MakeCheckMark();
}

CUnitsListBox::~CUnitsListBox() = default;

// Only the pointers are stored; nothing is measured or repainted, so call it before the rows are
// shown.
void CUnitsListBox::SetTrees(UnitTreeCache* trees, const gfx::QtTextMetrics* metrics) {
    trees_ = trees;
    metrics_ = metrics;
}

void CUnitsListBox::SetCheckedRow(std::int32_t row) {
    checked_ = row;
    // The whole viewport is repainted, since the row that loses the mark changes as well as the
    // one that gets it.
    viewport()->update();
}

// The result points at the list's own check mark picture, so it must not outlive the list.
UnitRowLook CUnitsListBox::Look() const {
    UnitRowLook look = PaletteRowLook(palette());
    look.checkMark = &checkMark_;
    look.checkWidth = checkWidth_;
    look.checkHeight = checkHeight_;
    return look;
}

void CUnitsListBox::changeEvent(QEvent* event) {
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        MakeCheckMark();
}

// The style's menu check mark in the window text colour on the window
// colour, drawn once per palette and style.
void CUnitsListBox::MakeCheckMark() {
    checkWidth_ = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    checkHeight_ = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    checkMark_ = ArgbImage{};
    // A style without an indicator size leaves the picture empty.
    if (checkWidth_ <= 0 || checkHeight_ <= 0)
        return;
    QImage mark(checkWidth_, checkHeight_, QImage::Format_ARGB32);
    // The same colour serves below to tell whether the style drew anything.
    mark.fill(palette().color(QPalette::Base));
    {
        // The block ends this painter before the pixels are read and before a second painter may
        // open on the same image.
        QPainter painter(&mark);
        QStyleOptionMenuItem option;
        option.initFrom(this);
        option.rect = QRect(0, 0, checkWidth_, checkHeight_);
        option.state = QStyle::State_Enabled | QStyle::State_On;
        // Styles differ in the role they take the mark's colour from, so all three get the text
        // colour.
        option.palette.setColor(QPalette::Text, palette().color(QPalette::Text));
        option.palette.setColor(QPalette::WindowText, palette().color(QPalette::Text));
        option.palette.setColor(QPalette::ButtonText, palette().color(QPalette::Text));
        style()->drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &option, &painter, this);
    }
    // A style that draws its menu marks as part of the whole item (Fusion)
    // draws nothing here: the mark is then a tick of our own.
    const QRgb window = palette().color(QPalette::Base).rgba();
    // One pixel that differs from the fill is enough, and the search stops there.
    bool drawn = false;
    for (int y = 0; y < checkHeight_ && !drawn; ++y)
        for (int x = 0; x < checkWidth_ && !drawn; ++x)
            drawn = mark.pixel(x, y) != window;
    if (!drawn) {
        QPainter painter(&mark);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is a seventh of the width but at least 1.5: a width of 14 gives 2, a width of 7
        // would give 1 and is raised to 1.5.
        QPen pen(palette().color(QPalette::Text), std::max(1.5, checkWidth_ / 7.0));
        painter.setPen(pen);
        const double w = checkWidth_;
        const double h = checkHeight_;
        // The points are fractions of the size: at 20 by 20 the tick runs from (4, 10) through
        // (8.4, 14.4) to (16, 5.6).
        const QPointF tick[] = {{w * 0.2, h * 0.5}, {w * 0.42, h * 0.72}, {w * 0.8, h * 0.28}};
        painter.drawPolyline(tick, 3);
    }
    checkMark_.width = checkWidth_;
    checkMark_.height = checkHeight_;
    checkMark_.pixels.resize(static_cast<std::size_t>(checkWidth_) *
                             static_cast<std::size_t>(checkHeight_));
    // Lines are packed without gaps, so pixel (x, y) lands at y * checkWidth_ + x: with a width of
    // 13, (2, 3) goes to 41.
    for (int y = 0; y < checkHeight_; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(mark.constScanLine(y));
        std::copy(line, line + checkWidth_,
                  checkMark_.pixels.begin() + static_cast<std::ptrdiff_t>(y) * checkWidth_);
    }
}

NodeFontStore::Face UnitRowFace(const QFont& font, std::int32_t sizeLevel) {
    // A font set in pixels has no point size of its own.
    const int points = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
    return {font.family().toStdU16String(), points, sizeLevel};
}

// Sets the two colours only; CUnitsListBox::Look adds the check mark, and the combo box goes
// without one.
UnitRowLook PaletteRowLook(const QPalette& palette) {
    UnitRowLook look;
    look.window = ToColorRef(palette.color(QPalette::Base));
    look.highlight = ToColorRef(palette.color(QPalette::Highlight));
    return look;
}

void PaintUnitRowAt(QPainter& painter, const QRect& rect, CFormulaTree* tree, bool selected,
                    bool checked, const UnitRowLook& look, const gfx::QtTextMetrics* metrics) {
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    ArgbImage image;
    // Rounded up so that the image covers the whole row: 101 by 21 at a ratio of 1.5 gives 152 by
    // 32 pixels. The callers here leave out empty rectangles beforehand.
    image.width = static_cast<int>(std::ceil(rect.width() * ratio));
    image.height = static_cast<int>(std::ceil(rect.height() * ratio));
    image.pixels.assign(
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), 0);
    {
        // Declared before `graphics`, so that the metrics it refers to outlive it.
        std::optional<gfx::QtTextMetrics> own;
        if (!metrics)
            own.emplace();
        gfx::ImageGraphics graphics(image, metrics ? *metrics : *own, ratio);
        PaintUnitRow(graphics, tree, gfx::Rect{0, 0, rect.width(), rect.height()}, selected,
                     checked, look);
    }
    // The view borrows the pixels without copying them, so `image` has to live until the drawing
    // is done.
    QImage view(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                qsizetype{image.width} * 4, QImage::Format_ARGB32);
    // With the ratio set, Qt shows the 152 pixels over about 101 logical units instead of
    // enlarging the row.
    view.setDevicePixelRatio(ratio);
    painter.drawImage(rect.topLeft(), view);
}

void ArrangeUnitRow(CFormulaTree& tree, const gfx::QtTextMetrics* metrics) {
    std::optional<gfx::QtTextMetrics> own;
    if (!metrics)
        own.emplace();
    // The tree's lock is held for the whole layout.
    OptionalCriticalSectionGuard guard(tree.GetLock());
    tree.Arrange(metrics ? *metrics : *own);
}

}  // namespace tq
