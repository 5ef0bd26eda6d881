/*
 * Implements the integral and the differential operator as formula nodes: their layout, drawing,
 * caret stops, text output and editing, and their insertion at the caret. Both keep a row made of
 * a locked fixed text followed by one variable, the integral in its last row and the differential
 * in the denominator of a fraction it holds. Restructure completes these rows and makes a variable
 * of several elements into one, so it has to run before Arrange, which lays out the rows, measures
 * the node and then places the parts around it. The insert functions build a node with its default
 * parts and move the selection or the element at the caret into it.
 */
#include "formula/nodes/kinds/CCalculusFormulaNodes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

#include "formula/nodes/NodeTree.h"
#include "formula/nodes/Normalize.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/edit/InsertSteps.h"
#include "formula/nodes/kinds/CBraceFormulaNodes.h"
#include "formula/nodes/kinds/CDivisionFormulaNode.h"
#include "formula/nodes/kinds/CEditStringFormulaNode.h"
#include "formula/nodes/kinds/StructureParts.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/Path.h"
#include "settings/CSettings.h"

namespace tq {

namespace {

// These are passed to GetString in the constructors; both node kinds use the same fixed text, and
// each has its own name for the written call.
constexpr std::int32_t kFixedText = 282;
constexpr std::int32_t kIntegralName = 283;
constexpr std::int32_t kDifferencialName = 284;

// This helper and the two after it count a missing row as zero size, so the layout code can add up
// rows without testing each one.
LayoutUnit AlignedHeight(const NodeRow* row) {
    return row ? row->GetAlignedHeight() : LayoutUnit{};
}

LayoutUnit MaxBaseline(const NodeRow* row) {
    return row ? row->GetMaxBaseline() : LayoutUnit{};
}

LayoutUnit RowWidth(const NodeRow* row) {
    return row ? row->GetWidth() : LayoutUnit{};
}

// The fixed text can be neither edited nor deleted, while LockVariable below leaves the variable
// editable. Both accept null, so callers can pass on whatever GetAt gives.
void LockFixedText(CFormulaNode* node) {
    if (node) {
        node->SetEditable(false);
        node->SetDeletable(false);
    }
}

void LockVariable(CFormulaNode* node) {
    if (node)
        node->SetDeletable(false);
}

// The last element of a row of the fixed text and the variable; null while
// the row has no variable.
CFormulaNode* VariableOf(const NodeRow* row) {
    // Takes the last element rather than index 1, and needs a count of at least 2 because a lone
    // element is the fixed text.
    return row && row->GetCount() >= 2 ? row->GetAt(row->GetCount() - 1) : nullptr;
}

// The bracket gets the owner's size level and is not yet in the row. Without an owner or its tree
// the result is null, and callers must be ready for that.
std::unique_ptr<CFormulaNode> MakeBracket(NodeRow& row, FormulaNodeType type) {
    CFormulaNode* owner = row.GetOwner();
    NodeTree* tree = owner ? owner->GetTree() : nullptr;
    return tree ? tree->CreateNode(owner, type, owner->GetSizeLevel()) : nullptr;
}

// Puts the elements from `first` on into one new bracket pair of the row's
// owner, which gives them its size: they are restructured already.
void BracketFrom(NodeRow& row, std::int32_t first) {
    // One element is already whole. With more, [t, a, b, c] and first = 1 become [t, open[a, b, c,
    // close]].
    if (row.GetCount() - first < 2)
        return;
    // Both brackets are made before any element moves, so a failure here leaves the row as it was.
    std::unique_ptr<CFormulaNode> open = MakeBracket(row, NODE_TYPE_OPEN_BRACE);
    std::unique_ptr<CFormulaNode> close = MakeBracket(row, NODE_TYPE_CLOSE_BRACE);
    NodeRow* inner = open ? open->GetRows().GetAt(0) : nullptr;
    if (!inner || !close)
        return;
    // The closing bracket is appended after the content because an open bracket counts as closed
    // only when its row ends with one.
    MoveElements(row, first, row.GetCount() - 1, *inner);
    inner->Append(std::move(close));
    // The plain pointer is taken before ownership moves into the row; the sizes are taken in once
    // the bracket stands in its place.
    auto* bracket = dynamic_cast<CBraceFormulaNode*>(open.get());
    row.Append(std::move(open));
    if (bracket)
        bracket->TakeInSizes();
}

// An opening bracket put at `at`, which takes the rest of the row up to and
// with a closing bracket, as an opening bracket gathers, and gives it its
// size only.
void OpenAt(NodeRow& row, std::int32_t at) {
    std::unique_ptr<CFormulaNode> open = MakeBracket(row, NODE_TYPE_OPEN_BRACE);
    NodeRow* inner = open ? open->GetRows().GetAt(0) : nullptr;
    if (!inner)
        return;
    // Kept as a plain pointer, since the next statement gives the ownership away.
    auto* bracket = dynamic_cast<CBraceFormulaNode*>(open.get());
    if (row.InsertAt(std::move(open), at))
        return;
    // Each removal slides the next element to at + 1, so the index stays put. With at = 1, [t,
    // open, a, close, b] becomes [t, open[a, close], b]; without a closing bracket the loop runs
    // to the end of the row.
    while (row.GetCount() > at + 1) {
        std::unique_ptr<CFormulaNode> moved = row.RemoveAt(at + 1);
        // The type is read before the element is moved away, as `moved` is null afterwards.
        const bool closes = moved->GetType() == NODE_TYPE_CLOSE_BRACE;
        inner->Append(std::move(moved));
        if (closes)
            break;
    }
    if (bracket)
        bracket->TakeInSizes();
}

// The variable's elements (from 1 on) as one: their brackets flat, as the
// layout leaves them, then matched as a row matches them, each element
// restructured once (restructured again by the bracket put around them, the
// brackets nested in them would double the work at each level). An unmatched
// closing bracket would take the fixed text along, so each gets an opening
// one at the variable's start; what is still several elements goes into
// one bracket pair, or behind one opening bracket when an opening bracket
// of it stays unmatched (a pair would lose its closing bracket to that one,
// and gain another at the next layout).
void MakeVariableWhole(NodeRow& row) {
    // The row is emptied and rebuilt in order. Index 0, the fixed text, goes back unchanged even
    // if it were a bracket.
    std::vector<std::unique_ptr<CFormulaNode>> elements = row.Clear();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        std::unique_ptr<CFormulaNode>& element = elements[i];
        const FormulaNodeType type = element->GetType();
        NodeRow* inner = i > 0 && IsBracketType(type) ? element->GetRows().GetAt(0) : nullptr;
        if (!inner) {
            row.Append(std::move(element));
            continue;
        }
        // Nested brackets are flattened first, so the content needs lifting by one level only. An
        // open bracket goes back before its content and a close bracket after it: open[a, close]
        // becomes open, a, close.
        FlattenBraces(*element);
        std::vector<std::unique_ptr<CFormulaNode>> content = inner->Clear();
        if (type == NODE_TYPE_OPEN_BRACE)
            row.Append(std::move(element));
        for (std::unique_ptr<CFormulaNode>& node : content)
            row.Append(std::move(node));
        if (type == NODE_TYPE_CLOSE_BRACE)
            row.Append(std::move(element));
    }
    // Counts the closing brackets with no opening one before them. For a ) b ( c ) the first
    // closing bracket meets depth 0 and gives unmatched = 1, while the last one brings depth from
    // 1 back to 0.
    std::int32_t depth = 0, unmatched = 0;
    for (std::int32_t j = 1; j < row.GetCount(); ++j) {
        const FormulaNodeType type = row.GetAt(j)->GetType();
        if (type == NODE_TYPE_OPEN_BRACE)
            ++depth;
        else if (type == NODE_TYPE_CLOSE_BRACE && depth > 0)
            --depth;
        else if (type == NODE_TYPE_CLOSE_BRACE)
            ++unmatched;
    }
    // The new opening brackets go in at index 1, right after the fixed text, so they precede the
    // whole variable. The count falls even when no bracket could be made, so the loop ends.
    for (; unmatched > 0; --unmatched)
        if (std::unique_ptr<CFormulaNode> open = MakeBracket(row, NODE_TYPE_OPEN_BRACE))
            row.InsertAt(std::move(open), 1);
    // An opening bracket pulls the elements after it out of the row while this loop runs, so the
    // count is read afresh at each step and the index is passed by address.
    for (std::int32_t j = 1; j < row.GetCount(); ++j)
        row.GetAt(j)->Restructure(&j);
    // The fixed text and a single element, which may now be a bracket with everything inside, need
    // nothing more.
    if (row.GetCount() <= 2)
        return;
    // Closing brackets were given partners above, so what can still be unmatched here is an
    // opening one.
    if (HoldsUnmatchedBracket(row, 1, row.GetCount() - 1))
        OpenAt(row, 1);
    else
        BracketFrom(row, 1);
}

// A row of the fixed text followed by the variable, made whole: the parts it
// lacks are added at that size level, several variable elements become one,
// and its element count stays fixed.
void CompleteDifferentialRow(NodeRow& row, std::int32_t sizeLevel, const std::u16string& fixed) {
    // The row is marked as not resizable before the tree is tested, so that holds even when no
    // parts can be made.
    CFormulaNode* owner = row.GetOwner();
    NodeTree* tree = owner ? owner->GetTree() : nullptr;
    row.resizable = 0;
    if (!tree)
        return;
    // The two tests run in sequence: an empty row gets the fixed text and then, now counting 1,
    // the variable too. A row with one element is taken to have its fixed text already.
    if (row.GetCount() == 0) {
        auto text = std::make_unique<CEditStringFormulaNode>(tree, sizeLevel);
        text->SetText(fixed);
        LockFixedText(text.get());
        row.Append(std::move(text));
    }
    if (row.GetCount() == 1) {
        auto variable = std::make_unique<CEditStringFormulaNode>(tree, sizeLevel);
        LockVariable(variable.get());
        row.Append(std::move(variable));
    }
    MakeVariableWhole(row);
}

// A converted variable fills the empty variable slot; more of it follows
// and goes into brackets at the next normalisation.
void PutVariable(NodeRow& row, std::unique_ptr<CFormulaNode> node) {
    if (!node)
        return;
    // Only a row of exactly two elements with an empty second one has a free slot. The incoming
    // node is locked because it takes over the part that must not be deleted.
    const CFormulaNode* slot = row.GetCount() == 2 ? row.GetAt(1) : nullptr;
    if (slot && slot->IsEmptyPlaceholder()) {
        LockVariable(node.get());
        row.ReplaceAt(1, std::move(node));
        return;
    }
    row.Append(std::move(node));
}

// Takes the node out of its row and puts the rows' elements there in order;
// the caret goes before the first element of `caretRow` (or where the
// elements ended). The node lives on in the result until the caller drops it.
std::unique_ptr<CFormulaNode> DissolveInto(CFormulaNode& node, const std::vector<NodeRow*>& before,
                                           NodeRow* caretRow, CaretSnapshot* snapshot) {
    // Parent, row, tree and index are read while the node is still in its row, as the removal
    // detaches it.
    CFormulaNode* parent = node.GetParent();
    NodeRow* row = parent ? parent->GetRows().FindRowOf(&node) : nullptr;
    if (!row)
        return nullptr;
    NodeTree* tree = node.GetTree();
    const std::int32_t at = row->IndexOf(&node);
    std::unique_ptr<CFormulaNode> self = row->RemoveAt(at);
    // MoveRowsInto gives the index after the last element it put in. With at = 2, two limits of
    // one element each and an integrand of three, start is 4 and end is 7, so the caret goes
    // before element 4.
    const std::int32_t start = MoveRowsInto(before, *row, at);
    const std::int32_t end = MoveRowsInto({caretRow}, *row, start);
    if (snapshot) {
        // With nothing moved from `caretRow`, the caret goes before the element that follows, or
        // after the last one at the row's end. If the row is left empty, the snapshot stays
        // unchanged.
        if (const CFormulaNode* first = end > start ? row->GetAt(start) : nullptr)
            snapshot->Set(tree, first, 0, 0, CARET_BEFORE, -1, 0);
        else if (const CFormulaNode* next = row->GetAt(end))
            snapshot->Set(tree, next, 0, 0, CARET_BEFORE, -1, 0);
        else if (const CFormulaNode* last = row->GetAt(row->GetCount() - 1))
            snapshot->Set(tree, last, 0, 0, CARET_AFTER, -1, 0);
    }
    return self;
}

// The engine or display text: "(" name "(" variable ", (" argument "), ("
// ... ")))", the variable the elements of its row after the fixed text.
void WriteCall(TextSink& sink, const std::u16string& name, const NodeRow* variableRow,
               std::initializer_list<const NodeRow*> arguments) {
    // With the name F, the variable x and the arguments a and b this writes (F(x, (a), (b))). The
    // variable loop starts at 1 to leave out the fixed text, and hands over its index so that an
    // element can account for its followers.
    sink.Literal(u"(" + name + u"(");
    if (variableRow)
        for (std::int32_t j = 1; j < variableRow->GetCount(); ++j)
            sink.Element(*variableRow->GetAt(j), &j);
    for (const NodeRow* argument : arguments) {
        sink.Literal(u", (");
        sink.Row(argument);
        sink.Literal(u")");
    }
    sink.Literal(u"))");
}

// The row's first element is an edit text (the fixed text) and at most a
// variable follows.
bool IsDifferentialRow(const NodeRow* row) {
    return row && row->GetCount() >= 1 && row->GetCount() <= 2 &&
           row->GetAt(0)->GetType() == NODE_TYPE_EDIT_STRING;
}

// The integral sign as fractions of its box: a start point and 13 cubic
// Béziers, clockwise from the head down the right of the stem, round the
// foot's hook and up the left of the stem.
constexpr std::array<std::array<double, 2>, 40> kSign{{
    {0.725, 0.008}, {0.83, 0.0},   {0.933, 0.02},  {0.933, 0.065}, {0.933, 0.10},  {0.90, 0.115},
    {0.86, 0.115},  {0.82, 0.115}, {0.80, 0.095},  {0.80, 0.07},   {0.80, 0.05},   {0.76, 0.04},
    {0.72, 0.045},  {0.64, 0.06},  {0.62, 0.25},   {0.60, 0.5},    {0.58, 0.75},   {0.52, 0.93},
    {0.40, 0.975},  {0.35, 0.992}, {0.30, 1.0},    {0.22, 1.0},    {0.11, 1.0},    {0.0, 0.975},
    {0.0, 0.942},   {0.0, 0.905},  {0.035, 0.885}, {0.075, 0.885}, {0.115, 0.885}, {0.135, 0.905},
    {0.135, 0.93},  {0.135, 0.95}, {0.175, 0.96},  {0.215, 0.955}, {0.30, 0.94},   {0.34, 0.75},
    {0.36, 0.5},    {0.38, 0.25},  {0.45, 0.02},   {0.725, 0.008},
}};

}  // namespace

