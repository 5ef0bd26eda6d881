#pragma once
// A row of a formula node: an ordered list of sibling nodes laid out left to
// right on a common axis, which it owns. Putting a node into a row adopts it:
// its parent, parent id, tree and index in parent follow the row's owner.
// A node's rows in order are its NodeRowList.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "formula/nodes/LayoutUnit.h"

namespace tq {

class CFormulaNode;

class NodeRow {
public:
    explicit NodeRow(CFormulaNode* owner) : owner_(owner) {}
    ~NodeRow();
    NodeRow(const NodeRow&) = delete;
    NodeRow& operator=(const NodeRow&) = delete;

    CFormulaNode* GetOwner() const { return owner_; }

    std::int32_t GetCount() const { return static_cast<std::int32_t>(children_.size()); }
    // Null for an index outside 0 .. count - 1. Inline: every walk of a
    // formula reads it at every step.
    CFormulaNode* GetAt(std::int32_t index) const {
        return index >= 0 && static_cast<std::size_t>(index) < children_.size()
                   ? children_[static_cast<std::size_t>(index)].get()
                   : nullptr;
    }

    bool Contains(const CFormulaNode* node) const { return IndexOf(node) >= 0; }
    bool ContainsId(std::int32_t nodeId) const { return IndexOfId(nodeId) >= 0; }
    std::int32_t IndexOf(const CFormulaNode* node) const;
    std::int32_t IndexOfId(std::int32_t nodeId) const;

    // Same number of children, each pair equal.
    bool IsEqual(const NodeRow& other) const;

    void Append(std::unique_ptr<CFormulaNode> node);
    // Room for that many children in all, before they are appended.
    void Reserve(std::int32_t count) { children_.reserve(static_cast<std::size_t>(count)); }
    // At the end when the index equals the count; an index outside 0 .. count
    // leaves the row unchanged and drops nothing: the node is given back.
    std::unique_ptr<CFormulaNode> InsertAt(std::unique_ptr<CFormulaNode> node, std::int32_t index);
    // Deletes the child at the index and puts the node there. An index outside
    // the row changes nothing and gives the node back unadopted.
    std::unique_ptr<CFormulaNode> ReplaceAt(std::int32_t index, std::unique_ptr<CFormulaNode> node);
    // Takes a child out without deleting it; null for an index outside the row.
    std::unique_ptr<CFormulaNode> RemoveAt(std::int32_t index);
    std::unique_ptr<CFormulaNode> Remove(const CFormulaNode* node);
    // Takes the children from `first` up to before `end` out in one move
    // (taken one at a time, each would shift the rest of the row); the
    // range is clamped to the row.
    std::vector<std::unique_ptr<CFormulaNode>> TakeRange(std::int32_t first, std::int32_t end);
    void DeleteAll();
    // Empties the row, handing the children to the caller.
    std::vector<std::unique_ptr<CFormulaNode>> Clear();
    // Takes the nodes as its children, in place of an empty row's none.
    void AppendAll(std::vector<std::unique_ptr<CFormulaNode>> nodes);

    // A row of the same owner, resizable, holding a clone of each child.
    std::unique_ptr<NodeRow> Clone() const;

    // Geometry of the children's subtree rectangles, baselines and shifts.
    LayoutUnit GetMaxBaseline() const;
    void AlignBaselines();
    LayoutUnit GetAlignedHeight() const;
    // The children side by side, GetElementGap apart.
    LayoutUnit GetWidth() const;
    // The space between elements side by side, in the owner's em.
    LayoutUnit GetElementGap() const;
    LayoutUnit GetMinTop() const;
    // The left edge of the first child's subtree; 0 for an empty row.
    LayoutUnit GetFirstLeft() const;

    // Unwraps a row that is one closed bracket group alone, repeatedly, after
    // doing the same in every row below it.
    void RemoveRedundantBraces();

    // 0 where the number of elements is fixed.
    std::int32_t resizable = 1;
    // 0 where the last element cannot be deleted.
    std::int32_t mayEmpty = 1;

private:
    friend class NodeRowList;
    void Adopt(CFormulaNode& node, std::int32_t index);

    CFormulaNode* owner_;
    std::vector<std::unique_ptr<CFormulaNode>> children_;
};

}  // namespace tq
