/*
 * Computes, lays out, draws and edits an equation node, whose row 0 holds the left side and row 1
 * the results list. Calculation turns the left side into one engine text and hands it to the
 * results. Adding a result or changing its type works on a clone that the host swaps in, after
 * which the replacement is found again by its id and the affected result is submitted. Restructure
 * repairs the rows first, so the other methods return early or yield null when a row or list is
 * absent. The insertion functions build the equation inside a clone and leave the live formula as
 * it is.
 */
#include "formula/nodes/kinds/CEquationFormulaNodes.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "engine/ParserString.h"
#include "formula/nodes/EngineTextVisitor.h"
#include "formula/nodes/FormulaHost.h"
#include "formula/nodes/NodeTree.h"
#include "formula/nodes/Normalize.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/edit/InsertSteps.h"
#include "formula/nodes/kinds/StructureParts.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "platform/gfx/Graphics.h"
#include "settings/CSettings.h"

namespace tq {

namespace {

// A missing row counts as zero, so CalcBaseline can compare both sides without checking either
// one. The row is aligned before its maximum is read.
LayoutUnit RowBaseline(NodeRow* row) {
    if (!row)
        return {};
    row->AlignBaselines();
    return row->GetMaxBaseline();
}

// A new results list holding the first result a new equation gets.
std::unique_ptr<CFormulaNode> NewResultsList(NodeTree& tree, CFormulaNode* equation,
                                             std::int32_t sizeLevel) {
    std::unique_ptr<CFormulaNode> made =
        tree.CreateNode(equation, NODE_TYPE_RESULTS_UNIFICATION, sizeLevel);
    auto* list = dynamic_cast<CResultsUnificationFormulaNode*>(made.get());
    // The cast also gives null when creation failed, so a missing node and a node of another kind
    // both end here.
    if (!list)
        return nullptr;
    // The type comes from the settings reached through the equation, so the equation has to exist
    // before its list is made.
    list->AppendNumberNode(FirstResultType(*equation));
    return made;
}

}  // namespace

std::int32_t FirstResultType(const CFormulaNode& node) {
    const CSettings* settings = node.GetSettings();
    // Without settings the automatic type is used, the same as with AutoAdvance on; the enabled
    // order is consulted only when settings exist and AutoAdvance is off.
    if (!settings || settings->AutoAdvance)
        return RESULT_TYPE_AUTO;
    return settings->GetResultTypeAtOrder(settings->GetFirstEnabledOrderPos());
}

// --- CResultsUnificationFormulaNode ---

CResultsUnificationFormulaNode::CResultsUnificationFormulaNode(NodeTree* tree,
                                                               std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    type_ = NODE_TYPE_RESULTS_UNIFICATION;
}

CResultsUnificationFormulaNode::CResultsUnificationFormulaNode() {
    type_ = NODE_TYPE_RESULTS_UNIFICATION;
}

// Null stands for a missing row, for no element at the index and for an element that is not a
// number result, so callers test the pointer and not the index.
CNumberTypeFormulaNode* CResultsUnificationFormulaNode::GetResultAt(std::int32_t index) const {
    const NodeRow* row = GetElementRow();
    return dynamic_cast<CNumberTypeFormulaNode*>(row ? row->GetAt(index) : nullptr);
}

// The results all receive the same text, so the left side is converted once however many there
// are. Elements of another kind are skipped.
void CResultsUnificationFormulaNode::StartCalculation(const ParserString* text) {
    const NodeRow* row = GetElementRow();
    for (std::int32_t i = 0; row && i < row->GetCount(); ++i)
        if (CNumberTypeFormulaNode* result = GetResultAt(i))
            result->StartCalculation(text);
}

// The order matters: the list is closed to typing and deleting first, and the permission to be
// deleted on its own is then given back to the direct elements.
void CResultsUnificationFormulaNode::SetResultEditFlags() {
    SetEditable(false);
    SetDeletable(false);
    const NodeRow* row = GetElementRow();
    for (std::int32_t i = 0; row && i < row->GetCount(); ++i)
        row->GetAt(i)->SetOwnDeletable(true);
}

CNumberTypeFormulaNode* CResultsUnificationFormulaNode::AppendNumberNode(std::int32_t resultType) {
    std::unique_ptr<CNumberTypeFormulaNode> node =
        MakeResultNode(GetTree(), GetSizeLevel(), resultType);
    NodeRow* row = GetElementRow();
    if (!node || !row)
        return nullptr;
    // The raw pointer is taken before the move, because the unique_ptr is empty afterwards; the
    // row owns the node from then on.
    CNumberTypeFormulaNode* appended = node.get();
    row->Append(std::move(node));
    // The flags are set again for the whole list, since the element just added has not had them
    // yet.
    SetResultEditFlags();
    return appended;
}

void CResultsUnificationFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    const NodeRow* row = GetElementRow();
    if (row && row->GetCount() == 1) {
        GlyphColour(*this, graphics);
        return;
    }
    CUnificationFormulaNode::DrawSelf(graphics);
}

