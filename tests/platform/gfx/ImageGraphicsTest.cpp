#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/QtBackend.h"
#include "platform/gfx/RecordingGraphics.h"

namespace tq::gfx {
namespace {

constexpr Argb kWhite = 0xFFFFFFFF;
constexpr Argb kBlack = 0xFF000000;
constexpr Argb kInk = 0xFF2040C0;

Image Blank(int width, int height, Argb colour = kWhite) {
    Image image(width, height);
    for (Argb& p : image.Pixels())
        p = colour;
    return image;
}

// Runs `draw` on a fresh graphics of the image and ends it.
void Paint(Image& image, const std::function<void(Graphics&)>& draw) {
    ImageGraphics g(image);
    draw(g);
}

int Red(Argb p) {
    return (p >> 16) & 0xFF;
}

TEST(ImageGraphics, FilledRectangleCoversExactlyItsPixels) {
    Image image = Blank(12, 12);
    Paint(image, [](Graphics& g) { g.FillRectangle(kInk, {2, 3, 4, 5}); });
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 8;
            EXPECT_EQ(image.Pixel(x, y), inside ? kInk : kWhite) << x << "," << y;
        }
}

TEST(ImageGraphics, DottedPenLeavesEveryOtherPixelWhereTheSolidPenDrawsAll) {
    for (PenStyle style : {PenStyle::Solid, PenStyle::Dotted}) {
        Image image = Blank(24, 10);
        Paint(image, [&](Graphics& g) { g.DrawLine({kInk, style}, {2, 5}, {20, 5}); });
        for (int x = 3; x < 19; ++x) {
            EXPECT_EQ(image.Pixel(x, 4), kWhite) << x;
            EXPECT_EQ(image.Pixel(x, 6), kWhite) << x;
            const bool on = image.Pixel(x, 5) == kInk;
            const bool nextOn = image.Pixel(x + 1, 5) == kInk;
            if (style == PenStyle::Solid) {
                EXPECT_TRUE(on) << x;
            } else {
                EXPECT_NE(on, nextOn) << x;
            }
        }
    }
}

TEST(ImageGraphics, SmoothLinesOnWholeCoordinatesStayOnePixelWide) {
    Image image = Blank(24, 10);
    Paint(image, [](Graphics& g) {
        g.SetSmoothing(Smoothing::HighQuality);
        g.DrawLine({kBlack}, {2, 5}, {20, 5});
    });
    for (int x = 4; x < 18; ++x) {
        EXPECT_EQ(image.Pixel(x, 5), kBlack) << x;
        EXPECT_EQ(image.Pixel(x, 4), kWhite) << x;
        EXPECT_EQ(image.Pixel(x, 6), kWhite) << x;
    }
}

TEST(ImageGraphics, PathsFillByTheAlternateRuleAndJoinTheirFigures) {
    struct Case {
        const char* what;
        std::function<void(Path&)> build;
        bool centreFilled;
        bool cornerFilled;
    } cases[] = {
        {"a square inside a square is a hole",
         [](Path& p) {
             p.AddRectangle({1, 1, 18, 18});
             p.AddRectangle({6, 6, 8, 8});
         },
         false, true},
        {"two lines joined into one figure enclose the area",
         [](Path& p) {
             p.AddLine({1, 1}, {19, 1});
             p.AddLine({19, 19}, {1, 19});
         },
         true, true},
        {"two lines in separate figures enclose nothing",
         [](Path& p) {
             p.AddLine({1, 1}, {19, 1});
             p.StartFigure();
             p.AddLine({19, 19}, {1, 19});
         },
         false, false},
        {"a closed figure does not join the next",
         [](Path& p) {
             p.AddLine({1, 1}, {19, 1});
             p.CloseFigure();
             p.AddLine({19, 19}, {1, 19});
         },
         false, false},
    };
    for (const Case& c : cases) {
        Path path;
        c.build(path);
        Image image = Blank(20, 20);
        Paint(image, [&](Graphics& g) { g.FillPath(kInk, path); });
        EXPECT_EQ(image.Pixel(10, 10) == kInk, c.centreFilled) << c.what;
        EXPECT_EQ(image.Pixel(3, 3) == kInk, c.cornerFilled) << c.what;
    }
}

TEST(ImageGraphics, ArcsTurnClockwiseOnTheScreen) {
    struct Case {
        double start;
        double sweep;
        bool upper;
    } cases[] = {{180, 180, true}, {0, 180, false}, {180, -180, false}, {0, -180, true}};
    for (const Case& c : cases) {
        Image image = Blank(20, 20);
        Paint(image, [&](Graphics& g) { g.DrawArc({kBlack}, {2, 2, 16, 16}, c.start, c.sweep); });
        EXPECT_EQ(image.Pixel(10, 2) == kBlack, c.upper) << c.start << " " << c.sweep;
        EXPECT_EQ(image.Pixel(10, 18) == kBlack, !c.upper) << c.start << " " << c.sweep;
    }
}

int DifferingPixels(const Image& a, const Image& b) {
    int differing = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            differing += a.Pixel(x, y) != b.Pixel(x, y);
    return differing;
}

// The text drawn whole and drawn one character at a time at its boxes.
std::pair<Image, Image> DrawnBothWays(const Font& font, const std::u16string& text, PointF origin,
                                      int width, int height) {
    Image whole = Blank(width, height);
    Paint(whole, [&](Graphics& g) { g.DrawString(text, font, kBlack, origin); });
    const std::vector<RectF> boxes = QtTextMetrics().CharacterBoxes(font, text);
    Image single = Blank(width, height);
    Paint(single, [&](Graphics& g) {
        for (std::size_t i = 0; i < text.size(); ++i)
            g.DrawString(text.substr(i, 1), font, kBlack,
                         {origin.x + boxes[i].x, origin.y + boxes[i].y});
    });
    return {std::move(whole), std::move(single)};
}

TEST(ImageGraphics, TextIsDrawnInsideItsMeasuredBoxes) {
    const Font font{u"Times New Roman", 20, Font::kRegular};
    const std::u16string text = u"HxH";
    const PointF origin{6, 4};
    const auto [whole, single] = DrawnBothWays(font, text, origin, 80, 40);

    const SizeF size = QtTextMetrics().MeasureString(font, text);
    int inked = 0;
    for (int y = 0; y < whole.Height(); ++y)
        for (int x = 0; x < whole.Width(); ++x) {
            if (whole.Pixel(x, y) == kWhite)
                continue;
            ++inked;
            EXPECT_GE(x, origin.x - 1);
            EXPECT_LE(x, origin.x + size.width + 1);
            EXPECT_GE(y, origin.y - 1);
            EXPECT_LE(y, origin.y + size.height + 1);
        }
    EXPECT_GT(inked, 20);
    EXPECT_EQ(DifferingPixels(whole, single), 0) << "drawn by characters, the text looks the same";
}

TEST(ImageGraphics, LongTextsLookTheSameDrawnWholeOrByCharacters) {
    const Font font{u"Times New Roman", 10, Font::kRegular};
    std::u16string text(300, u'H');
    text += u" 12 + x";
    text += std::u16string(300, u'0');
    const double width = QtTextMetrics().MeasureString(font, text).width;
    const auto [whole, single] = DrawnBothWays(font, text, {2, 2}, static_cast<int>(width) + 4, 20);
    EXPECT_EQ(DifferingPixels(whole, single), 0);
    EXPECT_NE(whole.Pixel(static_cast<int>(width) - 3, 8), kWhite) << "the last digits are drawn";
}

TEST(ImageGraphics, ImagesBlendAtTheirNaturalSize) {
    const Argb pixels[] = {0xFFFF0000, 0x00000000, 0x800000FF, 0xFF00FF00};
    const Image picture = Image::FromPixels(2, 2, pixels);
    Image image = Blank(8, 8);
    Paint(image, [&](Graphics& g) { g.DrawImage(picture, {3, 4}); });
    EXPECT_EQ(image.Pixel(3, 4), 0xFFFF0000);
    EXPECT_EQ(image.Pixel(4, 4), kWhite) << "transparent pixels leave the target";
    EXPECT_NEAR(Red(image.Pixel(3, 5)), 127, 2) << "half alpha blends";
    EXPECT_EQ(image.Pixel(4, 5), 0xFF00FF00);
    EXPECT_EQ(image.Pixel(2, 4), kWhite);
    EXPECT_EQ(image.Pixel(5, 5), kWhite);
}

TEST(ImageGraphics, PicturesAreCopiedPixelForPixel) {
    Image image = Blank(12, 12);
    Paint(image, [](Graphics& g) {
        auto picture = g.CreatePicture(5, 4);
        ASSERT_EQ(picture->Width(), 5);
        ASSERT_EQ(picture->Height(), 4);
        picture->Canvas().FillRectangle(0x80FF0000, {0, 0, 5, 4});
        picture->Canvas().FillRectangle(kInk, {1, 1, 1, 1});
        g.DrawPicture(*picture, {2, 3});
        // Copying again gives the same pixels: nothing is blended twice.
        g.DrawPicture(*picture, {2, 3});
    });
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            Argb want = kWhite;
            if (x >= 2 && x < 7 && y >= 3 && y < 7)
                want = x == 3 && y == 4 ? kInk : 0x80FF0000;
            EXPECT_EQ(image.Pixel(x, y), want) << x << "," << y;
        }
}

