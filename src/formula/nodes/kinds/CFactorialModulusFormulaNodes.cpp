/*
 * Lays out, draws, writes and inserts two nodes that each wrap a single argument row: the
 * factorial, with its sign after the argument, and the modulus, with a bar on either side. Arrange
 * lays out the argument first, sizes the glyph from its height and then places both. The own
 * rectangle holds the sign or the left bar; the right bar is kept apart and has to be moved,
 * cloned and counted in the bounds separately. Both write themselves as a bracketed function call,
 * and both dissolve by handing their argument back to the parent row.
 */
#include "formula/nodes/kinds/CFactorialModulusFormulaNodes.h"

#include <algorithm>
#include <array>

#include "formula/nodes/NodeTree.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/edit/InsertSteps.h"
#include "formula/nodes/kinds/StructureParts.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/Path.h"

namespace tq {

namespace {

// Ids for GetString; the constructors store the fetched texts, and WriteText puts them out as the
// function names.
constexpr std::int32_t kFactorialName = 189;
constexpr std::int32_t kModulusName = 172;

LayoutUnit AlignedHeight(const NodeRow* row) {
    return row ? row->GetAlignedHeight() : LayoutUnit{};
}

LayoutUnit MaxBaseline(const NodeRow* row) {
    return row ? row->GetMaxBaseline() : LayoutUnit{};
}

// The argument's elements into the parent row in place of the node, the
// caret before the first of them.
bool DissolveArgument(CFormulaNode& node, NodeRow* argument, CaretSnapshot* snapshot) {
    CFormulaNode* parent = node.GetParent();
    NodeRow* row = parent ? parent->GetRows().FindRowOf(&node) : nullptr;
    if (!row)
        return false;
    NodeTree* tree = node.GetTree();
    const std::int32_t at = row->IndexOf(&node);
    // The argument row belongs to the node, so the removed node is held until the elements have
    // moved out of it.
    std::unique_ptr<CFormulaNode> self = row->RemoveAt(at);
    MoveRowsInto({argument}, *row, at);
    if (snapshot) {
        // If the argument was empty, the element that followed the node now stands at this index
        // and gets the caret. If the node was last as well, the caret goes behind the last
        // remaining element: for a row of a and the node, that is behind a.
        if (const CFormulaNode* first = row->GetAt(at))
            snapshot->Set(tree, first, 0, 0, CARET_BEFORE, -1, 0);
        else if (const CFormulaNode* last = row->GetAt(row->GetCount() - 1))
            snapshot->Set(tree, last, 0, 0, CARET_AFTER, -1, 0);
    }
    return true;
}

// "(" name "(" argument "))".
void WriteCall(TextSink& sink, const std::u16string& name, const NodeRow* argument) {
    // The outer brackets keep the call together inside a larger expression: name f and argument x
    // give (f(x)).
    sink.Literal(u"(" + name + u"(");
    sink.Row(argument);
    sink.Literal(u"))");
}

// The argument's height that sizes the bars. Bars 1.2 times as tall as
// what they hold grow by that factor at each level of nesting, so they are
// capped like a bracket.
LayoutUnit BarSpan(const NodeRow* argument) {
    return CappedExtent(AlignedHeight(argument));
}

// Lays the argument out and aligns it; the row's elements start at their
// own origins.
void LayOutArgument(NodeRow* argument, const gfx::TextMetrics& metrics) {
    if (!argument)
        return;
    LayOutElements(*argument, metrics);
    argument->AlignBaselines();
}

}  // namespace

// --- CFactorialFormulaNode ---

CFactorialFormulaNode::CFactorialFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    type_ = NODE_TYPE_FACTORIAL;
    rows_.AddRow(this);
    text_ = GetString(kFactorialName);
}

CFactorialFormulaNode::CFactorialFormulaNode() {
    type_ = NODE_TYPE_FACTORIAL;
}

void CFactorialFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    const gfx::Argb colour = GlyphColour(*this, graphics);
    graphics.SetSmoothing(gfx::Smoothing::HighQuality);
    const double l = own_.left.ToPixels(), b = own_.bottom.ToPixels();
    const double w = own_.Width().ToPixels(), h = own_.Height().ToPixels();
    // Points are given as fractions of the sign's box, with the vertical one counted upwards from
    // the bottom edge.
    auto at = [&](double fx, double fy) {
        return gfx::PointF(GlyphCoordinate(l, fx, w), b - fy * h);
    };
    // Width and height both come from the box width, which keeps the dot round. In a box 30 wide
    // and 110 high it is 12 across, starts 15.73 above the bottom edge and ends 3.73 above it.
    graphics.FillEllipse(colour,
                         gfx::RectF(GlyphCoordinate(l, 0.36, w), b - 0.143 * h, 0.4 * w, 0.4 * w));
    // A drop, narrow at the bottom and round at the top.
    const std::array<gfx::PointF, 13> stroke{
        at(0.51, 0.23),   at(0.334, 0.835), at(0.33, 0.882),  at(0.33, 0.936),  at(0.33, 0.936),
        at(0.421, 0.991), at(0.489, 0.991), at(0.555, 0.991), at(0.555, 0.991), at(0.649, 0.936),
        at(0.649, 0.882), at(0.643, 0.835), at(0.51, 0.23),
    };
    gfx::Path path;
    // Thirteen points make four curves: one start, then two control points and an end for each.
    // The last point repeats the first, so the outline is closed; changing the number of points
    // has to keep to one plus a multiple of three.
    path.AddBeziers(stroke);
    graphics.DrawPath(gfx::Pen{colour}, path);
    graphics.FillPath(colour, path);
}

bool CFactorialFormulaNode::Dissolve(CaretSnapshot* snapshot, bool) {
    return DissolveArgument(*this, GetArgumentRow(), snapshot);
}

void CFactorialFormulaNode::CalcBaseline() {
    // The argument is aligned before its largest baseline is read. The sign adds nothing to it, so
    // the factorial sits on the line of its argument.
    if (NodeRow* argument = GetArgumentRow())
        argument->AlignBaselines();
    baseline_ = MaxBaseline(GetArgumentRow());
}

void CFactorialFormulaNode::Measure(const gfx::TextMetrics&) {
    const LayoutUnit height = AlignedHeight(GetArgumentRow());
    // An argument 110 high gives a sign 30 wide. The height does not drop below the one already
    // held, which is why Arrange clears the rectangle before measuring; otherwise a shrunken
    // argument would keep its old tall sign.
    own_ = {{}, {}, height * 3 / 11, std::max(height, own_.Height())};
}

void CFactorialFormulaNode::Restructure(std::int32_t*) {
    if (NodeRow* argument = GetArgumentRow()) {
        FillAndRestructureRow(*this, argument, GetSizeLevel());
        // The argument is filled and restructured first, so the bracket step works on its final
        // elements.
        BracketRow(*this, *argument);
    }
}

void CFactorialFormulaNode::BuildCaretStops(CaretStop* before, CaretStop* after) {
    std::optional<StopChain> chain = StartStopChain(*this, before, after);
    if (!chain)
        return;
    chain->AddRow(GetArgumentRow());
    chain->Add(this, CARET_ON_GLYPH);
    chain->Finish(after);
}

void CFactorialFormulaNode::Arrange(const gfx::TextMetrics& metrics) {
    own_ = {};
    NodeRow* argument = GetArgumentRow();
    LayOutArgument(argument, metrics);
    Measure(metrics);
    // The elements are placed from the left edge, and the returned x is where the sign can start:
    // an x of 40 and a gap of 2 put it at 42.
    const LayoutUnit x = PlaceElements(argument, LayoutUnit{}, BaselineAt(MaxBaseline(argument)));
    own_.Offset(x + Gap(LayoutGap::FactorialGap), {});
    UpdateBounds();
}

void CFactorialFormulaNode::WriteText(TextSink& sink) const {
    WriteCall(sink, text_, GetArgumentRow());
}

const NodeShape& CFactorialFormulaNode::GetShape() const {
    static const NodeShape shape{{RowShape{}}};
    return shape;
}

// --- CModulusFormulaNode ---

CModulusFormulaNode::CModulusFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    functionName_ = GetString(kModulusName);
    rows_.AddRow(this);
    type_ = NODE_TYPE_MODULUS;
}

CModulusFormulaNode::CModulusFormulaNode() {
    type_ = NODE_TYPE_MODULUS;
}

