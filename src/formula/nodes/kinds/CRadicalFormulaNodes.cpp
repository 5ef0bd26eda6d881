/*
 * Lays out, draws, dissolves and inserts the square root and the n-th root. Layout runs from the
 * inside out: the rows' elements first, then the sign's size from the rows' heights, then the drop
 * and the positions that depend on that size. The drawing takes the finished own rectangle for the
 * sign and adds a bar as long as the radicand. Dissolving moves the rows' elements into the parent
 * row, while insertion wraps a selection or an element in a new root; both choose the new caret
 * position themselves.
 */
#include "formula/nodes/kinds/CRadicalFormulaNodes.h"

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

constexpr std::int32_t kSquareRootName = 169;
constexpr std::int32_t kNthRootName = 240;

LayoutUnit AlignedHeight(const NodeRow* row) {
    return row ? row->GetAlignedHeight() : LayoutUnit{};
}

LayoutUnit MaxBaseline(const NodeRow* row) {
    return row ? row->GetMaxBaseline() : LayoutUnit{};
}

// The sign is 5/11 as wide as the radicand is high.
LayoutUnit SignWidth(LayoutUnit radicandHeight) {
    // A radicand 22 high gets a sign 10 wide.
    return radicandHeight * 5 / 11;
}

// The radicand's top below the sign's: centred, a little low.
LayoutUnit DropOf(const CFormulaNode& node, LayoutUnit signHeight, LayoutUnit radicandHeight) {
    // With a sign 30 high and a radicand 20 high the result is 15 - 10 = 5, plus the gap.
    return signHeight / 2 - radicandHeight / 2 + node.Gap(LayoutGap::RadicalDrop);
}

// The sign in the own rectangle and its bar over `barLength` pixels.
void DrawRadical(CFormulaNode& node, gfx::Graphics& graphics, double barLength) {
    const gfx::Argb colour = GlyphColour(node, graphics);
    graphics.SetSmoothing(gfx::Smoothing::HighQuality);
    const LayoutBox& box = node.GetOwnRect();
    const double l = box.left.ToPixels(), t = box.top.ToPixels(), r = box.right.ToPixels(),
                 b = box.bottom.ToPixels();
    const double w = box.Width().ToPixels(), h = box.Height().ToPixels();
    auto x = [&](double f) { return GlyphCoordinate(l, f, w); };
    auto y = [&](double f) { return GlyphCoordinate(t, f, h); };
    // One closed outline: from the sign's right edge down to its foot, left along the lower side
    // of the hook, back along the upper side to the top, then out along the bar and back. The x
    // and y factors are fractions of the own rectangle, so the sign scales with it; only the bar's
    // length is independent of it.
    const std::array<gfx::PointF, 11> points{
        gfx::PointF(r, y(0.01)),         gfx::PointF(x(0.722), b),
        gfx::PointF(x(0.281), y(0.495)), gfx::PointF(x(0.061), y(0.544)),
        gfx::PointF(x(0.075), y(0.51)),  gfx::PointF(x(0.343), y(0.429)),
        gfx::PointF(x(0.703), y(0.869)), gfx::PointF(x(0.934), t),
        gfx::PointF(r + barLength, t),   gfx::PointF(r + barLength, y(0.001)),
        gfx::PointF(r, y(0.001)),
    };
    gfx::Path path;
    path.AddLines(points);
    // The bar's two edges almost coincide, so the fill alone would hardly show it; the pen gives
    // it a visible thickness.
    graphics.DrawPath(gfx::Pen{colour}, path);
    graphics.FillPath(colour, path);
}

// Moves the rows' elements into the parent row in place of the node; the
// caret before the first element of `caretRow` (or what follows).
bool DissolveRoot(CFormulaNode& node, std::vector<NodeRow*> rows, NodeRow* caretRow,
                  CaretSnapshot* snapshot) {
    CFormulaNode* parent = node.GetParent();
    NodeRow* row = parent ? parent->GetRows().FindRowOf(&node) : nullptr;
    if (!row)
        return false;
    NodeTree* tree = node.GetTree();
    std::int32_t at = row->IndexOf(&node);
    // The row gives up ownership here, but `self` keeps the node alive while its rows are emptied.
    // The node is destroyed on return, so a caller must not touch its members after this function.
    std::unique_ptr<CFormulaNode> self = row->RemoveAt(at);
    std::int32_t caretAt = at;
    for (NodeRow* moved : rows) {
        // `at` is where the next moved element goes, so this records where the caret row begins.
        // For an n-th root at position 2 with one index element, the index lands at 2 and the
        // caret at 3.
        if (moved == caretRow)
            caretAt = at;
        at = MoveRowsInto({moved}, *row, at);
    }
    if (snapshot) {
        // Nothing stands at caretAt when the caret row was empty and the root was last in its row;
        // the caret then goes after the last element left.
        if (const CFormulaNode* target = row->GetAt(caretAt))
            snapshot->Set(tree, target, 0, 0, CARET_BEFORE, -1, 0);
        else if (const CFormulaNode* last = row->GetAt(row->GetCount() - 1))
            snapshot->Set(tree, last, 0, 0, CARET_AFTER, -1, 0);
    }
    return true;
}

}  // namespace

