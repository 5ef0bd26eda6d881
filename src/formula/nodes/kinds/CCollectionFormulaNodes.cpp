/*
 * Builds, lays out and edits three kinds of node that keep their elements in a single row: a group
 * set on one baseline, a stack behind a drawn curly brace, and a logarithm whose first element is
 * a locked name subscript. Arrange lays out the elements first, since the node's own box, the
 * baseline and the element positions come from their sizes, and updates the bounds last; drawing
 * then reads the stored box. The logarithm relies on its name staying at index 0 with the argument
 * behind it. AddDefaultParts sets up that order, Restructure restores it after edits, and the
 * deletion and lock checks protect it. InsertLog builds a whole logarithm at the caret from the
 * same parts.
 */
#include "formula/nodes/kinds/CCollectionFormulaNodes.h"

#include <array>

#include "formula/nodes/NodeTree.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/edit/InsertSteps.h"
#include "formula/nodes/kinds/CEditStringFormulaNode.h"
#include "formula/nodes/kinds/CScriptFormulaNodes.h"
#include "formula/nodes/kinds/StructureParts.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/TextMetrics.h"
#include "settings/CSettings.h"

namespace tq {

namespace {

constexpr std::int32_t kLogName = 148;

// A left curly brace filling the box: the outer edge from the bottom right
// to the tip and up to the top right, then the inner edge back down.
gfx::Path CurlyBrace(const LayoutBox& box) {
    // Maps fractions of the box to pixels, (0, 0) being the top left and (1, 1) the bottom right.
    // In a box at the origin, 20 wide and 100 high, p(0.485, 0.7) is the point (9.7, 70).
    auto p = [&](double fx, double fy) {
        return gfx::PointF(box.left.ToPixels() + fx * box.Width().ToPixels(),
                           box.top.ToPixels() + fy * box.Height().ToPixels());
    };
    // Ten points make three joined cubic curves: one start point, then two control points and an
    // end point for each curve. An edited array must keep this count of three times n plus one.
    const std::array<gfx::PointF, 10> outerLower{
        p(1, 1),        p(0.739, 0.988), p(0.485, 0.95), p(0.485, 0.85), p(0.485, 0.7),
        p(0.413, 0.68), p(0.413, 0.6),   p(0.413, 0.54), p(0.25, 0.511), p(0.129, 0.511)};
    const std::array<gfx::PointF, 10> outerUpper{
        p(0.129, 0.489), p(0.25, 0.489), p(0.413, 0.46), p(0.413, 0.4),   p(0.413, 0.32),
        p(0.485, 0.3),   p(0.485, 0.15), p(0.485, 0.05), p(0.739, 0.012), p(1, 0)};
    const std::array<gfx::PointF, 10> innerUpper{
        p(1, 0.019),    p(0.817, 0.034), p(0.718, 0.08), p(0.718, 0.15), p(0.718, 0.3),
        p(0.647, 0.33), p(0.647, 0.4),   p(0.647, 0.46), p(0.45, 0.49),  p(0.257, 0.498)};
    const std::array<gfx::PointF, 10> innerLower{
        p(0.257, 0.498), p(0.45, 0.51),  p(0.647, 0.54), p(0.647, 0.6),   p(0.647, 0.67),
        p(0.718, 0.7),   p(0.718, 0.85), p(0.718, 0.92), p(0.817, 0.966), p(1, 0.981)};
    gfx::Path path;
    path.AddBeziers(outerLower);
    // The tip is blunt: this short upright edge, 2.2% of the height, joins the two outer halves.
    path.AddLine(p(0.129, 0.511), p(0.129, 0.489));
    path.AddBeziers(outerUpper);
    path.AddLine(p(1, 0), p(1, 0.019));
    path.AddBeziers(innerUpper);
    // Starts on the very point where the upper inner half ended, so no joining line is needed
    // here.
    path.AddBeziers(innerLower);
    // Closing draws the last edge, from (1, 0.981) back to the start at (1, 1).
    path.CloseFigure();
    return path;
}

// A stop before the element, its own stops, a stop after it.
void AddAround(StopChain& chain, CFormulaNode* element) {
    chain.AddElementBefore(element);
    chain.Add(element, CARET_AFTER);
}

}  // namespace

// --- CCollectionFormulaNode ---

CCollectionFormulaNode::CCollectionFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    type_ = NODE_TYPE_COLLECTION;
    rows_.AddRow(this);
}

