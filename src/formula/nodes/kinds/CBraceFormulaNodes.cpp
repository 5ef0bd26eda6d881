#include "formula/nodes/kinds/CBraceFormulaNodes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "formula/nodes/NodeTree.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/kinds/StructureParts.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/TextMetrics.h"

namespace tq {

namespace {

constexpr std::int32_t kOpenText = 298;
constexpr std::int32_t kCloseText = 299;

bool IsOpen(const CFormulaNode* node) {
    return node && node->GetType() == NODE_TYPE_OPEN_BRACE;
}

bool IsClose(const CFormulaNode* node) {
    return node && node->GetType() == NODE_TYPE_CLOSE_BRACE;
}

std::int32_t SquareOf(const CFormulaNode* node) {
    const auto* bracket = dynamic_cast<const CBraceFormulaNode*>(node);
    return bracket ? bracket->GetSquare() : 0;
}

// 1.2 times a height, truncated without floating-point error, and capped.
LayoutUnit TallerBy20Percent(LayoutUnit height) {
    return CappedExtent(height * 12 / 10);
}

// A tenth of a height, the room above and below a bracket's content, capped
// alike so that nested brackets grow by at most a fixed amount per level.
LayoutUnit TenthOf(LayoutUnit height) {
    return CappedExtent(height) / 10;
}

// The width of a bracket of the node around content of that height.
LayoutUnit WidthFor(const CFormulaNode& node, LayoutUnit height) {
    return CappedExtent(height) / 5 + node.Gap(LayoutGap::BracketWidthPad);
}

// The box of an empty bracket: a blank of its font with some room.
LayoutBox BlankBox(const gfx::TextMetrics& metrics, const CFormulaNode& node) {
    const gfx::SizeF size = metrics.MeasureString(node.GetGfxFont(), u" ");
    LayoutBox box = LayoutBox::OfSize(size.width, size.height);
    box.right += node.Gap(LayoutGap::EmptyGlyphRoom);
    return box;
}

CFormulaNode* TopOf(CFormulaNode* node) {
    while (node->GetParent())
        node = node->GetParent();
    return node;
}

// An element a bracket holds stands at the bracket's size, also one it
// takes in while the layout re-nests the row (after the sizes were handed
// down), else the next layout would move it by the difference. Its scripts
// and indices are handed their sizes again: a plain shift of the level
// leaves them where a smaller script was clamped, not where they belong.
void TakeSize(CFormulaNode& element, std::int32_t level) {
    if (element.GetSizeLevel() == level)
        return;
    element.SetSizeLevel(level);
    element.PropagateSizeLevels();
}

// Elements taken out of the bracket's row, into its own row at its level.
void TakeInto(NodeRow& own, std::vector<std::unique_ptr<CFormulaNode>> taken, std::int32_t level) {
    own.Reserve(own.GetCount() + static_cast<std::int32_t>(taken.size()));
    for (std::unique_ptr<CFormulaNode>& moved : taken) {
        CFormulaNode* element = moved.get();
        own.Append(std::move(moved));
        TakeSize(*element, level);
    }
}

NodeRow* RowHolding(const CFormulaNode* node) {
    const CFormulaNode* parent = node->GetParent();
    return parent ? parent->GetRows().FindRowOf(node) : nullptr;
}

// A bracket outline in the node's box, x measured from the right edge when
// mirrored. Fractions of the box are rounded to whole pixels from its edge.
class Outline {
public:
    Outline(const LayoutBox& box, bool mirrored) : box_(box), mirrored_(mirrored) {}
    gfx::PointF operator()(double fx, double fy) const {
        const double x = mirrored_ ? 1.0 - fx : fx;
        return {box_.left.ToPixels() + std::round(x * box_.Width().ToPixels()),
                box_.top.ToPixels() + std::round(fy * box_.Height().ToPixels())};
    }

private:
    LayoutBox box_;
    bool mirrored_;
};

gfx::Path RoundBracket(const LayoutBox& box, bool close) {
    const Outline p(box, close);
    const std::array<gfx::PointF, 7> outer{p(1, 1),       p(0.59, 0.941),  p(0.132, 0.66),
                                           p(0.132, 0.5), p(0.132, 0.333), p(0.613, 0.059),
                                           p(1, 0)};
    const std::array<gfx::PointF, 10> inner{
        p(1, 0.023),    p(0.62, 0.1),    p(0.436, 0.22), p(0.436, 0.38), p(0.436, 0.45),
        p(0.436, 0.53), p(0.436, 0.606), p(0.436, 0.78), p(0.62, 0.9),   p(1, 0.977)};
    gfx::Path path;
    path.AddBeziers(outer);
    path.AddBeziers(inner);
    path.CloseFigure();
    return path;
}

gfx::Path SquareBracket(const LayoutBox& box, bool close) {
    const Outline p(box, false);
    std::array<gfx::PointF, 9> points;
    if (!close)
        points = {p(0.861, 0.033), p(0.24, 0.033),  p(0.24, 0.976),
                  p(0.861, 0.976), p(0.861, 0.931), p(0.461, 0.931),
                  p(0.461, 0.078), p(0.861, 0.078), p(0.861, 0.033)};
    else
        points = {p(0.103, 0.031), p(0.731, 0.031), p(0.731, 0.974),
                  p(0.103, 0.974), p(0.103, 0.929), p(0.504, 0.929),
                  p(0.504, 0.076), p(0.103, 0.076), p(0.103, 0.031)};
    gfx::Path path;
    path.AddLines(points);
    path.CloseFigure();
    return path;
}

// Takes the bracket out of its row and puts its content in its place.
// Returns the bracket, which the caller deletes after its last use, and
// the index after the content.
std::unique_ptr<CFormulaNode> LiftContent(CFormulaNode& bracket, NodeRow& row, std::int32_t* end) {
    const std::int32_t at = row.IndexOf(&bracket);
    std::unique_ptr<CFormulaNode> self = row.RemoveAt(at);
    std::int32_t next = at;
    if (NodeRow* own = bracket.GetRows().GetAt(0))
        for (auto& child : own->Clear())
            row.InsertAt(std::move(child), next++);
    *end = next;
    return self;
}

void WalkRow(NodeRow& row, LayoutUnit* before, LayoutUnit* tallest) {
    for (std::int32_t i = 0; i < row.GetCount(); ++i) {
        const CFormulaNode* element = row.GetAt(i);
        *before = std::max(*before, element->GetBaseline());
        *tallest = std::max(*tallest, element->GetSubtreeRect().Height());
    }
}

}  // namespace

// --- CBraceFormulaNode ---

CBraceFormulaNode::CBraceFormulaNode(NodeTree* tree, std::int32_t sizeLevel, FormulaNodeType type)
    : CFormulaNode(tree, sizeLevel) {
    type_ = type;
    text_ = GetString(type == NODE_TYPE_CLOSE_BRACE ? kCloseText : kOpenText);
    rows_.AddRow(this);
}

CBraceFormulaNode::CBraceFormulaNode(FormulaNodeType type) {
    type_ = type;
}

void CBraceFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    gfx::Argb colour = gfx::kOpaqueBlack;
    GetDrawColor(graphics, &colour);
    graphics.SetSmoothing(gfx::Smoothing::HighQuality);
    const bool close = IsClose(this);
    const gfx::Path path =
        square_ ? SquareBracket(GetOwnRect(), close) : RoundBracket(GetOwnRect(), close);
    graphics.DrawPath(gfx::Pen{colour}, path);
    graphics.FillPath(colour, path);
}