// A single result lends the list its own baseline, so it lines up with the left side as if no list
// were there. Several results are centred on the brace instead: a brace 60 high gives a baseline
// of 30.
void CResultsUnificationFormulaNode::CalcBaseline() {
    const NodeRow* row = GetElementRow();
    if (row && row->GetCount() == 1) {
        baseline_ = row->GetAt(0)->GetBaseline();
        return;
    }
    baseline_ = own_.Height() / 2;
}

void CResultsUnificationFormulaNode::Measure(const gfx::TextMetrics& metrics) {
    const NodeRow* row = GetElementRow();
    if (row && row->GetCount() == 1) {
        // The empty rectangle takes the brace's width out of the sums in Arrange. The count test
        // here must agree with the ones in DrawSelf, CalcBaseline, BuildCaretStops and Arrange, or
        // space is kept for a brace that is not drawn.
        own_ = {};
        return;
    }
    CUnificationFormulaNode::Measure(metrics);
}

void CResultsUnificationFormulaNode::BuildCaretStops(CaretStop* before, CaretStop* after) {
    NodeRow* row = GetElementRow();
    if (row && row->GetCount() == 1) {
        // With a single result the list adds no stop for a brace: its neighbours are linked across
        // it, and the result then builds its stops between the same two neighbours.
        LinkAcross(before, after);
        row->GetAt(0)->BuildCaretStops(before, after);
        return;
    }
    CUnificationFormulaNode::BuildCaretStops(before, after);
}

// Elements are laid out before the brace is measured, and are then stacked downwards from the top.
// With a row gap of 4 and three results 20 high, they move to y = 4, 28 and 52. A single result
// stays at y = 0 and is shifted right by the brace gap alone, since its brace has no width.
void CResultsUnificationFormulaNode::Arrange(const gfx::TextMetrics& metrics) {
    NodeRow* row = GetElementRow();
    if (row)
        LayOutElements(*row, metrics);
    Measure(metrics);
    const std::int32_t count = row ? row->GetCount() : 0;
    if (row) {
        row->AlignBaselines();
        if (count != 1)
            own_.Offset(Gap(LayoutGap::ResultsBraceIndent), {});
        const LayoutUnit x = own_.Width() + Gap(LayoutGap::SystemBraceGap);
        const LayoutUnit rowGap = Gap(LayoutGap::SystemRowGap);
        LayoutUnit y = count == 1 ? LayoutUnit{} : rowGap;
        for (std::int32_t i = 0; i < count; ++i) {
            CFormulaNode* element = row->GetAt(i);
            element->MoveBy(x, y);
            y += element->GetSubtreeRect().Height() + rowGap;
        }
    }
    UpdateBounds();
}

