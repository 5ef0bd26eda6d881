/*
 * Builds, draws and files the two definition nodes, one with the sign ": =" and one with "~"; both
 * keep a name in row 0 and an expression in row 1. Restructure compares the expression with a kept
 * copy and files again on a change, Calculate files on request, and both end in File. What is
 * filed stands in the engine under the formula key and node id, so the same pair removes it and
 * reads back its result. Without an engine reference a node files and withdraws nothing.
 * InsertDefinition makes either node at the caret out of the elements around it.
 */
#include "formula/nodes/kinds/CAssignmentFormulaNodes.h"

#include <algorithm>
#include <array>
#include <optional>

#include "engine/CFunctionExpression.h"
#include "engine/CVariableExpression.h"
#include "engine/ParserString.h"
#include "formula/nodes/DefinitionFilings.h"
#include "formula/nodes/EngineTextVisitor.h"
#include "formula/nodes/FormulaHost.h"
#include "formula/nodes/NodeTree.h"
#include "formula/nodes/Normalize.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/edit/InsertSteps.h"
#include "formula/nodes/kinds/StructureParts.h"
#include "platform/CriticalSection.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/Path.h"
#include "settings/CSettings.h"

namespace tq {

namespace {

ParserString RowText(const NodeRow* row) {
    ParserString text;
    RowToParserString(row, &text);
    return text;
}

// The row is aligned first because its greatest baseline is read from the aligned elements; a
// missing row counts as zero.
LayoutUnit RowBaseline(NodeRow* row) {
    if (!row)
        return {};
    row->AlignBaselines();
    return row->GetMaxBaseline();
}

// The copy a definition keeps to tell changes is never shown: the
// definitions and results in it hold no engine reference, so that one going
// neither withdraws anything nor looks for the node shown under its id.
std::unique_ptr<NodeRow> HiddenCopy(const NodeRow& row) {
    std::unique_ptr<NodeRow> copy = row.Clone();
    for (std::int32_t i = 0; copy && i < copy->GetCount(); ++i)
        copy->GetAt(i)->SetVisible(0);
    return copy;
}

}  // namespace

// --- CAssignmentFormulaNode ---

CAssignmentFormulaNode::CAssignmentFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    type_ = NODE_TYPE_ASSIGNMENT;
    text_ = u": =";
    rows_.AddRow(this);
    rows_.AddRow(this);
    AcquireEngine();
}

// Adds no rows and acquires no engine, unlike the constructor above; Clone acquires the engine for
// its copy itself.
CAssignmentFormulaNode::CAssignmentFormulaNode() {
    type_ = NODE_TYPE_ASSIGNMENT;
}

CAssignmentFormulaNode::~CAssignmentFormulaNode() {
    if (!engine_ || !IsVisible())
        return;
    OptionalCriticalSectionGuard lock(GetLock());
    // The parent may be gone already, so a running variable is not told
    // apart here: nothing is filed under its key, and the removal finds
    // nothing.
    // A copy that goes (an edit that declined) leaves the definition of the
    // node its formula shows under the same id.
    const NodeTree* tree = GetTree();
    const CFormulaNode* shown = tree ? tree->FindNode(GetNodeId()) : nullptr;
    // Removal goes ahead when the id finds no node or this very one; another node under the id
    // keeps the definition. Missing settings count as automatic calculation being off.
    if (!shown || shown == this)
        RemoveDefinition(GetSettings() && GetSettings()->AutoCalc);
}

ExpressionKind CAssignmentFormulaNode::DefinitionKind() const {
    return EXPRESSION_USER_VARIABLE;
}

// Only the first row of a sum or product holds a running variable. A definition in another of its
// rows, or under any other parent, files as usual, and so does one without a parent.
bool CAssignmentFormulaNode::FilesDefinition() const {
    const CFormulaNode* parent = GetParent();
    if (!parent)
        return true;
    const FormulaNodeType type = parent->GetType();
    if (type != NODE_TYPE_SUM && type != NODE_TYPE_PRODUCT)
        return true;
    return parent->GetRows().FindRowOf(this) != parent->GetRows().GetAt(0);
}

// Without a host the reference stays empty, which File, RemoveDefinition and MarkEngineError each
// check for.
void CAssignmentFormulaNode::AcquireEngine() {
    if (engine_)
        return;
    if (FormulaHost* host = GetHost())
        engine_ = host->AcquireEngine();
}

// With requeue set, the users of the removed definition calculate again.
void CAssignmentFormulaNode::RemoveDefinition(bool requeue) {
    if (engine_)
        engine_->RemoveDefinition(ExpressionKey{GetFormulaKey(), GetNodeId()}, requeue);
}