bool CBraceFormulaNode::Dissolve(CaretSnapshot* snapshot, bool) {
    NodeRow* row = RowHolding(this);
    if (!row)
        return false;
    NodeTree* tree = GetTree();
    const bool close = IsClose(this);
    const std::int32_t at = row->IndexOf(this);
    std::int32_t end = 0;
    std::unique_ptr<CFormulaNode> self = LiftContent(*this, *row, &end);
    if (!snapshot)
        return true;
    if (const CFormulaNode* next = row->GetAt(close ? end : at))
        snapshot->Set(tree, next, 0, 0, CARET_BEFORE, -1, 0);
    else if (const CFormulaNode* last = row->GetAt(row->GetCount() - 1))
        snapshot->Set(tree, last, 0, 0, CARET_AFTER, -1, 0);
    return true;
}

std::unique_ptr<CFormulaNode> CBraceFormulaNode::Clone(NodeTree* tree) const {
    std::unique_ptr<CFormulaNode> copy = CFormulaNode::Clone(tree);
    static_cast<CBraceFormulaNode&>(*copy).square_ = square_;
    return copy;
}

CFormulaNode* CBraceFormulaNode::GetReplaceScope() {
    return TopOf(this);
}

CFormulaNode* CBraceFormulaNode::GetDeleteScope() {
    return TopOf(this);
}