// The general reset runs first and the results' own rules are applied over it; in the other order
// the reset would have the last word on the flags.
void CResultsUnificationFormulaNode::ResetEditFlags() {
    CFormulaNode::ResetEditFlags();
    SetResultEditFlags();
}

const NodeShape& CResultsUnificationFormulaNode::GetShape() const {
    // The row takes one element or more, without an upper limit, and accepts just the five listed
    // result kinds.
    static const NodeShape shape{{RowShape{
        1,
        std::numeric_limits<std::int32_t>::max(),
        {NODE_TYPE_REAL_NUMBER_TYPE, NODE_TYPE_INTEGER_NUMBER_TYPE, NODE_TYPE_RATIONAL_NUMBER_TYPE,
         NODE_TYPE_COMPLEX_NUMBER_TYPE, NODE_TYPE_AUTO_ADVANCE}}}};
    return shape;
}

// --- CEquationFormulaNode ---

CEquationFormulaNode::CEquationFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    type_ = NODE_TYPE_EQUATION;
    text_.assign(1, u'=');
    // The order of the two rows is fixed: GetLeftRow reads index 0 and GetResultsRow index 1. The
    // constructor without arguments adds no rows, so code that may meet such a node has to expect
    // null from both.
    rows_.AddRow(this);
    rows_.AddRow(this);
}

CEquationFormulaNode::CEquationFormulaNode() {
    type_ = NODE_TYPE_EQUATION;
}

// Anything but exactly one element of the right kind counts as no list. Restructure takes this
// null as the signal to empty the row and build a new list.
CResultsUnificationFormulaNode* CEquationFormulaNode::GetResultsList() const {
    const NodeRow* row = GetResultsRow();
    if (!row || row->GetCount() != 1)
        return nullptr;
    return dynamic_cast<CResultsUnificationFormulaNode*>(row->GetAt(0));
}

CNumberTypeFormulaNode* CEquationFormulaNode::GetResult(std::int32_t index) const {
    const CResultsUnificationFormulaNode* list = GetResultsList();
    return list ? list->GetResultAt(index) : nullptr;
}

// The tree is marked dirty on every call, even when the value does not change. A node outside a
// tree just keeps the flag.
void CEquationFormulaNode::SetCalculating(bool calculating) {
    calculating_ = calculating;
    if (NodeTree* tree = GetTree())
        tree->SetDirty();
}

bool CEquationFormulaNode::IsEqual(const CFormulaNode* other) const {
    if (!other || other->GetFormulaKey() != GetFormulaKey() || other->GetType() != type_ ||
        other->GetText() != text_ || other->GetSizeLevel() != GetSizeLevel())
        return false;
    const NodeRow* left = GetLeftRow();
    const NodeRow* otherLeft = other->GetRows().GetAt(0);
    // Two missing left rows are equal, while one missing row against a present one is not. The
    // calculating flag plays no part in the comparison.
    if (!left || !otherLeft)
        return left == otherLeft;
    return left->IsEqual(*otherLeft);
}

void CEquationFormulaNode::Paint(gfx::Graphics& target, std::int32_t flags, ColorRef background) {
    // The node is painted first, so the solving frame goes on top of it.
    CFormulaNode::Paint(target, flags, background);
    if (!calculating_)
        return;
    LayoutUnit x0, y0;
    GetPictureOrigin(&x0, &y0);
    DrawSolvingFrame(*this, GetLeftRow(), target, x0, y0);
}

void CEquationFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    const gfx::Argb colour = GlyphColour(*this, graphics);
    const double w = own_.Width().ToPixels(), h = own_.Height().ToPixels();
    const double left = own_.left.ToPixels(), bottom = own_.bottom.ToPixels();
    // Heights are measured upwards from the bottom edge and cut to whole pixels. For a sign 50
    // wide and 40 high with left 10 and bottom 100, the bars start at x = 11 and are 45 wide and 6
    // high, with tops at 76 and 86, which leaves 4 pixels between them. The minimum of 1 keeps a
    // bar visible at tiny sizes.
    const auto bar = [&](double top) {
        const auto whole = [](double value) { return static_cast<std::int32_t>(value); };
        return gfx::RectF(whole(left + 0.03 * w), whole(bottom - top * h),
                          std::max(1, whole(0.9 * w)), std::max(1, whole(0.15 * h)));
    };
    graphics.FillRectangle(colour, bar(0.593));
    graphics.FillRectangle(colour, bar(0.35));
}

