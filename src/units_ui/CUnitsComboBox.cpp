/*
 * Shows a drop-down list whose rows are small unit trees rather than text. Sizing, painting and
 * opening the list all go through ItemAt, which asks the owner for a tree once, lays it out with
 * the box's metrics and keeps it with its extent until ResetUnits. The owner has to be set before
 * the first tree is asked for, because an item asked without one counts as built and stays without
 * a tree until the next reset. The row drawing itself is shared with CUnitsListBox.
 */
#include "units_ui/CUnitsComboBox.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "formula/tree/CFormulaTree.h"
#include "platform/gfx/QtBackend.h"
#include "units/UnitRowPainting.h"
#include "units_ui/CUnitsListBox.h"

namespace tq {

// Keeps no data of its own: size and picture of a row both come from the box, by row number.
class CUnitsComboBox::Delegate final : public QStyledItemDelegate {
public:
    explicit Delegate(CUnitsComboBox& box) : QStyledItemDelegate(&box), box_(box) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const std::optional<NodeRect> extent = box_.ExtentOf(index.row());
        if (!extent)
            return QStyledItemDelegate::sizeHint(option, index);
        // One pixel is added to the height: a tree of 40 by 17 gets a row of 40 by 18.
        return QSize(extent->Width(), extent->Height() + 1);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        box_.PaintRow(*painter, option.rect, index.row(),
                      (option.state & QStyle::State_Selected) != 0);
    }

private:
    CUnitsComboBox& box_;
};

CUnitsComboBox::CUnitsComboBox(QWidget* parent) : CCaptionComboBox(parent, CaptionStyle::kPainted) {
    setItemDelegate(new Delegate(*this));  // owned by the box
}

CUnitsComboBox::~CUnitsComboBox() {
    // The view may ask for a size while it goes.
    owner_ = nullptr;
}

// Trees already built keep the layout made with the earlier metrics, while painting uses the new
// ones at once, so set this before the list is filled.
void CUnitsComboBox::SetOwner(UnitTreeOwner* owner, std::int32_t ctrlId,
                              const gfx::QtTextMetrics* metrics) {
    owner_ = owner;
    ctrlId_ = ctrlId;
    metrics_ = metrics;
}

void CUnitsComboBox::ResetUnits() {
    {
        // Listeners must not take the emptying for a choice by the user.
        const QSignalBlocker quiet(this);
        clear();
    }
    // The trees go after the items: with count() at 0, ItemAt refuses every index and no row can
    // reach a freed tree.
    items_.clear();
    update();
}

void CUnitsComboBox::AddUnits(const std::vector<std::u16string>& names) {
    const QSignalBlocker quiet(this);
    // Items without data: no caption to find among them. The delegate draws
    // the trees; the texts serve the list's search by typing.
    QStringList texts;
    for (const std::u16string& name : names)
        texts << QString::fromStdU16String(name);
    addItems(texts);
    // Qt makes the first item current when an empty box gets items. Going back to -1 leaves
    // nothing chosen, and the blocker hides both changes.
    setCurrentIndex(-1);
}

CUnitsComboBox::Item* CUnitsComboBox::ItemAt(std::int32_t index) {
    if (index < 0 || index >= count())
        return nullptr;
    // AddUnits adds only texts, so the entries catch up here: after a reset and five names, the
    // first ask grows items_ from 0 to 5.
    if (items_.size() != static_cast<std::size_t>(count()))
        items_.resize(static_cast<std::size_t>(count()));
    Item& item = items_[static_cast<std::size_t>(index)];
    if (!item.built) {
        // Set before the owner is asked, so that a null answer is remembered too and not asked for
        // again at each paint. The owner must not reset the box during the call, since `item`
        // refers into items_.
        item.built = true;
        item.tree = owner_ ? owner_->BuildUnitTree(ctrlId_, index) : nullptr;
        if (item.tree) {
            // The extent is read only after this layout, as it sizes the row and the open list.
            ArrangeUnitRow(*item.tree, metrics_);
            item.extent = item.tree->GetRect();
        }
    }
    return &item;
}

CFormulaTree* CUnitsComboBox::TreeOf(std::int32_t index) {
    Item* item = ItemAt(index);
    return item ? item->tree.get() : nullptr;
}

std::optional<NodeRect> CUnitsComboBox::ExtentOf(std::int32_t index) {
    Item* item = ItemAt(index);
    if (!item || !item->tree)
        return std::nullopt;
    return item->extent;
}

// Looks only at what is there and builds nothing.
std::int32_t CUnitsComboBox::GetTreeCount() const {
    return static_cast<std::int32_t>(std::count_if(
        items_.begin(), items_.end(), [](const Item& i) { return i.tree != nullptr; }));
}

void CUnitsComboBox::PaintRow(QPainter& painter, const QRect& rect, std::int32_t row,
                              bool selected) {
    if (rect.isEmpty())
        return;
    PaintUnitRowAt(painter, rect, TreeOf(row), selected, false, PaletteRowLook(palette()),
                   metrics_);
}

void CUnitsComboBox::showPopup() {
    // The list is as wide as its widest tree.
    int widest = 0;
    // This builds every tree not built yet, so the first opening does the most work.
    for (int i = 0; i < count(); ++i)
        if (const std::optional<NodeRect> extent = ExtentOf(i))
            widest = std::max(widest, extent->Width());
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    // Room for the frame on both sides and a scroll bar: a widest tree of 120, a frame of 1 and a
    // bar of 16 give 138.
    view()->setMinimumWidth(widest + 2 * frame +
                            style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    CCaptionComboBox::showPopup();
}

void CUnitsComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const int chosen = currentIndex();
    // A chosen item without a tree falls through to the caption.
    if (chosen >= 0 && TreeOf(chosen)) {
        PaintRow(painter, field, chosen, false);
        return;
    }
    // Nothing chosen: the caption, unless the box has the focus or is open.
    if (hasFocus() || view()->isVisible())
        return;
    painter.setPen(palette().color(QPalette::Text));
    const QString caption = QString::fromStdU16String(Caption());
    painter.drawText(field, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(caption, Qt::ElideRight, field.width()));
}

void CUnitsComboBox::focusInEvent(QFocusEvent* event) {
    CCaptionComboBox::focusInEvent(event);
    // The caption depends on the focus, so the closed box is drawn again.
    update();
}

void CUnitsComboBox::focusOutEvent(QFocusEvent* event) {
    CCaptionComboBox::focusOutEvent(event);
    update();
}

}  // namespace tq
