#pragma once
// The value of a hovered part of a formula, which the result tooltip shows:
// a formula of its own (the preview key) holding one automatic result that
// the engine calculates from the hovered elements' text, placed for the
// engine where the hovered formula stands, so that it sees that formula's
// definitions and units. The tooltip asks for it over a node, is shown it
// again when its result arrives, and has it withdrawn when it hides. GUI
// thread; the window lock is never held while the tooltip is told anything.

#include <cstdint>
#include <memory>
#include <optional>

#include "formula/tree/CFormulaTree.h"
#include "formula/window/WindowInput.h"
#include "platform/WindowMessageTable.h"
#include "platform/WindowMessages.h"

namespace tq {

class CAutoAdvanceFormulaNode;
class FormulaWindowState;

class ResultPreview {
public:
    // The window must outlive the preview.
    ResultPreview(FormulaWindowState& window, const WindowInput& input);
    ~ResultPreview();
    ResultPreview(const ResultPreview&) = delete;
    ResultPreview& operator=(const ResultPreview&) = delete;

    // The tooltip's question about a client point: whether a node is there.
    // The node found becomes the target of the next request.
    bool HitTestNode(gfx::Point point);
    const std::optional<NodeHit>& GetTarget() const { return target_; }

    // The preview's messages: the tooltip's request and its hiding, and a
    // result notice for the preview key. True when the message was one of
    // them (the window is then drawn again); others are left alone.
    bool Handle(const WindowMessage& message);

    // The target's elements calculated and the tooltip shown; the tooltip
    // hidden when the target is gone.
    void OnPreviewResult();
    // The preview's expression withdrawn from the engine.
    void OnCancelPreview();
    // The preview laid out with what the engine holds, and the tooltip
    // shown again around it when it is shown.
    void OnPreviewNotice();

    // The formula the tooltip draws.
    const CFormulaTree& GetTree() const { return *tree_; }
    std::int32_t GetNodeId() const { return nodeId_; }

private:
    // The preview's node with the settings' options of the four number
    // types. Under the window lock.
    CAutoAdvanceFormulaNode* PreparedNode();

    FormulaWindowState& window_;
    const WindowInput& input_;
    std::unique_ptr<CFormulaTree> tree_;
    std::int32_t nodeId_ = 0;
    std::optional<NodeHit> target_;
};

}  // namespace tq