// --- CRadicalFormulaNode ---

CRadicalFormulaNode::CRadicalFormulaNode(NodeTree* tree, std::int32_t sizeLevel,
                                         std::int32_t radicandRow, std::int32_t nameString)
    : CFormulaNode(tree, sizeLevel), radicand_(radicandRow) {
    functionName_ = GetString(nameString);
    // The bound is inclusive because radicandRow is an index: 0 makes one row, 1 makes the index
    // row and the radicand's.
    for (std::int32_t row = 0; row <= radicandRow; ++row)
        rows_.AddRow(this);
}

// Reads the own height, so Measure must have set it for the current radicand before this is
// called.
LayoutUnit CRadicalFormulaNode::Drop() const {
    return DropOf(*this, own_.Height(), AlignedHeight(GetRadicandRow()));
}

void CRadicalFormulaNode::CalcBaseline() {
    if (NodeRow* radicand = GetRadicandRow())
        radicand->AlignBaselines();
    // Counted from the sign's top: a radicand baseline of 15 and a drop of 5 give 20. The root
    // thus lines up with its neighbours by the text under the bar.
    baseline_ = MaxBaseline(GetRadicandRow()) + Drop();
}

std::unique_ptr<CFormulaNode> CRadicalFormulaNode::Clone(NodeTree* tree) const {
    std::unique_ptr<CFormulaNode> copy = CFormulaNode::Clone(tree);
    // The constructor that takes only the row leaves the name empty, so the copy gets it here.
    static_cast<CRadicalFormulaNode&>(*copy).functionName_ = functionName_;
    return copy;
}

void CRadicalFormulaNode::RemoveRedundantBraces() {
    for (const auto& row : rows_)
        row->RemoveRedundantBraces();
}

// --- CSquareRootFormulaNode ---

CSquareRootFormulaNode::CSquareRootFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel, 0, kSquareRootName) {
    type_ = NODE_TYPE_SQUARE_ROOT;
}

CSquareRootFormulaNode::CSquareRootFormulaNode() : CNodeKind(0) {
    type_ = NODE_TYPE_SQUARE_ROOT;
}

void CSquareRootFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    const NodeRow* radicand = GetRadicandRow();
    const LayoutUnit width = radicand ? radicand->GetWidth() : LayoutUnit{};
    DrawRadical(*this, graphics, (width + Gap(LayoutGap::SquareRootBarReach)).ToPixels());
}

bool CSquareRootFormulaNode::Dissolve(CaretSnapshot* snapshot, bool) {
    return DissolveRoot(*this, {GetRadicandRow()}, GetRadicandRow(), snapshot);
}

void CSquareRootFormulaNode::Measure(const gfx::TextMetrics&) {
    const LayoutUnit height = AlignedHeight(GetRadicandRow());
    // The previous own height counts as a minimum, so repeated calls can only raise the sign.
    // Arrange clears own_ beforehand, which is what lets the sign shrink again with its radicand.
    own_ = {{},
            {},
            SignWidth(height),
            std::max(height + Gap(LayoutGap::RadicalHeadroom), own_.Height())};
}

void CSquareRootFormulaNode::Restructure(std::int32_t*) {
    FillAndRestructureRow(*this, GetRadicandRow(), GetSizeLevel());
}

void CSquareRootFormulaNode::BuildCaretStops(CaretStop* before, CaretStop* after) {
    std::optional<StopChain> chain = StartStopChain(*this, before, after);
    if (!chain)
        return;
    chain->Add(this, CARET_ON_GLYPH);
    chain->AddRow(GetRadicandRow());
    chain->Finish(after);
}

void CSquareRootFormulaNode::Arrange(const gfx::TextMetrics& metrics) {
    // Drops the old height, which Measure would otherwise keep as a minimum, and puts the sign
    // back at the left edge.
    own_ = {};
    NodeRow* radicand = GetRadicandRow();
    if (radicand) {
        LayOutElements(*radicand, metrics);
        radicand->AlignBaselines();
    }
    Measure(metrics);
    // Drop needs the height that Measure has just set, so the radicand is placed last. The sign
    // starts at zero, which makes its width the x where the gap begins.
    PlaceElements(radicand, own_.Width() + Gap(LayoutGap::SquareRootGap), ShiftedBy(Drop()));
    UpdateBounds();
}

