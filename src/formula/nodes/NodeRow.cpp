/*
 * Keeps the ownership of formula nodes in rows, and of rows in a node's list, together with the
 * links each child has back to its parent. Nodes enter a row through Append, InsertAt, ReplaceAt
 * or AppendAll, which end in Adopt, and leave as unique_ptrs whose links stay as they were until
 * another row adopts them. A child's index in its parent runs across all the owner's rows, so
 * moving nodes in or out of the middle leaves later siblings with old indices until
 * UpdateChildIndices renumbers them. The geometry functions read the children's boxes, and
 * AlignBaselines must set the shifts before GetAlignedHeight adds them in.
 */
#include "formula/nodes/NodeRow.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "catalogue/FormulaNodeType.h"
#include "formula/nodes/CFormulaNode.h"

namespace tq {

namespace {

bool InRange(std::int32_t index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

}  // namespace

NodeRow::~NodeRow() {
    DeleteAll();
}

// Compares addresses, not contents. Null finds nothing, because the functions that put nodes into
// a row let no null in; the other walks rely on the same rule when they call through each child
// unchecked.
std::int32_t NodeRow::IndexOf(const CFormulaNode* node) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == node)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t NodeRow::IndexOfId(std::int32_t nodeId) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->GetNodeId() == nodeId)
            return static_cast<std::int32_t>(i);
    return -1;
}

bool NodeRow::IsEqual(const NodeRow& other) const {
    if (children_.size() != other.children_.size())
        return false;
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (!children_[i]->IsEqual(other.children_[i].get()))
            return false;
    return true;
}

void NodeRow::Adopt(CFormulaNode& node, std::int32_t index) {
    node.parent_ = owner_;
    node.parentId_ = owner_ ? owner_->GetNodeId() : -1;
    node.SetTree(owner_ ? owner_->GetTree() : nullptr);
    // The index in the parent counts the children of the rows before this one: with rows of 2 and
    // 3 children, index 1 of the second row becomes 2 + 1 = 3. A row not yet in the owner's list,
    // such as a fresh clone, is never met by the loop, so its children are numbered after all
    // those the owner has.
    std::int32_t flat = index;
    if (owner_) {
        for (const auto& row : owner_->GetRows()) {
            if (row.get() == this)
                break;
            flat += row->GetCount();
        }
    }
    node.indexInParent_ = flat;
}

void NodeRow::Append(std::unique_ptr<CFormulaNode> node) {
    if (!node)
        return;
    // The reference is taken before the move, which leaves `node` null.
    CFormulaNode& adopted = *node;
    children_.push_back(std::move(node));
    Adopt(adopted, GetCount() - 1);
}

std::unique_ptr<CFormulaNode> NodeRow::InsertAt(std::unique_ptr<CFormulaNode> node,
                                                std::int32_t index) {
    if (!node || index < 0 || index > GetCount())
        return node;
    CFormulaNode& adopted = *node;
    children_.insert(children_.begin() + index, std::move(node));
    // Only the new child gets its index here; the siblings it pushed to the right keep theirs.
    Adopt(adopted, index);
    return nullptr;
}

std::unique_ptr<CFormulaNode> NodeRow::ReplaceAt(std::int32_t index,
                                                 std::unique_ptr<CFormulaNode> node) {
    // A null node comes back as null, which is also what success returns.
    if (!node || !InRange(index, children_.size()))
        return node;
    CFormulaNode& adopted = *node;
    // The old child goes only once the new one stands in its place.
    std::unique_ptr<CFormulaNode> old =
        std::exchange(children_[static_cast<std::size_t>(index)], std::move(node));
    // The old child is still alive here and is destroyed on return, after the new one has its
    // links.
    Adopt(adopted, index);
    return nullptr;
}