// Adds no row, unlike the constructor above, which is why the methods test GetElementRow for null.
CCollectionFormulaNode::CCollectionFormulaNode() {
    type_ = NODE_TYPE_COLLECTION;
}

// Takes ownership in any case: with no row to hold it, the child is destroyed on return.
void CCollectionFormulaNode::AppendChild(std::unique_ptr<CFormulaNode> child) {
    if (NodeRow* row = GetElementRow())
        row->Append(std::move(child));
}

void CCollectionFormulaNode::InsertAt(std::unique_ptr<CFormulaNode> child, std::int32_t index) {
    if (NodeRow* row = GetElementRow())
        row->InsertAt(std::move(child), index);
}

void CCollectionFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    GlyphColour(*this, graphics);
}

void CCollectionFormulaNode::CalcBaseline() {
    const NodeRow* row = GetElementRow();
    // The same maximum that Arrange places the elements on, so the node's baseline is the line
    // they share.
    baseline_ = row ? row->GetMaxBaseline() : LayoutUnit{};
}

void CCollectionFormulaNode::Measure(const gfx::TextMetrics&) {
    own_ = {};
}

void CCollectionFormulaNode::BuildCaretStops(CaretStop* before, CaretStop* after) {
    NodeRow* row = GetElementRow();
    FormulaCaret* caret = GetCaret();
    // With nothing to stop at, the neighbouring stops are joined directly and the caret's path
    // stays unbroken.
    if (!row || row->GetCount() == 0 || !caret) {
        LinkAcross(before, after);
        return;
    }
    if (row->GetCount() == 1) {
        // The direct link comes first so that the links the element makes can replace it; the
        // other way round it would overwrite them.
        LinkAcross(before, after);
        row->GetAt(0)->BuildCaretStops(before, after);
        return;
    }
    StopChain chain(caret->GetStopList(GetFormulaKey()), before);
    chain.AddRow(row);
    chain.Finish(after);
}

void CCollectionFormulaNode::Arrange(const gfx::TextMetrics& metrics) {
    NodeRow* row = GetElementRow();
    if (row) {
        // Aligning and the largest baseline both depend on element sizes, so the elements must be
        // laid out before either.
        LayOutElements(*row, metrics);
        row->AlignBaselines();
        PlaceElements(row, LayoutUnit{}, BaselineAt(row->GetMaxBaseline()));
    }
    UpdateBounds();
}

const NodeShape& CCollectionFormulaNode::GetShape() const {
    static const NodeShape shape{{RowShape{}}};
    return shape;
}

// --- CUnificationFormulaNode ---

CUnificationFormulaNode::CUnificationFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    type_ = NODE_TYPE_UNIFICATION;
    SetCopyable(false);
}

CUnificationFormulaNode::CUnificationFormulaNode() {
    type_ = NODE_TYPE_UNIFICATION;
}

void CUnificationFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    const gfx::Argb colour = GlyphColour(*this, graphics);
    graphics.SetSmoothing(gfx::Smoothing::HighQuality);
    const gfx::Path path = CurlyBrace(own_);
    // The outline in the fill's colour strengthens the thin ends: they are 1.9% of the height
    // thick, less than a pixel on a brace 50 pixels high.
    graphics.DrawPath(gfx::Pen{colour}, path);
    graphics.FillPath(colour, path);
}

bool CUnificationFormulaNode::DeleteChild(NodeRow* row, std::int32_t index,
                                          CaretSnapshot* snapshot) {
    // Refuses before anything is changed, so a deletion here cannot empty the stack. A null row is
    // passed on to the base method.
    if (row && row->GetCount() == 1)
        return false;
    return CFormulaNode::DeleteChild(row, index, snapshot);
}

void CUnificationFormulaNode::CalcBaseline() {
    // Half the brace's height puts the middle of the system on the line, so own_ must be measured
    // before this runs.
    baseline_ = own_.Height() / 2;
}