const NodeShape& CSquareRootFormulaNode::GetShape() const {
    static const NodeShape shape{{RowShape{}}};
    return shape;
}

// --- CNthRootFormulaNode ---

CNthRootFormulaNode::CNthRootFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel, 1, kNthRootName) {
    type_ = NODE_TYPE_NTH_ROOT;
}

CNthRootFormulaNode::CNthRootFormulaNode() : CNodeKind(1) {
    type_ = NODE_TYPE_NTH_ROOT;
}

void CNthRootFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    const NodeRow* radicand = GetRadicandRow();
    const LayoutUnit width = radicand ? radicand->GetWidth() : LayoutUnit{};
    DrawRadical(*this, graphics, (width + Gap(LayoutGap::NthRootBarReach)).ToPixels());
}

bool CNthRootFormulaNode::Dissolve(CaretSnapshot* snapshot, bool) {
    NodeRow* index = GetIndexRow();
    NodeRow* radicand = GetRadicandRow();
    // Index elements are set smaller than the radicand's. They take the level of the radicand's
    // first element before both rows join the parent row; an empty radicand offers no level, and
    // the index keeps its own.
    if (index && radicand && radicand->GetCount() > 0) {
        const std::int32_t level = radicand->GetAt(0)->GetSizeLevel();
        for (std::int32_t i = 0; i < index->GetCount(); ++i)
            index->GetAt(i)->SetSizeLevel(level);
    }
    // The order of the list is the order in the parent row: index elements first, then the
    // radicand's, with the caret between them.
    return DissolveRoot(*this, {index, radicand}, radicand, snapshot);
}

void CNthRootFormulaNode::Measure(const gfx::TextMetrics&) {
    NodeRow* index = GetIndexRow();
    NodeRow* radicand = GetRadicandRow();
    if (index)
        index->AlignBaselines();
    if (radicand)
        radicand->AlignBaselines();
    // The index's baseline will sit at half the sign's height, so each half must hold the larger
    // of the parts above and below that baseline. An index 18 high with its baseline at 14 has
    // parts 14 and 4 and asks for 28 plus headroom; a radicand 20 high asks for only 20 plus
    // headroom, so the index decides.
    const LayoutUnit above = MaxBaseline(index);
    const LayoutUnit below = AlignedHeight(index) - above;
    const LayoutUnit height = AlignedHeight(radicand);
    const LayoutUnit headroom = Gap(LayoutGap::RadicalHeadroom);
    own_ = {{},
            {},
            SignWidth(height),
            std::max(std::max(above, below) * 2 + headroom, height + headroom)};
}

void CNthRootFormulaNode::Restructure(std::int32_t*) {
    FillAndRestructureRow(*this, GetIndexRow(), GetSmallerSizeLevel());
    FillAndRestructureRow(*this, GetRadicandRow(), GetSizeLevel());
}

void CNthRootFormulaNode::BuildCaretStops(CaretStop* before, CaretStop* after) {
    std::optional<StopChain> chain = StartStopChain(*this, before, after);
    if (!chain)
        return;
    // The stops follow the layout from left to right, so the index comes before the sign here.
    chain->AddRow(GetIndexRow());
    chain->Add(this, CARET_ON_GLYPH);
    chain->AddRow(GetRadicandRow());
    chain->Finish(after);
}

void CNthRootFormulaNode::Arrange(const gfx::TextMetrics& metrics) {
    NodeRow* index = GetIndexRow();
    NodeRow* radicand = GetRadicandRow();
    if (index)
        LayOutElements(*index, metrics);
    if (radicand)
        LayOutElements(*radicand, metrics);
    // Sets the whole own rectangle, its origin at zero included, so the Offset below does not add
    // up over repeated layouts. All three positions depend on the height found here.
    Measure(metrics);
    // The index's baseline at half the sign's height.
    LayoutUnit x = PlaceElements(index, Gap(LayoutGap::NthRootIndexIndent),
                                 ShiftedBy(own_.Height() / 2 - MaxBaseline(index)));
    // The sign starts where the index ends. If the index ends at 10, the sign is 9 wide and the
    // gap is 1, the radicand starts at 20.
    own_.Offset(x, {});
    x += own_.Width() + Gap(LayoutGap::NthRootGap);
    PlaceElements(radicand, x, ShiftedBy(Drop()));
    UpdateBounds();
}

