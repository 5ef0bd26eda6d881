#include "formula/nodes/caret/CaretStop.h"

#include <algorithm>

#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/FormulaHost.h"
#include "formula/nodes/NodeTree.h"

namespace tq {

void CaretStop::ComputeCaretLine() {
    if (!node_)
        return;
    const NodeRect& subtree = node_->GetSubtreeRect();
    const NodeRect& own = node_->GetOwnRect();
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
            const std::int32_t x =
                own.left + (charIndex_ == node_->GetTextLength() ? charBox_.right : charBox_.left);
            caretLine_ = {x, own.top, x, own.bottom};
            break;
        }
        default:
            break;
    }
}

CaretStop* CaretStopList::Add(const CaretStop& stop) {
    CaretStop* added = &storage_.emplace_back(stop);
    added->ComputeCaretLine();
    ++stopsPerNode_[added->GetNode()];
    stops_.push_back(added);
    return added;
}

CaretStop* CaretStopList::GetAt(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= stops_.size())
        return nullptr;
    return stops_[static_cast<std::size_t>(index)];
}

std::int32_t CaretStopList::IndexOf(const CaretStop* stop) const {
    for (std::size_t i = 0; i < stops_.size(); ++i)
        if (stops_[i] == stop)
            return static_cast<std::int32_t>(i);
    return -1;
}

CaretStop* CaretStopList::FindStop(const CFormulaNode* node, std::int32_t kind,
                                   std::int32_t charIndex) const {
    for (const auto& stop : stops_)
        if (stop->GetNode() == node && stop->GetKind() == kind && stop->GetCharIndex() == charIndex)
            return stop;
    return nullptr;
}

CaretStop* CaretStopList::FindStopById(std::int32_t nodeId, std::int32_t kind,
                                       std::int32_t charIndex) const {
    for (const auto& stop : stops_)
        if (stop->GetNode() && stop->GetNode()->GetNodeId() == nodeId && stop->GetKind() == kind &&
            stop->GetCharIndex() == charIndex)
            return stop;
    return nullptr;
}

void CaretStopList::RemoveNodes(const std::unordered_set<const CFormulaNode*>& nodes) {
    bool any = false;
    for (const CFormulaNode* node : nodes)
        any = stopsPerNode_.erase(node) != 0 || any;
    if (any)
        std::erase_if(stops_, [&](const auto& stop) { return nodes.count(stop->GetNode()) != 0; });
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