bool CEquationFormulaNode::Dissolve(CaretSnapshot* snapshot, bool) {
    CFormulaNode* parent = GetParent();
    NodeRow* row = parent ? parent->GetRows().FindRowOf(this) : nullptr;
    if (!row)
        return false;
    // The tree and the position are read while the node still stands in its row; once it is
    // removed, the row can no longer tell where it was.
    NodeTree* tree = GetTree();
    const std::int32_t at = row->IndexOf(this);
    // Held until the left side has moved out; the results go with it.
    std::unique_ptr<CFormulaNode> self = row->RemoveAt(at);
    MoveRowsInto({GetLeftRow()}, *row, at);
    // The caret goes behind the last element of the entire parent row, which need not be one that
    // came from the left side. If the row ends up empty, the snapshot is left as it was.
    if (snapshot && row->GetCount() > 0)
        snapshot->Set(tree, row->GetAt(row->GetCount() - 1), 0, 0, CARET_AFTER, -1, 0);
    return true;
}

void CEquationFormulaNode::CalcBaseline() {
    // The larger baseline wins, so both sides can sit on one line: 12 on the left and 18 for the
    // results give 18.
    baseline_ = std::max(RowBaseline(GetLeftRow()), RowBaseline(GetResultsRow()));
}

void CEquationFormulaNode::Restructure(std::int32_t*) {
    NodeRow* left = GetLeftRow();
    NodeRow* results = GetResultsRow();
    if (!left || !results)
        return;
    // Only a left side that consists of a single definition or equation is bracketed here. With a
    // second element beside it, the inner node finds itself sharing a row and the test at the end
    // of its own Restructure applies.
    if (left->GetCount() == 1) {
        const FormulaNodeType type = left->GetAt(0)->GetType();
        if (type == NODE_TYPE_ASSIGNMENT || type == NODE_TYPE_EQUATION)
            WrapInBraces(*left->GetAt(0));
    }
    FillAndRestructureRow(*this, left, GetSizeLevel());

    NodeTree* tree = GetTree();
    // Leftovers are deleted before the new list is appended, because GetResultsList accepts a row
    // of exactly one element. If the list cannot be made, the row stays empty and the next pass
    // tries again.
    if (!GetResultsList() && tree) {
        results->DeleteAll();
        if (std::unique_ptr<CFormulaNode> list = NewResultsList(*tree, this, GetSizeLevel()))
            results->Append(std::move(list));
    }
    // Results stay closed to typing whatever a copy of the list carried.
    if (CResultsUnificationFormulaNode* list = GetResultsList())
        list->SetResultEditFlags();
    RestructureRow(*results);

    CFormulaNode* parent = GetParent();
    const NodeRow* row = parent ? parent->GetRows().FindRowOf(this) : nullptr;
    // An equation alone in its row needs no brackets, and neither does one followed by nothing but
    // a closing brace. A row of equation and x, or one of three elements, reaches WrapInBraces.
    if (row && row->GetCount() > 1 &&
        !(row->GetCount() == 2 && row->GetAt(1)->GetType() == NODE_TYPE_CLOSE_BRACE))
        WrapInBraces(*this);
}

void CEquationFormulaNode::BuildCaretStops(CaretStop* before, CaretStop* after) {
    std::optional<StopChain> chain = StartStopChain(*this, before, after);
    if (!chain)
        return;
    chain->AddRow(GetLeftRow());
    chain->Add(this, CARET_ON_GLYPH);
    // The results row holds at most one element by GetShape, the list, which is linked in as an
    // element and not through AddRow as the left side is.
    if (NodeRow* results = GetResultsRow())
        for (std::int32_t i = 0; i < results->GetCount(); ++i)
            chain->AddElementBefore(results->GetAt(i));
    chain->Finish(after);
}

