/*
 * Lays out, draws, edits and inserts a fraction made of two rows and a bar. The node's own box,
 * own_, is the bar alone: Measure gives it a height at the origin, Arrange then gives it its width
 * and its place between the rows, and CalcBaseline and DrawSelf work from the result.
 * InsertDivision builds a fraction around what stands at the caret, and Dissolve takes one apart
 * by handing the elements of both rows back to the parent row.
 */
#include "formula/nodes/kinds/CDivisionFormulaNode.h"

#include <algorithm>
#include <cmath>

#include "formula/nodes/NodeTree.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/edit/InsertSteps.h"
#include "formula/nodes/kinds/StructureParts.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/TextMetrics.h"
#include "settings/CSettings.h"

namespace tq {

CDivisionFormulaNode::CDivisionFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    type_ = NODE_TYPE_DIVISION;
    // The order of these calls matters: GetNumerator reads row 0 and GetDenominator row 1.
    rows_.AddRow(this);
    rows_.AddRow(this);
}

// Adds no rows, unlike the other constructor; Arrange, CalcBaseline and BuildCaretStops therefore
// test the rows before using them.
CDivisionFormulaNode::CDivisionFormulaNode() {
    type_ = NODE_TYPE_DIVISION;
}

void CDivisionFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    const gfx::Argb colour = GlyphColour(*this, graphics);
    graphics.SetSmoothing(gfx::Smoothing::None);
    const double h = own_.Height().ToPixels();
    // The painted bar is thinner than its box. With h = 10 it starts 2 + 1 = 3 pixels down and is
    // 6 thick; with h = 1 it starts at the top and the minimum of 1 keeps it visible.
    const double y = own_.top.ToPixels() + std::floor(0.2 * h) + (h >= 2 ? 1 : 0);
    const double thickness = std::max(1.0, std::floor(0.6 * h));
    graphics.FillRectangle(colour,
                           gfx::RectF(own_.left.ToPixels(), y, own_.Width().ToPixels(), thickness));
}

bool CDivisionFormulaNode::Dissolve(CaretSnapshot* snapshot, bool) {
    CFormulaNode* parent = GetParent();
    NodeRow* row = parent ? parent->GetRows().FindRowOf(this) : nullptr;
    if (!row)
        return false;
    NodeTree* tree = GetTree();
    const std::int32_t at = row->IndexOf(this);
    // Holding the removed node keeps its two rows alive while their elements are moved out below.
    std::unique_ptr<CFormulaNode> self = row->RemoveAt(at);
    // Each call returns the index where the next element would go. For a fraction at index 2 with
    // two elements above and one below, numeratorEnd is 4 and end is 5, so the caret goes before
    // element 4. If the denominator gave nothing, the caret goes before whatever follows, or else
    // after the row's last element.
    const std::int32_t numeratorEnd = MoveRowsInto({GetNumerator()}, *row, at);
    const std::int32_t end = MoveRowsInto({GetDenominator()}, *row, numeratorEnd);
    if (snapshot) {
        if (const CFormulaNode* first = end > numeratorEnd ? row->GetAt(numeratorEnd) : nullptr)
            snapshot->Set(tree, first, 0, 0, CARET_BEFORE, -1, 0);
        else if (const CFormulaNode* next = row->GetAt(end))
            snapshot->Set(tree, next, 0, 0, CARET_BEFORE, -1, 0);
        else if (const CFormulaNode* last = row->GetAt(row->GetCount() - 1))
            snapshot->Set(tree, last, 0, 0, CARET_AFTER, -1, 0);
    }
    return true;
}

// The baseline is the middle of the bar, measured from the top of the numerator. It must use the
// same terms as Arrange: with a numerator 20 high, a gap of 2 and a bar of 4, the bar spans 22 to
// 26 and the baseline is 24.
void CDivisionFormulaNode::CalcBaseline() {
    const NodeRow* numerator = GetNumerator();
    baseline_ = (numerator ? numerator->GetAlignedHeight() : LayoutUnit{}) + own_.Height() / 2 +
                Gap(LayoutGap::FractionBar);
}

void CDivisionFormulaNode::Measure(const gfx::TextMetrics& metrics) {
    const gfx::SizeF blank = MeasureShortText(metrics, u" ");
    // The width stays 0 here because it depends on both rows; Arrange sets it.
    own_ = LayoutBox::OfSize(0, 0.1 * blank.height);
}

void CDivisionFormulaNode::Restructure(std::int32_t*) {
    for (const auto& row : rows_)
        FillAndRestructureRow(*this, row.get(), GetSizeLevel());
}

