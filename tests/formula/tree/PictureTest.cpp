/*
 * Checks how a picture node measures, paints, copies its image and enters a formula. The fixture
 * puts nodes into the main row, and the tests lay the tree out before they read rectangles or
 * paint it. Painting goes either to a recorder, whose calls are compared, or to a small image
 * whose pixels are probed. Two tables drive the parameterised cases: images that leave the picture
 * empty, and carets at which an insertion must give a certain row and a certain new caret.
 */
#include <gtest/gtest.h>

#include "StructureFixture.h"
#include "formula/nodes/kinds/CPictureFormulaNode.h"
#include "platform/gfx/QtBackend.h"
#include "platform/gfx/RecordingGraphics.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using CaretAt = test::EditFixture::CaretAt;

// One opaque colour throughout, so a single probed pixel tells picture from background. Both
// factors are widened before they are multiplied, which keeps the product out of int; 4 by 3 gives
// 12 pixels.
ArgbImage Filled(int width, int height) {
    return ArgbImage{
        width, height,
        std::vector<std::uint32_t>(
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF336699u)};
}

class PictureTest : public test::StructureFixture {
protected:
    // The returned pointer is only borrowed: the row owns the node after Append, so the pointer
    // must not be used once DeleteAll has run. No layout happens here, and callers run Relayout
    // before they read the geometry.
    CPictureFormulaNode* AddPicture(NodeRow& row, const ArgbImage& image) {
        std::unique_ptr<CFormulaNode> node =
            tree_->CreateNode(row.GetOwner(), NODE_TYPE_PICTURE, 0);
        auto* picture = static_cast<CPictureFormulaNode*>(node.get());
        picture->SetImage(image);
        row.Append(std::move(node));
        return picture;
    }
    bool InsertImage(const ArgbImage* image) {
        return Run([&](FormulaCaret* caret, CFormulaNode** created, CFormulaNode** oldParent,
                       CaretSnapshot* snapshot) {
            return InsertPicture(caret, created, oldParent, snapshot, image);
        });
    }
    // The image calls of a paint of the whole formula.
    std::vector<gfx::DrawCall> PaintedImages() {
        gfx::RecordingGraphics target(host_.metrics);
        tree_->Paint(target, 0xFFFFFF);
        std::vector<gfx::DrawCall> images;
        for (const gfx::DrawCall& call : target.Calls())
            if (call.kind == gfx::CallKind::DrawImage)
                images.push_back(call);
        return images;
    }
};

TEST_F(PictureTest, StandsOnTheBaseline) {
    MainRow().DeleteAll();
    Fill(MainRow(), u"a");
    CPictureFormulaNode* picture = AddPicture(MainRow(), Filled(40, 30));
    Relayout();
    EXPECT_EQ(picture->GetOwnRect().Width(), 40);
    EXPECT_EQ(picture->GetOwnRect().Height(), 30);
    // The baseline equals the whole height, so nothing of the picture hangs below the line of
    // text.
    EXPECT_EQ(picture->GetBaseline(), Px(30));
    EXPECT_EQ(picture->GetPixelWidth(), 40);
    EXPECT_EQ(picture->GetPixelHeight(), 30);
    const CFormulaNode* text = At(0);
    EXPECT_EQ(picture->GetOwnRect().bottom, text->GetSubtreeRect().top + text->GetBaseline())
        << "the bottom edge on the text's baseline";
    EXPECT_EQ(EngineText(), u" a ") << "no part of the calculation";

    const std::vector<gfx::DrawCall> images = PaintedImages();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].rect.width, 40);
    EXPECT_EQ(images[0].rect.height, 30);
}

TEST_F(PictureTest, ItsPixelsReachTheScreen) {
    MainRow().DeleteAll();
    CPictureFormulaNode* picture = AddPicture(MainRow(), Filled(4, 3));
    Relayout();
    ArgbImage screen{30, 20, std::vector<std::uint32_t>(30 * 20, 0xFF000000u)};
    gfx::ImageGraphics target(screen);
    tree_->Paint(target, Rgb(255, 255, 255));
    // Drawn one pixel below its place, as every glyph is.
    const NodeRect own = picture->GetOwnRect().RoundedPixels();
    // With the shift of one pixel the 4 by 3 picture fills columns left to left + 3 and rows top +
    // 1 to top + 3. The first two probes are its opposite corners, the other two lie in the
    // columns just outside.
    EXPECT_EQ(screen.Pixel(own.left, own.top + 1), 0xFF336699u);
    EXPECT_EQ(screen.Pixel(own.left + 3, own.top + 3), 0xFF336699u);
    EXPECT_EQ(screen.Pixel(own.left - 1, own.top + 1), 0xFFFFFFFFu) << "background";
    EXPECT_EQ(screen.Pixel(own.left + 4, own.top + 1), 0xFFFFFFFFu);
}