// More than a conversion: nested nodes are calculated on each call, so calling it twice submits
// their work twice. A missing left row gives an empty text.
ParserString CEquationFormulaNode::PrepareLeftText() {
    ParserString text;
    NodeRow* left = GetLeftRow();
    if (!left)
        return text;
    // A definition or equation inside the left side goes first.
    for (std::int32_t i = 0; i < left->GetCount(); ++i)
        left->GetAt(i)->Calculate();
    RowToParserString(left, &text);
    return text;
}

void CEquationFormulaNode::Calculate() {
    // The text is prepared before the list is looked up, so definitions inside the left side are
    // calculated even when the equation has no list.
    const ParserString text = PrepareLeftText();
    if (CResultsUnificationFormulaNode* list = GetResultsList())
        list->StartCalculation(&text);
}

void CEquationFormulaNode::RecalculateResultAt(std::int32_t index) {
    // The result is looked up first, so an index without a result costs nothing: the nodes inside
    // the left side are not calculated either.
    CNumberTypeFormulaNode* result = GetResult(index);
    if (!result)
        return;
    const ParserString text = PrepareLeftText();
    result->StartCalculation(&text);
}

void CEquationFormulaNode::RecalculateResult(const CFormulaNode* node) {
    const CResultsUnificationFormulaNode* list = GetResultsList();
    const NodeRow* row = list ? list->GetElementRow() : nullptr;
    // The node may lie deep inside a result, so containment is tested and not identity. The search
    // ends at the first match.
    for (std::int32_t i = 0; row && i < row->GetCount(); ++i)
        if (row->GetAt(i)->ContainsNode(node)) {
            RecalculateResultAt(i);
            return;
        }
}

bool CEquationFormulaNode::AddResult(std::int32_t resultType) {
    CResultsUnificationFormulaNode* list = GetResultsList();
    if (!list)
        return false;
    // The caret is moved to the list before the clone is made and the snapshot is taken, so the
    // snapshot records this position and not one inside a result.
    if (FormulaCaret* caret = GetCaret())
        caret->PlaceAtNode(list, false, CARET_BEFORE, -1, 0);
    std::unique_ptr<CFormulaNode> added = CloneResultsWithAddedResult(*list, resultType);
    if (!added)
        return false;
    CaretSnapshot snapshot;
    if (FormulaCaret* caret = GetCaret())
        caret->TakeSnapshot(snapshot);
    // The count is that of the old list and serves as the index of the new result: with two
    // results at 0 and 1, the added one is submitted at index 2.
    return ReplaceResults(std::move(added), snapshot, list->GetElementRow()->GetCount());
}

bool CEquationFormulaNode::ChangeResultType(const CFormulaNode* result, std::int32_t resultType) {
    CResultsUnificationFormulaNode* list = GetResultsList();
    // A null result, a missing list and a node that is not a direct element all lead to -1 and a
    // refusal, before the caret is touched.
    const std::int32_t index = list && result ? list->GetElementRow()->IndexOf(result) : -1;
    if (index < 0)
        return false;
    if (FormulaCaret* caret = GetCaret())
        caret->PlaceAtNode(list, false, CARET_BEFORE, -1, 0);
    std::unique_ptr<CFormulaNode> changed =
        CloneResultsWithChangedResult(*list, *result, resultType);
    if (!changed)
        return false;
    CaretSnapshot snapshot;
    // The snapshot names the element in the changed clone and not the live one, because the live
    // list is about to be replaced. The changed result is looked up at the index of the old one.
    snapshot.Set(GetTree(), static_cast<CFormulaNode&>(*changed).GetRows().GetAt(0)->GetAt(index),
                 0, 0, CARET_BEFORE, -1, 0);
    return ReplaceResults(std::move(changed), snapshot, index);
}