std::unique_ptr<CFormulaNode> NodeRow::RemoveAt(std::int32_t index) {
    if (!InRange(index, children_.size()))
        return nullptr;
    // Moved out before the erase, which would otherwise delete the node with its slot.
    std::unique_ptr<CFormulaNode> node = std::move(children_[static_cast<std::size_t>(index)]);
    children_.erase(children_.begin() + index);
    return node;
}

std::unique_ptr<CFormulaNode> NodeRow::Remove(const CFormulaNode* node) {
    return RemoveAt(IndexOf(node));
}

std::vector<std::unique_ptr<CFormulaNode>> NodeRow::TakeRange(std::int32_t first,
                                                              std::int32_t end) {
    // In a row of 5, first 3 and end 9 give 3 and 5, so two children leave. With first 4 and end
    // 2, the max raises the stop to 4 and the range is empty instead of reversed.
    const auto begin = static_cast<std::size_t>(std::clamp(first, 0, GetCount()));
    const auto stop = std::max(begin, static_cast<std::size_t>(std::clamp(end, 0, GetCount())));
    std::vector<std::unique_ptr<CFormulaNode>> taken(
        std::make_move_iterator(children_.begin() + static_cast<std::ptrdiff_t>(begin)),
        std::make_move_iterator(children_.begin() + static_cast<std::ptrdiff_t>(stop)));
    // The slots hold only nulls by now, so the erase closes the gap and deletes no node.
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(begin),
                    children_.begin() + static_cast<std::ptrdiff_t>(stop));
    return taken;
}

void NodeRow::DeleteAll() {
    // Taken out first, so that a child's destructor never sees a half-emptied row.
    std::vector<std::unique_ptr<CFormulaNode>> children = Clear();
    // Popping from the back fixes the order of destruction: the last child goes first.
    while (!children.empty())
        children.pop_back();
}

std::vector<std::unique_ptr<CFormulaNode>> NodeRow::Clear() {
    return std::exchange(children_, {});
}

void NodeRow::AppendAll(std::vector<std::unique_ptr<CFormulaNode>> nodes) {
    // The given vector becomes the row's own when the row is empty: no copy
    // of the pointers, no second buffer.
    if (!children_.empty()) {
        for (std::unique_ptr<CFormulaNode>& node : nodes)
            Append(std::move(node));
        return;
    }
    // Nulls go before the loop below dereferences each node; Append skips them on the other path,
    // so both give the same row.
    std::erase(nodes, nullptr);
    children_ = std::move(nodes);
    for (std::size_t i = 0; i < children_.size(); ++i)
        Adopt(*children_[i], static_cast<std::int32_t>(i));
}

std::unique_ptr<NodeRow> NodeRow::Clone() const {
    // The copy starts with resizable and mayEmpty at their default of 1, whatever this row has.
    auto row = std::make_unique<NodeRow>(owner_);
    // The copies join the owner's formula as they are appended: naming it
    // spares each a walk of the formula for a parent the row then sets.
    NodeTree* tree = owner_ ? owner_->GetTree() : nullptr;
    for (const auto& child : children_)
        row->Append(child->Clone(tree));
    return row;
}

LayoutUnit NodeRow::GetMaxBaseline() const {
    LayoutUnit max;
    for (const auto& child : children_)
        max = std::max(max, child->GetBaseline());
    return max;
}

// Baselines of 5, 8 and 3 give a maximum of 8 and shifts of 3, 0 and 5, which bring the three onto
// one line. No shift is negative, as the maximum is at least each baseline.
void NodeRow::AlignBaselines() {
    const LayoutUnit max = GetMaxBaseline();
    for (const auto& child : children_)
        child->SetVerticalShift(max - child->GetBaseline());
}

LayoutUnit NodeRow::GetAlignedHeight() const {
    LayoutUnit height;
    // A child reaches down by its height plus its shift: heights 10 and 12 with shifts 3 and 0
    // give 13, not 12.
    for (const auto& child : children_)
        height = std::max(height, child->GetSubtreeRect().Height() + child->GetVerticalShift());
    return height;
}

