/*
 * Draws shapes, text and pictures into small in-memory images and checks the resulting pixels.
 * Most tests make a white image with Blank, draw on it through Paint, and look at pixels once the
 * graphics object is gone. Where exact pixels can't be written down, the result is compared with a
 * reference: Qt's own painter or text layout drawing into an equal image, or the same text drawn
 * another way. Shape rules are held in case tables, run as one parameterized test per row.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ArgbImage.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/QtBackend.h"
#include "platform/gfx/RecordingGraphics.h"
#include "support/CaseRows.h"

namespace tq::gfx {
namespace {

constexpr Argb kWhite = 0xFFFFFFFF;
constexpr Argb kBlack = 0xFF000000;
constexpr Argb kInk = 0xFF2040C0;

// The casts come before the multiplication, so the count is computed in size_t and not in int.
ArgbImage Blank(int width, int height, Argb colour = kWhite) {
    return {width, height,
            std::vector<Argb>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                              colour)};
}

// Runs `draw` on a fresh graphics of the image and ends it.
void Paint(ArgbImage& image, const std::function<void(Graphics&)>& draw) {
    // The graphics ends with this function, so callers read the pixels only after drawing is
    // finished.
    ImageGraphics g(image);
    draw(g);
}

int Red(Argb p) {
    // Pixels are 0xAARRGGBB, so red sits in bits 16 to 23; for kInk, 0xFF2040C0, this gives 0x20.
    return (p >> 16) & 0xFF;
}

TEST(ImageGraphics, FilledRectangleCoversExactlyItsPixels) {
    ArgbImage image = Blank(12, 12);
    Paint(image, [](Graphics& g) { g.FillRectangle(kInk, {2, 3, 4, 5}); });
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // The rectangle is x, y, width, height with open far edges: columns 2 to 5 and rows 3
            // to 7 are filled, and column 6 and row 8 are not.
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 8;
            EXPECT_EQ(image.Pixel(x, y), inside ? kInk : kWhite) << x << "," << y;
        }
}

TEST(ImageGraphics, AtADeviceScaleEachUnitIsThatManyPixelsPicturesToo) {
    ArgbImage image = Blank(12, 12);
    {
        const QtTextMetrics metrics;
        ImageGraphics g(image, metrics, 2);
        g.FillRectangle(kInk, {1, 1, 2, 2});
        // A picture of 1 x 1 units holds 2 x 2 pixels and lands on them.
        std::unique_ptr<Picture> picture = g.CreatePicture(1, 1);
        // Sizes are reported in units, not pixels, so callers need not know the scale.
        EXPECT_EQ(picture->Width(), 1);
        picture->Canvas().FillRectangle(kBlack, {0, 0, 1, 1});
        g.DrawPicture(*picture, {4, 4});
    }
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // Both bounds double: the ink from 1 to 3 units covers pixels 2 to 5, and the picture
            // placed at 4 units covers pixels 8 and 9.
            const bool ink = x >= 2 && x < 6 && y >= 2 && y < 6;
            const bool black = x >= 8 && x < 10 && y >= 8 && y < 10;
            EXPECT_EQ(image.Pixel(x, y), ink ? kInk : black ? kBlack : kWhite) << x << "," << y;
        }
}

TEST(ImageGraphics, FilledRectanglesSetThePixelsThePainterSets) {
    // The list covers the full image, rectangles cut off by its edges, one wholly outside, and
    // ones with fractional places or sizes, where rounding decides which pixels are set.
    const RectF rects[] = {{0, 0, 12, 12}, {-5, -3, 9, 8},  {8, 9, 20, 20}, {3, 3, 1, 1},
                           {2.5, 3, 4, 5}, {2, 3.25, 4, 5}, {-20, 2, 5, 5}, {1, 1, 0.5, 7}};
    // The second colour is half transparent, so the comparison covers blending as well as plain
    // overwriting.
    for (Argb colour : {kInk, 0x80FF0000u})
        for (const RectF& rect : rects) {
            ArgbImage drawn = Blank(12, 12);
            Paint(drawn, [&](Graphics& g) { g.FillRectangle(colour, rect); });
            ArgbImage reference = Blank(12, 12);
            // The QImage draws straight into the vector's memory, so reference must outlive it. A
            // row takes 12 pixels of 4 bytes, which is the 48.
            QImage view(reinterpret_cast<uchar*>(reference.pixels.data()), 12, 12, 48,
                        QImage::Format_ARGB32);
            QPainter painter(&view);
            painter.fillRect(QRectF(rect.x, rect.y, rect.width, rect.height),
                             QColor::fromRgba(colour));
            // The painter is ended first, so that the reference is complete when it is compared.
            painter.end();
            EXPECT_EQ(drawn, reference) << rect.x << " " << rect.y << " " << rect.width << " "
                                        << rect.height << " colour " << std::hex << colour;
        }
}

TEST(ImageGraphics, DottedPenLeavesEveryOtherPixelWhereTheSolidPenDrawsAll) {
    for (PenStyle style : {PenStyle::Solid, PenStyle::Dotted}) {
        ArgbImage image = Blank(24, 10);
        Paint(image, [&](Graphics& g) { g.DrawLine({kInk, style}, {2, 5}, {20, 5}); });
        // The line runs from x = 2 to 20; the loop stays inside that, because how the end pixels
        // are treated is not what is tested.
        for (int x = 3; x < 19; ++x) {
            EXPECT_EQ(image.Pixel(x, 4), kWhite) << x;
            EXPECT_EQ(image.Pixel(x, 6), kWhite) << x;
            const bool on = image.Pixel(x, 5) == kInk;
            const bool nextOn = image.Pixel(x + 1, 5) == kInk;
            if (style == PenStyle::Solid) {
                EXPECT_TRUE(on) << x;
            } else {
                // Neighbours must differ, whichever of the two is on, so the test does not fix
                // where the pattern starts.
                EXPECT_NE(on, nextOn) << x;
            }
        }
    }
}

TEST(ImageGraphics, SmoothLinesOnWholeCoordinatesStayOnePixelWide) {
    ArgbImage image = Blank(24, 10);
    Paint(image, [](Graphics& g) {
        // Plain antialiasing would centre the line on the border between rows 4 and 5 and tint
        // both at half strength. The backend has to place it so that row 5 alone is fully black.
        g.SetSmoothing(Smoothing::HighQuality);
        g.DrawLine({kBlack}, {2, 5}, {20, 5});
    });
    for (int x = 4; x < 18; ++x) {
        EXPECT_EQ(image.Pixel(x, 5), kBlack) << x;
        EXPECT_EQ(image.Pixel(x, 4), kWhite) << x;
        EXPECT_EQ(image.Pixel(x, 6), kWhite) << x;
    }
}

// One path and what filling it should do at two sample points: the centre (10, 10) and (3, 3),
// which is near the corner but inside a square from 1 to 19.
struct FillCase {
    const char* what;
    std::function<void(Path&)> build;
    bool centreFilled;
    bool cornerFilled;
};

// Under the alternate rule a point is filled when a ray from it crosses the outline an odd number
// of times. In the first case the centre lies in both squares, so it crosses two edges and stays
// empty, while (3, 3) crosses one.
const FillCase kFillCases[] = {
    {"a square inside a square is a hole",
     [](Path& p) {
         p.AddRectangle({1, 1, 18, 18});
         p.AddRectangle({6, 6, 8, 8});
     },
     false, true},
    {"two lines joined into one figure enclose the area",
     [](Path& p) {
         p.AddLine({1, 1}, {19, 1});
         // This line starts where the top one's side ends, at x = 19. The joining edge on the
         // right and the implied closing edge on the left complete a square.
         p.AddLine({19, 19}, {1, 19});
     },
     true, true},
    {"two lines in separate figures enclose nothing",
     [](Path& p) {
         p.AddLine({1, 1}, {19, 1});
         // A new figure cuts the joining edge, leaving two separate lines that have no area to
         // fill.
         p.StartFigure();
         p.AddLine({19, 19}, {1, 19});
     },
     false, false},
    {"a closed figure does not join the next",
     [](Path& p) {
         p.AddLine({1, 1}, {19, 1});
         // Closing ends the figure, so the next line begins a new one just as it does after
         // StartFigure.
         p.CloseFigure();
         p.AddLine({19, 19}, {1, 19});
     },
     false, false},
};

class ImageGraphicsFillTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ImageGraphicsFillTest, PathsFillByTheAlternateRuleAndJoinTheirFigures) {
    // The parameter is an index into the table, not the case itself.
    const FillCase& c = kFillCases[GetParam()];
    Path path;
    c.build(path);
    ArgbImage image = Blank(20, 20);
    Paint(image, [&](Graphics& g) { g.FillPath(kInk, path); });
    EXPECT_EQ(image.Pixel(10, 10) == kInk, c.centreFilled) << c.what;
    EXPECT_EQ(image.Pixel(3, 3) == kInk, c.cornerFilled) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Paths, ImageGraphicsFillTest, test::Rows(kFillCases),
                         test::RowNames(kFillCases,
                                        [](const FillCase& c) { return std::string(c.what); }));

// Angles are in degrees, with 0 at the right and 90 at the bottom. A positive sweep turns
// clockwise as seen on the screen, where y grows downwards.
struct ArcCase {
    double start;
    double sweep;
    bool upper;
};

// From 180 with a sweep of 180, the arc goes from the left over the top to the right, so upper is
// true. Reversing the sweep or starting from the right takes it through the bottom; doing both
// brings it back to the top.
constexpr ArcCase kArcCases[] = {
    {180, 180, true}, {0, 180, false}, {180, -180, false}, {0, -180, true}};

class ImageGraphicsArcTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ImageGraphicsArcTest, ArcsTurnClockwiseOnTheScreen) {
    const ArcCase& c = kArcCases[GetParam()];
    ArgbImage image = Blank(20, 20);
    // The box spans 2 to 18 both ways, so the top of the circle is at (10, 2) and the bottom at
    // (10, 18). A half arc touches just one of them.
    Paint(image, [&](Graphics& g) { g.DrawArc({kBlack}, {2, 2, 16, 16}, c.start, c.sweep); });
    EXPECT_EQ(image.Pixel(10, 2) == kBlack, c.upper) << c.start << " " << c.sweep;
    EXPECT_EQ(image.Pixel(10, 18) == kBlack, !c.upper) << c.start << " " << c.sweep;
}

INSTANTIATE_TEST_SUITE_P(Sweeps, ImageGraphicsArcTest, test::Rows(kArcCases),
                         test::RowNames(kArcCases, [](const ArcCase& c) {
                             return "from " + std::to_string(static_cast<int>(c.start)) +
                                    " sweep " + std::to_string(static_cast<int>(c.sweep));
                         }));

// Both images must have the same size, since the loops run over the size of the first. Each
// comparison adds 0 or 1.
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
    // There is one box for each UTF-16 unit of the text, relative to the text's origin, so index i
    // serves both the box and the character.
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
    // The image is larger than the text on all sides, so ink outside the measured area would land
    // on pixels that are checked.
    const auto [whole, single] = DrawnBothWays(font, text, origin, 80, 40);

    const SizeF size = QtTextMetrics().MeasureString(font, text);
    int inked = 0;
    for (int y = 0; y < whole.height; ++y)
        for (int x = 0; x < whole.width; ++x) {
            if (whole.Pixel(x, y) == kWhite)
                continue;
            ++inked;
            // One pixel of slack on each side allows for antialiased edges and glyphs that reach
            // slightly past their box.
            EXPECT_GE(x, origin.x - 1);
            EXPECT_LE(x, origin.x + size.width + 1);
            EXPECT_GE(y, origin.y - 1);
            EXPECT_LE(y, origin.y + size.height + 1);
        }
    // Without this, a text that was not drawn at all would pass the bounds checks and the
    // comparison below.
    EXPECT_GT(inked, 20);
    EXPECT_EQ(DifferingPixels(whole, single), 0) << "drawn by characters, the text looks the same";
}

TEST(ImageGraphics, LongTextsLookTheSameDrawnWholeOrByCharacters) {
    const Font font{u"Times New Roman", 10, Font::kRegular};
    // The text has 300 + 7 + 300 = 607 characters, long enough for a small position error per
    // character to add up to a visible shift.
    std::u16string text(300, u'H');
    text += u" 12 + x";
    text += std::u16string(300, u'0');
    const double width = QtTextMetrics().MeasureString(font, text).width;
    const auto [whole, single] = DrawnBothWays(font, text, {2, 2}, static_cast<int>(width) + 4, 20);
    EXPECT_EQ(DifferingPixels(whole, single), 0);
    // The text starts at x = 2 and so ends near width + 2; width - 3 is about five pixels before
    // that end, within the final digits.
    EXPECT_NE(whole.Pixel(static_cast<int>(width) - 3, 8), kWhite) << "the last digits are drawn";
}

// The text as the screen's text engine lays it out and draws it itself, at
// 96 pixels per inch, without kerning: what the backend must match.
ArgbImage DrawnByTheTextEngine(const Font& font, const std::u16string& text, PointF origin,
                               int width, int height) {
    ArgbImage image = Blank(width, height);
    // The layout draws through this view into the image's own pixels, with 4 bytes per pixel in a
    // row.
    QImage view(reinterpret_cast<uchar*>(image.pixels.data()), width, height, width * 4,
                QImage::Format_ARGB32);
    // 96 pixels per inch divided by 0.0254 metres per inch is 3779.5, rounded to 3780. Qt turns
    // point sizes into pixels with this value, so another one would change the glyph sizes.
    view.setDotsPerMeterX(3780);
    view.setDotsPerMeterY(3780);
    QFont q;
    // The generic family stays at the end as the fallback, and is the sole family when the font
    // names no face.
    QStringList families{QStringLiteral("sans-serif")};
    if (!font.face.empty())
        families.prepend(QString::fromStdU16String(font.face));
    q.setFamilies(families);
    q.setStyleHint(QFont::SansSerif);
    q.setPointSizeF(font.points);
    q.setBold((font.style & Font::kBold) != 0);
    q.setItalic((font.style & Font::kItalic) != 0);
    q.setKerning(false);
    // Passing the view makes the layout measure for its resolution and not for the default
    // screen's.
    QTextLayout layout(QString::fromStdU16String(text), q, &view);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // Design metrics keep the unrounded advances of the font, so characters may stand at
    // fractional positions.
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    // Qt needs lines to be created between these two calls before the layout can be drawn. With
    // wrapping off, the single line takes the whole text.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QPainter painter(&view);
    painter.setPen(QColor::fromRgba(kBlack));
    layout.draw(&painter, QPointF(origin.x, origin.y));
    return image;
}

TEST(ImageGraphics, TextLooksAsTheTextEngineDrawsIt) {
    const Font fonts[] = {{u"Times New Roman", 12, Font::kRegular},
                          {u"DejaVu Sans", 9, Font::kBold},
                          {u"Times New Roman", 20, Font::kItalic},
                          {u"", 15.5, Font::kRegular}};
    // The texts mix Latin with Greek, Cyrillic, a root sign and Chinese, so one string may need
    // several fonts. The long number lets position errors add up.
    const std::u16string texts[] = {u"2+3=5", u"x\u03C0\u221A\u0436y", u"a\u4E2D\u6587 b",
                                    u"1234567890.123456789"};
    for (const Font& font : fonts)
        for (const std::u16string& text : texts) {
            ArgbImage drawn = Blank(260, 40);
            Paint(drawn, [&](Graphics& g) { g.DrawString(text, font, kBlack, {3, 4}); });
            const ArgbImage reference = DrawnByTheTextEngine(font, text, {3, 4}, 260, 40);
            EXPECT_EQ(DifferingPixels(drawn, reference), 0)
                << QString::fromStdU16String(text).toStdString() << " at " << font.points;
            // Drawn twice, from what the first draw kept.
            Paint(drawn, [&](Graphics& g) {
                g.DrawString(text, font, kBlack, {3, 4});
                // The white fill wipes the earlier drawing, so the final pixels come from the last
                // call alone. Without it, the antialiased edges would be blended repeatedly and
                // come out darker.
                g.FillRectangle(kWhite, {0, 0, 260, 40});
                g.DrawString(text, font, kBlack, {3, 4});
            });
            EXPECT_EQ(DifferingPixels(drawn, reference), 0);
        }
}

TEST(ImageGraphics, CharactersDrawnInOneCallLookAsDrawnOneByOne) {
    // Whole-pixel places with gaps, as a number's groups stand.
    const std::u16string text = u"12345.6789+xy\u03C0\u221A\u4E2D\u0301W";
    for (const Font& font : {Font{u"Times New Roman", 13, Font::kRegular},
                             Font{u"DejaVu Sans", 10, Font::kItalic | Font::kBold},
                             Font{u"Times New Roman", 12, Font::kUnderline}}) {
        const std::vector<RectF> boxes = QtTextMetrics().CharacterBoxes(font, text);
        std::vector<double> lefts;
        // The division is on integers, so a gap of 3 pixels opens after every fourth character:
        // indexes 0 to 3 add 0, 4 to 7 add 3, and 8 to 11 add 6. Rounding down puts each character
        // on a whole pixel.
        for (std::size_t i = 0; i < text.size(); ++i)
            lefts.push_back(std::floor(boxes[i].x) + 3 * static_cast<double>(i / 4));
        const PointF origin{4, 3};
        ArgbImage single = Blank(300, 40);
        Paint(single, [&](Graphics& g) {
            for (std::size_t i = 0; i < text.size(); ++i)
                g.DrawString(text.substr(i, 1), font, kInk, {origin.x + lefts[i], origin.y});
        });
        ArgbImage run = Blank(300, 40);
        Paint(run, [&](Graphics& g) { g.DrawCharacters(text, font, kInk, origin, lefts); });
        EXPECT_EQ(DifferingPixels(single, run), 0) << "style " << font.style;
        // Two blank images would also be equal, so the run must have left visible ink.
        EXPECT_GT(DifferingPixels(run, Blank(300, 40)), 50);
    }
    ArgbImage untouched = Blank(20, 20);
    Paint(untouched, [&](Graphics& g) {
        g.DrawCharacters(u"ab", {u"", 12, 0}, kInk, {1, 1}, std::vector<double>{0});
    });
    EXPECT_EQ(untouched, Blank(20, 20)) << "one left short: nothing drawn";
}

// A picture that takes the old one's memory shows the old pixels until it
// is drawn; a new one is transparent.
TEST(ImageGraphics, ARemadePictureTakesTheOldMemoryWhileItFits) {
    ArgbImage image = Blank(30, 30);
    ImageGraphics g(image);
    // The graphics draws into the image's own pixels: they are refilled, never
    // replaced.
    auto copied = [&](const Picture& picture, Argb colour) {
        // The target is cleared each time, so the count covers only what this picture copied.
        // Copying replaces pixels, so a transparent picture leaves zeros on the white and can be
        // counted too.
        std::fill(image.pixels.begin(), image.pixels.end(), kWhite);
        g.DrawPicture(picture, {0, 0});
        return static_cast<int>(std::count(image.pixels.begin(), image.pixels.end(), colour));
    };
    // With no old picture to take over, this simply makes a new one.
    std::unique_ptr<Picture> picture = g.RemakePicture(nullptr, 10, 10);
    ASSERT_EQ(picture->Width(), 10);
    EXPECT_EQ(copied(*picture, 0), 100) << "a new picture is transparent";
    picture->Canvas().FillRectangle(kInk, {0, 0, 10, 10});

    // The old picture is moved in, so its owner gives it up whether or not its memory is used
    // again. The 100 ink pixels found below are the old 10 x 10 content.
    picture = g.RemakePicture(std::move(picture), 11, 11);
    EXPECT_EQ(picture->Width(), 11);
    EXPECT_EQ(picture->Height(), 11);
    EXPECT_EQ(copied(*picture, kInk), 100) << "within the room kept for growing";
    picture->Canvas().FillRectangle(kBlack, {0, 0, 11, 11});
    // The mark is on the last pixel, (10, 10). Drawn at (2, 2) it lands on (12, 12), and (13, 13)
    // is the first pixel outside, so both edges of the new size are checked.
    picture->Canvas().FillRectangle(kInk, {10, 10, 1, 1});
    std::fill(image.pixels.begin(), image.pixels.end(), kWhite);
    g.DrawPicture(*picture, {2, 2});
    EXPECT_EQ(image.Pixel(2, 2), kBlack) << "drawn at its new size";
    EXPECT_EQ(image.Pixel(12, 12), kInk);
    EXPECT_EQ(image.Pixel(13, 13), kWhite);

    picture = g.RemakePicture(std::move(picture), 6, 7);
    // All 6 x 7 = 42 pixels still show the old black, and the ink mark at (10, 10) lies outside
    // the smaller size.
    EXPECT_EQ(copied(*picture, kBlack), 42) << "smaller";
    picture = g.RemakePicture(std::move(picture), 20, 20);
    EXPECT_EQ(copied(*picture, 0), 400) << "too large for the old memory";
    // Filled with black so that the next step can tell old memory, which would show 4 black
    // pixels, from new memory, which shows 4 transparent ones.
    picture->Canvas().FillRectangle(kBlack, {0, 0, 20, 20});
    picture = g.RemakePicture(std::move(picture), 2, 2);
    EXPECT_EQ(copied(*picture, 0), 4) << "far too large memory is given back";
    picture = g.RemakePicture(std::move(picture), 0, 4);
    EXPECT_EQ(picture->Width(), 0) << "no picture size";
    // The picture handed in comes from another kind of graphics, so its memory can't be taken
    // over.
    picture = g.RemakePicture(RecordingGraphics().CreatePicture(9, 9), 3, 3);
    EXPECT_TRUE(g.CanDraw(*picture)) << "a foreign picture is replaced";
}

TEST(ImageGraphics, ImagesBlendAtTheirNaturalSize) {
    // The pixels run row by row: opaque red and transparent on top, half-transparent blue and
    // opaque green below. Drawn at (3, 4), the blue one lands on (3, 5).
    const ArgbImage picture{2, 2, {0xFFFF0000, 0x00000000, 0x800000FF, 0xFF00FF00}};
    ArgbImage image = Blank(8, 8);
    Paint(image, [&](Graphics& g) { g.DrawImage(picture, {3, 4}); });
    EXPECT_EQ(image.Pixel(3, 4), 0xFFFF0000);
    EXPECT_EQ(image.Pixel(4, 4), kWhite) << "transparent pixels leave the target";
    // The source has no red, so what remains is white's share: 255 x (1 - 128 / 255) = 127. The
    // tolerance of 2 allows for rounding.
    EXPECT_NEAR(Red(image.Pixel(3, 5)), 127, 2) << "half alpha blends";
    EXPECT_EQ(image.Pixel(4, 5), 0xFF00FF00);
    EXPECT_EQ(image.Pixel(2, 4), kWhite);
    EXPECT_EQ(image.Pixel(5, 5), kWhite);
}

TEST(ImageGraphics, PicturesAreCopiedPixelForPixel) {
    ArgbImage image = Blank(12, 12);
    Paint(image, [](Graphics& g) {
        auto picture = g.CreatePicture(5, 4);
        // A failed ASSERT leaves just this lambda; the pixel checks after Paint still run.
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
            // The picture covers columns 2 to 6 and rows 3 to 6. Its own pixel (1, 1) lands on (3,
            // 4), and the rest keeps the half-transparent value, alpha included, because nothing
            // is blended with the white.
            if (x >= 2 && x < 7 && y >= 3 && y < 7)
                want = x == 3 && y == 4 ? kInk : 0x80FF0000;
            EXPECT_EQ(image.Pixel(x, y), want) << x << "," << y;
        }
}

TEST(ImageGraphics, MalformedImagesOversizedPicturesAndForeignPicturesDrawNothing) {
    // Pixels that do not fill the size are neither drawn into nor drawn.
    for (ArgbImage target : {ArgbImage{}, ArgbImage{3, 3, std::vector<Argb>(8, kWhite)},
                             ArgbImage{-3, -3, std::vector<Argb>(9, kWhite)}}) {
        // A copy is needed because the target itself is what the drawing might change.
        const std::vector<Argb> before = target.pixels;
        Paint(target, [](Graphics& g) {
            g.FillRectangle(kInk, {0, 0, 5, 5});
            g.DrawString(u"x", {u"", 12, 0}, kInk, {0, 0});
            // Even on a target that can't be drawn into, a picture can still be created and drawn
            // on.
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
        // A 2 x 2 image needs 4 pixels; one too few and one too many are both refused.
        g.DrawImage(ArgbImage{2, 2, {kInk, kInk, kInk}}, {0, 0});
        g.DrawImage(ArgbImage{2, 2, {kInk, kInk, kInk, kInk, kInk}}, {0, 0});
        g.DrawPicture(*foreign, {0, 0});
        // A zero width and, on the next line, a negative height give shapes without area; they
        // must not be turned into their mirrored or minimal form.
        g.FillRectangle(kInk, {1, 1, 0, 2});
        g.FillEllipse(kInk, {1, 1, 2, -2});
        // The last pair keeps each side within the limit yet is refused, so the area is limited as
        // well as the sides.
        for (auto [width, height] : {std::pair{0, 3},
                                     {-2, 3},
                                     {kMaxPictureSide + 1, 1},
                                     {kMaxPictureSide, kMaxPictureSide}}) {
            auto picture = g.CreatePicture(width, height);
            // A refused size still returns a usable object with width 0, so callers can draw on
            // its canvas and copy it without testing for null.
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