void CAssignmentFormulaNode::SetCalculating(bool calculating) {
    calculating_ = calculating;
    if (NodeTree* tree = GetTree())
        tree->SetDirty();
}

void CAssignmentFormulaNode::Paint(gfx::Graphics& target, std::int32_t flags, ColorRef background) {
    CFormulaNode::Paint(target, flags, background);
    if (!calculating_)
        return;
    LayoutUnit x0, y0;
    GetPictureOrigin(&x0, &y0);
    DrawSolvingFrame(*this, GetNameRow(), target, x0, y0);
}

void CAssignmentFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    const gfx::Argb colour = GlyphColour(*this, graphics);
    graphics.SetSmoothing(gfx::Smoothing::HighQuality);
    const double w = own_.Width().ToPixels(), h = own_.Height().ToPixels();
    const double left = own_.left.ToPixels(), bottom = own_.bottom.ToPixels();
    // The dot size comes from the width alone, so the dots stay round however tall the box grows.
    // All positions are fractions of the box, measured from its left edge and up from its bottom.
    const double dot = 0.2 * w;
    graphics.FillEllipse(colour, gfx::RectF(left + 0.03 * w, bottom - 0.654 * h, dot, dot));
    graphics.FillEllipse(colour, gfx::RectF(left + 0.03 * w, bottom - 0.413 * h, dot, dot));
    // The bars on whole pixels.
    auto bar = [&](double top) {
        // In a box 20 wide and 40 high with its left at 0 and bottom at 40, the upper bar lands at
        // x 10, y 16 (from 16.28), 9 wide and 4 high, and the lower one at y 26.
        return gfx::RectF(static_cast<std::int32_t>(left + 0.5 * w),
                          static_cast<std::int32_t>(bottom - top * h),
                          static_cast<std::int32_t>(0.45 * w), static_cast<std::int32_t>(0.1 * h));
    };
    gfx::Path path;
    path.AddRectangle(bar(0.593));
    path.AddRectangle(bar(0.35));
    graphics.DrawPath(gfx::Pen{colour}, path);
    graphics.FillPath(colour, path);
}

bool CAssignmentFormulaNode::Dissolve(CaretSnapshot* snapshot, bool) {
    CFormulaNode* parent = GetParent();
    NodeRow* row = parent ? parent->GetRows().FindRowOf(this) : nullptr;
    if (!row)
        return false;
    NodeTree* tree = GetTree();
    // The index is taken before the removal, since the name goes in at the place the node leaves.
    // With x as name and 1 as expression, a row of a, node, b becomes a, x, b, 1. The removed node
    // is held until the end because its rows are still emptied below.
    const std::int32_t at = row->IndexOf(this);
    // Deleting the node withdraws its definition.
    std::unique_ptr<CFormulaNode> self = row->RemoveAt(at);
    MoveRowsInto({GetNameRow()}, *row, at);
    MoveRowsInto({GetExpressionRow()}, *row, row->GetCount());
    if (snapshot) {
        if (const CFormulaNode* last = row->GetAt(row->GetCount() - 1))
            snapshot->Set(tree, last, 0, 0, CARET_AFTER, -1, 0);
    }
    return true;
}

void CAssignmentFormulaNode::CalcBaseline() {
    // The larger of the two, so that name and expression can stand on one line without either
    // rising above the node.
    baseline_ = std::max(RowBaseline(GetNameRow()), RowBaseline(GetExpressionRow()));
}

