#include "formula/nodes/caret/CaretStop.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/FormulaHost.h"
#include "formula/nodes/NodeTree.h"

namespace tq {

void CaretStop::ComputeCaretLine() {
    if (!node_)
        return;
    const LayoutBox& subtree = node_->GetSubtreeRect();
    const LayoutBox& own = node_->GetOwnRect();
    switch (kind_) {
        case CARET_BEFORE:
            caretLine_ = {subtree.left, subtree.top, subtree.left, subtree.bottom};
            break;
        case CARET_AFTER:
            caretLine_ = {subtree.right, subtree.top, subtree.right, subtree.bottom};
            break;
        case CARET_ON_GLYPH:
            caretLine_ = own;
            break;
        case CARET_IN_TEXT: {
            // A stop lives from one layout of its formula to the next, and
            // its node's text and font change only with a layout: the box
            // it took once serves every later placement of the formula.
            if (measuredLength_ != node_->GetTextLength()) {
                NodeTree* tree = node_->GetTree();
                FormulaHost* window = tree ? tree->GetHost() : nullptr;
                if (!window ||
                    !node_->GetCharBox(window->GetTextMetrics(), charIndex_, &charBox_, true))
                    return;
                measuredLength_ = node_->GetTextLength();
            }
            const LayoutUnit x =
                own.left + (charIndex_ == node_->GetTextLength() ? charBox_.right : charBox_.left);
            caretLine_ = {x, own.top, x, own.bottom};
            break;
        }
        default:
            break;
    }
}

CaretStop* CaretStopList::Add(const CaretStop& stop) {
    // After the put-off stops, as if they had been built at the layout.
    Stops();
    CaretStop* added = &storage_.emplace_back(stop);
    added->ComputeCaretLine();
    nodesWithStops_.Insert(added->GetNode());
    stops_.push_back(added);
    return added;
}

CaretStop* CaretStopList::GetAt(std::int32_t index) const {
    const std::vector<CaretStop*>& stops = Stops();
    if (index < 0 || static_cast<std::size_t>(index) >= stops.size())
        return nullptr;
    return stops[static_cast<std::size_t>(index)];
}

std::int32_t CaretStopList::IndexOf(const CaretStop* stop) const {
    const std::vector<CaretStop*>& stops = Stops();
    for (std::size_t i = 0; i < stops.size(); ++i)
        if (stops[i] == stop)
            return static_cast<std::int32_t>(i);
    return -1;
}

CaretStop* CaretStopList::FindStop(const CFormulaNode* node, std::int32_t kind,
                                   std::int32_t charIndex) const {
    for (const auto& stop : Stops())
        if (stop->GetNode() == node && stop->GetKind() == kind && stop->GetCharIndex() == charIndex)
            return stop;
    return nullptr;
}

CaretStop* CaretStopList::FindStopById(std::int32_t nodeId, std::int32_t kind,
                                       std::int32_t charIndex) const {
    for (const auto& stop : Stops())
        if (stop->GetNode() && stop->GetNode()->GetNodeId() == nodeId && stop->GetKind() == kind &&
            stop->GetCharIndex() == charIndex)
            return stop;
    return nullptr;
}

void CaretStopList::RemoveNodes(const std::unordered_set<const CFormulaNode*>& nodes) {
    // Put-off stops are built from the nodes there are then; only their
    // root's going leaves nothing to build them from.
    if (deferred_.root) {
        if (nodes.count(deferred_.root) != 0)
            deferred_ = {};
        return;
    }
    bool any = false;
    for (const CFormulaNode* node : nodes)
        any = nodesWithStops_.Erase(node) || any;
    if (any)
        std::erase_if(stops_, [&](const auto& stop) { return nodes.count(stop->GetNode()) != 0; });
}

void CaretStopList::Clear() {
    deferred_ = {};
    stops_.clear();
    nodesWithStops_.Clear();
    storage_.clear();
}

void CaretStopList::Defer(CFormulaNode& root, FormulaHost& host, std::int32_t formulaKey) {
    Clear();
    deferred_ = {&root, &host, formulaKey};
}

void CaretStopList::BuildDeferred() const {
    const Deferred deferred = std::exchange(deferred_, {});
    // The formula may have left the window, or taken another root, since its
    // layout: then there is nothing of it for the caret to stand on.
    const NodeTree* tree = deferred.host->FindFormula(deferred.formulaKey);
    if (!tree || tree->GetRoot() != deferred.root)
        return;
    // The nodes append to this list, the one their caret keeps for the key.
    deferred.root->BuildCaretStops(nullptr, nullptr);
    UnlinkTextEnds();
}

std::size_t CaretStopList::NodeSet::Home(const CFormulaNode* node) const {
    const auto bits = reinterpret_cast<std::uintptr_t>(node) >> 4;
    return static_cast<std::size_t>(bits * 0x9E3779B97F4A7C15ull) & (slots_.size() - 1);
}

std::size_t CaretStopList::NodeSet::Find(const CFormulaNode* node) const {
    std::size_t i = Home(node);
    while (slots_[i] && slots_[i] != node)
        i = (i + 1) & (slots_.size() - 1);
    return i;
}

void CaretStopList::NodeSet::Insert(const CFormulaNode* node) {
    if (!node)
        return;
    if (2 * (count_ + 1) > slots_.size())
        Grow();
    const std::size_t i = Find(node);
    if (slots_[i])
        return;
    slots_[i] = node;
    ++count_;
}

bool CaretStopList::NodeSet::Erase(const CFormulaNode* node) {
    if (!node || count_ == 0)
        return false;
    std::size_t i = Find(node);
    if (!slots_[i])
        return false;
    slots_[i] = nullptr;
    --count_;
    // The entries after it in its run move back where a search finds them.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t j = (i + 1) & mask; slots_[j]; j = (j + 1) & mask) {
        const std::size_t home = Home(slots_[j]);
        // Stays when its home lies cyclically in (i, j].
        if (i <= j ? (i < home && home <= j) : (i < home || home <= j))
            continue;
        slots_[i] = std::exchange(slots_[j], nullptr);
        i = j;
    }
    return true;
}

void CaretStopList::NodeSet::Clear() {
    std::fill(slots_.begin(), slots_.end(), nullptr);
    count_ = 0;
}

void CaretStopList::NodeSet::Grow() {
    std::vector<const CFormulaNode*> old = std::exchange(
        slots_, std::vector<const CFormulaNode*>(std::max<std::size_t>(16, slots_.size() * 2)));
    count_ = 0;
    for (const CFormulaNode* node : old)
        if (node)
            Insert(node);
}

void CaretStopList::UnlinkTextEnds() const {
    for (const auto& stop : stops_) {
        const CFormulaNode* node = stop->GetNode();
        if (!node || node->IsEmptyPlaceholder() ||
            (node->GetType() != NODE_TYPE_EDIT_STRING && node->GetType() != NODE_TYPE_TEXT_STRING))
            continue;
        if (stop->GetKind() != CARET_BEFORE && stop->GetKind() != CARET_AFTER)
            continue;
        // A row beside the chain points out to its neighbours without
        // their pointing back: only links to this stop are rerouted.
        CaretStop* prev = stop->GetPrev();
        CaretStop* next = stop->GetNext();
        if (prev && prev->GetNext() == stop)
            prev->SetNext(next);
        if (next && next->GetPrev() == stop)
            next->SetPrev(prev);
    }
}

void CaretStopList::UpdateCaretLines() const {
    for (const auto& stop : stops_)
        stop->ComputeCaretLine();
}

}  // namespace tq
