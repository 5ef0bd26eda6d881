#pragma once
// The top of every formula: holds the main row, lays it out from the left
// with fixed gaps, owns the formula's cached picture and starts its caret
// stops.

#include <cstdint>
#include <memory>
#include <string>

#include "formula/nodes/CNodeKind.h"
#include "platform/gfx/Graphics.h"

namespace tq {

class CRootFormulaNode : public CNodeKind<CRootFormulaNode> {
public:
    CRootFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CRootFormulaNode();

    // Row 0; null only for a root read without its row.
    NodeRow* GetMainRow() const { return rows_.GetAt(0); }

    void Paint(gfx::Graphics& target, std::int32_t flags, ColorRef background) override;
    // Paints with the picture moved by (dx, dy) from the formula's place.
    void PaintAt(gfx::Graphics& target, std::int32_t flags, ColorRef background, std::int32_t dx,
                 std::int32_t dy);
    void DrawSelf(gfx::Graphics& graphics) override;
    void CalcBaseline() override;
    void Measure(const gfx::TextMetrics& metrics) override;
    void Restructure(std::int32_t* index) override;
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    void Calculate() override;
    void Arrange(const gfx::TextMetrics& metrics) override;
    CFormulaNode* GetReplaceScope() override;
    const NodeShape& GetShape() const override;

    // Set: the next paint draws the picture anew, though nothing it
    // compares has changed (a caret drawn into it, a placeholder emptied).
    std::int32_t GetRepaintRequest() const { return repaintRequest_; }
    void SetRepaintRequest(std::int32_t request) { repaintRequest_ = request; }

private:
    // The picture must be drawn anew: no paint yet, a repaint requested
    // (used up here), or the formula's size, text or selection changed
    // since the last paint.
    bool HasLayoutChanged();

    // Kept from paint to paint while the target can copy it.
    std::unique_ptr<gfx::Picture> picture_;
    // What the last paint drew.
    LayoutBox lastPaintedSubtree_{};
    LayoutBox lastPaintedOwn_{};
    std::u16string lastPaintedText_;
    std::int32_t lastPaintedSelection_ = 0;
    std::int32_t repaintRequest_ = 0;
};

}  // namespace tq