TEST_F(PictureTest, AClonesImageOutlivesTheOriginal) {
    MainRow().DeleteAll();
    AddPicture(MainRow(), Filled(40, 30));
    Relayout();
    std::unique_ptr<CFormulaNode> copy = At(0)->Clone(nullptr);
    // Deleting the original before the copy is read shows that the copy does not depend on the
    // node it came from.
    MainRow().DeleteAll();
    auto& picture = static_cast<CPictureFormulaNode&>(*copy);
    ASSERT_NE(picture.GetImage(), nullptr);
    EXPECT_EQ(*picture.GetImage(), Filled(40, 30));
    EXPECT_EQ(picture.GetPixelWidth(), 40);
    // The copy stands in no row, so laying out the tree would not reach it and it has to be
    // measured directly before it draws.
    picture.Measure(host_.metrics);
    gfx::RecordingGraphics graphics;
    picture.DrawSelf(graphics);
    ASSERT_EQ(graphics.Calls().size(), 1u);
    EXPECT_EQ(graphics.Calls()[0].rect, gfx::RectF(0, 0, 40, 30));
}

struct BadImageCase {
    const char* what;
    ArgbImage image;
};
// The negative case is the subtle one: -2 times -3 is 6, which matches its six pixels, so
// comparing the count with the product would not be enough. The last one claims 400,000,000 pixels
// and holds three.
const BadImageCase kBadImageCases[] = {
    {"no size", ArgbImage{}},
    {"no height", ArgbImage{40, 0, {}}},
    {"a negative size", ArgbImage{-2, -3, {1, 2, 3, 4, 5, 6}}},
    {"a size its pixels do not fill", ArgbImage{20000, 20000, {1, 2, 3}}},
};