void CAssignmentFormulaNode::Restructure(std::int32_t*) {
    NodeTree* tree = GetTree();
    DefinitionFilings* filings = tree ? tree->GetDefinitionFilings() : nullptr;
    // Counted before the expression is restructured, because definitions nested in it may file
    // themselves during that call; the count later tells those from older filings.
    const std::uint64_t before = filings ? filings->Count() : 0;
    NodeRow* expression = GetExpressionRow();
    FillAndRestructureRow(*this, expression, GetSizeLevel());
    bool changed = false;
    // While the tree converts, the copy is left alone, so a change made then shows up at the first
    // restructure afterwards.
    if (expression && !(tree && tree->IsConverting())) {
        // The first pass only records the expression and files nothing; that is left to Calculate.
        if (!expressionCopy_) {
            expressionCopy_ = HiddenCopy(*expression);
        } else if (!expressionCopy_->IsEqual(*expression)) {
            // Renewed at once, so that one edit counts as one change and the next layout does not
            // file again.
            expressionCopy_ = HiddenCopy(*expression);
            changed = true;
        }
    }
    // Comes after the comparison and sets no change flag: an edited name alone does not file from
    // here.
    FillAndRestructureRow(*this, GetNameRow(), GetSizeLevel());

    CFormulaNode* parent = GetParent();
    const NodeRow* row = parent ? parent->GetRows().FindRowOf(this) : nullptr;
    // A definition must stand alone in its row or be bracketed. A row of node and close bracket is
    // the inside of an existing pair and is left as it is, while a row of another element and the
    // node is wrapped. The open bracket restructures the elements it takes only once its row is
    // whole, so this count can be relied on there.
    if (row && row->GetCount() > 1 &&
        !(row->GetCount() == 2 && row->GetAt(1)->GetType() == NODE_TYPE_CLOSE_BRACE))
        WrapInBraces(*this);

    if (!FilesDefinition())
        return;
    // Reads the verdict on the definition as filed so far, so it has to come before File removes
    // and replaces it.
    MarkEngineError();
    if (tree)
        tree->RequestRestyle();
    if (!changed)
        return;
    // While this stands, Calculate on a nested definition returns early if that one filed itself
    // since the count was taken, which spares it a second filing within the same layout.
    DefinitionFilings::Skipping skipping(filings, before);
    File();
    // Stamped after filing, for an enclosing definition whose restructure is still under way to
    // recognise.
    if (filings)
        filedStamp_ = filings->Stamp();
}

void CAssignmentFormulaNode::MarkEngineError() {
    if (!engine_)
        return;
    const ExpressionKey key{GetFormulaKey(), GetNodeId()};
    ParserExpression result;
    CVariableExpression variable;
    CFunctionExpression function;
    // Points at one of the locals above, which is why they are declared outside the chain of
    // lookups.
    const ParserExpression* found = nullptr;
    // The first lookup that succeeds decides, even if what it finds did not fail; the last result
    // is asked for only when the four others have nothing under the key.
    if (engine_->GetResult(key, result))
        found = &result;
    else if (engine_->GetVariableDefinition(key, variable))
        found = &variable;
    else if (engine_->GetFunctionDefinition(key, function))
        found = &function;
    else if (engine_->GetUnitDefinition(key, variable))
        found = &variable;
    else if (engine_->GetLastResult(key, result))
        found = &result;
    if (!found || !found->IsDone() || !found->IsFailed() || found->GetErrorNode() == -1)
        return;
    NodeTree* tree = GetTree();
    // The error names a node by id, and -1 names none. An id no longer in the tree marks nothing.
    if (CFormulaNode* node = tree ? tree->FindNode(found->GetErrorNode()) : nullptr) {
        node->SetErrorMark(1);
        tree->SetDirty();
    }
}

void CAssignmentFormulaNode::BuildCaretStops(CaretStop* before, CaretStop* after) {
    std::optional<StopChain> chain = StartStopChain(*this, before, after);
    if (!chain)
        return;
    chain->AddRow(GetNameRow());
    chain->Add(this, CARET_ON_GLYPH);
    chain->AddRow(GetExpressionRow());
    chain->Finish(after);
}

void CAssignmentFormulaNode::Calculate() {
    const DefinitionFilings* filings = GetTree() ? GetTree()->GetDefinitionFilings() : nullptr;
    if (filings && filings->IsFresh(filedStamp_))
        return;
    File();
}

void CAssignmentFormulaNode::File() {
    if (!engine_ || !IsVisible() || !FilesDefinition())
        return;
    NodeRow* name = GetNameRow();
    NodeRow* expression = GetExpressionRow();
    if (!name || !expression)
        return;
    // A unit keeps no copy of its name, and its removal never requeues the users.
    const bool unit = DefinitionKind() == EXPRESSION_USER_UNIT;
    // Users of the old name calculate again only when the name is another:
    // the new definition asks its own users anyway.
    const bool nameChanged = !unit && (!nameCopy_ || !nameCopy_->IsEqual(*name));
    // The old definition goes before the new one is made, as both share one key. At the first
    // filing there is no name copy yet, so a variable's name counts as changed.
    RemoveDefinition(nameChanged);
    if (!unit)
        nameCopy_ = name->Clone();
    // Definitions and results inside the expression are filed first, so that the outer one is
    // defined after what it contains.
    for (std::int32_t i = 0; i < expression->GetCount(); ++i)
        expression->GetAt(i)->Calculate();
    FormulaHost* host = GetHost();
    const FormulaWindowRef window = host ? host->GetEngineWindow() : FormulaWindowRef{};
    // The head carries the text of the name and the definition that of the expression; the shared
    // formula key and node id tie them to this node.
    const ParserExpression head(window, GetFormulaKey(), GetNodeId(), EXPRESSION_DEFINITION_HEAD,
                                NUMBER_TYPE_NONE, RowText(name), -1, kNotationDecimal,
                                ANGLE_RADIANS);
    const CVariableExpression definition = CVariableExpression::UserVariable(
        window, GetFormulaKey(), GetNodeId(), DefinitionKind(), NUMBER_TYPE_NONE, ParserString(),
        u"", u"", RowText(expression));
    engine_->DefineSymbol(head, definition);
}

