#pragma once
// A formula node's rows in order, row 0 first. Every node holds one, so the
// node's header needs it whole; it needs neither the row's nor the node's
// definition, which is what lets the row's code include the node's header.

#include <boost/container/small_vector.hpp>
#include <cstdint>
#include <memory>
#include <vector>

namespace tq {

class CFormulaNode;
class NodeRow;

class NodeRowList {
public:
    NodeRowList();
    ~NodeRowList();
    NodeRowList(const NodeRowList&) = delete;
    NodeRowList& operator=(const NodeRowList&) = delete;

    std::int32_t GetCount() const { return static_cast<std::int32_t>(rows_.size()); }
    // Null for an index outside the list.
    NodeRow* GetAt(std::int32_t index) const {
        return index >= 0 && static_cast<std::size_t>(index) < rows_.size()
                   ? rows_[static_cast<std::size_t>(index)].get()
                   : nullptr;
    }

    NodeRow* AddRow(CFormulaNode* owner);
    void AddRow(std::unique_ptr<NodeRow> row);
    void DeleteRow(std::int32_t index);
    void DeleteAll();

    // The row holding the node as a direct child; null when none does.
    NodeRow* FindRowOf(const CFormulaNode* node) const;
    // The row directly holding the node id, searched depth first through the
    // whole subtree in row order.
    NodeRow* FindRowOfId(std::int32_t nodeId) const;
    // The direct child's index in its row and the row; -1 and null when absent.
    std::int32_t IndexOf(const CFormulaNode* node, NodeRow** row = nullptr) const;
    // The same for a node id anywhere below.
    std::int32_t IndexOfId(std::int32_t nodeId, NodeRow** row = nullptr) const;
    // The index counted over all rows in order; -1 when not a direct child.
    std::int32_t GetFlatIndex(const CFormulaNode* node) const;
    // ReplaceAt in the row holding that flat index; beyond the last child the
    // node is given back.
    std::unique_ptr<CFormulaNode> ReplaceAtFlat(std::int32_t flatIndex,
                                                std::unique_ptr<CFormulaNode> node);
    // Every child's index in parent = its flat index.
    void UpdateChildIndices() const;
    LayoutUnit GetMaxBaseline() const;
    bool IsEqual(const NodeRowList& other) const;

    // Moves every child of every row out, rows left empty.
    std::vector<std::unique_ptr<CFormulaNode>> TakeAllChildren();

    const std::unique_ptr<NodeRow>* begin() const { return rows_.data(); }
    const std::unique_ptr<NodeRow>* end() const { return rows_.data() + rows_.size(); }

private:
    // The rows of a kind of one or two stand in the list itself, so that a
    // node takes nothing more from the allocator for their list; a longer
    // list moves to the heap.
    static constexpr std::size_t kInlineRows = 2;
    boost::container::small_vector<std::unique_ptr<NodeRow>, kInlineRows> rows_;
};

}  // namespace tq
