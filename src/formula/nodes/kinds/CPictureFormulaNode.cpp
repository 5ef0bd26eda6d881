/*
 * Lets a bitmap stand in a formula row as one element, and inserts such elements at the caret. A
 * node shares ownership of an immutable image; SetImage alone decides whether there is one, and a
 * node without one measures empty and draws nothing. Measure gives the box its size from the
 * image, and the baseline and the drawing position then follow from that box. InsertPicture has
 * the node made first, fills it, and then picks its place in the row from the kind of caret stop.
 */
#include "formula/nodes/kinds/CPictureFormulaNode.h"

#include <optional>

#include "formula/nodes/NodeTree.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/edit/InsertSteps.h"
#include "platform/gfx/Graphics.h"

namespace tq {

CPictureFormulaNode::CPictureFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    type_ = NODE_TYPE_PICTURE;
}

CPictureFormulaNode::CPictureFormulaNode() {
    type_ = NODE_TYPE_PICTURE;
}

void CPictureFormulaNode::SetImage(const ArgbImage& image) {
    // Both factors are widened before multiplying, so that a large size cannot overflow 32 bits. A
    // 3 by 2 image needs exactly 6 pixels.
    const bool whole = image.width > 0 && image.height > 0 &&
                       image.pixels.size() == static_cast<std::size_t>(image.width) *
                                                  static_cast<std::size_t>(image.height);
    if (!whole) {
        image_.reset();
        pixelWidth_ = 0;
        pixelHeight_ = 0;
        return;
    }
    image_ = std::make_shared<const ArgbImage>(image);
    pixelWidth_ = image.width;
    pixelHeight_ = image.height;
}

void CPictureFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    if (image_)
        graphics.DrawImage(*image_, gfx::Point{own_.left.RoundPixels(), own_.top.RoundPixels()});
}

void CPictureFormulaNode::CalcBaseline() {
    // A baseline as deep as the box is high puts the bottom edge on the row's baseline.
    if (image_)
        baseline_ = own_.Height();
}

void CPictureFormulaNode::Measure(const gfx::TextMetrics&) {
    own_ = image_ ? LayoutBox{{}, {}, Px(image_->width), Px(image_->height)} : LayoutBox{};
}

void CPictureFormulaNode::Arrange(const gfx::TextMetrics&) {
    // No children to place: own_ is taken with the size Measure gave it.
    UpdateBounds();
}

std::unique_ptr<CFormulaNode> CPictureFormulaNode::Clone(NodeTree* tree) const {
    std::unique_ptr<CFormulaNode> copy = CFormulaNode::Clone(tree);
    auto& picture = static_cast<CPictureFormulaNode&>(*copy);
    picture.image_ = image_;
    picture.pixelWidth_ = pixelWidth_;
    picture.pixelHeight_ = pixelHeight_;
    return copy;
}

std::unique_ptr<CFormulaNode> InsertPicture(FormulaCaret* caret, CFormulaNode** newNode,
                                            CFormulaNode** oldParent, CaretSnapshot* snapshot,
                                            const ArgbImage* image) {
    std::optional<StructureInsert> in =
        BeginStructure(caret, NODE_TYPE_PICTURE, SelectionUse::Ignored);
    if (!in)
        return nullptr;
    const InsertPlace& place = in->place;
    auto* picture = dynamic_cast<CPictureFormulaNode*>(in->node);
    if (!picture)
        return nullptr;
    if (image)
        picture->SetImage(*image);
    NodeRow& row = *in->scope.row;
    const std::int32_t i = in->scope.index;
    // Here the picture takes index i and pushes the caret element to the right, so the caret stays
    // before that element. At character 3 of a text the next branch applies instead, and the
    // picture goes to i + 1.
    if ((place.kind == CARET_IN_TEXT && place.charIndex == 0) || place.kind == CARET_BEFORE ||
        place.node->IsEmptyPlaceholder()) {
        row.InsertAt(std::move(in->made), i);
        PlaceCaret(snapshot, place, in->scope.node, CARET_BEFORE);
    } else if (place.kind == CARET_IN_TEXT) {
        // After the whole text: a picture never splits one.
        row.InsertAt(std::move(in->made), i + 1);
        PlaceCaretAfter(snapshot, place, picture);
    } else if (place.kind == CARET_AFTER) {
        row.InsertAt(std::move(in->made), i + 1);
        PlaceCaret(snapshot, place, picture, CARET_AFTER);
    } else {
        return nullptr;
    }
    return in->Finish(oldParent, newNode);
}

}  // namespace tq
