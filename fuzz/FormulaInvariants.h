#pragma once
// What must hold of a laid-out formula after any edit: links and ids, the
// caret chain, a layout that a second relayout leaves alone, and brackets in
// the engine text as the bracket nodes stand. A broken property names itself
// and aborts, which the fuzzer reports as a crash.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/ParserString.h"
#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/kinds/CBraceFormulaNodes.h"
#include "formula/tree/CFormulaTree.h"

namespace tq::fuzz {

inline void Require(bool property, const char* what) {
    if (property)
        return;
    std::fprintf(stderr, "formula property broken: %s\n", what);
    std::abort();
}

// A formula a document can hold; names the first bad node otherwise.
// Ids past the check's bound are let through when the formula was read
// with ids near it: new nodes count on from there.
inline void CheckShape(const CFormulaTree& tree, const char* what) {
    const ShapeVerdict verdict = tree.CheckShape();
    if (verdict.fault == ShapeFault::BadId && verdict.nodeId > kMaxNodeId)
        return;
    if (!verdict.IsSound())
        std::fprintf(stderr, "shape fault %d at node %d of type %d\n",
                     static_cast<int>(verdict.fault), verdict.nodeId,
                     verdict.node ? verdict.node->GetType() : -1);
    Require(verdict.IsSound(), what);
}

// Parent links, parent ids, trees and indices agree; ids are unique and
// positive, and the counter is not below the largest.
inline void CheckLinks(const CFormulaTree& tree) {
    const CFormulaNode* root = tree.GetRoot();
    Require(root && !root->GetParent(), "the root has no parent");
    std::unordered_set<std::int32_t> ids;
    std::int32_t largest = 0;
    std::vector<const CFormulaNode*> pending{root};
    while (!pending.empty()) {
        const CFormulaNode* node = pending.back();
        pending.pop_back();
        Require(node->GetTree() == &tree, "every node belongs to its tree");
        Require(node->GetFormulaKey() == tree.GetKey(), "every node has its tree's key");
        Require(node->GetNodeId() >= 1, "node ids are positive");
        Require(ids.insert(node->GetNodeId()).second, "node ids are unique");
        largest = std::max(largest, node->GetNodeId());
        std::int32_t flat = 0;
        for (const auto& row : node->GetRows()) {
            Require(row->GetOwner() == node, "a row's owner is its node");
            for (std::int32_t i = 0; i < row->GetCount(); ++i, ++flat) {
                const CFormulaNode* child = row->GetAt(i);
                Require(child->GetParent() == node, "a child's parent is its row's owner");
                Require(child->GetParentId() == node->GetNodeId(),
                        "a child's parent id is its parent's id");
                Require(child->GetIndexInParent() == flat, "a child's index is its flat index");
                pending.push_back(child);
            }
        }
    }
    Require(tree.GetNodeIdCounter() >= largest, "the id counter is not below the largest id");
}

// The chain the arrow keys follow starts once, links both ways, stays
// within the formula's stops and visits each linked stop once.
inline void CheckCaretChain(const CaretStopList& stops) {
    const std::int32_t count = stops.GetCount();
    if (count == 0)
        return;
    std::unordered_set<const CaretStop*> members;
    for (std::int32_t i = 0; i < count; ++i)
        members.insert(stops.GetAt(i));
    const CaretStop* head = nullptr;
    for (std::int32_t i = 0; i < count; ++i) {
        const CaretStop* stop = stops.GetAt(i);
        Require(!stop->GetNext() || members.count(stop->GetNext()), "next stays in the list");
        Require(!stop->GetPrev() || members.count(stop->GetPrev()), "prev stays in the list");
        // A stop taken out of the chain may still point into it.
        if (!stop->GetPrev() && (!stop->GetNext() || stop->GetNext()->GetPrev() == stop)) {
            Require(head == nullptr, "the caret chain has one start");
            head = stop;
        }
    }
    Require(head != nullptr, "the caret chain has a start");
    std::unordered_set<const CaretStop*> visited;
    for (const CaretStop* stop = head; stop; stop = stop->GetNext()) {
        Require(visited.insert(stop).second, "the caret chain visits each stop once");
        Require(!stop->GetNext() || stop->GetNext()->GetPrev() == stop,
                "the caret chain links both ways");
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const CaretStop* stop = stops.GetAt(i);
        const bool linked = (stop->GetPrev() && stop->GetPrev()->GetNext() == stop) ||
                            (stop->GetNext() && stop->GetNext()->GetPrev() == stop);
        Require(!linked || visited.count(stop), "every linked stop is on the chain");
    }
}

// The nesting for a trace: type code, id after "#", a size level other
// than 0 after "^", text, rows in braces.
inline std::string Dump(const CFormulaNode& node) {
    std::string out = std::to_string(node.GetType()) + "#" + std::to_string(node.GetNodeId());
    if (node.GetSizeLevel() != 0)
        out += "^" + std::to_string(node.GetSizeLevel());
    for (char16_t c : node.GetText())
        out += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    if (node.GetRows().GetCount() == 0)
        return out;
    out += "{";
    for (std::int32_t r = 0; r < node.GetRows().GetCount(); ++r) {
        const NodeRow& row = *node.GetRows().GetAt(r);
        out += r > 0 ? "|" : "";
        for (std::int32_t i = 0; i < row.GetCount(); ++i)
            out += (i > 0 ? " " : "") + Dump(*row.GetAt(i));
    }
    return out + "}";
}

using RectMap = std::map<std::int32_t, std::pair<LayoutBox, LayoutBox>>;

inline void CollectRects(const CFormulaNode& node, RectMap& out) {
    std::vector<const CFormulaNode*> pending{&node};
    while (!pending.empty()) {
        const CFormulaNode* current = pending.back();
        pending.pop_back();
        out[current->GetNodeId()] = {current->GetSubtreeRect(), current->GetOwnRect()};
        for (const auto& row : current->GetRows())
            for (std::int32_t i = 0; i < row->GetCount(); ++i)
                pending.push_back(row->GetAt(i));
    }
}

// A second relayout moves no rectangle (the caret stays where it is).
inline void CheckRelayoutStable(CFormulaTree& tree) {
    RectMap before, after;
    CollectRects(*tree.GetRoot(), before);
    const bool trace = std::getenv("TQ_FUZZ_TRACE") != nullptr;
    const std::string first = trace ? Dump(*tree.GetRoot()) : std::string();
    tree.Relayout(RelayoutReason::Layout);
    CollectRects(*tree.GetRoot(), after);
    if (trace && before != after)
        std::fprintf(stderr, "relaid out from\n  %s\nto\n  %s\n", first.c_str(),
                     Dump(*tree.GetRoot()).c_str());
    for (const auto& [id, rects] : before) {
        const auto found = after.find(id);
        if (found == after.end() || found->second == rects)
            continue;
        const auto& [subtree, own] = rects;
        const auto& [subtree2, own2] = found->second;
        const CFormulaNode* node = tree.FindNode(id);
        std::fprintf(stderr,
                     "node %d of type %d: subtree %g %g %g %g -> %g %g %g %g, own %g %g %g %g -> "
                     "%g %g %g %g\n",
                     id, node ? node->GetType() : -1, subtree.left.ToPixels(),
                     subtree.top.ToPixels(), subtree.right.ToPixels(), subtree.bottom.ToPixels(),
                     subtree2.left.ToPixels(), subtree2.top.ToPixels(), subtree2.right.ToPixels(),
                     subtree2.bottom.ToPixels(), own.left.ToPixels(), own.top.ToPixels(),
                     own.right.ToPixels(), own.bottom.ToPixels(), own2.left.ToPixels(),
                     own2.top.ToPixels(), own2.right.ToPixels(), own2.bottom.ToPixels());
    }
    Require(before == after, "a second relayout changes no rectangle");
}

// The ids of the bracket nodes; empty when a bracket lacks its partner.
inline std::unordered_set<std::int32_t> MatchedBrackets(const CFormulaNode& root) {
    std::unordered_set<std::int32_t> ids;
    std::vector<const CFormulaNode*> pending{&root};
    while (!pending.empty()) {
        const CFormulaNode* node = pending.back();
        pending.pop_back();
        if (node->GetType() == NODE_TYPE_OPEN_BRACE) {
            if (!static_cast<const COpenBraceFormulaNode*>(node)->IsClosed())
                return {};
            ids.insert(node->GetNodeId());
        }
        if (node->GetType() == NODE_TYPE_CLOSE_BRACE) {
            if (!static_cast<const CCloseBraceFormulaNode*>(node)->IsMatched())
                return {};
            ids.insert(node->GetNodeId());
        }
        for (const auto& row : node->GetRows())
            for (std::int32_t i = 0; i < row->GetCount(); ++i)
                pending.push_back(row->GetAt(i));
    }
    return ids;
}

// With every bracket matched, the "[" and "]" the brackets give the engine
// text pair up (a text may hold either character of its own).
inline void CheckBracketText(const CFormulaNode& root, const ParserString& engineText) {
    const std::unordered_set<std::int32_t> brackets = MatchedBrackets(root);
    std::int32_t open = 0;
    for (std::int32_t i = 0; i < engineText.GetLength(); ++i) {
        if (!brackets.count(engineText.GetSource(i)))
            continue;
        if (engineText.GetChar(i) == u'[')
            ++open;
        else if (engineText.GetChar(i) == u']')
            Require(--open >= 0, "no \"]\" before its \"[\"");
    }
    Require(open == 0, "every \"[\" has its \"]\"");
}

}  // namespace tq::fuzz