void CUnificationFormulaNode::Measure(const gfx::TextMetrics& metrics) {
    const NodeRow* row = GetElementRow();
    if (!row || row->GetCount() == 0) {
        // In the node's own font: a blank and some room.
        const gfx::SizeF blank = metrics.MeasureString(GetGfxFont(), u" ");
        own_ = LayoutBox::OfSize(blank.width, blank.height);
        own_.right += Gap(LayoutGap::EmptyGlyphRoom);
        return;
    }
    // One gap is counted per element. With heights 30 and 44 and a gap of 3 the stack is 80, which
    // makes the brace 20 wide and 80 high before the two fixed additions.
    LayoutUnit stacked;
    for (std::int32_t i = 0; i < row->GetCount(); ++i)
        stacked += row->GetAt(i)->GetSubtreeRect().Height() + Gap(LayoutGap::SystemRowGap);
    own_ = {{},
            {},
            stacked / 4 + Gap(LayoutGap::SystemBraceWidthPad),
            stacked + Gap(LayoutGap::SystemBraceDepth)};
}

void CUnificationFormulaNode::BuildCaretStops(CaretStop* before, CaretStop* after) {
    NodeRow* row = GetElementRow();
    FormulaCaret* caret = GetCaret();
    const std::int32_t count = row ? row->GetCount() : 0;
    if (count == 0 || !caret) {
        LinkAcross(before, after);
        return;
    }
    CaretStopList& stops = caret->GetStopList(GetFormulaKey());
    const CSettings* settings = GetSettings();
    // Missing settings count as FullRound on: one chain runs through the elements from top to
    // bottom.
    if (!settings || settings->FullRound) {
        StopChain chain(stops, before);
        for (std::int32_t i = 0; i < count; ++i)
            AddAround(chain, row->GetAt(i));
        chain.Finish(after);
        return;
    }
    // An even count takes the upper of the two middle elements: 3 gives index 1, 4 also gives 1,
    // and 2 gives 0.
    const std::int32_t middle = count % 2 ? count / 2 : count / 2 - 1;
    for (std::int32_t i = 0; i < count; ++i) {
        // A separate chain per element, each running from before to after, so the elements are
        // alternatives and not a sequence. Only the middle one is finished with the flag set.
        StopChain chain(stops, before);
        AddAround(chain, row->GetAt(i));
        chain.Finish(after, i == middle);
    }
}

void CUnificationFormulaNode::Arrange(const gfx::TextMetrics& metrics) {
    NodeRow* row = GetElementRow();
    if (row)
        LayOutElements(*row, metrics);
    // Must follow the layout of the elements, whose heights it adds up, and precede the moves
    // below, which use the brace's width.
    Measure(metrics);
    if (row) {
        row->AlignBaselines();
        const LayoutUnit rowGap = Gap(LayoutGap::SystemRowGap);
        // Starts one gap down and repeats the sum made in Measure: heights 30 and 44 with a gap of
        // 3 start at 3 and 36, and the last ends at 80, the measured stack. A change to the
        // spacing has to be made in both places.
        LayoutUnit y = rowGap;
        for (std::int32_t i = 0; i < row->GetCount(); ++i) {
            CFormulaNode* element = row->GetAt(i);
            element->MoveBy(own_.Width() + Gap(LayoutGap::SystemBraceGap), y);
            y += element->GetSubtreeRect().Height() + rowGap;
        }
    }
    UpdateBounds();
}

// --- CLogFormulaNode ---

CLogFormulaNode::CLogFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    type_ = NODE_TYPE_LOG;
    text_ = GetString(kLogName);
}

CLogFormulaNode::CLogFormulaNode() {
    type_ = NODE_TYPE_LOG;
}