const NodeShape& CBraceFormulaNode::GetShape() const {
    static const NodeShape shape{{RowShape{}}};
    return shape;
}

void CBraceFormulaNode::PropagateSizeLevels() {
    NodeRow* own = rows_.GetAt(0);
    for (std::int32_t i = 0; own && i < own->GetCount(); ++i) {
        CFormulaNode* element = own->GetAt(i);
        // The level set here; the walk below hands it on once.
        if (element->GetSizeLevel() != GetSizeLevel())
            element->SetSizeLevel(GetSizeLevel());
        element->PropagateSizeLevels();
    }
}

void CBraceFormulaNode::TakeInSizes() {
    NodeRow* own = rows_.GetAt(0);
    for (std::int32_t i = 0; own && i < own->GetCount(); ++i)
        TakeSize(*own->GetAt(i), GetSizeLevel());
}

void CBraceFormulaNode::ArrangeElements(NodeRow& row, const gfx::TextMetrics& metrics) {
    for (std::int32_t i = 0; i < row.GetCount(); ++i) {
        CFormulaNode* element = row.GetAt(i);
        element->PassOffsetsDown();
        element->Measure(metrics);
        element->Arrange(metrics);
        element->CalcBaseline();
    }
}

// --- COpenBraceFormulaNode ---

COpenBraceFormulaNode::COpenBraceFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel, NODE_TYPE_OPEN_BRACE) {}

COpenBraceFormulaNode::COpenBraceFormulaNode() : CNodeKind(NODE_TYPE_OPEN_BRACE) {}

bool COpenBraceFormulaNode::IsClosed() const {
    const NodeRow* own = rows_.GetAt(0);
    return own && own->GetCount() > 0 && IsClose(own->GetAt(own->GetCount() - 1));
}

void COpenBraceFormulaNode::RowMetrics(LayoutUnit* baseline, LayoutUnit* tallest) const {
    *baseline = {};
    *tallest = {};
    if (NodeRow* own = rows_.GetAt(0))
        WalkRow(*own, baseline, tallest);
}

void COpenBraceFormulaNode::CalcBaseline() {
    LayoutUnit before, tallest;
    RowMetrics(&before, &tallest);
    baseline_ = before + TenthOf(tallest);
}

void COpenBraceFormulaNode::Measure(const gfx::TextMetrics& metrics) {
    const NodeRow* own = rows_.GetAt(0);
    if (!own || own->GetCount() == 0) {
        own_ = BlankBox(metrics, *this);
        return;
    }
    const std::int32_t content = own->GetCount() - (IsClosed() ? 1 : 0);
    LayoutUnit height;
    for (std::int32_t i = 0; i < content; ++i)
        height = std::max(height, own->GetAt(i)->GetSubtreeRect().Height());
    own_ = {{}, {}, WidthFor(*this, height), TallerBy20Percent(height)};
}