// --- CIntegralFormulaNode ---

CIntegralFormulaNode::CIntegralFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    // The four rows start out empty; AddDefaultParts or Restructure puts the fixed text and the
    // variable into the last one.
    type_ = NODE_TYPE_INTEGRAL;
    text_ = GetString(kIntegralName);
    fixedText_ = GetString(kFixedText);
    for (int r = 0; r < 4; ++r)
        rows_.AddRow(this);
}

// Reads no strings and adds no rows itself, which is one reason why the methods test their rows
// before use.
CIntegralFormulaNode::CIntegralFormulaNode() {
    type_ = NODE_TYPE_INTEGRAL;
}

void CIntegralFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    const gfx::Argb colour = GlyphColour(*this, graphics);
    graphics.SetSmoothing(gfx::Smoothing::HighQuality);
    const double w = own_.Width().ToPixels(), h = own_.Height().ToPixels();
    // Each fraction is scaled to the box and rounded to a whole pixel. In a box at left 10, top 0,
    // 20 wide and 80 high, the point {0.60, 0.5} lands on (22, 40).
    std::array<gfx::PointF, kSign.size()> points;
    for (std::size_t i = 0; i < kSign.size(); ++i)
        points[i] = gfx::PointF(std::round(own_.left.ToPixels() + kSign[i][0] * w),
                                std::round(own_.top.ToPixels() + kSign[i][1] * h));
    gfx::Path path;
    path.AddBeziers(points);
    // The outline is stroked in the fill's colour, which adds the pen's width to the narrow stem.
    graphics.DrawPath(gfx::Pen{colour}, path);
    graphics.FillPath(colour, path);
}