void CAssignmentFormulaNode::Arrange(const gfx::TextMetrics& metrics) {
    ArrangeBetween(*this, GetNameRow(), GetExpressionRow(), metrics);
}

std::unique_ptr<CFormulaNode> CAssignmentFormulaNode::Clone(NodeTree* tree) const {
    std::unique_ptr<CFormulaNode> copy = CFormulaNode::Clone(tree);
    auto& assignment = static_cast<CAssignmentFormulaNode&>(*copy);
    assignment.calculating_ = calculating_;
    // The kept copies and the stamp are not carried over, so the clone records its expression anew
    // at its first restructure. HiddenCopy hides its elements after cloning because this call has
    // given them an engine.
    assignment.AcquireEngine();
    return copy;
}

void CAssignmentFormulaNode::WithdrawCalculation() {
    CFormulaNode::WithdrawCalculation();
    OptionalCriticalSectionGuard lock(GetLock());
    // The parent is still at hand here, unlike in the destructor, so a running variable can be
    // told apart and skipped.
    if (engine_ && IsVisible() && FilesDefinition())
        RemoveDefinition(GetSettings() && GetSettings()->AutoCalc);
}

void CAssignmentFormulaNode::SetVisible(std::int32_t visible) {
    CFormulaNode::SetVisible(visible);
    // Hiding drops the reference without removing the definition. Neither WithdrawCalculation nor
    // the destructor removes anything after that, so a withdrawal has to come before hiding.
    if (!visible && engine_) {
        engine_.reset();
    } else if (visible) {
        AcquireEngine();
    }
}

const NodeShape& CAssignmentFormulaNode::GetShape() const {
    static const NodeShape shape{{RowShape{}, RowShape{}}};
    return shape;
}

// --- CMeasureFormulaNode ---

CMeasureFormulaNode::CMeasureFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    // The base constructor has already added both rows and acquired the engine; the type and sign
    // it set are replaced here.
    type_ = NODE_TYPE_MEASURE;
    text_ = u"~";
}

CMeasureFormulaNode::CMeasureFormulaNode() {
    type_ = NODE_TYPE_MEASURE;
}

ExpressionKind CMeasureFormulaNode::DefinitionKind() const {
    return EXPRESSION_USER_UNIT;
}

void CMeasureFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    const gfx::Argb colour = GlyphColour(*this, graphics);
    graphics.SetSmoothing(gfx::Smoothing::HighQuality);
    const double w = own_.Width().ToPixels(), h = own_.Height().ToPixels();
    const double left = own_.left.ToPixels(), bottom = own_.bottom.ToPixels();
    auto at = [&](double a, double b) {
        return gfx::PointF(static_cast<std::int32_t>(left + a * w),
                           static_cast<std::int32_t>(bottom - b * h));
    };
    // The stroke's upper edge left to right, its lower edge back.
    const std::array<gfx::PointF, 12> upper{
        at(0.101, 0.353), at(0.105, 0.464), at(0.15, 0.54),   at(0.202, 0.583),
        at(0.3, 0.583),   at(0.332, 0.572), at(0.407, 0.546), at(0.53, 0.48),
        at(0.649, 0.428), at(0.752, 0.428), at(0.825, 0.505), at(0.831, 0.58),
    };
    const std::array<gfx::PointF, 12> lower{
        at(0.863, 0.497), at(0.86, 0.473),  at(0.82, 0.39),   at(0.761, 0.35),
        at(0.656, 0.35),  at(0.58, 0.375),  at(0.422, 0.45),  at(0.37, 0.485),
        at(0.312, 0.504), at(0.216, 0.504), at(0.147, 0.433), at(0.132, 0.352),
    };
    gfx::Path path;
    path.AddCurve(upper);
    path.AddCurve(lower);
    graphics.DrawPath(gfx::Pen{colour}, path);
    graphics.FillPath(colour, path);
    // At least one pixel each way, so that the bar under the stroke does not vanish in a small
    // box: a height of 8 gives 0.8, which truncates to 0 and is raised to 1.
    const std::int32_t barWidth = std::max(1, static_cast<std::int32_t>(0.9 * w));
    const std::int32_t barHeight = std::max(1, static_cast<std::int32_t>(0.1 * h));
    graphics.FillRectangle(
        colour, gfx::RectF(static_cast<std::int32_t>(left + 0.03 * w),
                           static_cast<std::int32_t>(bottom - 0.25 * h), barWidth, barHeight));
}