LayoutUnit NodeRow::GetWidth() const {
    LayoutUnit width;
    for (const auto& child : children_)
        width += child->GetSubtreeRect().Width();
    // Gaps stand only between children: widths 4, 6 and 5 with a gap of 1 make 17. The test also
    // keeps an empty row from counting minus one gap.
    if (children_.size() > 1)
        width += GetElementGap() * static_cast<std::int64_t>(children_.size() - 1);
    return width;
}

LayoutUnit NodeRow::GetElementGap() const {
    return owner_ ? owner_->Gap(LayoutGap::Element) : FormulaEm().Of(LayoutGap::Element);
}

LayoutUnit NodeRow::GetMinTop() const {
    if (children_.empty())
        return {};
    // Starts from a real child, since a start of 0 would win over tops that all lie below it.
    LayoutUnit top = children_.front()->GetSubtreeRect().top;
    for (const auto& child : children_)
        top = std::min(top, child->GetSubtreeRect().top);
    return top;
}

LayoutUnit NodeRow::GetFirstLeft() const {
    return children_.empty() ? LayoutUnit{} : children_.front()->GetSubtreeRect().left;
}

namespace {

// A closed bracket group: an opening bracket whose row is not empty and ends
// with its closing bracket.
bool IsClosedGroup(const CFormulaNode& node) {
    if (node.GetType() != NODE_TYPE_OPEN_BRACE)
        return false;
    const NodeRow* inner = node.GetRows().GetAt(0);
    if (!inner || inner->GetCount() == 0)
        return false;
    return inner->GetAt(inner->GetCount() - 1)->GetType() == NODE_TYPE_CLOSE_BRACE;
}

}  // namespace

void NodeRow::RemoveRedundantBraces() {
    if (children_.empty() || children_.front()->GetRows().GetCount() == 0)
        return;
    for (const auto& child : children_)
        for (const auto& row : child->GetRows())
            row->RemoveRedundantBraces();
    // Each pass strips one pair, so a doubly bracketed x takes two. A group holding nothing but
    // its closing bracket leaves the row empty, which ends the loop.
    while (children_.size() == 1 && IsClosedGroup(*children_.front())) {
        // The bracket node is held until the end of the pass, because it owns the row whose
        // children are taken next.
        std::unique_ptr<CFormulaNode> open = RemoveAt(0);
        std::vector<std::unique_ptr<CFormulaNode>> inner = open->GetRows().GetAt(0)->Clear();
        inner.pop_back();  // the closing bracket
        // Append gives the nodes this row's owner as parent in place of the bracket node, which is
        // about to be destroyed.
        for (auto& node : inner)
            Append(std::move(node));
    }
}

// Every node holds a list: its two rows in place, the vector's pointer and
// two counts, and no more.
static_assert(sizeof(NodeRowList) <= 5 * sizeof(void*));

// Constructor and destructor are defined here, where NodeRow is a complete type: destroying the
// unique_ptrs needs that, and the list's header only declares the class.
NodeRowList::NodeRowList() = default;

NodeRowList::~NodeRowList() = default;

// The row must not be null, as the walks below call through each one unchecked. It keeps the owner
// it was made with.
void NodeRowList::AddRow(std::unique_ptr<NodeRow> row) {
    rows_.push_back(std::move(row));
}

NodeRow* NodeRowList::AddRow(CFormulaNode* owner) {
    // The pointer is to the row itself, so it stays valid when the list grows or moves to the
    // heap.
    return rows_.emplace_back(std::make_unique<NodeRow>(owner)).get();
}

void NodeRowList::DeleteRow(std::int32_t index) {
    if (!InRange(index, rows_.size()))
        return;
    // The row leaves the list before it is destroyed.
    const std::unique_ptr<NodeRow> gone = std::move(rows_[static_cast<std::size_t>(index)]);
    rows_.erase(rows_.begin() + index);
}

