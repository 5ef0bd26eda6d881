/*
 * Builds, lays out, draws and edits the sum and the product, which share one base class and differ
 * in type, text and outline. Three rows hold the parts: a locked assignment as lower limit, the
 * upper limit and the body. Arrange lays out the rows first, because Measure derives the sign's
 * size from the limit widths, and then places everything around the sign. HasSoundParts,
 * AddDefaultParts, ResetEditFlags and InsertBigOperator all keep to the same rule: the lower row
 * is not resizable and its assignment cannot be deleted. InsertBigOperator fills the rows of a new
 * structure before putting it into the edited row.
 */
#include "formula/nodes/kinds/CMultiOperationFormulaNodes.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "catalogue/CNodeSymbols.h"
#include "formula/nodes/NodeTree.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/edit/InsertSteps.h"
#include "formula/nodes/kinds/CAssignmentFormulaNodes.h"
#include "formula/nodes/kinds/StructureParts.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/Path.h"
#include "settings/CSettings.h"

namespace tq {

namespace {

// String numbers for GetString; the constructors that take a tree load the node's text with them.
constexpr std::int32_t kSumName = 231;
constexpr std::int32_t kProductName = 232;

// An outline drawn point to point: straight runs and single cubic curves,
// each starting where the last ended.
class Outline {
public:
    // The start point becomes the current point without drawing anything; Close later joins the
    // last point back to it.
    Outline(const LayoutBox& box, double fx, double fy) : box_(box), at_(Point(fx, fy)) {}

    void LineTo(double fx, double fy) {
        const gfx::PointF to = Point(fx, fy);
        path_.AddLine(at_, to);
        at_ = to;
    }
    void CurveTo(double x1, double y1, double x2, double y2, double fx, double fy) {
        const gfx::PointF to = Point(fx, fy);
        path_.AddBezier(at_, Point(x1, y1), Point(x2, y2), to);
        at_ = to;
    }
    gfx::Path& Close() {
        path_.CloseFigure();
        return path_;
    }

private:
    // Fractions count up from the bottom edge while pixels count down: in a box 100 high with its
    // bottom at 200, fy 0.98 gives y = 102.
    gfx::PointF Point(double fx, double fy) const {
        return {GlyphCoordinate(box_.left.ToPixels(), fx, box_.Width().ToPixels()),
                box_.bottom.ToPixels() - fy * box_.Height().ToPixels()};
    }

