/*
 * Holds a whole formula in one main row and paints it through a cached picture. The elements are
 * redrawn into that picture only when the layout, the tree's state or the target calls for it;
 * otherwise the stored picture is put on the target again. The lastPainted fields record what the
 * picture shows, and HasLayoutChanged compares against them. The root draws nothing of its own: it
 * passes layout and restructuring on to the row's elements, and lays the outer chain of caret
 * stops into which they link theirs.
 */
#include "formula/nodes/kinds/CRootFormulaNode.h"

#include <vector>

#include "formula/nodes/NodeTree.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/kinds/StructureParts.h"
#include "platform/gfx/Colour.h"

namespace tq {

CRootFormulaNode::CRootFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    type_ = NODE_TYPE_ROOT;
    rows_.AddRow(this);
}

CRootFormulaNode::CRootFormulaNode() {
    type_ = NODE_TYPE_ROOT;
}

void CRootFormulaNode::Paint(gfx::Graphics& target, std::int32_t flags, ColorRef background) {
    PaintAt(target, flags, background, 0, 0);
}

void CRootFormulaNode::PaintAt(gfx::Graphics& target, std::int32_t flags, ColorRef background,
                               std::int32_t dx, std::int32_t dy) {
    if (!IsVisible())
        return;
    NodeTree* tree = GetTree();
    // The picture covers the subtree on whole pixels.
    const NodeRect pixels = subtree_.PixelBounds();
    // The subtree's top left pixel is drawn at 0,0, so the 4 extra pixels lie at the right and
    // bottom. Bounds of 100 by 30 give a picture of 104 by 34.
    const std::int32_t width = pixels.Width() + 4;
    const std::int32_t height = pixels.Height() + 4;
    // Every test runs, so that a pending repaint request is used up here.
    const bool layoutChanged = HasLayoutChanged();
    const bool redraw = layoutChanged || (tree && (tree->IsDirty() || tree->IsRestyled())) ||
                        !picture_ || !target.CanDraw(*picture_);
    if (redraw) {
        // The fill below covers every pixel, so the old picture's memory
        // serves as it is.
        picture_ = target.RemakePicture(std::move(picture_), width, height);
        gfx::Graphics& canvas = picture_->Canvas();
        const LayoutBox saved = own_;
        // Shifted for this drawing only, so that the formula starts at the picture's corner
        // wherever it stands in the document. It must be restored below, because lastPaintedOwn_
        // and later layout read it.
        own_.Offset(-Px(pixels.left), -Px(pixels.top));
        canvas.FillRectangle(gfx::ArgbFromColorRef(background), gfx::RectF(0, 0, width, height));
        if (const NodeRow* row = GetMainRow())
            for (std::int32_t i = 0; i < row->GetCount(); ++i)
                row->GetAt(i)->Paint(canvas, flags, background);
        own_ = saved;
        if (tree)
            tree->ClearDirty();
    }
    // The shift by dx and dy enters only here, so painting at another offset can use the same
    // picture.
    target.DrawPicture(*picture_, gfx::Point{pixels.left + dx, pixels.top + dy});
    lastPaintedSubtree_ = subtree_;
    lastPaintedOwn_ = own_;
    lastPaintedSelection_ = IsSelected();
    lastPaintedText_ = text_;
}

bool CRootFormulaNode::HasLayoutChanged() {
    if (lastPaintedSubtree_.IsEmpty())
        return true;
    if (GetRepaintRequest()) {
        // The request is used up by asking, so a second call in the same paint could answer
        // differently.
        SetRepaintRequest(0);
        return true;
    }
    // Only sizes are compared, not positions: a formula that merely moved looks the same, and its
    // picture is drawn at the new place.
    return subtree_.Width() != lastPaintedSubtree_.Width() ||
           subtree_.Height() != lastPaintedSubtree_.Height() ||
           own_.Width() != lastPaintedOwn_.Width() || own_.Height() != lastPaintedOwn_.Height() ||
           text_ != lastPaintedText_ || IsSelected() != lastPaintedSelection_;
}

void CRootFormulaNode::DrawSelf(gfx::Graphics&) {}

void CRootFormulaNode::CalcBaseline() {
    baseline_ = rows_.GetMaxBaseline();
}

void CRootFormulaNode::Measure(const gfx::TextMetrics&) {
    own_ = {};
}

void CRootFormulaNode::Restructure(std::int32_t*) {
    // Elements get the address of the loop counter and can move it when they change the row; the
    // count is read again on each round for the same reason.
    if (NodeRow* row = GetMainRow())
        for (std::int32_t j = 0; j < row->GetCount(); ++j)
            row->GetAt(j)->Restructure(&j);
}

void CRootFormulaNode::BuildCaretStops(CaretStop*, CaretStop*) {
    FormulaCaret* caret = GetCaret();
    if (!caret)
        return;
    CaretStopList& stops = caret->GetStopList(GetFormulaKey());
    const NodeRow* row = GetMainRow();
    if (!row || row->GetCount() == 0) {
        // An empty formula still needs one place for the caret, so the root itself serves as the
        // element.
        stops.Add(CaretStop(nullptr, nullptr, this, CARET_BEFORE));
        return;
    }
    std::vector<CaretStop*> before;
    // The pointers are kept while more stops are added, so the list must not move its stops when
    // it grows.
    for (std::int32_t i = 0; i < row->GetCount(); ++i)
        before.push_back(stops.Add(CaretStop(nullptr, nullptr, row->GetAt(i), CARET_BEFORE)));
    // The neighbours are linked before any element adds its stops, so each one finds a complete
    // chain to insert into. Elements A, B and C give before A, before B, before C and, added
    // below, after C.
    for (std::size_t i = 0; i + 1 < before.size(); ++i) {
        before[i]->SetNext(before[i + 1]);
        before[i + 1]->SetPrev(before[i]);
    }
    for (std::size_t i = 0; i + 1 < before.size(); ++i)
        row->GetAt(static_cast<std::int32_t>(i))->BuildCaretStops(before[i], before[i + 1]);
    CFormulaNode* last = row->GetAt(row->GetCount() - 1);
    CaretStop* end = stops.Add(CaretStop(before.back(), nullptr, last, CARET_AFTER));
    // Linked first, so that a last element without stops of its own keeps
    // the chain whole.
    before.back()->SetNext(end);
    last->BuildCaretStops(before.back(), end);
}

void CRootFormulaNode::Calculate() {
    // Old marks go before the calculation; clearing them afterwards would also wipe the ones it
    // has just set.
    if (NodeTree* tree = GetTree())
        tree->ClearErrorMarks();
    else
        ClearErrorMarks();
    CFormulaNode::Calculate();
}

void CRootFormulaNode::Arrange(const gfx::TextMetrics& metrics) {
    NodeRow* row = GetMainRow();
    if (row) {
        LayOutElements(*row, metrics);
        // Aligned before placing, since an element's height in the row follows from the common
        // baseline; the bounds come last, once the elements have their positions.
        row->AlignBaselines();
        PlaceElements(row, Gap(LayoutGap::FormulaIndent), ShiftedBy(LayoutUnit{}));
    }
    Measure(metrics);
    CalcBaseline();
    UpdateBounds();
}

CFormulaNode* CRootFormulaNode::GetReplaceScope() {
    return this;
}

const NodeShape& CRootFormulaNode::GetShape() const {
    static const NodeShape shape{{RowShape{}}};
    return shape;
}

}  // namespace tq