bool CIntegralFormulaNode::Dissolve(CaretSnapshot* snapshot, bool) {
    // Tested before the limits change size, so a call that cannot dissolve the node leaves it
    // untouched.
    if (!GetParent() || !GetParent()->GetRows().FindRowOf(this))
        return false;
    // The limits come back to the level of the row they join.
    for (NodeRow* limit : {GetLowerRow(), GetUpperRow()})
        if (limit)
            for (std::int32_t i = 0; i < limit->GetCount(); ++i)
                limit->GetAt(i)->SetSizeLevel(GetSizeLevel());
    // The owner returned by DissolveInto is a temporary, so this node is destroyed as the
    // statement ends; no member may be used after the call.
    return DissolveInto(*this, {GetLowerRow(), GetUpperRow()}, GetIntegrandRow(), snapshot) !=
           nullptr;
}

// The baseline is the middle of the sign, the same height on which Arrange sets the integrand and
// the differential.
void CIntegralFormulaNode::CalcBaseline() {
    baseline_ = own_.top + own_.Height() / 2;
}

// Reads aligned heights and baselines, so the rows must have been laid out and aligned first.
// Example: an integrand of height 30 with baseline 20 and limits of height 12 give 20 + 6 + 6 =
// 32; half of that, 16, is less than 20, so the sign grows to 40. Its width is a quarter of that,
// 10.
void CIntegralFormulaNode::Measure(const gfx::TextMetrics&) {
    const NodeRow* integrand = GetIntegrandRow();
    const LayoutUnit height = AlignedHeight(integrand);
    const LayoutUnit baseline = MaxBaseline(integrand);
    LayoutUnit sign =
        height * 2 / 3 + (AlignedHeight(GetUpperRow()) / 2 + AlignedHeight(GetLowerRow()) / 2);
    // Tall enough to centre the integrand on its middle.
    if (sign / 2 < baseline)
        sign = 2 * baseline;
    if (sign / 2 < height - baseline)
        sign = 2 * (height - baseline);
    own_ = {{}, {}, sign * 5 / 20, sign};
}

