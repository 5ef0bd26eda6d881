/*
 * Paints one list row in a fixed order: the background over the whole row, then the unit tree,
 * then the check mark, placed by the tree's final rectangle.
 */
#include "units/UnitRowPainting.h"

#include "formula/tree/CFormulaTree.h"
#include "platform/CriticalSection.h"
#include "platform/gfx/Graphics.h"

namespace tq {

void PaintUnitRow(gfx::Graphics& target, CFormulaTree* tree, const gfx::Rect& item, bool selected,
                  bool checked, const UnitRowLook& look) {
    const gfx::Argb window = gfx::ArgbFromColorRef(look.window);
    target.FillRectangle(
        window, gfx::RectF{static_cast<double>(item.x), static_cast<double>(item.y),
                           static_cast<double>(item.width), static_cast<double>(item.height)});
    if (!tree)
        return;
    NodeRect r;
    {
        OptionalCriticalSectionGuard guard(tree->GetLock());
        r = tree->GetRect();
        // The move is relative to where the tree last stood: from left 5 with a mark width of 16
        // it goes 11 to the right.
        tree->Offset(look.checkWidth - r.left, item.y - r.top);
        tree->MarkRestyled();
        if (CFormulaNode* root = tree->GetRoot())
            root->SetSelected(selected ? 1 : 0);
        tree->Paint(target, selected ? look.highlight : look.window);
        r = tree->GetRect();
    }
    if (!checked || !look.checkMark || look.checkMark->IsNull())
        return;
    // With top 10, bottom 30 and a mark 12 high, y is 10 + 10 - 6 = 14.
    const std::int32_t y = r.top + (r.bottom - r.top) / 2 - look.checkHeight / 2;
    target.DrawImage(*look.checkMark, gfx::Point{0, y});
}

}  // namespace tq
