#pragma once
// The units list of the unit-choice dialog: one row per item, each drawn as
// the row's unit tree (from the dialog's tree cache, which sizes the row)
// through the drawing layer at the screen's device pixel ratio, with the
// style's menu check mark before the current unit's tree.

#include <QListWidget>
#include <cstdint>

#include "formula/nodes/NodeFont.h"
#include "platform/ArgbImage.h"
#include "units/UnitRowPainting.h"

namespace tq {

namespace gfx {
class QtTextMetrics;
}

class CFormulaTree;
class UnitTreeCache;

class CUnitsListBox : public QListWidget {
public:
    explicit CUnitsListBox(QWidget* parent = nullptr);
    ~CUnitsListBox() override;
    CUnitsListBox(const CUnitsListBox&) = delete;
    CUnitsListBox& operator=(const CUnitsListBox&) = delete;

    // Where the rows' trees come from (must outlive the list), and the
    // metrics they are drawn with; null metrics: the drawing layer's own.
    void SetTrees(UnitTreeCache* trees, const gfx::QtTextMetrics* metrics);
    // The row drawn with the check mark; -1 for none.
    void SetCheckedRow(std::int32_t row);
    std::int32_t GetCheckedRow() const { return checked_; }

    // The look of a row from the list's palette and style.
    UnitRowLook Look() const;
    UnitTreeCache* Trees() const { return trees_; }
    const gfx::QtTextMetrics* Metrics() const { return metrics_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    class Delegate;
    void MakeCheckMark();

    UnitTreeCache* trees_ = nullptr;
    const gfx::QtTextMetrics* metrics_ = nullptr;
    std::int32_t checked_ = -1;
    ArgbImage checkMark_;
    std::int32_t checkWidth_ = 0;
    std::int32_t checkHeight_ = 0;
};

// The face a unit row's tree is drawn in, in the list or the units combo
// box: the widget's own font, its size at the tree's size level, rather
// than the formula font of the settings.
NodeFontStore::Face UnitRowFace(const QFont& font, std::int32_t sizeLevel);

// The window and highlight colours of a row, from the widget's palette.
UnitRowLook PaletteRowLook(const QPalette& palette);

// Paints a unit row at `rect` on the painter: drawn at its own origin into
// device pixels, then shown at its place. Null metrics: the drawing layer's
// own.
void PaintUnitRowAt(QPainter& painter, const QRect& rect, CFormulaTree* tree, bool selected,
                    bool checked, const UnitRowLook& look, const gfx::QtTextMetrics* metrics);

// Lays a row's tree out with the metrics its row is painted with (null: the
// drawing layer's own), whatever its window measures with: the row's extent,
// which sizes the row, is then the painted tree's, not a shorter one.
void ArrangeUnitRow(CFormulaTree& tree, const gfx::QtTextMetrics* metrics);

}  // namespace tq