// The index is left alone, since the integral takes no neighbours from its row. The levels used
// here must agree with GetChildSizeLevel and PropagateSizeLevels.
void CIntegralFormulaNode::Restructure(std::int32_t*) {
    const std::int32_t level = GetSizeLevel();
    FillAndRestructureRow(*this, GetLowerRow(), GetSmallerSizeLevel());
    FillAndRestructureRow(*this, GetUpperRow(), GetSmallerSizeLevel());
    FillAndRestructureRow(*this, GetIntegrandRow(), level);
    // The variable's brackets are matched there, away from the fixed text.
    if (NodeRow* differential = GetDifferentialRow())
        CompleteDifferentialRow(*differential, level, fixedText_);
}

void CIntegralFormulaNode::BuildCaretStops(CaretStop* before, CaretStop* after) {
    FormulaCaret* caret = GetCaret();
    // Without a caret or all four rows the neighbouring stops are joined directly, so the caret's
    // path does not break at this node.
    if (!caret || rows_.GetCount() < 4) {
        LinkAcross(before, after);
        return;
    }
    CaretStopList& stops = caret->GetStopList(GetFormulaKey());
    const CSettings* settings = GetSettings();
    CFormulaNode* variable = VariableOf(GetDifferentialRow());
    StopChain chain(stops, before);
    // In the full round, also used when there are no settings, the limits are ordinary stations:
    // upper limit, sign, lower limit, integrand, variable.
    if (!settings || settings->FullRound) {
        chain.AddRow(GetUpperRow());
        chain.Add(this, CARET_ON_GLYPH);
        chain.AddRow(GetLowerRow());
        chain.AddRow(GetIntegrandRow());
        if (variable)
            chain.AddElementBefore(variable);
        chain.Finish(after);
        return;
    }
    // Otherwise the main path skips the limits, and the variable also gets a stop after it.
    CaretStop* glyph = chain.Add(this, CARET_ON_GLYPH);
    chain.AddRow(GetIntegrandRow());
    if (variable) {
        chain.AddElementBefore(variable);
        chain.Add(variable, CARET_AFTER);
    }
    chain.Finish(after);
    // The limits point back to the glyph and on to the integrand; nothing
    // points to them. A text's stop before it leaves the chain later, so
    // they point past it.
    CaretStop* integrand = glyph->GetNext();
    if (const CFormulaNode* node = integrand ? integrand->GetNode() : nullptr;
        node && integrand->GetKind() == CARET_BEFORE && IsEditText(node->GetType()) &&
        !node->IsEmptyPlaceholder())
        integrand = integrand->GetNext();
    // Each limit gets a side chain of its own that starts from the glyph; the false passed to
    // Finish keeps the integrand's stop from pointing back into it.
    for (NodeRow* limit : {GetUpperRow(), GetLowerRow()}) {
        StopChain hanging(stops, glyph);
        hanging.AddRow(limit);
        hanging.Finish(integrand, false);
    }
}