void CDivisionFormulaNode::BuildCaretStops(CaretStop* before, CaretStop* after) {
    FormulaCaret* caret = GetCaret();
    if (!caret || !GetNumerator() || !GetDenominator()) {
        LinkAcross(before, after);
        return;
    }
    CaretStopList& stops = caret->GetStopList(GetFormulaKey());
    const CSettings* settings = GetSettings();
    // Missing settings count as FullRound on: one chain runs through the numerator, the bar and
    // the denominator.
    const bool fullRound = !settings || settings->FullRound;
    StopChain numerator(stops, before);
    numerator.AddRow(GetNumerator());
    if (fullRound) {
        numerator.Add(this, CARET_ON_GLYPH);
        numerator.AddRow(GetDenominator());
        numerator.Finish(after);
        return;
    }
    numerator.Finish(after);
    // The bar's stop and the denominator's chain start from the same before and lead to the same
    // after as the numerator's chain.
    stops.Add(CaretStop(before, after, this, CARET_ON_GLYPH));
    StopChain denominator(stops, before);
    denominator.AddRow(GetDenominator());
    denominator.Finish(after, false);
}

void CDivisionFormulaNode::Arrange(const gfx::TextMetrics& metrics) {
    NodeRow* numerator = GetNumerator();
    NodeRow* denominator = GetDenominator();
    // Puts the bar back at the origin, which the Offset below relies on; without it, repeated
    // layouts would add up.
    Measure(metrics);
    if (!numerator || !denominator) {
        UpdateBounds();
        return;
    }
    LayOutElements(*numerator, metrics);
    LayOutElements(*denominator, metrics);
    const LayoutUnit below = denominator->GetMaxBaseline();
    const LayoutUnit wn = numerator->GetWidth();
    const LayoutUnit wd = denominator->GetWidth();
    numerator->AlignBaselines();
    const LayoutUnit hn = numerator->GetAlignedHeight();
    const LayoutUnit overhang = Gap(LayoutGap::FractionOverhang);
    const LayoutUnit bar = Gap(LayoutGap::FractionBar);
    // The narrower row is centred over the wider one. With widths 10 and 30 and an overhang of 2,
    // the numerator starts at 12, the denominator at 2, and the bar is 34 wide.
    PlaceElements(numerator, wn < wd ? (wd - wn) / 2 + overhang : overhang,
                  ShiftedBy(LayoutUnit{}));
    own_.Offset({}, hn + bar);
    own_.left = {};
    own_.right = std::max(wn, wd) + overhang * 2;
    PlaceElements(denominator, wd < wn ? (wn - wd) / 2 + overhang : overhang,
                  BaselineAt(own_.bottom + bar + below));
    UpdateBounds();
}

void CDivisionFormulaNode::RemoveRedundantBraces() {
    for (const auto& row : rows_)
        row->RemoveRedundantBraces();
}

const NodeShape& CDivisionFormulaNode::GetShape() const {
    static const NodeShape shape{{RowShape{}, RowShape{}}};
    return shape;
}

std::unique_ptr<CFormulaNode> InsertDivision(FormulaCaret* caret, CFormulaNode** newNode,
                                             CFormulaNode** oldParent, CaretSnapshot* snapshot) {
    std::optional<StructureInsert> in =
        BeginStructure(caret, NODE_TYPE_DIVISION, SelectionUse::TakenOutsideText);
    if (!in)
        return nullptr;
    const InsertPlace& place = in->place;
    NodeTree& tree = *place.tree;
    auto* fraction = static_cast<CDivisionFormulaNode*>(in->node);
    NodeRow& row = *in->scope.row;
    const std::int32_t i = in->scope.index;
    NodeRow& numerator = *fraction->GetNumerator();
    NodeRow& denominator = *fraction->GetDenominator();
    // The denominator starts with an empty text, so the caret has an element to stand on in every
    // case below.
    denominator.Append(tree.CreateNode(fraction, NODE_TYPE_EDIT_STRING, in->level));

    if (in->selection) {
        // The elements leave the row before the fraction enters it, while first and last still
        // name the right places.
        MoveElements(row, in->first, in->last, numerator);
        row.InsertAt(std::move(in->made), in->first);
        PlaceCaret(snapshot, place, denominator.GetAt(0), CARET_BEFORE);
    } else if (place.kind == CARET_IN_TEXT || place.kind == CARET_AFTER ||
               place.node->IsEmptyPlaceholder()) {
        // The whole caret element moves up, wherever in its text the caret stands. An empty
        // placeholder is tested before CARET_BEFORE so that it is used as the numerator instead of
        // being left beside the fraction.
        numerator.Append(row.RemoveAt(i));
        row.InsertAt(std::move(in->made), i);
        PlaceCaret(snapshot, place, denominator.GetAt(0), CARET_BEFORE);
    } else if (place.kind == CARET_BEFORE) {
        numerator.Append(tree.CreateNode(fraction, NODE_TYPE_EDIT_STRING, in->level));
        // The caret element stays in the row and ends up just after the fraction.
        row.InsertAt(std::move(in->made), i);
        PlaceCaret(snapshot, place, numerator.GetAt(0), CARET_BEFORE);
    } else {
        return nullptr;
    }
    return in->Finish(oldParent, newNode);
}

}  // namespace tq
