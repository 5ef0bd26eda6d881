#include "formula/tree/FormulaShape.h"

#include <algorithm>
#include <array>
#include <boost/container/small_vector.hpp>
#include <utility>
#include <vector>

#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/NodeTree.h"
#include "formula/tree/NodeKinds.h"

namespace tq {

namespace {

ShapeVerdict Fault(ShapeFault fault, const CFormulaNode* node) {
    return {fault, node, node ? node->GetNodeId() : -1};
}

bool Allowed(const RowShape& shape, FormulaNodeType type) {
    if (shape.allowed.empty())
        return !HeldOnlyByItsKind(type);
    return std::find(shape.allowed.begin(), shape.allowed.end(), type) != shape.allowed.end();
}

class NestingCounter {
public:
    explicit NestingCounter(const CFormulaNode* replacement) : replacement_(replacement) {}

    std::int32_t Depth(const CFormulaNode& node) {
        std::int32_t deepest = 0;
        for (const auto& row : node.GetRows())
            deepest = std::max(deepest, RowDepth(*row));
        return 1 + deepest;
    }

private:
    const CFormulaNode& Resolve(const CFormulaNode& node) const {
        return replacement_ && node.GetNodeId() == replacement_->GetNodeId() ? *replacement_ : node;
    }

    // The row as the layout flattens it, then matched: each open bracket
    // opens a level, its close bracket ends it, an unmatched close bracket
    // holds all that came before it. The row's levels stand on one stack
    // shared by every row, above those of the rows that hold it.
    std::int32_t RowDepth(const NodeRow& row) {
        const std::size_t base = levels_.size();
        levels_.push_back(0);
        Walk(row, base);
        while (levels_.size() > base + 1)
            CloseLevel();
        const std::int32_t depth = levels_[base];
        levels_.pop_back();
        return depth;
    }

    void Walk(const NodeRow& row, std::size_t base) {
        for (std::int32_t i = 0; i < row.GetCount(); ++i) {
            const CFormulaNode& element = Resolve(*row.GetAt(i));
            const NodeRow* inner = element.GetRows().GetAt(0);
            if (element.GetType() == NODE_TYPE_OPEN_BRACE) {
                levels_.push_back(0);
                if (inner)
                    Walk(*inner, base);
            } else if (element.GetType() == NODE_TYPE_CLOSE_BRACE) {
                if (inner)
                    Walk(*inner, base);
                if (levels_.size() > base + 1)
                    CloseLevel();
                else  // the bracket and, inside it, at least a placeholder
                    levels_[base] = 1 + std::max(levels_[base], 1);
            } else {
                const std::int32_t depth = Depth(element);
                levels_.back() = std::max(levels_.back(), depth);
            }
        }
    }

    // The open bracket of the innermost level, holding that level's content
    // (at least a placeholder).
    void CloseLevel() {
        const std::int32_t pair = 1 + std::max(levels_.back(), 1);
        levels_.pop_back();
        levels_.back() = std::max(levels_.back(), pair);
    }

    const CFormulaNode* replacement_;
    // The walks' stacks keep their first entries in the walker itself, the
    // rest on the heap: a reader checks every formula twice, and a usual
    // formula's walk then takes nothing from the allocator.
    boost::container::small_vector<std::int32_t, 32> levels_;
};

// Which node took each id, in one table of open addressing: a hashed set
// of nodes and one of ids cost two allocations a node. The table starts in
// the checker itself and moves to the heap only for a large formula: a
// reader checks every formula it reads, and a table of a few kilobytes taken
// from the heap each time sends every check through the allocator's slow
// path, which first gathers every small block freed since the last one.
// Only the part in use is cleared, growing as the formula does.
class IdOwners {
public:
    IdOwners() { Clear(slots_, capacity_); }
    IdOwners(const IdOwners&) = delete;
    IdOwners& operator=(const IdOwners&) = delete;

    // The node that took the id; null when none did.
    const CFormulaNode* Find(std::int32_t id) const {
        for (std::size_t i = Home(id);; i = (i + 1) & (capacity_ - 1)) {
            if (slots_[i].id == id)
                return slots_[i].node;
            if (slots_[i].id == 0)
                return nullptr;
        }
    }
    // An id from 1 that no node took yet.
    void Take(std::int32_t id, const CFormulaNode* node) {
        if (2 * (count_ + 1) > capacity_)
            Grow();
        Place(id, node);
        ++count_;
    }

private:
    struct Slot {
        std::int32_t id;  // 0: free
        const CFormulaNode* node;
    };
    // Room for 64 nodes at half load, two kilobytes of the stack, of which
    // a usual formula clears the first quarter.
    static constexpr std::size_t kInlineSlots = 128;
    static constexpr std::size_t kFirstSlots = 32;

    static void Clear(Slot* slots, std::size_t count) {
        std::fill_n(slots, count, Slot{0, nullptr});
    }

    std::size_t Home(std::int32_t id) const {
        return (static_cast<std::uint32_t>(id) * 2654435769u) & (capacity_ - 1);
    }

    void Place(std::int32_t id, const CFormulaNode* node) {
        std::size_t i = Home(id);
        while (slots_[i].id != 0)
            i = (i + 1) & (capacity_ - 1);
        slots_[i] = {id, node};
    }