// The distance repeats the sum of the layout from the present widths. A bar 1 wide, a gap of 2 and
// elements 20 and 10 wide with an element gap of 3 give 1 + 2 + 23 + 13 = 39. It has to stay in
// step with the spacing used in Arrange.
LayoutBox CModulusFormulaNode::RightBarOf(const LayoutBox& leftBar) const {
    LayoutUnit x = leftBar.Width() + Gap(LayoutGap::ModulusGap);
    if (const NodeRow* argument = GetArgumentRow())
        for (std::int32_t i = 0; i < argument->GetCount(); ++i)
            x += argument->GetAt(i)->GetSubtreeRect().Width() + argument->GetElementGap();
    return leftBar.Moved(x, {});
}

void CModulusFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    const gfx::Argb colour = GlyphColour(*this, graphics);
    graphics.SetSmoothing(gfx::Smoothing::HighQuality);
    // From the own rectangle as the picture has placed it; the layout's
    // right bar stays as the layout left it.
    const LayoutBox right = RightBarOf(own_);
    for (const LayoutBox& bar : {own_, right}) {
        // Measure rounds the width down to whole pixels, so thin bars arrive here with exactly
        // zero width, and a filled rectangle of that width would show nothing.
        if (bar.Width() == LayoutUnit{})
            graphics.DrawLine(gfx::Pen{colour},
                              gfx::PointF(bar.left.ToPixels(), bar.top.ToPixels()),
                              gfx::PointF(bar.left.ToPixels(), bar.bottom.ToPixels()));
        else
            graphics.FillRectangle(colour, bar.ToRectF());
    }
}

bool CModulusFormulaNode::Dissolve(CaretSnapshot* snapshot, bool) {
    return DissolveArgument(*this, GetArgumentRow(), snapshot);
}

void CModulusFormulaNode::CalcBaseline() {
    if (NodeRow* argument = GetArgumentRow())
        argument->AlignBaselines();
    // The bars are 1.2 times the span, so a tenth sticks out above the argument and pushes its
    // baseline down: a span of 100 adds 10.
    baseline_ = BarSpan(GetArgumentRow()) / 10 + MaxBaseline(GetArgumentRow());
}

void CModulusFormulaNode::Measure(const gfx::TextMetrics&) {
    // A span of 100 pixels gives bars 120 high and 1 wide; below 60 pixels the width comes out as
    // 0.
    const LayoutUnit height = BarSpan(GetArgumentRow());
    // A bar under a pixel wide is drawn as a line.
    own_ = {{}, {}, Px((height / 60).FloorPixels()), height + (height * 2) / 10};
}

void CModulusFormulaNode::Restructure(std::int32_t*) {
    // Unlike the factorial, no brackets are added around the argument, since the bars already
    // enclose it.
    FillAndRestructureRow(*this, GetArgumentRow(), GetSizeLevel());
}

void CModulusFormulaNode::BuildCaretStops(CaretStop* before, CaretStop* after) {
    std::optional<StopChain> chain = StartStopChain(*this, before, after);
    if (!chain)
        return;
    // The own glyph is the left bar, so its stop comes before the argument, where the factorial
    // has its sign after it.
    chain->Add(this, CARET_ON_GLYPH);
    chain->AddRow(GetArgumentRow());
    chain->Finish(after);
}

void CModulusFormulaNode::Arrange(const gfx::TextMetrics& metrics) {
    own_ = {};
    NodeRow* argument = GetArgumentRow();
    LayOutArgument(argument, metrics);
    Measure(metrics);
    const LayoutUnit height = BarSpan(argument);
    const LayoutUnit baseline = MaxBaseline(argument);
    // The argument starts behind the left bar and its gap, and is lowered by the same tenth of the
    // span that CalcBaseline adds. The two must agree, or the argument leaves the common line.
    const LayoutUnit x = PlaceElements(argument, own_.Width() + Gap(LayoutGap::ModulusGap),
                                       BaselineAt(baseline + height / 10));
    rightBar_ = own_.Moved(x, {});
    // The bounds are computed first and the right edge is set afterwards; in the other order
    // UpdateBounds would replace the edge.
    UpdateBounds();
    // The right bar is no child: the subtree ends a pixel after it, which a
    // bar drawn as a line covers.
    subtree_.right = rightBar_.right + Px(1);
}

