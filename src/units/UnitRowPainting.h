#pragma once
// One row of the units list drawn through the drawing layer: the row's unit
// tree moved so that it starts after the check mark's width at the row's
// top, on the highlight colour when the row is selected, and the menu check
// mark at the left edge, centred on the tree's own height, when the row is
// the current unit's.

#include <cstdint>

#include "platform/ArgbImage.h"
#include "platform/ColorRef.h"
#include "platform/gfx/Geometry.h"

namespace tq {

namespace gfx {
class Graphics;
}

class CFormulaTree;

struct UnitRowLook {
    ColorRef window = 0xFFFFFF;
    ColorRef highlight = 0;
    // The check mark drawn on the window colour; its size is the mark's.
    const ArgbImage* checkMark = nullptr;
    std::int32_t checkWidth = 0;
    std::int32_t checkHeight = 0;
};

// Under no lock: the tree's own lock is taken while it moves and paints. A
// row without a tree is left blank.
void PaintUnitRow(gfx::Graphics& target, CFormulaTree* tree, const gfx::Rect& item, bool selected,
                  bool checked, const UnitRowLook& look);

}  // namespace tq
