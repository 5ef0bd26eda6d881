#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ArgbImage.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/QtBackend.h"
#include "platform/gfx/RecordingGraphics.h"

namespace tq::gfx {
namespace {

constexpr Argb kWhite = 0xFFFFFFFF;
constexpr Argb kBlack = 0xFF000000;
constexpr Argb kInk = 0xFF2040C0;

ArgbImage Blank(int width, int height, Argb colour = kWhite) {
    return {width, height,
            std::vector<Argb>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                              colour)};
}

// Runs `draw` on a fresh graphics of the image and ends it.
void Paint(ArgbImage& image, const std::function<void(Graphics&)>& draw) {
    ImageGraphics g(image);
    draw(g);
}

int Red(Argb p) {
    return (p >> 16) & 0xFF;
}

TEST(ImageGraphics, FilledRectangleCoversExactlyItsPixels) {
    ArgbImage image = Blank(12, 12);
    Paint(image, [](Graphics& g) { g.FillRectangle(kInk, {2, 3, 4, 5}); });
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 8;
            EXPECT_EQ(image.Pixel(x, y), inside ? kInk : kWhite) << x << "," << y;
        }
}

TEST(ImageGraphics, DottedPenLeavesEveryOtherPixelWhereTheSolidPenDrawsAll) {
    for (PenStyle style : {PenStyle::Solid, PenStyle::Dotted}) {
        ArgbImage image = Blank(24, 10);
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
    ArgbImage image = Blank(24, 10);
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
        ArgbImage image = Blank(20, 20);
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
        ArgbImage image = Blank(20, 20);
        Paint(image, [&](Graphics& g) { g.DrawArc({kBlack}, {2, 2, 16, 16}, c.start, c.sweep); });
        EXPECT_EQ(image.Pixel(10, 2) == kBlack, c.upper) << c.start << " " << c.sweep;
        EXPECT_EQ(image.Pixel(10, 18) == kBlack, !c.upper) << c.start << " " << c.sweep;
    }
}

int DifferingPixels(const ArgbImage& a, const ArgbImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            differing += a.Pixel(x, y) != b.Pixel(x, y);
    return differing;
}

// The text drawn whole and drawn one character at a time at its boxes.
std::pair<ArgbImage, ArgbImage> DrawnBothWays(const Font& font, const std::u16string& text,
                                              PointF origin, int width, int height) {
    ArgbImage whole = Blank(width, height);
    Paint(whole, [&](Graphics& g) { g.DrawString(text, font, kBlack, origin); });
    const std::vector<RectF> boxes = QtTextMetrics().CharacterBoxes(font, text);
    ArgbImage single = Blank(width, height);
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
    for (int y = 0; y < whole.height; ++y)
        for (int x = 0; x < whole.width; ++x) {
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
    const ArgbImage picture{2, 2, {0xFFFF0000, 0x00000000, 0x800000FF, 0xFF00FF00}};
    ArgbImage image = Blank(8, 8);
    Paint(image, [&](Graphics& g) { g.DrawImage(picture, {3, 4}); });
    EXPECT_EQ(image.Pixel(3, 4), 0xFFFF0000);
    EXPECT_EQ(image.Pixel(4, 4), kWhite) << "transparent pixels leave the target";
    EXPECT_NEAR(Red(image.Pixel(3, 5)), 127, 2) << "half alpha blends";
    EXPECT_EQ(image.Pixel(4, 5), 0xFF00FF00);
    EXPECT_EQ(image.Pixel(2, 4), kWhite);
    EXPECT_EQ(image.Pixel(5, 5), kWhite);
}

TEST(ImageGraphics, PicturesAreCopiedPixelForPixel) {
    ArgbImage image = Blank(12, 12);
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

TEST(ImageGraphics, MalformedImagesOversizedPicturesAndForeignPicturesDrawNothing) {
    // Pixels that do not fill the size are neither drawn into nor drawn.
    for (ArgbImage target : {ArgbImage{}, ArgbImage{3, 3, std::vector<Argb>(8, kWhite)},
                             ArgbImage{-3, -3, std::vector<Argb>(9, kWhite)}}) {
        const std::vector<Argb> before = target.pixels;
        Paint(target, [](Graphics& g) {
            g.FillRectangle(kInk, {0, 0, 5, 5});
            g.DrawString(u"x", {u"", 12, 0}, kInk, {0, 0});
            auto picture = g.CreatePicture(2, 2);
            picture->Canvas().FillRectangle(kInk, {0, 0, 1, 1});
            g.DrawPicture(*picture, {0, 0});
        });
        EXPECT_EQ(target.pixels, before);
    }

    ArgbImage image = Blank(4, 4);
    RecordingGraphics recorder;
    auto foreign = recorder.CreatePicture(4, 4);
    Paint(image, [&](Graphics& g) {
        g.DrawImage(ArgbImage{2, 2, {kInk, kInk, kInk}}, {0, 0});
        g.DrawImage(ArgbImage{2, 2, {kInk, kInk, kInk, kInk, kInk}}, {0, 0});
        g.DrawPicture(*foreign, {0, 0});
        g.FillRectangle(kInk, {1, 1, 0, 2});
        g.FillEllipse(kInk, {1, 1, 2, -2});
        for (auto [width, height] : {std::pair{0, 3},
                                     {-2, 3},
                                     {kMaxPictureSide + 1, 1},
                                     {kMaxPictureSide, kMaxPictureSide}}) {
            auto picture = g.CreatePicture(width, height);
            EXPECT_EQ(picture->Width(), 0) << width << " x " << height;
            picture->Canvas().FillRectangle(kInk, {0, 0, 1, 1});
            g.DrawPicture(*picture, {0, 0});
        }
    });
    for (Argb p : image.pixels)
        EXPECT_EQ(p, kWhite);
}

}  // namespace
}  // namespace tq::gfx
