/*
 * Gives formula nodes their common behaviour: a node owns rows of children, and many operations do
 * the node's own share and then pass on to the children. A node made in a tree takes its formula
 * key, settings, caret and lock from it. Layout builds from the leaves up, Measure setting a
 * node's own box and UpdateBounds joining the children's finished boxes to it; later moves travel
 * down as pending sums until they are settled. Painting places nodes relative to the topmost
 * node's box, so parent links must be right by then.
 */
#include "formula/nodes/CFormulaNode.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "formula/nodes/FormulaHost.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/NodeTree.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/TextMetrics.h"
#include "settings/CSettings.h"

namespace tq {

namespace {

// Selection colours where no window gives the desktop's.
constexpr gfx::Argb kFallbackHighlight = 0xFF0078D7;
constexpr gfx::Argb kFallbackHighlightText = 0xFFFFFFFF;

// Visits direct children; a walk of the whole subtree comes from the visitor calling the same
// operation on the child. The visitor must not add or remove rows, which would upset the outer
// loop.
template <typename Visit>
void ForEachChild(const NodeRowList& rows, Visit visit) {
    for (const auto& row : rows)
        for (std::int32_t i = 0; i < row->GetCount(); ++i)
            visit(*row->GetAt(i));
}

StringTableRef SharedStrings(const NodeTree* tree) {
    const StringTableRef* shared = tree ? tree->GetStrings() : nullptr;
    return shared ? shared->Share() : StringTableRef{};
}

}  // namespace

// The style is loaded last, as it depends on the settings, tree and size level set before it.
CFormulaNode::CFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : tree_(tree), sizeLevel_(sizeLevel), strings_(SharedStrings(tree)) {
    if (tree_) {
        formulaKey_ = tree_->GetKey();
        settings_ = tree_->GetSettings();
        caret_ = tree_->GetCaret();
        lock_ = tree_->GetLock();
        nodeId_ = tree_->NextNodeId();
    }
    LoadOwnStyle();
}

CFormulaNode::CFormulaNode() = default;

CFormulaNode::~CFormulaNode() {
    std::vector<std::unique_ptr<CFormulaNode>> pending = rows_.TakeAllChildren();
    // The children have left rows_ but are still alive in pending, which LeaveStops needs in order
    // to walk them.
    if (caret_)
        LeaveStops(pending);
    // Depth first without recursion: every node is destroyed with its rows
    // already emptied, so no nesting can exhaust the stack.
    while (!pending.empty()) {
        std::unique_ptr<CFormulaNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->rows_.TakeAllChildren())
            pending.push_back(std::move(child));
    }
}

void CFormulaNode::LeaveStops(const std::vector<std::unique_ptr<CFormulaNode>>& children) {
    // A node below that shares the caret and the formula leaves with this
    // one: it loses its caret, so that its own destruction scans nothing
    // (a whole formula would cost its nodes times its stops). The nodes
    // gone are gathered only for a stop list that may hold them: a document
    // cleared has let its lists go first.
    CaretStopList* stops = caret_->FindStopList(formulaKey_);
    const CaretStop* current = caret_->GetCurrentStop();
    const CFormulaNode* currentNode = current ? current->GetNode() : nullptr;
    bool currentGone = currentNode == this;
    std::unordered_set<const CFormulaNode*> gone;
    if (stops)
        gone.insert(this);
    std::vector<CFormulaNode*> walk;
    walk.reserve(children.size());
    for (const auto& child : children)
        walk.push_back(child.get());
    while (!walk.empty()) {
        CFormulaNode* node = walk.back();
        walk.pop_back();
        // A node with another caret or formula key keeps its caret and leaves its stops in its own
        // destructor. The walk still goes on below it, since deeper nodes may share this one's.
        if (node->caret_ == caret_ && node->formulaKey_ == formulaKey_) {
            if (stops)
                gone.insert(node);
            currentGone = currentGone || node == currentNode;
            node->caret_ = nullptr;
        }
        for (const auto& row : node->rows_)
            for (std::int32_t i = 0; i < row->GetCount(); ++i)
                walk.push_back(row->GetAt(i));
    }
    // A caret left on a stop of these nodes would read it after they are gone.
    if (currentGone)
        caret_->SetCurrentStop(nullptr);
    // Comes after the current stop is cleared, since that stop may be in this list.
    if (stops)
        stops->RemoveNodes(gone);
}

// --- Virtual operations ---