void COpenBraceFormulaNode::Restructure(std::int32_t* index) {
    NodeRow* own = rows_.GetAt(0);
    if (!own)
        return;
    for (std::int32_t j = 0; j < own->GetCount(); ++j) {
        // Also what a new pair was handed (a base bracketed by its script).
        TakeSize(*own->GetAt(j), GetSizeLevel());
        if (!IsOpen(own->GetAt(j)))
            own->GetAt(j)->Restructure(&j);
    }
    // A closed bracket takes nothing more from its row, so the brackets
    // after it are its row's to restructure: scanned from here too, each
    // closed bracket of a row would restructure all later ones again, twice
    // the work for every bracket before them.
    NodeRow* row = IsClosed() ? nullptr : RowHolding(this);
    if (row) {
        const std::int32_t at = row->IndexOf(this);
        // Inner brackets take their own content first and leave the row.
        for (std::int32_t scan = at + 1; scan < row->GetCount(); ++scan) {
            CFormulaNode* element = row->GetAt(scan);
            if (IsClose(element))
                break;
            if (IsOpen(element))
                element->Restructure(&scan);
        }
        const std::int32_t first = own->GetCount();
        // Up to the close bracket, or the rest of the row.
        std::int32_t end = at + 1;
        while (end < row->GetCount() && !IsClose(row->GetAt(end)))
            ++end;
        std::vector<std::unique_ptr<CFormulaNode>> taken =
            row->TakeRange(at + 1, std::min(end + 1, row->GetCount()));
        if (index && !taken.empty())
            *index = at;
        TakeInto(*own, std::move(taken), GetSizeLevel());
        // The taken elements are restructured once all stand in the
        // bracket: one that looks at its row (a definition bracketed
        // when not alone) would judge a row not yet whole, and the next
        // layout would judge it again. Inner brackets were restructured
        // by the scan above; again here, each would scan the brackets
        // after it once more, at every level of nesting.
        for (std::int32_t j = first; j < own->GetCount(); ++j)
            if (!IsOpen(own->GetAt(j)) && !IsClose(own->GetAt(j)))
                own->GetAt(j)->Restructure(&j);
    }
    if (own->GetCount() == 0 || (own->GetCount() == 1 && IsClose(own->GetAt(0))))
        if (std::unique_ptr<CFormulaNode> placeholder =
                RestructuredPlaceholder(*this, GetSizeLevel()))
            own->InsertAt(std::move(placeholder), 0);
    if (IsClosed())
        square_ = SquareOf(own->GetAt(own->GetCount() - 1));
}

void COpenBraceFormulaNode::BuildCaretStops(CaretStop* before, CaretStop* after) {
    FormulaCaret* caret = GetCaret();
    NodeRow* own = rows_.GetAt(0);
    if (!caret || !own) {
        LinkAcross(before, after);
        return;
    }
    StopChain chain(caret->GetStopList(GetFormulaKey()), before);
    chain.Add(this, CARET_ON_GLYPH);
    const std::int32_t count = own->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        CFormulaNode* element = own->GetAt(i);
        if (IsClose(element)) {
            if (i > 0)
                chain.Add(own->GetAt(i - 1), CARET_AFTER);
            chain.Add(element, CARET_BEFORE);
        } else {
            chain.AddElementBefore(element);
        }
    }
    if (count > 0 && !IsClose(own->GetAt(count - 1)))
        chain.Add(own->GetAt(count - 1), CARET_AFTER);
    chain.Finish(after);
}

void COpenBraceFormulaNode::Arrange(const gfx::TextMetrics& metrics) {
    NodeRow* own = rows_.GetAt(0);
    if (!own)
        return;
    ArrangeElements(*own, metrics);
    Measure(metrics);
    // The pair has one size.
    if (IsClosed()) {
        CFormulaNode* close = own->GetAt(own->GetCount() - 1);
        close->SetOwnRect(own_);
        close->SetSubtreeRect(own_);
    }
    LayoutUnit before, tallest;
    RowMetrics(&before, &tallest);
    const LayoutUnit margin = TenthOf(tallest);
    LayoutUnit x = own_.Width() + Gap(LayoutGap::BracketGap);
    const LayoutUnit gap = own->GetElementGap();
    for (std::int32_t i = 0; i < own->GetCount(); ++i) {
        CFormulaNode* element = own->GetAt(i);
        if (IsClose(element)) {
            const CFormulaNode* previous = own->GetAt(i - 1);
            // A close bracket tucks in after a plain name or number.
            const bool afterText = previous && previous->GetType() == NODE_TYPE_EDIT_STRING &&
                                   !previous->IsEmptyPlaceholder();
            element->MoveBy(afterText ? x - gap : x, {});
        } else {
            element->MoveBy(x, margin + before - element->GetBaseline());
        }
        x += element->GetSubtreeRect().Width() + gap;
    }
    UpdateBounds();
}