void CIntegralFormulaNode::Calculate() {
    if (NodeRow* integrand = GetIntegrandRow())
        for (std::int32_t i = 0; i < integrand->GetCount(); ++i)
            integrand->GetAt(i)->Calculate();
}

void CIntegralFormulaNode::Arrange(const gfx::TextMetrics& metrics) {
    // Order matters from here on: elements are laid out, then their baselines aligned, then the
    // sign measured from the results, and only then are the rows placed around it.
    own_ = {};
    for (const auto& row : rows_)
        LayOutElements(*row, metrics);
    NodeRow* lower = GetLowerRow();
    NodeRow* upper = GetUpperRow();
    NodeRow* integrand = GetIntegrandRow();
    NodeRow* differential = GetDifferentialRow();
    for (NodeRow* row : {integrand, lower, upper, differential})
        if (row)
            row->AlignBaselines();
    Measure(metrics);
    // Moving the sign down by half the upper limit's height leaves room for the half that stands
    // above it. With a limit of height 12 and a sign of 40, the sign runs from 6 to 46.
    own_.Offset({}, AlignedHeight(upper) / 2);
    const LayoutUnit width = own_.Width();
    // The limits' middles on the sign's top and bottom edges.
    const LayoutUnit limitX = width + Gap(LayoutGap::IntegralLimit);
    if (upper)
        PlaceElements(upper, limitX, BaselineAt(MaxBaseline(upper)));
    // Sets the baseline so that the row's middle meets the bottom edge. For a bottom of 46, a
    // height of 12 and a baseline of 9 it is 46 + 9 - 6 = 49, and the limit spans 40 to 52.
    if (lower)
        PlaceElements(lower, limitX,
                      BaselineAt(own_.bottom + MaxBaseline(lower) - AlignedHeight(lower) / 2));
    // The integrand and the differential on the sign's middle.
    const LayoutUnit middle = own_.top + own_.Height() / 2;
    // The body starts beyond the wider of the two limits, so neither can overlap it. PlaceElements
    // returns the x where the differential continues.
    LayoutUnit x =
        width + std::max(RowWidth(upper), RowWidth(lower)) + Gap(LayoutGap::IntegralBody);
    x = PlaceElements(integrand, x, BaselineAt(middle));
    PlaceElements(differential, x, BaselineAt(middle));
    // Comes last, because the bounds depend on where the parts were placed.
    UpdateBounds();
}

std::unique_ptr<CFormulaNode> CIntegralFormulaNode::Clone(NodeTree* tree) const {
    // The fixed text is a field of this class, so it is copied here, after the base has made the
    // copy. The cast relies on the base returning a node of this same class.
    std::unique_ptr<CFormulaNode> copy = CFormulaNode::Clone(tree);
    static_cast<CIntegralFormulaNode&>(*copy).fixedText_ = fixedText_;
    return copy;
}

// The arguments follow the variable in a set order: lower limit, upper limit, integrand.
void CIntegralFormulaNode::WriteText(TextSink& sink) const {
    WriteCall(sink, text_, GetDifferentialRow(), {GetLowerRow(), GetUpperRow(), GetIntegrandRow()});
}

// Completes the differential only; the limits and the integrand are filled by InsertIntegral or at
// the next Restructure.
void CIntegralFormulaNode::AddDefaultParts() {
    if (NodeRow* differential = GetDifferentialRow())
        CompleteDifferentialRow(*differential, GetSizeLevel(), fixedText_);
}

std::unique_ptr<CFormulaNode> CIntegralFormulaNode::InsertIntoRow(
    std::int32_t row, std::unique_ptr<CFormulaNode> node) {
    NodeRow* differential = GetDifferentialRow();
    if (row != 3 || !differential)
        return CFormulaNode::InsertIntoRow(row, std::move(node));
    // The fixed text and the empty variable must stand first, or the incoming node would land in
    // the place of the fixed text. A null result tells the caller that the node was taken.
    if (differential->GetCount() == 0)
        AddDefaultParts();
    PutVariable(*differential, std::move(node));
    return nullptr;
}