bool CEquationFormulaNode::ReplaceResults(std::unique_ptr<CFormulaNode> list,
                                          const CaretSnapshot& snapshot, std::int32_t index) {
    NodeTree* tree = GetTree();
    FormulaHost* host = tree ? tree->GetHost() : nullptr;
    if (!host)
        return false;
    // The live equation is not edited: its clone gets the new list, and the host exchanges the two
    // as one step.
    std::unique_ptr<CFormulaNode> copy = Clone(nullptr);
    NodeRow* results = static_cast<CEquationFormulaNode&>(*copy).GetResultsRow();
    if (!results)
        return false;
    results->DeleteAll();
    results->Append(std::move(list));
    // The command refuses an edit whose caret node is closed to typing: it
    // runs with the caret on the sign, so the results list is never opened
    // and neither the live formula nor the copy kept for undo holds an
    // editable result.
    if (FormulaCaret* caret = GetCaret())
        caret->PlaceAtNode(this, false, CARET_ON_GLYPH, -1, 0);
    // The id is read now because it is the link to the replacement: after the command, the node is
    // searched for in the tree by this id, through the local tree pointer and not through a
    // member.
    const std::int32_t id = GetNodeId();
    // This node may be gone once the command has run.
    if (!host->ReplaceNodes(this, std::move(copy), snapshot, true))
        return false;
    auto* live = dynamic_cast<CEquationFormulaNode*>(tree->FindNode(id));
    if (!live)
        return false;
    // From here the work goes through the node found in the tree, whose list is the one on
    // display. The flags are set once more after the submission.
    live->RecalculateResultAt(index);
    if (CResultsUnificationFormulaNode* shown = live->GetResultsList())
        shown->SetResultEditFlags();
    return true;
}

void CEquationFormulaNode::Arrange(const gfx::TextMetrics& metrics) {
    ArrangeBetween(*this, GetLeftRow(), GetResultsRow(), metrics);
}

std::unique_ptr<CFormulaNode> CEquationFormulaNode::Clone(NodeTree* tree) const {
    std::unique_ptr<CFormulaNode> copy = CFormulaNode::Clone(tree);
    // The general clone does not copy this kind's own field, so it is carried over here. The cast
    // relies on a clone having the same kind as its source.
    static_cast<CEquationFormulaNode&>(*copy).calculating_ = calculating_;
    return copy;
}

const NodeShape& CEquationFormulaNode::GetShape() const {
    // The results row may be empty, which lets an equation exist until Restructure supplies the
    // list.
    static const NodeShape shape{{RowShape{}, RowShape{0, 1, {NODE_TYPE_RESULTS_UNIFICATION}}}};
    return shape;
}

// --- Insertion ---

namespace {

std::unique_ptr<CFormulaNode> InsertWholeEquation(FormulaCaret* caret, CFormulaNode** newNode,
                                                  CFormulaNode** oldParent,
                                                  CaretSnapshot* snapshot) {
    NodeTree* tree = caret ? caret->GetCurrentTree() : nullptr;
    CFormulaNode* root = tree ? tree->GetRoot() : nullptr;
    NodeRow* liveRow = root ? root->GetRows().GetAt(0) : nullptr;
    if (!liveRow)
        return nullptr;
    // The change is made in a copy of the root, which is returned. On success newNode points into
    // that copy, while oldParent points at the live root it is meant to replace.
    std::unique_ptr<CFormulaNode> clone = root->Clone(nullptr);
    NodeRow& row = *clone->GetRows().GetAt(0);
    const std::int32_t level = root->GetSizeLevel();
    std::unique_ptr<CFormulaNode> made = tree->CreateNode(clone.get(), NODE_TYPE_EQUATION, level);
    auto* equation = dynamic_cast<CEquationFormulaNode*>(made.get());
    std::unique_ptr<CFormulaNode> list = NewResultsList(*tree, equation, level);
    if (!equation || !list)
        return nullptr;
    // The old elements have to move out before the equation is appended, or the range up to the
    // last element would take in the equation itself. A row of three moves elements 0 to 2.
    MoveElements(row, 0, row.GetCount() - 1, *equation->GetLeftRow());
    equation->GetResultsRow()->Append(std::move(list));
    row.Append(std::move(made));
    if (snapshot)
        caret->TakeSnapshot(*snapshot);
    if (newNode)
        *newNode = equation;
    if (oldParent)
        *oldParent = root;
    return clone;
}

}  // namespace