bool CFormulaNode::IsEqual(const CFormulaNode* other) const {
    // The formula key counts, so the same content in two formulas is not equal. Node id, edit
    // flags, colours and position are left out.
    return other && formulaKey_ == other->formulaKey_ && type_ == other->type_ &&
           text_ == other->text_ && sizeLevel_ == other->sizeLevel_ && rows_.IsEqual(other->rows_);
}

// Shifts own_ into picture coordinates for the drawing and puts it back, or the node would drift
// with repeated paints. With the origin at 40, 25 a box at 52, 30 is drawn at 12, 6. The subtree_
// boxes stay in layout coordinates, because the children work out the same origin from the top
// node's.
void CFormulaNode::Paint(gfx::Graphics& target, std::int32_t flags, ColorRef background) {
    if (!visible_)
        return;
    LayoutUnit x, y;
    GetPictureOrigin(&x, &y);
    const LayoutBox saved = own_;
    // Glyphs land one pixel below their layout position in the picture.
    own_.Offset(-x, Px(1) - y);
    DrawSelf(target);
    ForEachChild(rows_, [&](CFormulaNode& child) { child.Paint(target, flags, background); });
    DrawErrorMark(target);
    own_ = saved;
}

void CFormulaNode::DrawSelf(gfx::Graphics&) {}

bool CFormulaNode::Dissolve(CaretSnapshot*, bool) {
    return false;
}

// Keeps the row from becoming empty: a sole element is replaced by an empty placeholder of the
// same size level. False means nothing was changed: the row is not this node's, the index holds no
// element, the sole element is already such a placeholder, or none could be made.
bool CFormulaNode::DeleteChild(NodeRow* row, std::int32_t index, CaretSnapshot* snapshot) {
    if (!row || row->GetOwner() != this || !row->GetAt(index))
        return false;
    if (row->GetCount() == 1) {
        const CFormulaNode* only = row->GetAt(0);
        if (only->GetType() == NODE_TYPE_EDIT_STRING && only->IsEmptyPlaceholder())
            return false;
        std::unique_ptr<CFormulaNode> placeholder =
            tree_ ? tree_->CreateNode(this, NODE_TYPE_EDIT_STRING, only->GetSizeLevel()) : nullptr;
        if (!placeholder)
            return false;
        CFormulaNode* placed = placeholder.get();
        row->ReplaceAt(0, std::move(placeholder));
        if (snapshot)
            snapshot->Set(tree_, placed, 0, 0, CARET_BEFORE, -1, 0);
        return true;
    }
    row->RemoveAt(index);
    // The caret goes before the element that moved into the gap, or after the new last one. In a
    // row a, b, c, deleting b leaves it before c, and deleting c leaves it after b. The row had at
    // least two elements, so one is left to stand on.
    if (snapshot) {
        if (index < row->GetCount())
            snapshot->Set(tree_, row->GetAt(index), 0, 0, CARET_BEFORE, -1, 0);
        else
            snapshot->Set(tree_, row->GetAt(row->GetCount() - 1), 0, 0, CARET_AFTER, -1, 0);
    }
    return true;
}

void CFormulaNode::CalcBaseline() {}

// An empty text is measured as one space, so that the node still takes up room. The box starts
// again at 0, 0, and subtree_ stays as it was until UpdateBounds.
void CFormulaNode::Measure(const gfx::TextMetrics& metrics) {
    const std::u16string_view text = text_.empty() ? std::u16string_view(u" ") : text_;
    const gfx::SizeF size = MeasureShortText(metrics, text);
    own_ = {{}, {}, LayoutUnit::FromPixels(size.width), LayoutUnit::FromPixels(size.height)};
}

// The child gets the address of the loop index, so one that changes the row can say where to go
// on; the count is read anew at each step. If the child at 2 leaves the row and sets the index to
// 1, the loop continues at 2 with its successor.
void CFormulaNode::Restructure(std::int32_t*) {
    for (const auto& row : rows_)
        for (std::int32_t j = 0; j < row->GetCount(); ++j)
            row->GetAt(j)->Restructure(&j);
}

void CFormulaNode::BuildCaretStops(CaretStop*, CaretStop*) {}

void CFormulaNode::Calculate() {
    ForEachChild(rows_, [](CFormulaNode& child) { child.Calculate(); });
}

const NodeShape& CFormulaNode::GetShape() const {
    static const NodeShape none;
    return none;
}

// A leaf keeps its measured rectangle, which is then its whole subtree: a
// subtree rectangle left from the last layout has been moved since.
void CFormulaNode::Arrange(const gfx::TextMetrics&) {
    UpdateBounds();
}