std::unique_ptr<CFormulaNode> CModulusFormulaNode::Clone(NodeTree* tree) const {
    std::unique_ptr<CFormulaNode> copy = CFormulaNode::Clone(tree);
    auto& modulus = static_cast<CModulusFormulaNode&>(*copy);
    // The name is a field of this class, so the general clone does not carry it. Without this line
    // the copy would write a call without its name.
    modulus.functionName_ = functionName_;
    modulus.rightBar_ = rightBar_;
    return copy;
}

void CModulusFormulaNode::WriteText(TextSink& sink) const {
    WriteCall(sink, functionName_, GetArgumentRow());
}

void CModulusFormulaNode::MoveBy(LayoutUnit dx, LayoutUnit dy) {
    CFormulaNode::MoveBy(dx, dy);
    // The general move does not know the right bar, which would otherwise stay behind when the
    // node is shifted.
    rightBar_.Offset(dx, dy);
}

void CModulusFormulaNode::RemoveRedundantBraces() {}

const NodeShape& CModulusFormulaNode::GetShape() const {
    static const NodeShape shape{{RowShape{}}};
    return shape;
}

// --- Insertion ---

std::unique_ptr<CFormulaNode> InsertFactorial(FormulaCaret* caret, CFormulaNode**,
                                              CFormulaNode** oldParent, CaretSnapshot* snapshot) {
    std::optional<StructureInsert> in =
        BeginStructure(caret, NODE_TYPE_FACTORIAL, SelectionUse::TakenOutsideText);
    if (!in)
        return nullptr;
    const InsertPlace& place = in->place;
    CFormulaNode* factorial = in->node;
    NodeRow& argument = *factorial->GetRows().GetAt(0);
    NodeRow& row = *in->scope.row;
    const std::int32_t i = in->scope.index;
    if (in->selection) {
        // The selection has to leave the row before the factorial enters it, or the indices would
        // shift: in a b c d with b and c selected, both move out and the factorial goes to 1,
        // giving a, factorial, d.
        MoveElements(row, in->first, in->last, argument);
        row.InsertAt(std::move(in->made), in->first);
    } else if (place.kind == CARET_BEFORE || place.kind == CARET_IN_TEXT ||
               place.kind == CARET_AFTER) {
        // A caret before, in or behind an element is treated alike: that one element becomes the
        // argument, and the factorial takes its place.
        argument.Append(row.RemoveAt(i));
        row.InsertAt(std::move(in->made), i);
    } else {
        // No factorial for this stop: an equal copy goes back.
        return in->Finish(oldParent);
    }
    PlaceCaretAfter(snapshot, place, factorial);
    return in->Finish(oldParent);
}

std::unique_ptr<CFormulaNode> InsertModulus(FormulaCaret* caret, CFormulaNode**,
                                            CFormulaNode** oldParent, CaretSnapshot* snapshot) {
    std::optional<StructureInsert> in =
        BeginStructure(caret, NODE_TYPE_MODULUS, SelectionUse::TakenOutsideText);
    if (!in)
        return nullptr;
    const InsertPlace& place = in->place;
    CFormulaNode* modulus = in->node;
    NodeRow& argument = *modulus->GetRows().GetAt(0);
    // TakeArgument rearranges the row as well as reporting the case, so it has to run once, before
    // the caret is placed; the switch below decides nothing but the caret.
    switch (TakeArgument(*in, argument)) {
        case ArgumentCase::Selection:
            PlaceCaretAfter(snapshot, place, modulus);
            break;
        case ArgumentCase::Text:
            // The text element is now the first in the argument, and the caret keeps its character
            // index there, so typing can go on at the same spot.
            PlaceCaret(snapshot, place, argument.GetAt(0), CARET_IN_TEXT, place.charIndex);
            break;
        case ArgumentCase::Placeholder:
        case ArgumentCase::Before:
        case ArgumentCase::After:
            PlaceCaret(snapshot, place, argument.GetAt(0), CARET_BEFORE);
            break;
        case ArgumentCase::None:
            // No modulus for this stop: an equal copy goes back.
            break;
    }
    return in->Finish(oldParent);
}

}  // namespace tq