void CLogFormulaNode::Restructure(std::int32_t*) {
    NodeRow* row = GetElementRow();
    NodeTree* tree = GetTree();
    if (!row)
        return;
    // The name part stays first and out of the bracket matching: a close
    // bracket without its partner takes only the argument before it.
    // What was put before it moves behind it.
    std::unique_ptr<CFormulaNode> name;
    // The loop ends with the first match, as the removal shifts the indices behind it. A row of x,
    // name, y is restructured as x, y and ends as name, x, y.
    for (std::int32_t i = 0; i < row->GetCount() && !name; ++i)
        if (const auto* subscript = dynamic_cast<const CSubscriptFormulaNode*>(row->GetAt(i));
            subscript && subscript->IsLogarithm())
            name = row->RemoveAt(i);
    RestructureRow(*row);
    if (name) {
        // The name is outside the row at this point, so it gets an index of its own, the 0 at
        // which it is put back.
        std::int32_t first = 0;
        name->Restructure(&first);
        row->InsertAt(std::move(name), 0);
    }
    // No argument: one to fill in.
    if (row->GetCount() < 2) {
        if (std::unique_ptr<CFormulaNode> placeholder =
                RestructuredPlaceholder(*this, GetSizeLevel()))
            row->Append(std::move(placeholder));
        return;
    }
    // As BracketRow: a pair around an unmatched close would match otherwise
    // at the next layout.
    if (row->GetCount() < 3 || !tree || HoldsUnmatchedBracket(*row, 1, row->GetCount() - 1))
        return;
    std::unique_ptr<CFormulaNode> open =
        tree->CreateNode(this, NODE_TYPE_OPEN_BRACE, GetSizeLevel());
    std::unique_ptr<CFormulaNode> close =
        tree->CreateNode(this, NODE_TYPE_CLOSE_BRACE, GetSizeLevel());
    // The closing bracket is stored as the last element of the opening bracket's inner row. Both
    // are checked before any element moves, so a failure leaves the row as it was.
    NodeRow* inner = open ? open->GetRows().GetAt(0) : nullptr;
    if (!inner || !close)
        return;
    // For name, a, +, b this moves indices 1 to 3, leaving the name followed by one bracket that
    // holds a, +, b and the closing bracket.
    MoveElements(*row, 1, row->GetCount() - 1, *inner);
    inner->Append(std::move(close));
    // Kept as a plain pointer because the row takes ownership in the next step, while the bracket
    // still has to be restructured at its new index 1.
    CFormulaNode* bracket = open.get();
    row->Append(std::move(open));
    std::int32_t index = 1;
    bracket->Restructure(&index);
}

bool CLogFormulaNode::IsLockedElement(const NodeRow& row, std::int32_t index) const {
    // The name subscript is the logarithm's own.
    if (&row == GetElementRow() && index == 0 && row.GetAt(0) &&
        row.GetAt(0)->GetType() == NODE_TYPE_SUBSCRIPT)
        return true;
    return CCollectionFormulaNode::IsLockedElement(row, index);
}

bool CLogFormulaNode::DeleteChild(NodeRow* row, std::int32_t index, CaretSnapshot* snapshot) {
    // The same test as in IsLockedElement; the two have to change together, or an element would be
    // locked and yet deletable.
    if (row && row == GetElementRow() && index == 0 && row->GetAt(0) &&
        row->GetAt(0)->GetType() == NODE_TYPE_SUBSCRIPT)
        return false;
    return CCollectionFormulaNode::DeleteChild(row, index, snapshot);
}

void CLogFormulaNode::AddDefaultParts() {
    NodeTree* tree = GetTree();
    NodeRow* row = GetElementRow();
    if (!tree || !row)
        return;
    // Expects an empty row: the subscript is appended, and the other methods look for it at index
    // 0. Its index part is left unfilled for InsertIntoRow to supply.
    auto subscript = std::make_unique<CSubscriptFormulaNode>(tree, GetSizeLevel());
    auto name = std::make_unique<CEditStringFormulaNode>(tree, GetSizeLevel());
    name->SetText(text_);
    // Locked, as the fixed texts of the calculus kinds: an edited name would
    // leave no logarithm.
    name->SetEditable(false);
    name->SetDeletable(false);
    subscript->GetBaseRow()->Append(std::move(name));
    row->Append(std::move(subscript));
}