// Takes the children's subtree boxes as they stand, so the children must be brought up to date
// first.
void CFormulaNode::UpdateBounds() {
    LayoutBox bounds = own_;
    ForEachChild(rows_, [&](const CFormulaNode& child) { bounds = bounds.Union(child.subtree_); });
    subtree_ = bounds;
}

// Copies the subtree and keeps its node ids. With a tree given, the copy joins that formula;
// without one, the formula is looked up through the caret's window, and the copy points to the
// original's parent although that parent's rows do not hold it. Boxes, pending moves and selection
// are not copied here, so the copy needs its own layout.
std::unique_ptr<CFormulaNode> CFormulaNode::Clone(NodeTree* tree) const {
    std::unique_ptr<CFormulaNode> copy = NewOfSameKind();
    if (tree) {
        copy->tree_ = tree;
        copy->lock_ = tree->GetLock();
        copy->formulaKey_ = tree->GetKey();
    } else {
        FormulaHost* window = caret_ ? caret_->GetWindow() : nullptr;
        NodeTree* formula = window ? window->FindFormula(formulaKey_) : nullptr;
        copy->tree_ = formula;
        if (formula) {
            copy->parent_ = formula->FindNode(parentId_);
            copy->formulaKey_ = formula->GetKey();
        }
        copy->lock_ = window ? &window->GetLock() : nullptr;
        copy->parentId_ = parent_ ? parent_->nodeId_ : -1;
    }
    copy->type_ = type_;
    copy->text_ = text_;
    copy->sizeLevel_ = sizeLevel_;
    copy->editable_ = editable_;
    copy->deletable_ = deletable_;
    copy->copyable_ = copyable_;
    // The id first: the rows' children take it as their parent id.
    copy->nodeId_ = nodeId_;
    // The children join the copy's formula as given: looking each one's
    // parent up in it would cost a walk of the formula per node, and the
    // row sets the parent anyway.
    for (const auto& row : rows_) {
        NodeRow* copiedRow = copy->rows_.AddRow(copy.get());
        copiedRow->resizable = row->resizable;
        copiedRow->mayEmpty = row->mayEmpty;
        for (std::int32_t i = 0; i < row->GetCount(); ++i)
            copiedRow->Append(row->GetAt(i)->Clone(copy->tree_));
    }
    copy->font_ = font_;
    copy->settings_ = settings_;
    copy->indexInParent_ = indexInParent_;
    copy->visible_ = visible_;
    copy->caret_ = caret_;
    copy->textColor_ = textColor_;
    copy->nodeColor_ = nodeColor_;
    copy->errorMark_ = errorMark_;
    // Every node of the copy reloads its own style, so the whole copied
    // subtree is restyled once.
    if (copy->tree_)
        copy->LoadOwnStyle();
    return copy;
}

CFormulaNode* CFormulaNode::GetReplaceScope() {
    return parent_;
}

CFormulaNode* CFormulaNode::GetDeleteScope() {
    return parent_;
}

void CFormulaNode::WithdrawCalculation() {
    ForEachChild(rows_, [](CFormulaNode& child) { child.WithdrawCalculation(); });
}

void CFormulaNode::Offset(LayoutUnit dx, LayoutUnit dy) {
    // Placing a formula where it stands would walk it for nothing.
    if (dx == LayoutUnit{} && dy == LayoutUnit{})
        return;
    MoveBy(dx, dy);
    SettleOffsets();
}

// Moves the node's boxes now and adds the move to what its children are still owed. Moves of 3 and
// then 2 leave 5 pending, which the children take in one step; until then their boxes are out of
// date.
void CFormulaNode::MoveBy(LayoutUnit dx, LayoutUnit dy) {
    own_.Offset(dx, dy);
    subtree_.Offset(dx, dy);
    pendingDx_ += dx;
    pendingDy_ += dy;
}

void CFormulaNode::SetText(std::u16string_view text) {
    text_.assign(text);
}

void CFormulaNode::AddDefaultParts() {}

// Null means the row took the node. If there is no such row the node comes back, and the caller
// still owns it.
std::unique_ptr<CFormulaNode> CFormulaNode::InsertIntoRow(std::int32_t row,
                                                          std::unique_ptr<CFormulaNode> node) {
    NodeRow* target = rows_.GetAt(row);
    if (!target)
        return node;
    target->Append(std::move(node));
    return nullptr;
}

void CFormulaNode::PropagateSizeLevels() {
    ForEachChild(rows_, [](CFormulaNode& child) { child.PropagateSizeLevels(); });
}

std::int32_t CFormulaNode::GetChildSizeLevel(std::int32_t) const {
    return sizeLevel_;
}

