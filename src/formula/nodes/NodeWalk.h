#pragma once
// Pre-order walks of a node's subtree (the node, then each row's elements
// left to right), for the phases that look at every node of a subtree
// without the node classes having to know what they look for.

#include <cstdint>
#include <type_traits>

#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/NodeRow.h"

namespace tq {

// `visit` takes each node of the subtree; Node is CFormulaNode or its const.
template <typename Node, typename Visit>
void ForEachInSubtree(Node& node, Visit&& visit) {
    static_assert(std::is_same_v<std::remove_const_t<Node>, CFormulaNode>);
    visit(node);
    for (const auto& row : node.GetRows())
        for (std::int32_t i = 0; i < row->GetCount(); ++i)
            ForEachInSubtree(static_cast<Node&>(*row->GetAt(i)), visit);
}

// The first node of the subtree that `match` takes; null when none is.
template <typename Node, typename Match>
Node* FindInSubtree(Node& node, Match&& match) {
    static_assert(std::is_same_v<std::remove_const_t<Node>, CFormulaNode>);
    if (match(static_cast<const CFormulaNode&>(node)))
        return &node;
    for (const auto& row : node.GetRows())
        for (std::int32_t i = 0; i < row->GetCount(); ++i)
            if (Node* found = FindInSubtree(static_cast<Node&>(*row->GetAt(i)), match))
                return found;
    return nullptr;
}

}  // namespace tq