    // Must stay declared before at_, whose initialiser calls Point and so reads this box.
    LayoutBox box_;
    gfx::PointF at_;
    gfx::Path path_;
};

// Clockwise from the top-left corner: along the top, down the right end, back under the upper arm,
// through the waist at (0.602, 0.557), around the lower arm and up the inner diagonal. Closing the
// figure draws the last short edge to the start that DrawSelf passes.
void Sigma(Outline& o) {
    o.LineTo(0.90, 0.98);
    o.LineTo(0.91, 0.80);
    o.LineTo(0.89, 0.80);
    o.CurveTo(0.876, 0.873, 0.794, 0.939, 0.721, 0.939);
    o.LineTo(0.227, 0.939);
    o.LineTo(0.602, 0.557);
    o.LineTo(0.183, 0.125);
    o.LineTo(0.728, 0.125);
    o.CurveTo(0.868, 0.151, 0.918, 0.246, 0.935, 0.262);
    o.LineTo(0.961, 0.31);
    o.LineTo(0.961, 0.258);
    o.LineTo(0.919, 0.03);
    o.LineTo(0.043, 0.03);
    o.LineTo(0.043, 0.05);
    o.LineTo(0.49, 0.509);
    o.LineTo(0.043, 0.963);
}

// Clockwise from the top-left corner of the bar.
void Pi(Outline& o) {
    o.LineTo(0.966, 0.972);
    o.LineTo(0.966, 0.951);
    o.CurveTo(0.894, 0.951, 0.851, 0.911, 0.851, 0.864);
    o.LineTo(0.851, 0.123);
    o.CurveTo(0.851, 0.06, 0.9, 0.037, 0.966, 0.037);
    o.LineTo(0.966, 0.016);
    o.LineTo(0.615, 0.016);
    o.LineTo(0.615, 0.037);
    o.CurveTo(0.69, 0.037, 0.731, 0.06, 0.731, 0.123);
    o.LineTo(0.731, 0.928);
    o.LineTo(0.264, 0.928);
    o.LineTo(0.264, 0.123);
    o.CurveTo(0.264, 0.06, 0.305, 0.037, 0.380, 0.037);
    o.LineTo(0.380, 0.016);
    o.LineTo(0.029, 0.016);
    o.LineTo(0.029, 0.037);
    o.CurveTo(0.095, 0.037, 0.145, 0.06, 0.145, 0.123);
    o.LineTo(0.145, 0.864);
    o.CurveTo(0.145, 0.911, 0.102, 0.951, 0.029, 0.951);
}

// An absent row counts as zero wide, so Measure works even when a limit row is missing.
LayoutUnit Width(const NodeRow* row) {
    return row ? row->GetWidth() : LayoutUnit{};
}

}  // namespace

// --- CMultiOperationFormulaNode ---

CMultiOperationFormulaNode::CMultiOperationFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CFormulaNode(tree, sizeLevel) {
    // The row order is fixed: lower limit, upper limit, body. The row getters, GetShape and
    // InsertBigOperator all rely on these indexes.
    rows_.AddRow(this)->resizable = 0;
    rows_.AddRow(this);
    rows_.AddRow(this);
}

// The type check guards the static cast; an absent row, an empty one or a different first element
// gives null, which callers must test.
CAssignmentFormulaNode* CMultiOperationFormulaNode::GetLowerLimit() const {
    const NodeRow* lower = GetLowerLimitRow();
    CFormulaNode* first = lower ? lower->GetAt(0) : nullptr;
    return first && first->GetType() == NODE_TYPE_ASSIGNMENT
               ? static_cast<CAssignmentFormulaNode*>(first)
               : nullptr;
}

// Replaces the structure by its contents in the parent's row. Returns false and changes nothing
// when there is no parent or no parent row holding this node.
bool CMultiOperationFormulaNode::Dissolve(CaretSnapshot* snapshot, bool) {
    CFormulaNode* parent = GetParent();
    NodeRow* row = parent ? parent->GetRows().FindRowOf(this) : nullptr;
    if (!row)
        return false;
    NodeTree* tree = GetTree();
    std::int32_t at = row->IndexOf(this);
    // Keeps this node, and with it the rows read below, alive until the function returns.
    std::unique_ptr<CFormulaNode> self = row->RemoveAt(at);
    for (NodeRow* limit : {GetLowerLimitRow(), GetUpperLimitRow()}) {
        if (!limit)
            continue;
        // With the node at index 2 and one element in each limit, the lower one lands at 2, the
        // upper one at 3 and the body starts at 4. Level and style are renewed because the limits
        // used the smaller size.
        for (auto& element : limit->Clear()) {
            element->SetSizeLevel(parent->GetSizeLevel());
            element->LoadStyle();
            row->InsertAt(std::move(element), at++);
        }
    }
    // Fetched before the body row is emptied, since the caret has to land before this element in
    // its new place.
    const CFormulaNode* firstBody = GetBodyRow() ? GetBodyRow()->GetAt(0) : nullptr;
    if (GetBodyRow())
        MoveRowsInto({GetBodyRow()}, *row, at);
    if (snapshot && firstBody)
        snapshot->Set(tree, firstBody, 0, 0, CARET_BEFORE, -1, 0);
    return true;
}

// The rows are aligned first, then the baseline is put at half the sign's height: a sign from 27
// to 97 gets 62, the line on which Arrange sets the body.
void CMultiOperationFormulaNode::CalcBaseline() {
    for (NodeRow* row : {GetUpperLimitRow(), GetLowerLimitRow(), GetBodyRow()})
        if (row)
            row->AlignBaselines();
    baseline_ = own_.top + (own_.bottom - own_.top) / 2;
}

// Needs limits that are already laid out, as their widths decide the size: a wider limit of 60
// gives a side of 70, subject to CappedExtent. The box starts at the origin, and Arrange moves it
// afterwards.
void CMultiOperationFormulaNode::Measure(const gfx::TextMetrics&) {
    const LayoutUnit wider = std::max(Width(GetLowerLimitRow()), Width(GetUpperLimitRow()));
    const LayoutUnit side = CappedExtent(wider * 7 / 6);
    own_ = {{}, {}, side, side};
}

// The lower row is restructured but not filled, because its content is the locked assignment; an
// empty upper limit or body gets filled, the former at the smaller size.
void CMultiOperationFormulaNode::Restructure(std::int32_t*) {
    if (NodeRow* lower = GetLowerLimitRow())
        RestructureRow(*lower);
    FillAndRestructureRow(*this, GetUpperLimitRow(), GetSmallerSizeLevel());
    NodeRow* body = GetBodyRow();
    if (!body)
        return;
    RestructureRow(*body);
    // Counted after RestructureRow, which works on the same row; a body with one element or none
    // needs no brackets.
    if (body->GetCount() > 1)
        BracketRow(*this, *body);
    else
        FillEmptyRow(*this, *body, GetSizeLevel());
}

void CMultiOperationFormulaNode::BuildCaretStops(CaretStop* before, CaretStop* after) {
    FormulaCaret* caret = GetCaret();
    // Without a caret there is no stop list to fill, so the neighbours are linked directly and the
    // structure is passed over.
    if (!caret) {
        LinkAcross(before, after);
        return;
    }
    CaretStopList& stops = caret->GetStopList(GetFormulaKey());
    const CSettings* settings = GetSettings();
    // Missing settings count as FullRound being on.
    if (!settings || settings->FullRound) {
        StopChain chain(stops, before);
        chain.AddRow(GetUpperLimitRow());
        chain.Add(this, CARET_ON_GLYPH);
        chain.AddRow(GetLowerLimitRow());
        chain.AddRow(GetBodyRow());
        chain.Finish(after);
        return;
    }
    StopChain chain(stops, before);
    chain.Add(this, CARET_ON_GLYPH);
    chain.AddRow(GetBodyRow());
    chain.Finish(after);
    // Each limit gets its own chain between the same two neighbours, so the main route runs from
    // the sign straight to the body.
    for (NodeRow* limit : {GetUpperLimitRow(), GetLowerLimitRow()}) {
        StopChain beside(stops, before);
        beside.AddRow(limit);
        beside.Finish(after, false);
    }
}

void CMultiOperationFormulaNode::Calculate() {
    if (NodeRow* body = GetBodyRow())
        for (std::int32_t i = 0; i < body->GetCount(); ++i)
            body->GetAt(i)->Calculate();
}

void CMultiOperationFormulaNode::Arrange(const gfx::TextMetrics& metrics) {
    // Emptied first, so that the early return below updates the bounds with no stale sign
    // rectangle.
    own_ = {};
    NodeRow* lower = GetLowerLimitRow();
    NodeRow* upper = GetUpperLimitRow();
    NodeRow* body = GetBodyRow();
    if (!lower || !upper || !body) {
        UpdateBounds();
        return;
    }
    // The single assignment is laid out by hand, its offsets passed down before it is measured and
    // arranged.
    if (CFormulaNode* limit = lower->GetAt(0)) {
        limit->PassOffsetsDown();
        limit->Measure(metrics);
        limit->Arrange(metrics);
        limit->CalcBaseline();
    }
    LayOutElements(*upper, metrics);
    LayOutElements(*body, metrics);
    body->AlignBaselines();
    upper->AlignBaselines();
    lower->AlignBaselines();
    // Has to follow the layout of both limits, whose widths it reads, and precede the use of h and
    // w. It also resets the sign to the origin, which the Offset below relies on.
    Measure(metrics);
    const LayoutUnit h = own_.Height(), w = own_.Width();
    // A body reaching higher than the limit space pushes the sign down.
    LayoutUnit top = upper->GetAlignedHeight() + h / 10;
    // With h = 70 and an upper limit 20 high, top is 27 and the centre 62. A body baseline of 80
    // exceeds that, so top becomes 80 + 7 - 35 = 52 and the centre 87, which leaves h / 10 above
    // the body.
    if (body->GetMaxBaseline() > top + h / 2)
        top = body->GetMaxBaseline() + h / 10 - h / 2;
    // The sign's column is as wide as the sign, unless a limit is wider
    // (only past the sign's largest size): then the sign stands centred
    // under it, so that nothing reaches left of the node.
    const LayoutUnit column = std::max({w, upper->GetWidth(), lower->GetWidth()});
    // A sign 70 wide under a limit 90 wide moves right by 10; when the sign is the widest part the
    // shift is zero.
    own_.Offset((column - w) / 2, top);
    // The lambda gives the top of an element so that its lower edge, corrected by its vertical
    // shift, ends h / 10 above the sign.
    PlaceElements(upper, column / 2 - upper->GetWidth() / 2, [&](const CFormulaNode& e) {
        return top - h / 10 - e.GetVerticalShift() - e.GetSubtreeRect().Height();
    });
    // The lower limit starts h / 10 below the sign: with top 27 and h 70 it moves down by 104.
    if (CFormulaNode* limit = lower->GetAt(0))
        limit->MoveBy(column / 2 - lower->GetWidth() / 2, top + h + h / 10);
    // The body begins after the whole column, not after the sign, so a limit wider than the sign
    // cannot run into it.
    PlaceElements(body, column + Gap(LayoutGap::BigOperatorBody), BaselineAt(top + h / 2));
    UpdateBounds();
}

// Does nothing once the lower row has an element, so a second call adds no second assignment.
void CMultiOperationFormulaNode::AddDefaultParts() {
    NodeRow* lower = GetLowerLimitRow();
    NodeTree* tree = GetTree();
    if (!lower || !tree || lower->GetCount() > 0)
        return;
    std::unique_ptr<CFormulaNode> limit =
        tree->CreateNode(this, NODE_TYPE_ASSIGNMENT, GetSmallerSizeLevel());
    if (!limit)
        return;
    // HasSoundParts rejects a lower limit that can be deleted.
    limit->SetDeletable(false);
    lower->Append(std::move(limit));
}

// Arguments are numbered differently from rows, since the lower limit takes two: 0 and 1 go to the
// assignment, 2 to row 1 (upper limit) and 3 to row 2 (body). A node that finds no assignment, or
// has a negative argument, is handed back to the caller.
std::unique_ptr<CFormulaNode> CMultiOperationFormulaNode::InsertIntoRow(
    std::int32_t argument, std::unique_ptr<CFormulaNode> node) {
    if (argument == 0 || argument == 1) {
        CAssignmentFormulaNode* limit = GetLowerLimit();
        return limit ? limit->InsertIntoRow(argument, std::move(node)) : std::move(node);
    }
    if (argument < 0)
        return node;
    return CFormulaNode::InsertIntoRow(argument - 1, std::move(node));
}

// Limit elements are set to the smaller level before passing it on to their own children; body
// elements keep the level they have and just pass it down.
void CMultiOperationFormulaNode::PropagateSizeLevels() {
    for (NodeRow* limit : {GetLowerLimitRow(), GetUpperLimitRow()})
        if (limit)
            for (std::int32_t i = 0; i < limit->GetCount(); ++i) {
                limit->GetAt(i)->SetSizeLevel(GetSmallerSizeLevel());
                limit->GetAt(i)->PropagateSizeLevels();
            }
    if (NodeRow* body = GetBodyRow())
        for (std::int32_t i = 0; i < body->GetCount(); ++i)
            body->GetAt(i)->PropagateSizeLevels();
}

// Uses the argument numbers of InsertIntoRow: 0 to 2 are the limits, while 3, the body, has the
// full size.
std::int32_t CMultiOperationFormulaNode::GetChildSizeLevel(std::int32_t argument) const {
    return argument >= 0 && argument <= 2 ? GetSmallerSizeLevel() : GetSizeLevel();
}

// The body row is left out, so the brackets that Restructure puts around several elements stay.
void CMultiOperationFormulaNode::RemoveRedundantBraces() {
    for (NodeRow* limit : {GetLowerLimitRow(), GetUpperLimitRow()})
        if (limit)
            limit->RemoveRedundantBraces();
}

// The base call comes first, as the lock on the lower row and its assignment has to be set after
// the general reset.
void CMultiOperationFormulaNode::ResetEditFlags() {
    CFormulaNode::ResetEditFlags();
    if (NodeRow* lower = GetLowerLimitRow())
        lower->resizable = 0;
    CAssignmentFormulaNode* limit = GetLowerLimit();
    if (!limit)
        return;
    // The flags reach the whole subtree: the variable and the start value
    // are given theirs back.
    limit->SetEditable(false);
    limit->SetDeletable(false);
    for (const auto& row : limit->GetRows())
        for (std::int32_t i = 0; i < row->GetCount(); ++i) {
            row->GetAt(i)->SetEditable(true);
            row->GetAt(i)->SetDeletable(true);
        }
}

// Sums and products share this one shape, built on the first call: an assignment in the lower row
// and no special demands on the other two.
const NodeShape& CMultiOperationFormulaNode::GetShape() const {
    static const NodeShape shape{{RowShape{1, 1, {NODE_TYPE_ASSIGNMENT}}, RowShape{}, RowShape{}}};
    return shape;
}

bool CMultiOperationFormulaNode::HasSoundParts() const {
    const NodeRow* lower = GetLowerLimitRow();
    const CAssignmentFormulaNode* limit = GetLowerLimit();
    return lower && !lower->resizable && limit && !limit->IsDeletable();
}

// The outline of the sign in the own rectangle, as (fx, fy) fractions
// measured up from the bottom edge.
void CMultiOperationFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    const bool product = type_ == NODE_TYPE_PRODUCT;
    const gfx::Argb colour = GlyphColour(*this, graphics);
    graphics.SetSmoothing(gfx::Smoothing::HighQuality);
    // The start points belong to the outlines: Pi and Sigma both begin with a line from here along
    // the top edge.
    Outline outline(own_, product ? 0.029 : 0.04, product ? 0.972 : 0.98);
    if (product)
        Pi(outline);
    else
        Sigma(outline);
    // The path is a member of outline, so outline has to live until both drawing calls are done.
    const gfx::Path& path = outline.Close();
    graphics.DrawPath(gfx::Pen{colour}, path);
    graphics.FillPath(colour, path);
}