TEST(ImageGraphics, EmptyTargetsAndForeignPicturesDrawNothing) {
    Image empty;
    Paint(empty, [](Graphics& g) {
        g.FillRectangle(kInk, {0, 0, 5, 5});
        g.DrawString(u"x", {u"", 12, 0}, kInk, {0, 0});
        auto picture = g.CreatePicture(0, -2);
        EXPECT_EQ(picture->Width(), 0);
        picture->Canvas().FillRectangle(kInk, {0, 0, 1, 1});
        g.DrawPicture(*picture, {0, 0});
    });

    Image image = Blank(4, 4);
    RecordingGraphics recorder;
    auto foreign = recorder.CreatePicture(4, 4);
    Paint(image, [&](Graphics& g) {
        g.DrawPicture(*foreign, {0, 0});
        g.FillRectangle(kInk, {1, 1, 0, 2});
        g.FillEllipse(kInk, {1, 1, 2, -2});
    });
    for (Argb p : image.Pixels())
        EXPECT_EQ(p, kWhite);
}

TEST(Image, SizesAndPixelCountsAreChecked) {
    const Argb four[] = {1, 2, 3, 4};
    const Image good = Image::FromPixels(2, 2, four);
    EXPECT_EQ(good.Pixel(1, 1), 4u);
    EXPECT_EQ(good.Pixel(2, 0), 0u) << "outside";
    EXPECT_EQ(good.Pixel(-1, 0), 0u) << "outside";

    EXPECT_TRUE(Image::FromPixels(3, 2, four).IsEmpty()) << "too few pixels";
    EXPECT_TRUE(Image::FromPixels(1, 2, four).IsEmpty()) << "too many pixels";
    EXPECT_TRUE(Image(-2, 3).IsEmpty());
    EXPECT_TRUE(Image(Image::kMaxSide + 1, 1).IsEmpty());
    EXPECT_TRUE(Image(Image::kMaxSide, Image::kMaxSide).IsEmpty()) << "too many pixels in all";

    Image copy = good;
    copy.Pixels()[0] = 9;
    EXPECT_EQ(good.Pixel(0, 0), 1u) << "copies are independent";
}

}  // namespace
}  // namespace tq::gfx