void CFormulaNode::LoadStyle() {
    LoadOwnStyle();
    ForEachChild(rows_, [](CFormulaNode& child) { child.LoadStyle(); });
}

void CFormulaNode::RemoveRedundantBraces() {
    ForEachChild(rows_, [](CFormulaNode& child) { child.RemoveRedundantBraces(); });
}

void CFormulaNode::SetVisible(std::int32_t visible) {
    visible_ = visible;
    ForEachChild(rows_, [&](CFormulaNode& child) { child.SetVisible(visible); });
}

void CFormulaNode::ResetEditFlags() {
    editable_ = 1;
    deletable_ = true;
    copyable_ = 1;
    ForEachChild(rows_, [](CFormulaNode& child) { child.ResetEditFlags(); });
}

// For a selected node this also fills the highlight, so it must be called before the glyphs are
// drawn or it would cover them. With a null out it does neither.
void CFormulaNode::GetDrawColor(gfx::Graphics& graphics, gfx::Argb* out) {
    if (!out)
        return;
    if (!selected_) {
        *out = gfx::ArgbFromColorRef(nodeColor_);
        return;
    }
    FormulaHost* window = tree_ ? tree_->GetHost() : nullptr;
    LayoutUnit x, y;
    GetPictureOrigin(&x, &y);
    // Works from subtree_, since Paint has already shifted own_ while drawing, and applies the
    // same shift.
    gfx::RectF box = subtree_.Moved(-x, Px(1) - y).ToRectF();
    box.width += 2;
    box.height += 2;
    graphics.FillRectangle(window ? window->GetHighlightColour() : kFallbackHighlight, box);
    *out = window ? window->GetHighlightTextColour() : kFallbackHighlightText;
}

bool CFormulaNode::GetCharBox(const gfx::TextMetrics&, std::int32_t, LayoutBox*, bool) const {
    return false;
}

// --- Walks and helpers ---

void CFormulaNode::SetParent(CFormulaNode* parent) {
    parent_ = parent;
    parentId_ = parent ? parent->nodeId_ : -1;
}

// Children hold their parent's id as a number, which would otherwise still name the old one.
void CFormulaNode::SetNodeId(std::int32_t id) {
    nodeId_ = id;
    ForEachChild(rows_, [&](CFormulaNode& child) { child.parentId_ = id; });
}

void CFormulaNode::SetTree(NodeTree* tree) {
    // A node's subtree always stands in its formula (every change comes
    // through here), so a node already there needs no walk below it: moving
    // an element between rows of one formula costs nothing per descendant.
    if (tree_ == tree && (!tree || formulaKey_ == tree->GetKey()))
        return;
    tree_ = tree;
    // A node taken out of its tree keeps its old formula key, which LeaveStops and IsEqual go on
    // comparing.
    if (tree)
        formulaKey_ = tree->GetKey();
    ForEachChild(rows_, [&](CFormulaNode& child) { child.SetTree(tree); });
}

// The node itself does not count here, while ContainsNode includes it; the two call each other
// down the tree. Once the node is found, the remaining children are not searched.
bool CFormulaNode::HasDescendant(const CFormulaNode* node) const {
    bool found = false;
    ForEachChild(rows_,
                 [&](const CFormulaNode& child) { found = found || child.ContainsNode(node); });
    return found;
}

bool CFormulaNode::ContainsNode(const CFormulaNode* node) const {
    return node && (node == this || HasDescendant(node));
}

// Children keep their distance to this node while the result lies in 0 to 2, and otherwise take
// its new level. Going from 0 to 1 moves a child at 1 to 2, but a child at 2 would come to 3 and
// gets 1 instead.
void CFormulaNode::SetSizeLevel(std::int32_t level) {
    const std::int32_t difference = level - sizeLevel_;
    sizeLevel_ = level;
    // Own style only: the children restyle as they take their levels, and a
    // restyle of the whole subtree at every level would cost its depth again.
    LoadOwnStyle();
    ForEachChild(rows_, [&](CFormulaNode& child) {
        const std::int32_t moved = child.sizeLevel_ + difference;
        child.SetSizeLevel(moved >= 0 && moved <= 2 ? moved : level);
    });
}

void CFormulaNode::SetSelected(std::int32_t selected) {
    selected_ = selected;
    ForEachChild(rows_, [&](CFormulaNode& child) { child.SetSelected(selected); });
}

bool CFormulaNode::IsLockedElement(const NodeRow& row, std::int32_t index) const {
    const CFormulaNode* element = row.GetAt(index);
    return element && !element->IsDeletable();
}