// --- Insertion ---

namespace {

// Works on a clone of the caret node's parent, so each early return leaves the shown formula
// untouched.
std::unique_ptr<CFormulaNode> InsertDefinition(FormulaNodeType type, FormulaCaret* caret,
                                               CFormulaNode** newNode, CFormulaNode** oldParent,
                                               CaretSnapshot* snapshot) {
    std::optional<StructureInsert> in = BeginStructure(caret, type, SelectionUse::Ignored);
    if (!in)
        return nullptr;
    const InsertPlace& place = in->place;
    NodeTree& tree = *place.tree;
    CFormulaNode* clone = in->scope.clone.get();
    const std::int32_t level = in->level;
    CFormulaNode* node = in->node;
    // These references stay good after the new node is moved into the row, since only its
    // ownership changes hands.
    NodeRow& name = *node->GetRows().GetAt(0);
    NodeRow& expression = *node->GetRows().GetAt(1);
    NodeRow& row = *in->scope.row;
    const std::int32_t i = in->scope.index;
    const bool unit = type == NODE_TYPE_MEASURE;
    const std::int32_t selected = caret->GetSelectedCount();
    // An assignment takes a selection as its name from two elements up and otherwise goes by the
    // caret; a unit takes this branch for any selection.
    if (unit ? selected != 0 : selected > 1) {
        // A leftward selection names nothing: it stays in the row.
        for (std::int32_t n = 0; n < selected && i < row.GetCount(); ++n)
            name.Append(row.RemoveAt(i));
        std::unique_ptr<CFormulaNode> open = tree.CreateNode(clone, NODE_TYPE_OPEN_BRACE, level);
        std::unique_ptr<CFormulaNode> close = tree.CreateNode(clone, NODE_TYPE_CLOSE_BRACE, level);
        if (!open || !close)
            return nullptr;
        // With a, b, c in the row, the caret at index 1 and two selected, the name gets b and c
        // and the row becomes a, open bracket, node, close bracket.
        row.InsertAt(std::move(open), i);
        row.InsertAt(std::move(in->made), i + 1);
        row.InsertAt(std::move(close), i + 2);
    } else if (place.kind == CARET_BEFORE) {
        // The range includes both ends, so a caret before the first element gives 0 to -1 and an
        // empty name. With a, b, c and index 1, the name gets a; an assignment then takes b and c,
        // while a unit leaves them standing after it.
        MoveElements(row, 0, i - 1, name);
        if (!unit)
            MoveElements(row, 0, row.GetCount() - 1, expression);
        row.InsertAt(std::move(in->made), 0);
    } else if (place.kind == CARET_IN_TEXT || place.kind == CARET_AFTER) {
        // The caret's own element belongs to the name here: with a, b, c and index 1, the name
        // gets a and b and the expression c.
        MoveElements(row, 0, i, name);
        MoveElements(row, 0, row.GetCount() - 1, expression);
        row.Append(std::move(in->made));
    } else {
        // At any other caret position, such as on a glyph, nothing is inserted.
        return nullptr;
    }
    if (name.GetCount() == 0)
        name.Append(tree.CreateNode(node, NODE_TYPE_EDIT_STRING, level));
    // Filling an empty row also guarantees the first expression element that the caret is placed
    // before.
    if (expression.GetCount() == 0)
        expression.Append(tree.CreateNode(node, NODE_TYPE_EDIT_STRING, level));
    PlaceCaret(snapshot, place, expression.GetAt(0), CARET_BEFORE);
    return in->Finish(oldParent, newNode);
}

}  // namespace

std::unique_ptr<CFormulaNode> InsertAssignment(FormulaCaret* caret, CFormulaNode** newNode,
                                               CFormulaNode** oldParent, CaretSnapshot* snapshot) {
    return InsertDefinition(NODE_TYPE_ASSIGNMENT, caret, newNode, oldParent, snapshot);
}

std::unique_ptr<CFormulaNode> InsertMeasure(FormulaCaret* caret, CFormulaNode** newNode,
                                            CFormulaNode** oldParent, CaretSnapshot* snapshot) {
    return InsertDefinition(NODE_TYPE_MEASURE, caret, newNode, oldParent, snapshot);
}

}  // namespace tq
