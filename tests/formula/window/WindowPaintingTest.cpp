/*
 * Checks what one paint of a formula window draws, by comparing a recorded list of drawing calls
 * with calls built by hand, and when a back buffer is reused. The fixture lays out two formulas,
 * paints through PaintFormulaWindow and hands back the record. A formula is drawn into a numbered
 * picture, which is then copied to the window, so the picture numbers of a second paint tell what
 * was redrawn and what was kept. The buffer test needs no window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/window/FormulaPlacement.h"
#include "formula/window/WindowFixture.h"
#include "formula/window/WindowPainting.h"
#include "platform/gfx/RecordingGraphics.h"

namespace tq {
namespace {

using gfx::CallKind;
using gfx::DrawCall;

// One paint of a 400 x 300 window on fake metrics.
class WindowPaintingTest : public test::WindowFixture {
protected:
    // The document comes first: the caret goes into its formula 0, between "a" and "b".
    void SetUp() override {
        Document({u"ab", u"c"});
        placement_.Resize(400, 300);
        PlaceCaret(0, CARET_IN_TEXT, 1);
    }
    // Clears the record but not the picture numbering: after pictures 1 and 2, the next new
    // picture is 3, even in a later paint.
    std::vector<DrawCall> Paint(bool withCaret) {
        graphics_.ClearCalls();
        PaintFormulaWindow(window_, graphics_, 400, 300, withCaret);
        return graphics_.Calls();
    }

    // Surface 0 is the window; another number is the picture that a Create call made under it.
    static DrawCall Fill(int surface, gfx::Argb colour, gfx::RectF rect) {
        DrawCall call{.kind = CallKind::FillRectangle, .surface = surface, .colour = colour};
        call.rect = rect;
        return call;
    }
    static DrawCall Create(int picture, double width, double height) {
        DrawCall call{.kind = CallKind::CreatePicture, .rect = {0, 0, width, height}};
        call.picture = picture;
        return call;
    }
    // A text's characters drawn in one call, each at its left from x.
    static DrawCall Text(int surface, std::u16string text, double x, std::vector<double> lefts) {
        DrawCall call{.kind = CallKind::DrawString, .surface = surface, .colour = 0xFF0000FF};
        call.from = {x, 1};
        call.text = std::move(text);
        call.font = gfx::Font{u"Times New Roman", 12, gfx::Font::kRegular};
        call.lefts = std::move(lefts);
        return call;
    }
    static DrawCall Copy(int picture, gfx::RectF rect) {
        DrawCall call{.kind = CallKind::DrawPicture, .rect = rect};
        call.picture = picture;
        return call;
    }
    static DrawCall Line(gfx::PointF from, gfx::PointF to) {
        DrawCall call{.kind = CallKind::DrawLine, .colour = 0xFF000000};
        call.from = from;
        call.to = to;
        return call;
    }

    gfx::RecordingGraphics graphics_{metrics_};
    FormulaPlacement placement_{window_};
};

// Picture widths are 6 px a character plus 7: 19 for "ab", 13 for "c". The caret's x is the
// formula's left 5, the text's inset 3 and 6 for "a", so 14. The line under it reaches from 7 to
// 21, one px past the text's 8 to 20 at both ends.
TEST_F(WindowPaintingTest, BackgroundFormulasAtTheirPlacesAndTheCaret) {
    const std::vector<DrawCall> expected{
        Fill(0, 0xFFFFFFFF, {0, 0, 400, 300}),
        // "ab" at (5, 5); "c" 5 px below its 22 px
        Create(1, 19, 22),
        Fill(1, 0xFFFFFFFF, {0, 0, 19, 22}),
        Text(1, u"ab", 3, {0, 6}),
        Copy(1, {5, 5, 19, 22}),
        Create(2, 13, 22),
        Fill(2, 0xFFFFFFFF, {0, 0, 13, 22}),
        Text(2, u"c", 3, {0}),
        Copy(2, {5, 28, 13, 22}),
        // the caret between a and b, the current element's frame under it
        Line({14, 4}, {14, 24}),
        Line({7, 24}, {21, 24}),
    };
    EXPECT_EQ(Paint(true), expected);
}

TEST_F(WindowPaintingTest, TheHiddenCaretAndAnUnchangedFormulaCostOnlyACopy) {
    Paint(true);
    const std::vector<DrawCall> calls = Paint(false);
    // The window's ground, then create, fill, text and copy for the caret's formula, then a lone
    // copy for the other.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls.front(), Fill(0, 0xFFFFFFFF, {0, 0, 400, 300}));
    EXPECT_EQ(calls[4], Copy(3, {5, 5, 19, 22}))
        << "the caret's formula is drawn anew, so that the caret leaves with the blink";
    EXPECT_EQ(calls[5], Copy(2, {5, 28, 13, 22})) << "the other formula's picture is kept";
}

TEST_F(WindowPaintingTest, TheBackgroundColourFillsTheWindowAndTheFormulas) {
    window_.GetSettings()->BackgroundColor = Rgb(0x10, 0x20, 0x30);
    Formula(1).MarkRestyled();
    Formula(1).SetDirty();
    const std::vector<DrawCall> calls = Paint(false);
    EXPECT_EQ(calls.front(), Fill(0, 0xFF102030, {0, 0, 400, 300}));
    ASSERT_GE(calls.size(), 3u);
    // Call 0 fills the window and call 1 creates the first picture, so call 2 is that picture's
    // own fill.
    EXPECT_EQ(calls[2].colour, 0xFF102030u) << "the formula's picture on the same ground";
    EXPECT_FALSE(Formula(1).IsRestyled()) << "painted: the restyle mark goes";
}

TEST_F(WindowPaintingTest, NothingOutsideTheVisibleListIsPainted) {
    // "ab" reaches from y 5 to 27 and "c" starts at 28, below a height of 20. Paint still passes
    // 300, so the visible list decides what is left out, not the painted size.
    placement_.Resize(400, 20);
    ASSERT_EQ(window_.GetVisibleFormulas().size(), 1u);
    for (const DrawCall& call : Paint(false))
        EXPECT_NE(call.text, u"c");
}

TEST(WindowBackBufferTest, KeptWhileTheSizeStaysAndMadeAnewForANewSize) {
    WindowBackBuffer buffer;
    // A zero or negative side is refused and counts no generation: the first good size still gets
    // 1.
    EXPECT_FALSE(buffer.Ensure(0, 300));
    EXPECT_FALSE(buffer.Ensure(400, -1));
    ASSERT_TRUE(buffer.Ensure(400, 300));
    EXPECT_EQ(buffer.GetGeneration(), 1);
    EXPECT_EQ(buffer.Image().pixels.size(), 400u * 300u);
    // A marker pixel: it would be lost if the second Ensure cleared or replaced the image.
    buffer.Image().pixels[0] = 0xFF123456;
    ASSERT_TRUE(buffer.Ensure(400, 300));
    EXPECT_EQ(buffer.GetGeneration(), 1);
    EXPECT_EQ(buffer.Image().pixels[0], 0xFF123456u) << "kept across paints";
    ASSERT_TRUE(buffer.Ensure(500, 300));
    EXPECT_EQ(buffer.GetGeneration(), 2);
    EXPECT_EQ(buffer.Image().width, 500);
    EXPECT_EQ(buffer.Image().pixels.size(), 500u * 300u);
}

}  // namespace
}  // namespace tq
