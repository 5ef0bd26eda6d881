/*
 * Shared steps for the structure nodes: laying out rows, filling and bracketing them, writing
 * text, chaining caret stops and moving elements. A layout lays out the elements of a row before
 * it places them, because placing needs their boxes and baselines. Text goes through a sink that
 * serves the engine, the display or both with the same calls. A stop chain is started, filled in
 * reading order and then finished, which links the stops and lets the elements insert their own.
 */
#include "formula/nodes/kinds/StructureParts.h"

#include "engine/ParserString.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/EngineTextVisitor.h"
#include "formula/nodes/NodeTree.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/kinds/CBraceFormulaNodes.h"
#include "formula/nodes/kinds/CEditStringFormulaNode.h"
#include "platform/gfx/Graphics.h"
#include "settings/CSettings.h"

namespace tq {

void LayOutElements(NodeRow& row, const gfx::TextMetrics& metrics) {
    for (std::int32_t i = 0; i < row.GetCount(); ++i) {
        CFormulaNode* element = row.GetAt(i);
        // The order matters: the baseline comes last because it may be derived from the box and
        // rows that the steps before it set.
        element->PassOffsetsDown();
        element->Measure(metrics);
        element->Arrange(metrics);
        element->CalcBaseline();
    }
}

void ArrangeBetween(CFormulaNode& node, NodeRow* left, NodeRow* right,
                    const gfx::TextMetrics& metrics) {
    node.Measure(metrics);
    if (left)
        LayOutElements(*left, metrics);
    if (right)
        LayOutElements(*right, metrics);
    // Follows the layout of both rows, since a node's baseline may depend on theirs.
    node.CalcBaseline();
    const LayoutUnit axis = node.GetBaseline();
    LayoutUnit x = PlaceElements(left, LayoutUnit{}, BaselineAt(axis));
    LayoutBox own = node.GetOwnRect();
    // Centres the node's own box on the axis: an axis of 15 and a height of 6 put its top at 12.
    own.Offset(x, axis - own.Height() / 2);
    node.SetOwnRect(own);
    x += own.Width() + node.Gap(LayoutGap::Element);
    PlaceElements(right, x, BaselineAt(axis));
    node.UpdateBounds();
}

double GlyphCoordinate(double edge, double fraction, double extent) {
    const double part = fraction * extent;
    // Parts above a quarter get one extra unit: edge 10, fraction 0.5 and extent 8 give 15, while
    // fraction 0 gives 10.
    return edge + part + (part > 0.25 ? 1.0 : 0.0);
}

gfx::Argb GlyphColour(CFormulaNode& node, gfx::Graphics& graphics) {
    // Black stands unless GetDrawColor writes another colour.
    gfx::Argb colour = gfx::kOpaqueBlack;
    node.GetDrawColor(graphics, &colour);
    return colour;
}

void DrawSolvingFrame(const CFormulaNode& node, const NodeRow* row, gfx::Graphics& target,
                      LayoutUnit x0, LayoutUnit y0) {
    if (!node.IsVisible() || !row || row->GetCount() == 0 || !node.GetSettings())
        return;
    const LayoutBox& first = row->GetAt(0)->GetSubtreeRect();
    const LayoutBox& last = row->GetAt(row->GetCount() - 1)->GetSubtreeRect();
    // Two pixels of margin on the left, and with the 4 added to the width two on the right:
    // elements from 10 to 50 get a frame from 8 to 52. The 2 added to the height lies below.
    const double x = (first.left - x0).ToPixels() - 2;
    const double y = (row->GetMinTop() - y0).ToPixels();
    target.DrawRectangle(gfx::Pen{gfx::ArgbFromColorRef(node.GetSettings()->SolvingColor)},
                         gfx::RectF(x, y, (last.right - first.left).ToPixels() + 4,
                                    row->GetAlignedHeight().ToPixels() + 2));
}

void FillEmptyRow(CFormulaNode& owner, NodeRow& row, std::int32_t sizeLevel) {
    if (row.GetCount() > 0)
        return;
    if (NodeTree* tree = owner.GetTree())
        row.Append(tree->CreateNode(&owner, NODE_TYPE_EDIT_STRING, sizeLevel));
}

std::unique_ptr<CFormulaNode> RestructuredPlaceholder(CFormulaNode& owner, std::int32_t sizeLevel) {
    NodeTree* tree = owner.GetTree();
    std::unique_ptr<CFormulaNode> placeholder =
        tree ? tree->CreateNode(&owner, NODE_TYPE_EDIT_STRING, sizeLevel) : nullptr;
    // The placeholder is in no row yet, so it gets an index of its own.
    std::int32_t index = 0;
    if (placeholder)
        placeholder->Restructure(&index);
    return placeholder;
}

void FillAndRestructureRow(CFormulaNode& owner, NodeRow* row, std::int32_t sizeLevel) {
    if (!row)
        return;
    FillEmptyRow(owner, *row, sizeLevel);
    RestructureRow(*row);
}

bool HoldsUnmatchedBracket(const NodeRow& row, std::int32_t first, std::int32_t last) {
    for (std::int32_t i = first; i <= last; ++i) {
        const CFormulaNode* element = row.GetAt(i);
        if (!element)
            continue;
        // A matched closing bracket sits inside its opening one, as the last element of that inner
        // row. One found directly in this row therefore has no partner.
        if (element->GetType() == NODE_TYPE_CLOSE_BRACE)
            return true;
        if (element->GetType() == NODE_TYPE_OPEN_BRACE) {
            const NodeRow* inner = element->GetRows().GetAt(0);
            const CFormulaNode* end = inner ? inner->GetAt(inner->GetCount() - 1) : nullptr;
            if (!end || end->GetType() != NODE_TYPE_CLOSE_BRACE)
                return true;
        }
    }
    return false;
}

void BracketRow(CFormulaNode& owner, NodeRow& row) {
    NodeTree* tree = owner.GetTree();
    // A pair made earlier is a single element, so repeated calls do not pile up brackets.
    if (row.GetCount() < 2 || !tree || HoldsUnmatchedBracket(row, 0, row.GetCount() - 1))
        return;
    std::unique_ptr<CFormulaNode> open =
        tree->CreateNode(&owner, NODE_TYPE_OPEN_BRACE, owner.GetSizeLevel());
    std::unique_ptr<CFormulaNode> close =
        tree->CreateNode(&owner, NODE_TYPE_CLOSE_BRACE, owner.GetSizeLevel());
    NodeRow* inner = open ? open->GetRows().GetAt(0) : nullptr;
    // Checked before the row is cleared, so a failure loses no elements.
    if (!inner || !close)
        return;
    // [a, +, b] becomes one opening bracket whose inner row is [a, +, b, )].
    for (auto& element : row.Clear())
        inner->Append(std::move(element));
    inner->Append(std::move(close));
    auto* bracket = dynamic_cast<CBraceFormulaNode*>(open.get());
    row.Append(std::move(open));
    // Every caller has just restructured the row. Restructured again in the
    // pair, a structure nested in such rows would be restructured twice at
    // each level of nesting.
    if (bracket)
        bracket->TakeInSizes();
}

void RestructureRow(NodeRow& row) {
    // The element gets the loop's own index and may change it, so the count is read afresh on each
    // pass.
    for (std::int32_t j = 0; j < row.GetCount(); ++j)
        row.GetAt(j)->Restructure(&j);
}

void TextSink::Literal(std::u16string_view text) {
    if (engine_)
        engine_->Append(text, nodeId_);
    if (display_)
        *display_ += text;
}

void TextSink::Element(const CFormulaNode& element, std::int32_t* index) {
    if (engine_)
        AppendEngineText(element, engine_, index);
    if (display_)
        AppendDisplayText(element, display_, index);
}

void TextSink::Row(const NodeRow* row) {
    if (engine_)
        RowToParserString(row, engine_);
    if (display_)
        *display_ += RowToText(row);
}

std::int32_t IndexInRow(const CFormulaNode& node, const std::int32_t* index, const NodeRow** row) {
    const CFormulaNode* parent = node.GetParent();
    const NodeRow* found = parent ? parent->GetRows().FindRowOf(&node) : nullptr;
    if (row)
        *row = found;
    if (!found)
        return -1;
    // The given index is a hint, used if the node really stands there; otherwise the row is
    // searched.
    return index && found->GetAt(*index) == &node ? *index : found->IndexOf(&node);
}

void LinkAcross(CaretStop* before, CaretStop* after) {
    if (before)
        before->SetNext(after);
    if (after)
        after->SetPrev(before);
}

std::optional<StopChain> StartStopChain(CFormulaNode& node, CaretStop* before, CaretStop* after) {
    FormulaCaret* caret = node.GetCaret();
    if (!caret) {
        LinkAcross(before, after);
        return std::nullopt;
    }
    return StopChain(caret->GetStopList(node.GetFormulaKey()), before);
}

CaretStop* StopChain::Add(CFormulaNode* node, std::int32_t kind) {
    // The chain keeps addresses into the list until Finish, so the list must not relocate its
    // stops.
    chain_.push_back(stops_.Add(CaretStop(nullptr, nullptr, node, kind)));
    return chain_.back();
}

void StopChain::AddElementBefore(CFormulaNode* element) {
    Add(element, CARET_BEFORE);
    // The position is kept because the stop that follows is not known yet.
    elements_.emplace_back(element, chain_.size() - 1);
}

void StopChain::AddRow(NodeRow* row) {
    if (!row || row->GetCount() == 0)
        return;
    for (std::int32_t i = 0; i < row->GetCount(); ++i)
        AddElementBefore(row->GetAt(i));
    // Between two elements the stop before the second serves both: [a, b] gives before a, before
    // b, after b.
    Add(row->GetAt(row->GetCount() - 1), CARET_AFTER);
}

void StopChain::Finish(CaretStop* after, bool linkOutside) {
    chain_.push_back(after);
    const std::size_t last = chain_.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        // Without outside links the new stops still point to their outer neighbours, but those are
        // not changed to point back.
        const bool outward = !linkOutside && (i == 0 || i + 1 == last);
        if (chain_[i] && !(outward && i == 0))
            chain_[i]->SetNext(chain_[i + 1]);
        if (chain_[i + 1] && !(outward && i + 1 == last))
            chain_[i + 1]->SetPrev(chain_[i]);
    }
    // Runs after the linking, because an element may relink the two stops around it.
    for (const auto& [element, at] : elements_)
        element->BuildCaretStops(chain_[at], chain_[at + 1]);
}

void MoveElements(NodeRow& from, std::int32_t first, std::int32_t last, NodeRow& to) {
    for (std::int32_t i = first; i <= last; ++i)
        to.Append(from.RemoveAt(first));
}

std::int32_t MoveRowsInto(const std::vector<NodeRow*>& rows, NodeRow& target, std::int32_t at) {
    for (NodeRow* row : rows) {
        if (!row)
            continue;
        // Advancing the position keeps the order: three elements inserted from 2 return 5.
        for (auto& element : row->Clear())
            target.InsertAt(std::move(element), at++);
    }
    return at;
}

}  // namespace tq