void CIntegralFormulaNode::PropagateSizeLevels() {
    for (NodeRow* limit : {GetLowerRow(), GetUpperRow()})
        if (limit)
            for (std::int32_t i = 0; i < limit->GetCount(); ++i) {
                // The element gets its level before it passes sizes on, so what lies inside it
                // follows the new level and not the old one.
                limit->GetAt(i)->SetSizeLevel(GetSmallerSizeLevel());
                limit->GetAt(i)->PropagateSizeLevels();
            }
    if (NodeRow* integrand = GetIntegrandRow())
        for (std::int32_t i = 0; i < integrand->GetCount(); ++i)
            integrand->GetAt(i)->PropagateSizeLevels();
}

// Rows 0 and 1 are the limits; the integrand and the differential keep the node's own level.
std::int32_t CIntegralFormulaNode::GetChildSizeLevel(std::int32_t row) const {
    return row == 0 || row == 1 ? GetSmallerSizeLevel() : GetSizeLevel();
}

// The variable is left out because its bracket pair is what holds several elements together as
// one; MakeVariableWhole would put it back.
void CIntegralFormulaNode::RemoveRedundantBraces() {
    for (NodeRow* limit : {GetLowerRow(), GetUpperRow()})
        if (limit)
            limit->RemoveRedundantBraces();
}

void CIntegralFormulaNode::ResetEditFlags() {
    // The base reset goes first, as it would otherwise undo the locks set below.
    CFormulaNode::ResetEditFlags();
    if (NodeRow* differential = GetDifferentialRow()) {
        LockFixedText(differential->GetAt(0));
        LockVariable(differential->GetAt(1));
    }
}

const NodeShape& CIntegralFormulaNode::GetShape() const {
    // The range 1 to 2 of the last row is the one IsDifferentialRow accepts: the fixed text, alone
    // or with one variable.
    static const NodeShape shape{{RowShape{}, RowShape{}, RowShape{}, RowShape{1, 2}}};
    return shape;
}

bool CIntegralFormulaNode::HasSoundParts() const {
    return IsDifferentialRow(GetDifferentialRow());
}

// --- CDifferencialFormulaNode ---

CDifferencialFormulaNode::CDifferencialFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    type_ = NODE_TYPE_DIFFERENCIAL;
    text_ = GetString(kDifferencialName);
    fixedText_ = GetString(kFixedText);
    // Two empty rows, the operator and then the expression. The fraction in the operator row is
    // made later, by AddDefaultParts.
    rows_.AddRow(this);
    rows_.AddRow(this);
}

CDifferencialFormulaNode::CDifferencialFormulaNode() {
    type_ = NODE_TYPE_DIFFERENCIAL;
}

// Looked up in the tree at each call instead of being stored, so it stays right when the operator
// row changes. Null means that the row does not begin with a fraction.
NodeRow* CDifferencialFormulaNode::GetDenominator() const {
    const NodeRow* row = GetOperatorRow();
    const auto* fraction = dynamic_cast<const CDivisionFormulaNode*>(row ? row->GetAt(0) : nullptr);
    return fraction ? fraction->GetDenominator() : nullptr;
}

// The node has no glyph of its own; the visible operator is the fraction, a child that draws
// itself.
void CDifferencialFormulaNode::DrawSelf(gfx::Graphics&) {}

bool CDifferencialFormulaNode::Dissolve(CaretSnapshot* snapshot, bool) {
    // Only the expression is kept. The operator row goes with the node, which is destroyed as this
    // statement ends.
    return DissolveInto(*this, {}, GetExpressionRow(), snapshot) != nullptr;
}

void CDifferencialFormulaNode::CalcBaseline() {
    baseline_ = own_.top + own_.Height() / 2;
}

// The operator's box as the operator row stands. The row is laid out by
// Arrange alone: laid out here as well, a differential in another's operator
// would be laid out twice per level of nesting.
void CDifferencialFormulaNode::Measure(const gfx::TextMetrics&) {
    const NodeRow* row = GetOperatorRow();
    if (!row || row->GetCount() == 0) {
        own_ = {};
        return;
    }
    // The box is read from the elements' present positions, so Arrange has to call ArrangeOperator
    // before this.
    const LayoutUnit left = row->GetFirstLeft();
    const LayoutUnit top = row->GetMinTop();
    own_ = {left, top, left + row->GetWidth(), top + row->GetAlignedHeight()};
}

// The operator row laid out, on the expression's baseline.
void CDifferencialFormulaNode::ArrangeOperator(const gfx::TextMetrics& metrics) {
    NodeRow* row = GetOperatorRow();
    if (!row || row->GetCount() == 0)
        return;
    const LayoutUnit baseline = MaxBaseline(GetExpressionRow());
    LayOutElements(*row, metrics);
    row->AlignBaselines();
    // Gives the y at which an element's baseline, with its vertical shift, falls on the
    // expression's. For an expression baseline of 20, an element baseline of 26 and no shift this
    // is -6, above the origin; Arrange corrects that afterwards.
    PlaceElements(row, LayoutUnit{}, [baseline](const CFormulaNode& element) {
        return baseline - element.GetVerticalShift() - element.GetBaseline();
    });
}