std::unique_ptr<CFormulaNode> CLogFormulaNode::InsertIntoRow(std::int32_t row,
                                                             std::unique_ptr<CFormulaNode> node) {
    // Ownership shows in the result: null means the node was taken, while a node handed back found
    // no place. For the logarithm of x to base 2, the 2 goes to row 0 and the x to row 1.
    NodeRow* elements = GetElementRow();
    if (!elements)
        return node;
    if (row == 0) {
        CFormulaNode* subscript = elements->GetAt(0);
        return subscript ? subscript->InsertIntoRow(1, std::move(node)) : std::move(node);
    }
    if (row != 1)
        return node;
    elements->Append(std::move(node));
    return nullptr;
}

std::int32_t CLogFormulaNode::GetChildSizeLevel(std::int32_t row) const {
    // Rows are numbered as in InsertIntoRow, not as stored, since the node has only one real row.
    // The argument keeps the node's size and the base is set smaller.
    return row == 1 ? GetSizeLevel() : GetSmallerSizeLevel();
}

const NodeShape& CLogFormulaNode::GetShape() const {
    static const NodeShape shape{{RowShape{1}}};
    return shape;
}

bool CLogFormulaNode::HasSoundParts() const {
    const NodeRow* row = GetElementRow();
    // A missing row, an empty row and a first element of another kind all give null here, and so
    // false.
    const auto* subscript =
        dynamic_cast<const CSubscriptFormulaNode*>(row ? row->GetAt(0) : nullptr);
    return subscript && subscript->IsLogarithm();
}

// --- Insertion ---

std::unique_ptr<CFormulaNode> InsertLog(FormulaCaret* caret, CFormulaNode** newNode,
                                        CFormulaNode** oldParent, CaretSnapshot* snapshot) {
    std::optional<StructureInsert> in =
        BeginStructure(caret, NODE_TYPE_LOG, SelectionUse::TakenOutsideText);
    if (!in)
        return nullptr;
    const InsertPlace& place = in->place;
    NodeTree& tree = *place.tree;
    const std::int32_t level = in->level;
    // The name has to be in place before an argument is appended, so that it is element 0 and the
    // argument element 1.
    in->made->AddDefaultParts();
    auto* log = static_cast<CLogFormulaNode*>(in->node);
    NodeRow& elements = *log->GetElementRow();
    NodeRow& row = *in->scope.row;
    const std::int32_t i = in->scope.index;
    if (in->selection) {
        // Both brackets are made and checked before the selection is moved, so giving up here
        // leaves the row unchanged.
        std::unique_ptr<CFormulaNode> open = tree.CreateNode(log, NODE_TYPE_OPEN_BRACE, level);
        std::unique_ptr<CFormulaNode> close = tree.CreateNode(log, NODE_TYPE_CLOSE_BRACE, level);
        NodeRow* inner = open ? open->GetRows().GetAt(0) : nullptr;
        if (!inner || !close)
            return nullptr;
        MoveElements(row, in->first, in->last, *inner);
        inner->Append(std::move(close));
        elements.Append(std::move(open));
        // The moved elements left their gap at the first index. With a, b, c, d and b to c
        // selected, the row shrinks to a, d and the logarithm goes in at 1, between them.
        row.InsertAt(std::move(in->made), in->first);
        PlaceCaret(snapshot, place, elements.GetAt(0), CARET_BEFORE);
    } else if (place.node->IsEmptyPlaceholder() || place.kind == CARET_IN_TEXT) {
        // Removing first frees index i for the logarithm, which takes the element's exact place;
        // the caret then goes before the argument.
        elements.Append(row.RemoveAt(i));
        row.InsertAt(std::move(in->made), i);
        PlaceCaret(snapshot, place, elements.GetAt(1), CARET_BEFORE);
    } else if (place.kind == CARET_BEFORE || place.kind == CARET_AFTER) {
        // An empty text serves as the argument. The neighbour stays in the row: at index 2 the
        // logarithm goes in at 2 when the caret is before it and at 3 when after.
        elements.Append(tree.CreateNode(log, NODE_TYPE_EDIT_STRING, level));
        row.InsertAt(std::move(in->made), place.kind == CARET_BEFORE ? i : i + 1);
        PlaceCaret(snapshot, place, log, CARET_BEFORE);
    } else {
        return nullptr;
    }
    return in->Finish(oldParent, newNode);
}

}  // namespace tq