// --- CSumFormulaNode ---

CSumFormulaNode::CSumFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    type_ = NODE_TYPE_SUM;
    text_ = GetString(kSumName);
}

// Sets the type but no text. The type is needed even here, because DrawSelf picks the outline by
// it.
CSumFormulaNode::CSumFormulaNode() {
    type_ = NODE_TYPE_SUM;
}

// --- CProductFormulaNode ---

CProductFormulaNode::CProductFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    type_ = NODE_TYPE_PRODUCT;
    text_ = GetString(kProductName);
}

CProductFormulaNode::CProductFormulaNode() {
    type_ = NODE_TYPE_PRODUCT;
}

// --- Insertion ---

namespace {

// Builds the complete structure first and then places it by selection or caret stop. An early null
// return drops everything that BeginStructure made.
std::unique_ptr<CFormulaNode> InsertBigOperator(FormulaNodeType type, FormulaCaret* caret,
                                                CFormulaNode** oldParent, CaretSnapshot* snapshot) {
    std::optional<StructureInsert> in = BeginStructure(caret, type, SelectionUse::Taken);
    if (!in)
        return nullptr;
    const InsertPlace& place = in->place;
    NodeTree& tree = *place.tree;
    CFormulaNode* node = in->node;
    const std::int32_t limitLevel = node->GetSmallerSizeLevel();
    std::unique_ptr<CFormulaNode> limit = tree.CreateNode(node, NODE_TYPE_ASSIGNMENT, limitLevel);
    if (!limit)
        return nullptr;
    // Before its placeholders come, which keep the flags of the structure.
    limit->SetDeletable(false);
    limit->InsertIntoRow(0, tree.CreateNode(node, NODE_TYPE_EDIT_STRING, limitLevel));
    limit->InsertIntoRow(1, tree.CreateNode(node, NODE_TYPE_EDIT_STRING, limitLevel));
    // Row references and the raw node pointer stay valid when the structure is moved into the row
    // below, since only its ownership changes hands.
    NodeRow& lower = *node->GetRows().GetAt(0);
    lower.Append(std::move(limit));
    lower.resizable = 0;
    node->GetRows().GetAt(1)->Append(tree.CreateNode(node, NODE_TYPE_EDIT_STRING, limitLevel));
    NodeRow& body = *node->GetRows().GetAt(2);
    NodeRow& row = *in->scope.row;
    const std::int32_t i = in->scope.index;
    if (in->selection) {
        // The selection leaves the row first, so the structure goes in at its first index: taking
        // elements 2 to 4 out of six leaves three, and the structure becomes the new element 2.
        MoveElements(row, in->first, in->last, body);
        row.InsertAt(std::move(in->made), in->first);
        PlaceCaret(snapshot, place, node, CARET_BEFORE);
    } else if (place.kind == CARET_BEFORE || place.kind == CARET_IN_TEXT) {
        // The element at the caret moves into the body and the structure takes over its index. The
        // caret stays with that element, at the same character if it was in text.
        body.Append(row.RemoveAt(i));
        row.InsertAt(std::move(in->made), i);
        PlaceCaret(snapshot, place, body.GetAt(0), place.kind,
                   place.kind == CARET_IN_TEXT ? place.charIndex : -1);
    } else if (place.kind == CARET_AFTER) {
        // The placeholder has the full level of the structure, unlike those of the limits, and
        // gives the caret a place to stand.
        body.Append(tree.CreateNode(node, NODE_TYPE_EDIT_STRING, in->level));
        row.Append(std::move(in->made));
        PlaceCaret(snapshot, place, body.GetAt(0), CARET_BEFORE);
    } else {
        // No structure for this stop: an equal copy goes back.
        in->made.reset();
    }
    return in->Finish(oldParent);
}

}  // namespace

// The second parameter is unnamed and nothing is written through it; InsertProduct does the same.
std::unique_ptr<CFormulaNode> InsertSum(FormulaCaret* caret, CFormulaNode**,
                                        CFormulaNode** oldParent, CaretSnapshot* snapshot) {
    return InsertBigOperator(NODE_TYPE_SUM, caret, oldParent, snapshot);
}

std::unique_ptr<CFormulaNode> InsertProduct(FormulaCaret* caret, CFormulaNode**,
                                            CFormulaNode** oldParent, CaretSnapshot* snapshot) {
    return InsertBigOperator(NODE_TYPE_PRODUCT, caret, oldParent, snapshot);
}

}  // namespace tq