void CDifferencialFormulaNode::Restructure(std::int32_t*) {
    // Runs at every restructure, so AddDefaultParts must add only what is lacking and leave
    // existing parts alone.
    AddDefaultParts();
    if (NodeRow* expression = GetExpressionRow()) {
        FillAndRestructureRow(*this, expression, GetSizeLevel());
        BracketRow(*this, *expression);
    }
}

void CDifferencialFormulaNode::BuildCaretStops(CaretStop* before, CaretStop* after) {
    std::optional<StopChain> chain = StartStopChain(*this, before, after);
    if (!chain)
        return;
    chain->Add(this, CARET_ON_GLYPH);
    // The variable is fetched straight from the denominator, so the numerator and the fixed text
    // get no stops here.
    if (CFormulaNode* variable = VariableOf(GetDenominator())) {
        chain->AddElementBefore(variable);
        chain->Add(variable, CARET_AFTER);
    }
    chain->AddRow(GetExpressionRow());
    chain->Finish(after);
}

void CDifferencialFormulaNode::Arrange(const gfx::TextMetrics& metrics) {
    own_ = {};
    NodeRow* expression = GetExpressionRow();
    // The expression is aligned first, because ArrangeOperator needs its baseline.
    if (expression) {
        LayOutElements(*expression, metrics);
        expression->AlignBaselines();
    }
    ArrangeOperator(metrics);
    Measure(metrics);
    // Nothing above the own origin.
    const LayoutUnit shift = std::min(own_.top, LayoutUnit{});
    own_.Offset({}, -shift);
    // The elements were already placed by ArrangeOperator, so they must follow the box by the same
    // distance.
    if (NodeRow* row = GetOperatorRow())
        for (std::int32_t i = 0; i < row->GetCount(); ++i)
            row->GetAt(i)->MoveBy({}, -shift);
    PlaceElements(expression, own_.Width() + Gap(LayoutGap::Element),
                  BaselineAt(MaxBaseline(expression) - shift));
    UpdateBounds();
}

std::unique_ptr<CFormulaNode> CDifferencialFormulaNode::Clone(NodeTree* tree) const {
    std::unique_ptr<CFormulaNode> copy = CFormulaNode::Clone(tree);
    static_cast<CDifferencialFormulaNode&>(*copy).fixedText_ = fixedText_;
    return copy;
}

void CDifferencialFormulaNode::WriteText(TextSink& sink) const {
    WriteCall(sink, text_, GetDenominator(), {GetExpressionRow()});
}

void CDifferencialFormulaNode::AddDefaultParts() {
    NodeRow* row = GetOperatorRow();
    NodeTree* tree = GetTree();
    if (!row || !tree)
        return;
    const std::int32_t level = GetSizeLevel();
    // A fraction is added only to an empty operator row. If the first element is something else,
    // or lacks one of its rows, the method stops below without changing it.
    if (row->GetCount() == 0)
        row->Append(std::make_unique<CDivisionFormulaNode>(tree, level));
    auto* fraction = dynamic_cast<CDivisionFormulaNode*>(row->GetAt(0));
    if (!fraction || !fraction->GetNumerator() || !fraction->GetDenominator())
        return;
    NodeRow& numerator = *fraction->GetNumerator();
    // Filled only while empty, so a numerator that already has content keeps it.
    if (numerator.GetCount() == 0) {
        auto text = std::make_unique<CEditStringFormulaNode>(tree, level);
        text->SetText(fixedText_);
        LockFixedText(text.get());
        numerator.Append(std::move(text));
    }
    // Called even when the denominator is complete, as this is also what joins several variable
    // elements into one.
    CompleteDifferentialRow(*fraction->GetDenominator(), level, fixedText_);
}

std::unique_ptr<CFormulaNode> CDifferencialFormulaNode::InsertIntoRow(
    std::int32_t row, std::unique_ptr<CFormulaNode> node) {
    // Row 0 holds just the fraction, so a node meant for it is taken as the variable and goes into
    // the denominator.
    if (row != 0)
        return CFormulaNode::InsertIntoRow(row, std::move(node));
    if (!GetDenominator())
        AddDefaultParts();
    // Looked up again, since the fraction may just have been made. If there is still none, the
    // node goes back to the caller, who keeps ownership.
    NodeRow* denominator = GetDenominator();
    if (!denominator)
        return node;
    PutVariable(*denominator, std::move(node));
    return nullptr;
}

void CDifferencialFormulaNode::ResetEditFlags() {
    // The base reset comes first here too. The texts to lock are in the fraction's rows, so they
    // are reached through it.
    CFormulaNode::ResetEditFlags();
    const NodeRow* row = GetOperatorRow();
    const auto* fraction = dynamic_cast<const CDivisionFormulaNode*>(row ? row->GetAt(0) : nullptr);
    if (!fraction)
        return;
    if (const NodeRow* numerator = fraction->GetNumerator())
        LockFixedText(numerator->GetAt(0));
    if (const NodeRow* denominator = fraction->GetDenominator()) {
        LockFixedText(denominator->GetAt(0));
        LockVariable(denominator->GetAt(1));
    }
}

