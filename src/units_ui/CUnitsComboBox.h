#pragma once
// A drop-down list of units drawn as small formulas: item i is unit i of
// its owner's list, whose tree the owner builds when the list first needs
// it (to size or draw the item) and the box keeps until it is reset. The
// closed box shows the chosen unit's tree, or the caption while nothing is
// chosen and the box has not the focus.

#include <QPainter>
#include <QRect>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/CCaptionComboBox.h"
#include "formula/nodes/NodeRect.h"

namespace tq {

namespace gfx {
class QtTextMetrics;
}

class CFormulaTree;

// Whoever fills a units combo box: builds the tree of the unit at an index
// of its list for the box of that control id.
class UnitTreeOwner {
public:
    // Laid out; null for an index outside the list, or when there is none.
    virtual std::unique_ptr<CFormulaTree> BuildUnitTree(std::int32_t ctrlId,
                                                        std::int32_t index) = 0;

protected:
    UnitTreeOwner() = default;
    ~UnitTreeOwner() = default;
    UnitTreeOwner(const UnitTreeOwner&) = default;
    UnitTreeOwner& operator=(const UnitTreeOwner&) = default;
};

class CUnitsComboBox final : public CCaptionComboBox {
public:
    explicit CUnitsComboBox(QWidget* parent = nullptr);
    ~CUnitsComboBox() override;
    CUnitsComboBox(const CUnitsComboBox&) = delete;
    CUnitsComboBox& operator=(const CUnitsComboBox&) = delete;

    // The owner (which must outlive the box or be taken back with null),
    // the id it knows the box by, and the metrics the trees are drawn with
    // (null: the drawing layer's own).
    void SetOwner(UnitTreeOwner* owner, std::int32_t ctrlId, const gfx::QtTextMetrics* metrics);

    // Empties the list and frees every tree: nothing is chosen.
    void ResetUnits();
    // One item per unit of the owner's list, after a reset, each with the
    // unit's name as text: typing in the open list finds it by that.
    void AddUnits(const std::vector<std::u16string>& names);

    // The item's tree, built on the first ask; null for an item without one
    // or an index outside the items.
    CFormulaTree* TreeOf(std::int32_t index);
    // The bounding rectangle of the item's tree as it was built; nothing for
    // an item without a tree or an index outside the items.
    std::optional<NodeRect> ExtentOf(std::int32_t index);
    // Trees the box holds now.
    std::int32_t GetTreeCount() const;

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    class Delegate;
    struct Item {
        bool built = false;
        std::unique_ptr<CFormulaTree> tree;
        NodeRect extent;
    };
    Item* ItemAt(std::int32_t index);
    // The item's tree (none for -1) drawn into `rect` of the painter's
    // device, on the highlight colour under the tree when selected.
    void PaintRow(QPainter& painter, const QRect& rect, std::int32_t row, bool selected);

    UnitTreeOwner* owner_ = nullptr;
    std::int32_t ctrlId_ = 0;
    const gfx::QtTextMetrics* metrics_ = nullptr;
    // One entry per item, in item order.
    std::vector<Item> items_;
};

}  // namespace tq
