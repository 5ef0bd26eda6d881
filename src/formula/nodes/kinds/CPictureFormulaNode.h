#pragma once
// A picture standing in a formula row as one element: drawn at its natural
// size on the row's baseline, without caret stops, outside the calculation.
// Also its insertion at the caret.

#include <cstdint>
#include <memory>

#include "formula/nodes/CNodeKind.h"
#include "platform/ArgbImage.h"

namespace tq {

class CaretSnapshot;
class FormulaCaret;

class CPictureFormulaNode : public CNodeKind<CPictureFormulaNode> {
public:
    CPictureFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CPictureFormulaNode();

    // Keeps a copy of an image whose pixels fill its size; any other image
    // leaves the node empty.
    void SetImage(const ArgbImage& image);
    // Null when the node holds none.
    const ArgbImage* GetImage() const { return image_.get(); }
    std::int32_t GetPixelWidth() const { return pixelWidth_; }
    std::int32_t GetPixelHeight() const { return pixelHeight_; }

    void DrawSelf(gfx::Graphics& graphics) override;
    // The picture stands on the baseline.
    void CalcBaseline() override;
    // The image's size; empty without one.
    void Measure(const gfx::TextMetrics& metrics) override;
    void Arrange(const gfx::TextMetrics& metrics) override;
    // The copy shares the image, which nothing changes once it is set.
    std::unique_ptr<CFormulaNode> Clone(NodeTree* tree) const override;

private:
    std::shared_ptr<const ArgbImage> image_;
    std::int32_t pixelWidth_ = 0;
    std::int32_t pixelHeight_ = 0;
};

// Puts a picture of the image (none: an empty picture) before or after the
// caret element, never into a text; a selection stays as it is.
std::unique_ptr<CFormulaNode> InsertPicture(FormulaCaret* caret, CFormulaNode** newNode,
                                            CFormulaNode** oldParent, CaretSnapshot* snapshot,
                                            const ArgbImage* image);

}  // namespace tq