const NodeShape& CDifferencialFormulaNode::GetShape() const {
    // The operator row holds exactly one element, a division; AddDefaultParts and GetDenominator
    // both count on it being the first.
    static const NodeShape shape{{RowShape{1, 1, {NODE_TYPE_DIVISION}}, RowShape{}}};
    return shape;
}

bool CDifferencialFormulaNode::HasSoundParts() const {
    return IsDifferentialRow(GetDenominator());
}

// --- Insertion ---

std::unique_ptr<CFormulaNode> InsertIntegral(FormulaCaret* caret, CFormulaNode**,
                                             CFormulaNode** oldParent, CaretSnapshot* snapshot) {
    std::optional<StructureInsert> in =
        BeginStructure(caret, NODE_TYPE_INTEGRAL, SelectionUse::TakenOutsideText);
    if (!in)
        return nullptr;
    const InsertPlace& place = in->place;
    NodeTree& tree = *place.tree;
    auto* integral = dynamic_cast<CIntegralFormulaNode*>(in->node);
    if (!integral || !integral->GetIntegrandRow())
        return nullptr;
    // The parts are completed before the node enters the row, and each limit gets an empty text at
    // the smaller size to type in.
    integral->AddDefaultParts();
    for (NodeRow* limit : {integral->GetLowerRow(), integral->GetUpperRow()})
        limit->Append(
            tree.CreateNode(integral, NODE_TYPE_EDIT_STRING, integral->GetSmallerSizeLevel()));
    NodeRow& integrand = *integral->GetIntegrandRow();
    NodeRow& row = *in->scope.row;
    const std::int32_t i = in->scope.index;
    // The element at the caret becomes the integrand when the caret stands before it or in its
    // text. After an empty placeholder it is taken as well, so that no empty box is left beside
    // the integral.
    const bool takesElement = place.kind == CARET_BEFORE || place.kind == CARET_IN_TEXT ||
                              (place.kind == CARET_AFTER && place.node->IsEmptyPlaceholder());
    // The selected elements move out first, so the integral goes in at the index where they began:
    // with b and c selected, [a, b, c, d] becomes [a, integral[b, c], d].
    if (in->selection) {
        MoveElements(row, in->first, in->last, integrand);
        row.InsertAt(std::move(in->made), in->first);
        PlaceCaret(snapshot, place, integral, CARET_BEFORE);
    } else if (takesElement) {
        // Removing before inserting gives the integral the element's old index. The caret stays at
        // the same stop and character of the element, now inside the integrand.
        integrand.Append(row.RemoveAt(i));
        row.InsertAt(std::move(in->made), i);
        PlaceCaret(snapshot, place, integrand.GetAt(0), place.kind, place.charIndex);
    } else if (place.kind == CARET_AFTER) {
        // There is nothing to take here, so the integral is appended with an empty text as its
        // integrand, and the caret goes into that.
        integrand.Append(tree.CreateNode(integral, NODE_TYPE_EDIT_STRING, in->level));
        row.Append(std::move(in->made));
        PlaceCaret(snapshot, place, integrand.GetAt(0), CARET_BEFORE);
    } else {
        // At any other stop the unused integral is destroyed together with `in`.
        return nullptr;
    }
    return in->Finish(oldParent);
}

std::unique_ptr<CFormulaNode> InsertDifferential(FormulaCaret* caret, CFormulaNode**,
                                                 CFormulaNode** oldParent,
                                                 CaretSnapshot* snapshot) {
    std::optional<StructureInsert> in =
        BeginStructure(caret, NODE_TYPE_DIFFERENCIAL, SelectionUse::TakenOutsideText);
    if (!in)
        return nullptr;
    const InsertPlace& place = in->place;
    auto* differential = dynamic_cast<CDifferencialFormulaNode*>(in->node);
    if (!differential || !differential->GetExpressionRow())
        return nullptr;
    differential->AddDefaultParts();
    NodeRow& expression = *differential->GetExpressionRow();
    // TakeArgument fills the expression and reports what it took, so the switch only has to place
    // the caret: at the same character within a text, before the whole operator for a selection,
    // and otherwise before the expression's first element.
    switch (TakeArgument(*in, expression)) {
        case ArgumentCase::Selection:
            PlaceCaret(snapshot, place, differential, CARET_BEFORE);
            break;
        case ArgumentCase::Text:
            PlaceCaret(snapshot, place, expression.GetAt(0), CARET_IN_TEXT, place.charIndex);
            break;
        case ArgumentCase::Placeholder:
        case ArgumentCase::Before:
        case ArgumentCase::After:
            PlaceCaret(snapshot, place, expression.GetAt(0), CARET_BEFORE);
            break;
        // No argument could be taken, so the caret is not placed and nothing is returned.
        case ArgumentCase::None:
            return nullptr;
    }
    return in->Finish(oldParent);
}

}  // namespace tq