void CFormulaNode::SetEditable(bool editable) {
    editable_ = editable ? 1 : 0;
    ForEachChild(rows_, [&](CFormulaNode& child) { child.SetEditable(editable); });
}

void CFormulaNode::SetDeletable(bool deletable) {
    deletable_ = deletable;
    ForEachChild(rows_, [&](CFormulaNode& child) { child.SetDeletable(deletable); });
}

void CFormulaNode::ClearErrorMarks() {
    errorMark_ = 0;
    ForEachChild(rows_, [](CFormulaNode& child) { child.ClearErrorMarks(); });
}

// This node's pending move goes down before the children settle, so that they pass on the full
// sum. In the other order their descendants would miss the move from above.
void CFormulaNode::SettleOffsets() {
    PassOffsetsDown();
    ForEachChild(rows_, [](CFormulaNode& child) { child.SettleOffsets(); });
}

// The sums are cleared as they are read, so the same move is not handed down twice.
void CFormulaNode::PassMovesToChildren() {
    const LayoutUnit dx = std::exchange(pendingDx_, LayoutUnit{});
    const LayoutUnit dy = std::exchange(pendingDy_, LayoutUnit{});
    ForEachChild(rows_, [&](CFormulaNode& child) { child.MoveBy(dx, dy); });
}

// Draws a wave under the subtree from half circles 3 pixels wide, an upper and a lower one per
// 6-pixel step. A box from 0 to 8 gets arcs at 0, 3 and 6; the last ends at 9, past the edge, so
// its partner is left out.
void CFormulaNode::DrawErrorMark(gfx::Graphics& target) {
    if (!errorMark_ || !settings_ || !settings_->ShowError)
        return;
    const gfx::Pen pen{gfx::ArgbFromColorRef(settings_->ErrorColor)};
    LayoutUnit x0, y0;
    GetPictureOrigin(&x0, &y0);
    const gfx::RectF box = subtree_.Moved(-x0, -y0).ToRectF();
    for (double x = box.x; x < box.Right(); x += 6) {
        target.DrawArc(pen, gfx::RectF(x, box.Bottom(), 3, 3), 180, 180);
        if (x + 3 > box.Right())
            break;
        target.DrawArc(pen, gfx::RectF(x + 3, box.Bottom(), 3, 3), 0, 180);
    }
}

std::u16string CFormulaNode::GetString(std::int32_t id) const {
    return strings_->GetString(id);
}

// The tree's host comes first; a node without a tree, or whose tree has no host, falls back on its
// caret's window.
FormulaHost* CFormulaNode::GetHost() const {
    FormulaHost* host = tree_ ? tree_->GetHost() : nullptr;
    if (!host && caret_)
        host = caret_->GetWindow();
    return host;
}

// Rounds the topmost node's corner down to whole pixels, so nodes keep their fractions of a pixel
// in the picture. A corner at 12.6 gives 12, and a node at 15.6 then stands at 3.6.
void CFormulaNode::GetPictureOrigin(LayoutUnit* x, LayoutUnit* y) const {
    const CFormulaNode* top = this;
    while (top->parent_)
        top = top->parent_;
    *x = Px(top->subtree_.left.FloorPixels());
    *y = Px(top->subtree_.top.FloorPixels());
}

// Without settings the font and colours stay as they were. With a font store the node shares the
// store's font; otherwise it makes its own.
void CFormulaNode::LoadOwnStyle() {
    if (!settings_)
        return;
    NodeFontStore* store = tree_ ? tree_->GetFontStore() : nullptr;
    if (!store) {
        font_ = NodeFont::Make(*settings_, sizeLevel_, &textColor_, &nodeColor_);
        return;
    }
    // A reload that finds the same font leaves the share count alone.
    const std::shared_ptr<const NodeFont>& shared =
        store->Get(*settings_, sizeLevel_, &textColor_, &nodeColor_);
    if (font_ != shared)
        font_ = shared;
}

gfx::SizeF CFormulaNode::MeasureShortText(const gfx::TextMetrics& metrics,
                                          std::u16string_view text) const {
    return font_ ? font_->ShortTextSize(metrics, text) : metrics.MeasureString(GetGfxFont(), text);
}

gfx::RectF CFormulaNode::DotBox(const gfx::TextMetrics& metrics) const {
    return font_ ? font_->DotBox(metrics) : metrics.CharacterBox(GetGfxFont(), u".", 0);
}

// Without a font this refers to a static default, so callers need no null check. A reference to
// the node's own font should not be kept over a style load, which may replace that font.
const NodeFont& CFormulaNode::Font() const {
    static const NodeFont kNone{};
    return font_ ? *font_ : kNone;
}

}  // namespace tq