class BadImageTest : public PictureTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(BadImageTest, BadImagesLeaveAnEmptyPicture) {
    const BadImageCase& c = kBadImageCases[GetParam()];
    MainRow().DeleteAll();
    Fill(MainRow(), u"a");
    CPictureFormulaNode* picture = AddPicture(MainRow(), c.image);
    picture->SetBaseline(Px(5));
    Relayout();
    EXPECT_EQ(picture->GetImage(), nullptr) << c.what;
    EXPECT_TRUE(picture->GetOwnRect().IsEmpty()) << c.what;
    EXPECT_EQ(picture->GetPixelWidth(), 0) << c.what;
    EXPECT_TRUE(PaintedImages().empty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Image, BadImageTest, test::Rows(kBadImageCases),
                         test::RowNames(kBadImageCases,
                                        [](const BadImageCase& c) { return std::string(c.what); }));

TEST_F(PictureTest, PicturesBeyondAPictureSizeLayOutButAreNotCached) {
    // Long but cheap images: the formula's height passes the cached
    // picture's bounds, its width stays inside them.
    struct Case {
        int width;
        int height;
        bool painted;
    } cases[] = {
        {20000, 1, true},
        {1, 70000, false},
    };
    for (const Case& c : cases) {
        MainRow().DeleteAll();
        CPictureFormulaNode* picture = AddPicture(MainRow(), Filled(c.width, c.height));
        Relayout();
        EXPECT_EQ(picture->GetOwnRect().Width(), c.width);
        EXPECT_EQ(picture->GetOwnRect().Height(), c.height);
        gfx::RecordingGraphics target(host_.metrics);
        tree_->Paint(target, 0xFFFFFF);
        ASSERT_FALSE(target.Calls().empty());
        EXPECT_EQ(target.Calls()[0].kind, gfx::CallKind::CreatePicture);
        // The creation is recorded even when no picture comes of it, and the width of its
        // rectangle tells the two cases apart: above zero for 20000 by 1, not for 1 by 70000.
        EXPECT_EQ(target.Calls()[0].rect.width > 0, c.painted) << c.width << " by " << c.height;
    }
}

// The caret is placed by the index of an element in the main row, its kind and a character index,
// which is -1 where the caret is not inside a text. An underscore in the texts is an empty place.
struct InsertionCase {
    const char* what;
    std::u16string_view formula;
    std::int32_t element;
    std::int32_t kind;
    std::int32_t charIndex;
    std::int32_t selected;
    std::u16string_view result;
    CaretAt caret;
};
// A text is not split. With the caret after the first character of abc the picture goes behind the
// whole text and the caret moves on to the start of d; with the caret at character 0 it goes in
// front. A selection is neither replaced nor enclosed.
const InsertionCase kInsertionCases[] = {
    {"inside a text after its first character",
     u"abc d",
     0,
     CARET_IN_TEXT,
     1,
     0,
     u"abc pic d",
     {u"d", CARET_IN_TEXT, 0}},
    {"inside a text at its end",
     u"abc",
     0,
     CARET_IN_TEXT,
     3,
     0,
     u"abc pic",
     {u"pic", CARET_AFTER, -1}},
    {"at the start of a text",
     u"abc",
     0,
     CARET_IN_TEXT,
     0,
     0,
     u"pic abc",
     {u"abc", CARET_IN_TEXT, 0}},
    {"into an empty formula", u"_", 0, CARET_BEFORE, -1, 0, u"pic _", {u"_", CARET_BEFORE, -1}},
    {"after the last element",
     u"a b",
     1,
     CARET_AFTER,
     -1,
     0,
     u"a b pic",
     {u"pic", CARET_AFTER, -1}},
    {"with a selection, which stays",
     u"a b",
     0,
     CARET_BEFORE,
     -1,
     2,
     u"pic a b",
     {u"a", CARET_IN_TEXT, 0}},
};

class PictureInsertionTest : public PictureTest,
                             public ::testing::WithParamInterface<std::size_t> {};

TEST_P(PictureInsertionTest, Insertions) {
    const ArgbImage image = Filled(4, 3);
    const InsertionCase& c = kInsertionCases[GetParam()];
    Build(c.formula);
    PlaceCaret(At(c.element), c.kind, c.charIndex, c.selected);
    ASSERT_TRUE(InsertImage(&image)) << c.what;
    EXPECT_EQ(Dump(), c.result) << c.what;
    EXPECT_EQ(Caret(), c.caret) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Inserted, PictureInsertionTest, test::Rows(kInsertionCases),
                         test::RowNames(kInsertionCases, [](const InsertionCase& c) {
                             return std::string(c.what);
                         }));

TEST_F(PictureTest, InsertedByTypeWithoutAnImage) {
    Build(u"a");
    PlaceCaret(At(0), CARET_IN_TEXT, 1);
    CFormulaNode* created = nullptr;
    CFormulaNode* oldParent = nullptr;
    CaretSnapshot snapshot;
    // The insertion hands back a clone, and created points at the new picture. Apply then takes
    // the clone with the old parent and the snapshot to put the change into the formula.
    std::unique_ptr<CFormulaNode> clone =
        tree_->InsertByType(NODE_TYPE_PICTURE, &created, &oldParent, &snapshot);
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetType(), NODE_TYPE_PICTURE);
    EXPECT_EQ(static_cast<CPictureFormulaNode*>(created)->GetImage(), nullptr);
    ASSERT_TRUE(Apply(std::move(clone), oldParent, snapshot));
    EXPECT_EQ(Dump(), u"a pic");
    EXPECT_TRUE(PaintedImages().empty());
    EXPECT_TRUE(tree_->CheckShape().IsSound());

    // On a structure's glyph nothing is inserted.
    MainRow().DeleteAll();
    AddNode(MainRow(), NODE_TYPE_DIVISION, {u"a", u"b"});
    Relayout();
    // The image used here is a good one, so the refusal comes from the caret position alone.
    PlaceCaret(At(0), CARET_ON_GLYPH);
    const ArgbImage image = Filled(2, 2);
    EXPECT_FALSE(InsertImage(&image));
}

}  // namespace
}  // namespace tq