    void Grow() {
        const std::size_t oldCapacity = capacity_;
        const Slot* old = slots_;
        // An inline table laid out anew in place is first copied aside; a
        // heap one stays in its buffer until the new table is filled.
        std::array<Slot, kInlineSlots / 2> inlineOld;
        std::vector<Slot> heapOld;
        if (2 * oldCapacity <= kInlineSlots) {
            std::copy_n(slots_, oldCapacity, inlineOld.data());
            old = inlineOld.data();
            slots_ = inline_.data();
        } else {
            heapOld = std::exchange(heap_, std::vector<Slot>(2 * oldCapacity));
            slots_ = heap_.data();
        }
        capacity_ = 2 * oldCapacity;
        Clear(slots_, capacity_);
        for (std::size_t i = 0; i < oldCapacity; ++i)
            if (old[i].id != 0)
                Place(old[i].id, old[i].node);
    }

    std::array<Slot, kInlineSlots> inline_;
    std::vector<Slot> heap_;
    Slot* slots_ = inline_.data();
    std::size_t capacity_ = kFirstSlots;
    std::size_t count_ = 0;
};

}  // namespace

bool HeldOnlyByItsKind(FormulaNodeType type) {
    const NodeKind* kind = FindNodeKind(type);
    return kind && kind->placement == KindPlacement::OnlyItsOwner;
}

ShapeFault CheckNodeRows(const CFormulaNode& node) {
    const NodeShape& shape = node.GetShape();
    const NodeRowList& rows = node.GetRows();
    if (rows.GetCount() != static_cast<std::int32_t>(shape.rows.size()))
        return ShapeFault::RowCount;
    for (std::int32_t r = 0; r < rows.GetCount(); ++r) {
        const NodeRow& row = *rows.GetAt(r);
        const RowShape& rowShape = shape.rows[static_cast<std::size_t>(r)];
        if (row.GetOwner() != &node)
            return ShapeFault::WrongRowOwner;
        if (row.GetCount() < rowShape.minCount || row.GetCount() > rowShape.maxCount)
            return ShapeFault::ElementCount;
        for (std::int32_t i = 0; i < row.GetCount(); ++i)
            if (!Allowed(rowShape, row.GetAt(i)->GetType()))
                return ShapeFault::ElementKind;
    }
    return node.HasSoundParts() ? ShapeFault::None : ShapeFault::ElementKind;
}

std::int32_t NestedDepth(const CFormulaNode& node, const CFormulaNode* replacement) {
    return NestingCounter(replacement).Depth(node);
}

ShapeVerdict CheckFormulaShape(const CFormulaNode* root, const NodeTree* tree) {
    if (!root)
        return Fault(ShapeFault::NoRoot, nullptr);
    if (root->GetType() != NODE_TYPE_ROOT)
        return Fault(ShapeFault::NotARoot, root);
    if (root->GetParent() != nullptr)
        return Fault(ShapeFault::WrongParent, root);

    IdOwners owners;
    struct Visit {
        const CFormulaNode* node;
        std::int32_t depth;  // the root is 1
        const CFormulaNode* owner;
    };
    // Pre-order with an explicit stack, held in place as the nesting's is.
    boost::container::small_vector<Visit, 64> pending;
    pending.push_back({root, 1, nullptr});
    while (!pending.empty()) {
        const auto [node, depth, owner] = pending.back();
        pending.pop_back();
        if (owner && (node->GetParent() != owner || node->GetParentId() != owner->GetNodeId()))
            return Fault(ShapeFault::WrongParent, node);
        // A node met before took its id then.
        const std::int32_t id = node->GetNodeId();
        const bool validId = id >= 1 && id <= kMaxNodeId;
        const CFormulaNode* earlier = validId ? owners.Find(id) : nullptr;
        if (earlier == node)
            return Fault(ShapeFault::SeenTwice, node);
        if (depth > kMaxFormulaDepth)
            return Fault(ShapeFault::TooDeep, node);
        if (!validId)
            return Fault(ShapeFault::BadId, node);
        if (earlier)
            return Fault(ShapeFault::DuplicateId, node);
        owners.Take(id, node);
        if (tree && (node->GetTree() != tree || node->GetFormulaKey() != tree->GetKey()))
            return Fault(ShapeFault::WrongTree, node);
        if (const ShapeFault fault = CheckNodeRows(*node); fault != ShapeFault::None)
            return Fault(fault, node);
        // Children pushed last first, so that they come off in row order.
        const NodeRowList& rows = node->GetRows();
        for (std::int32_t r = rows.GetCount() - 1; r >= 0; --r) {
            const NodeRow& row = *rows.GetAt(r);
            for (std::int32_t i = row.GetCount() - 1; i >= 0; --i)
                pending.push_back({row.GetAt(i), depth + 1, node});
        }
    }
    // Matching the brackets must not nest the formula deeper either.
    if (NestedDepth(*root) > kMaxFormulaDepth)
        return Fault(ShapeFault::TooDeep, root);
    return {};
}

std::int32_t SubtreeDepth(const CFormulaNode& node, std::int32_t limit) {
    std::int32_t deepest = 0;
    std::vector<std::pair<const CFormulaNode*, std::int32_t>> pending{{&node, 1}};
    while (!pending.empty()) {
        const auto [current, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        if (depth > limit)
            return depth;
        for (const auto& row : current->GetRows())
            for (std::int32_t i = 0; i < row->GetCount(); ++i)
                pending.emplace_back(row->GetAt(i), depth + 1);
    }
    return deepest;
}

}  // namespace tq