// --- CCloseBraceFormulaNode ---

CCloseBraceFormulaNode::CCloseBraceFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel, NODE_TYPE_CLOSE_BRACE) {}

CCloseBraceFormulaNode::CCloseBraceFormulaNode() : CNodeKind(NODE_TYPE_CLOSE_BRACE) {}

bool CCloseBraceFormulaNode::IsMatched() const {
    return IsOpen(GetParent());
}

void CCloseBraceFormulaNode::CalcBaseline() {
    const NodeRow* own = rows_.GetAt(0);
    if (!own || own->GetCount() == 0) {
        baseline_ = {};
        return;
    }
    baseline_ = own->GetMaxBaseline() + TenthOf(own->GetAlignedHeight());
}

void CCloseBraceFormulaNode::Measure(const gfx::TextMetrics& metrics) {
    const NodeRow* own = rows_.GetAt(0);
    if (IsMatched()) {
        own_ = GetParent()->GetOwnRect();
    } else if (own && own->GetCount() > 0) {
        const LayoutUnit height = own->GetAlignedHeight();
        own_ = {{}, {}, WidthFor(*this, height), TallerBy20Percent(height)};
    } else {
        own_ = BlankBox(metrics, *this);
    }
}

void CCloseBraceFormulaNode::Restructure(std::int32_t* index) {
    NodeRow* own = rows_.GetAt(0);
    if (!own)
        return;
    for (std::int32_t j = 0; j < own->GetCount(); ++j)
        own->GetAt(j)->Restructure(&j);
    if (IsMatched()) {
        square_ = SquareOf(GetParent());
        return;
    }
    if (NodeRow* row = RowHolding(this)) {
        std::vector<std::unique_ptr<CFormulaNode>> taken = row->TakeRange(0, row->IndexOf(this));
        if (index && !taken.empty())
            *index = 0;
        TakeInto(*own, std::move(taken), GetSizeLevel());
    }
    if (own->GetCount() == 0)
        if (std::unique_ptr<CFormulaNode> placeholder =
                RestructuredPlaceholder(*this, GetSizeLevel()))
            own->Append(std::move(placeholder));
}

void CCloseBraceFormulaNode::BuildCaretStops(CaretStop* before, CaretStop* after) {
    FormulaCaret* caret = GetCaret();
    NodeRow* own = rows_.GetAt(0);
    if (!caret || !own || own->GetCount() == 0) {
        LinkAcross(before, after);
        return;
    }
    StopChain chain(caret->GetStopList(GetFormulaKey()), before);
    for (std::int32_t i = 0; i < own->GetCount(); ++i)
        chain.AddElementBefore(own->GetAt(i));
    chain.Add(own->GetAt(own->GetCount() - 1), CARET_AFTER);
    chain.Add(this, CARET_ON_GLYPH);
    chain.Finish(after);
}

void CCloseBraceFormulaNode::Arrange(const gfx::TextMetrics& metrics) {
    NodeRow* own = rows_.GetAt(0);
    if (!own)
        return;
    ArrangeElements(*own, metrics);
    own->AlignBaselines();
    Measure(metrics);
    const LayoutUnit before = own->GetMaxBaseline();
    const LayoutUnit height = own->GetAlignedHeight();
    const LayoutUnit x = PlaceElements(own, LayoutUnit{}, BaselineAt(TenthOf(height) + before));
    // The glyph stands after the content.
    own_.Offset(x + Gap(LayoutGap::BracketGap), {});
    UpdateBounds();
}

}  // namespace tq