void CNthRootFormulaNode::PropagateSizeLevels() {
    if (NodeRow* index = GetIndexRow())
        for (std::int32_t i = 0; i < index->GetCount(); ++i) {
            // The element gets its level before it passes levels on, so that its own children
            // start from the new one.
            index->GetAt(i)->SetSizeLevel(GetSmallerSizeLevel());
            index->GetAt(i)->PropagateSizeLevels();
        }
    if (NodeRow* radicand = GetRadicandRow())
        for (std::int32_t i = 0; i < radicand->GetCount(); ++i)
            radicand->GetAt(i)->PropagateSizeLevels();
}

std::int32_t CNthRootFormulaNode::GetChildSizeLevel(std::int32_t row) const {
    // Row 1 is the radicand and keeps the root's level; the index row is one step smaller.
    return row == 1 ? GetSizeLevel() : GetSmallerSizeLevel();
}

const NodeShape& CNthRootFormulaNode::GetShape() const {
    static const NodeShape shape{{RowShape{}, RowShape{}}};
    return shape;
}

// --- Insertion ---

namespace {

// Builds the root of that type in the clone around its radicand (see
// TakeArgument); `caretAt` places the caret from the case and the new root.
template <typename Choose>
std::unique_ptr<CFormulaNode> InsertRoot(FormulaNodeType type, FormulaCaret* caret,
                                         CFormulaNode** newNode, CFormulaNode** oldParent,
                                         Choose caretAt) {
    // Without a selection only a stop at an element takes a root; any other
    // is refused before a node is made.
    const std::optional<InsertPlace> at = FindInsertPlace(caret);
    // With a selection the kind of stop does not matter, since the selection becomes the radicand.
    if (at && caret->GetSelectedCount() == 0 && at->kind != CARET_BEFORE &&
        at->kind != CARET_AFTER && at->kind != CARET_IN_TEXT)
        return nullptr;
    std::optional<StructureInsert> in = BeginStructure(caret, type, SelectionUse::TakenOutsideText);
    if (!in)
        return nullptr;
    CFormulaNode& root = *in->node;
    const bool nth = type == NODE_TYPE_NTH_ROOT;
    NodeRow& radicand = *root.GetRows().GetAt(nth ? 1 : 0);
    // The index starts with an empty text, which gives the user somewhere to type and
    // InsertNthRoot an element to put the caret on.
    if (nth)
        root.GetRows().GetAt(0)->Append(
            in->place.tree->CreateNode(&root, NODE_TYPE_EDIT_STRING, root.GetSmallerSizeLevel()));
    // TakeArgument is evaluated before the call, so the radicand already has its elements when the
    // caret function asks for the first one.
    caretAt(TakeArgument(*in, radicand), in->place, root, radicand);
    // Only the n-th root passes `newNode` on; for a square root Finish gets null in its place.
    return in->Finish(oldParent, nth ? newNode : nullptr);
}

}  // namespace

std::unique_ptr<CFormulaNode> InsertSquareRoot(FormulaCaret* caret, CFormulaNode** newNode,
                                               CFormulaNode** oldParent, CaretSnapshot* snapshot) {
    return InsertRoot(
        NODE_TYPE_SQUARE_ROOT, caret, newNode, oldParent,
        [&](ArgumentCase taken, const InsertPlace& place, CFormulaNode& root, NodeRow& radicand) {
            // A wrapped selection leaves the caret before the whole root. A text taken as radicand
            // keeps the caret at the same character: offset 2 stays offset 2, now under the bar.
            // Otherwise the caret goes to the start of the radicand.
            if (taken == ArgumentCase::Selection)
                PlaceCaret(snapshot, place, &root, CARET_BEFORE);
            else if (taken == ArgumentCase::Text)
                PlaceCaret(snapshot, place, radicand.GetAt(0), CARET_IN_TEXT, place.charIndex);
            else
                PlaceCaret(snapshot, place, radicand.GetAt(0), CARET_BEFORE);
        });
}

std::unique_ptr<CFormulaNode> InsertNthRoot(FormulaCaret* caret, CFormulaNode** newNode,
                                            CFormulaNode** oldParent, CaretSnapshot* snapshot) {
    return InsertRoot(
        NODE_TYPE_NTH_ROOT, caret, newNode, oldParent,
        [&](ArgumentCase taken, const InsertPlace& place, CFormulaNode& root, NodeRow& radicand) {
            // After a selection the radicand is complete, so the caret goes to the empty index. In
            // the Before case it stays outside, in front of the root; in the others, a text
            // included, it goes to the start of the radicand.
            if (taken == ArgumentCase::Selection)
                PlaceCaret(snapshot, place, root.GetRows().GetAt(0)->GetAt(0), CARET_BEFORE);
            else if (taken == ArgumentCase::Before)
                PlaceCaret(snapshot, place, &root, CARET_BEFORE);
            else
                PlaceCaret(snapshot, place, radicand.GetAt(0), CARET_BEFORE);
        });
}

}  // namespace tq