void NodeRowList::DeleteAll() {
    // The list is empty before the first row goes, the last first.
    decltype(rows_) gone;
    gone.swap(rows_);
    while (!gone.empty())
        gone.pop_back();
}

NodeRow* NodeRowList::FindRowOf(const CFormulaNode* node) const {
    for (const auto& row : *this)
        if (row->Contains(node))
            return row.get();
    return nullptr;
}

NodeRow* NodeRowList::FindRowOfId(std::int32_t nodeId) const {
    for (const auto& row : *this) {
        if (row->ContainsId(nodeId))
            return row.get();
        // A row's own children are tried first, then what lies below each, and only then the next
        // row.
        for (std::int32_t i = 0; i < row->GetCount(); ++i)
            if (NodeRow* found = row->GetAt(i)->GetRows().FindRowOfId(nodeId))
                return found;
    }
    return nullptr;
}

std::int32_t NodeRowList::IndexOf(const CFormulaNode* node, NodeRow** row) const {
    for (const auto& candidate : *this) {
        const std::int32_t index = candidate->IndexOf(node);
        if (index >= 0) {
            if (row)
                *row = candidate.get();
            return index;
        }
    }
    if (row)
        *row = nullptr;
    return -1;
}

std::int32_t NodeRowList::IndexOfId(std::int32_t nodeId, NodeRow** row) const {
    NodeRow* found = FindRowOfId(nodeId);
    if (row)
        *row = found;
    // The index counts within the row found, which may lie several levels down, and not within
    // this list.
    return found ? found->IndexOfId(nodeId) : -1;
}

std::int32_t NodeRowList::GetFlatIndex(const CFormulaNode* node) const {
    std::int32_t flat = 0;
    for (const auto& row : *this) {
        const std::int32_t index = row->IndexOf(node);
        if (index >= 0)
            return flat + index;
        flat += row->GetCount();
    }
    return -1;
}

std::unique_ptr<CFormulaNode> NodeRowList::ReplaceAtFlat(std::int32_t flatIndex,
                                                         std::unique_ptr<CFormulaNode> node) {
    if (flatIndex < 0)
        return node;
    for (const auto& row : *this) {
        if (flatIndex < row->GetCount())
            return row->ReplaceAt(flatIndex, std::move(node));
        // With rows of 2 and 3 children, flat index 4 becomes 2 after the first row and replaces
        // the last child of the second. Flat index 5 becomes 3, then 0 past the last row, and the
        // node goes back.
        flatIndex -= row->GetCount();
    }
    return node;
}

void NodeRowList::UpdateChildIndices() const {
    std::int32_t flat = 0;
    // The numbering matches Adopt and GetFlatIndex, and empty rows use up no number.
    for (const auto& row : *this)
        for (const auto& child : row->children_)
            child->indexInParent_ = flat++;
}

LayoutUnit NodeRowList::GetMaxBaseline() const {
    LayoutUnit max;
    for (const auto& row : *this)
        max = std::max(max, row->GetMaxBaseline());
    return max;
}

// Where the rows break counts too: the same children split differently over the rows are not
// equal. The rows' resizable and mayEmpty are not compared.
bool NodeRowList::IsEqual(const NodeRowList& other) const {
    if (rows_.size() != other.rows_.size())
        return false;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (!rows_[i]->IsEqual(*other.rows_[i]))
            return false;
    return true;
}

std::vector<std::unique_ptr<CFormulaNode>> NodeRowList::TakeAllChildren() {
    std::vector<std::unique_ptr<CFormulaNode>> all;
    // The children come out in flat index order. The loop keeps the vector Clear returns alive
    // until its last child has been moved.
    for (const auto& row : *this)
        for (auto& child : row->Clear())
            all.push_back(std::move(child));
    return all;
}

}  // namespace tq