std::unique_ptr<CFormulaNode> InsertEquation(FormulaCaret* caret, CFormulaNode** newNode,
                                             CFormulaNode** oldParent, CaretSnapshot* snapshot,
                                             bool wholeFormula) {
    if (wholeFormula)
        return InsertWholeEquation(caret, newNode, oldParent, snapshot);
    std::optional<StructureInsert> in =
        BeginStructure(caret, NODE_TYPE_EQUATION, SelectionUse::Taken);
    if (!in)
        return nullptr;
    const InsertPlace& place = in->place;
    NodeTree& tree = *place.tree;
    const std::int32_t level = in->level;
    CFormulaNode* clone = in->scope.clone.get();
    auto* equation = dynamic_cast<CEquationFormulaNode*>(in->node);
    // The list is made before the row is rearranged, so a failure here returns with no elements
    // moved.
    std::unique_ptr<CFormulaNode> list = equation ? NewResultsList(tree, equation, level) : nullptr;
    if (!list)
        return nullptr;
    NodeRow& row = *in->scope.row;
    NodeRow& left = *equation->GetLeftRow();
    std::int32_t i = in->scope.index;
    if (in->selection) {
        // Take a row a b c d with b and c selected, so first = 1 and last = 2. The opening brace
        // goes to 1, the equation to 2 and the closing brace to 5, giving a ( = b c ) d. Elements
        // 3 and 4 then move into the left side, which leaves a ( = ) d.
        std::unique_ptr<CFormulaNode> open = tree.CreateNode(clone, NODE_TYPE_OPEN_BRACE, level);
        std::unique_ptr<CFormulaNode> close = tree.CreateNode(clone, NODE_TYPE_CLOSE_BRACE, level);
        if (!open || !close)
            return nullptr;
        row.InsertAt(std::move(open), in->first);
        row.InsertAt(std::move(in->made), in->first + 1);
        row.InsertAt(std::move(close), in->last + 3);
        MoveElements(row, in->first + 2, in->last + 2, left);
    } else if (place.kind == CARET_BEFORE) {
        // With nothing before the caret, an edit string is put in as the left side, so the range
        // below is not empty. Otherwise the elements before i move: for a b c with i = 2, the left
        // side gets a and b, and the row becomes the equation followed by c.
        if (i == 0) {
            row.InsertAt(tree.CreateNode(clone, NODE_TYPE_EDIT_STRING, level), 0);
            i = 1;
        }
        MoveElements(row, 0, i - 1, left);
        row.InsertAt(std::move(in->made), 0);
    } else if (place.kind == CARET_IN_TEXT) {
        // Just the one element that holds the caret becomes the left side, and the equation takes
        // its place: a b c with i = 1 becomes a, equation, c.
        left.Append(row.RemoveAt(i));
        row.InsertAt(std::move(in->made), i);
    } else if (place.kind == CARET_AFTER) {
        // The element at i is included here, as the caret stands behind it; the case for a caret
        // before an element stops at i - 1.
        MoveElements(row, 0, i, left);
        row.Append(std::move(in->made));
    } else {
        return nullptr;
    }
    equation->GetResultsRow()->Append(std::move(list));
    if (snapshot)
        caret->TakeSnapshot(*snapshot);
    return in->Finish(oldParent, newNode);
}

}  // namespace tq
