#include <gtest/gtest.h>

#include <vector>

#include "formula/FormulaFakes.h"
#include "formula/nodes/NodeRow.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/window/OneTextFormula.h"
#include "platform/ArgbImage.h"
#include "platform/gfx/QtBackend.h"

namespace tq {
namespace {

using test::TestNode;

// A few pixel probes of a formula painted on the screen's backend.
TEST(QtPaintTest, AFormulaLandsInTheTargetAtItsPlace) {
    test::FormulaServices services;
    test::FakeHost host(services);
    services.settings->ShowError = 1;
    services.settings->ErrorColor = Rgb(255, 0, 0);
    services.settings->NodeColor = Rgb(0, 0, 255);
    CFormulaTree tree(&host, false);
    CFormulaNode* root = tree.CreateRoot(NODE_TYPE_ROOT);
    auto box = std::make_unique<TestNode>(&tree, 0);
    box->SetBox(12, 10, 5);
    box->SetErrorMark(1);
    root->GetRows().GetAt(0)->Append(std::move(box));
    gfx::QtTextMetrics metrics;
    tree.originX = 10;
    tree.originY = 5;
    tree.Arrange(metrics);

    ArgbImage image{60, 40, std::vector<std::uint32_t>(60 * 40, 0xFF000000)};
    gfx::ImageGraphics screen(image);
    tree.Paint(screen, Rgb(255, 255, 255), 2, 3);
    // The picture covers (12, 8) to (12 + 19, 8 + 14): the formula is 15 by
    // 10 pixels and its picture 4 larger.
    EXPECT_EQ(image.Pixel(11, 8), 0xFF000000u) << "left of the picture";
    EXPECT_EQ(image.Pixel(12, 8), 0xFFFFFFFFu) << "background";
    EXPECT_EQ(image.Pixel(30, 21), 0xFFFFFFFFu);
    EXPECT_EQ(image.Pixel(31, 21), 0xFF000000u) << "right of the picture";
    EXPECT_EQ(image.Pixel(15, 9), 0xFF0000FFu) << "the box's top left, one pixel lower";
    int red = 0;
    for (int y = 18; y < 22; ++y)
        for (int x = 15; x < 28; ++x)
            red += (image.Pixel(x, y) & 0x00FFFFFF) == 0xFF0000 ? 1 : 0;
    EXPECT_GT(red, 0) << "the wave under the box";
}

// A formula keeps its picture from paint to paint, whatever target object
// paints it, and redraws it in the same memory while the size allows: what
// the old picture held never shows.
TEST(QtPaintTest, AKeptPictureIsRedrawnWhole) {
    test::FormulaServices services;
    test::FakeHost host(services);
    auto painted = [](CFormulaTree& tree) {
        ArgbImage image{200, 40, std::vector<std::uint32_t>(200 * 40, 0xFF000000)};
        gfx::ImageGraphics screen(image);
        tree.Paint(screen, Rgb(255, 255, 255));
        return image;
    };
    CFormulaTree edited(&host, false);
    test::FillWithText(edited, u"wwwwwwwwww");
    edited.Relayout(RelayoutReason::Layout);
    painted(edited);
    // Narrower, then wider by less than the room kept, then the same size.
    for (const char16_t* text : {u"iiiiiiiiii", u"wwwwwwwwwww", u"xxxxxxxxxxx"}) {
        edited.GetRoot()->GetRows().GetAt(0)->GetAt(0)->SetText(text);
        edited.Relayout(RelayoutReason::Layout);
        edited.SetDirty();
        CFormulaTree fresh(&host, false);
        test::FillWithText(fresh, text);
        fresh.Relayout(RelayoutReason::Layout);
        EXPECT_EQ(painted(edited), painted(fresh))
            << "at width " << edited.GetRoot()->GetSubtreeRect().Width().ToPixels();
    }
}

}  // namespace
}  // namespace tq
