/*
 * Checks two ways of measuring text, the fixed arithmetic of FakeTextMetrics and the real fonts
 * behind QtTextMetrics, along with RoundOut, which turns fractional boxes into whole pixels. Both
 * kinds of metrics return one box per UTF-16 unit, laid side by side, whose widths add up to the
 * measured line. The fake is compared with exact numbers; for Qt, whose widths depend on the
 * installed fonts, the tests compare measurements with each other or with bounds.
 */
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/QtBackend.h"
#include "platform/gfx/TextMetrics.h"
#include "support/CaseRows.h"

namespace tq::gfx {
namespace {

Font Sized(double points, std::u16string face = u"Times New Roman", int style = Font::kRegular) {
    return Font{std::move(face), points, style};
}

// A number as a label shows it, without trailing zeros.
std::string Shown(double value) {
    // A stream prints 12 as "12" and 7.5 as "7.5", where std::to_string would print six decimals.
    std::ostringstream text;
    text << value;
    return text.str();
}

struct SizeCase {
    double points;
    std::u16string text;
    double width;
    double height;
};

// A letter is half the point size wide, a space or a full stop a quarter, and the height is one
// and a half times the size. At 12 points "a b." is 6 + 3 + 6 + 3 = 18 wide. Widths go by UTF-16
// unit, so a surrogate pair counts as two letters. Empty text has no height either, and sizes of
// zero or below measure as nothing.
const SizeCase kSizeCases[] = {
    {12, u"a", 6, 18},     {12, u" ", 3, 18},
    {12, u".", 3, 18},     {12, u"a b.", 18, 18},
    {10, u"x ", 7.5, 15},  {9, u"ab", 9, 13.5},
    {1.2, u"W", 0.6, 1.8}, {12, u"\U0001D400", 12, 18},  // two UTF-16 units
    {12, u"", 0, 0},       {0, u"ab", 0, 0},
    {-5, u"ab", 0, 0},
};

class FakeTextMetricsSizeTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FakeTextMetricsSizeTest, WidthsAndHeightsFollowThePointSize) {
    const SizeCase& c = kSizeCases[GetParam()];
    FakeTextMetrics metrics;
    const SizeF size = metrics.MeasureString(Sized(c.points), c.text);
    EXPECT_DOUBLE_EQ(size.width, c.width) << c.points << "pt, " << c.text.size() << " units";
    EXPECT_DOUBLE_EQ(size.height, c.height) << c.points << "pt, " << c.text.size() << " units";
}

INSTANTIATE_TEST_SUITE_P(Sizes, FakeTextMetricsSizeTest, test::Rows(kSizeCases),
                         test::RowNames(kSizeCases, [](const SizeCase& c) {
                             return Shown(c.points) + "pt " + std::to_string(c.text.size()) +
                                    " units";
                         }));

TEST(FakeTextMetrics, BoxesStandSideBySideAndRoundOutwards) {
    FakeTextMetrics metrics;
    const std::vector<RectF> boxes = metrics.CharacterBoxes(Sized(10, u"any face"), u" a.");
    const std::vector<RectF> want = {{0, 0, 2.5, 15}, {2.5, 0, 5, 15}, {7.5, 0, 2.5, 15}};
    EXPECT_EQ(boxes, want);
    // Left edges are rounded down and right edges up, so neighbours may overlap by a pixel: the
    // box from 2.5 to 7.5 becomes 2 to 8, while the one before it ends at 3 and the one after it
    // starts at 7.
    const std::vector<Rect> whole = {{0, 0, 3, 15}, {2, 0, 6, 15}, {7, 0, 3, 15}};
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(RoundOut(boxes[i]), whole[i]) << i;

    EXPECT_EQ(metrics.CharacterBox(Sized(10), u" a.", 1), want[1]);
    EXPECT_EQ(metrics.CharacterBox(Sized(10), u" a.", 3), RectF()) << "past the end";
    EXPECT_TRUE(metrics.CharacterBoxes(Sized(10), u"").empty());
}

struct RoundOutCase {
    RectF in;
    Rect out;
};

// The size comes from the rounded edges and not from rounding the width: 2.5 + 5 = 7.5 goes up to
// 8, and 8 - 2 = 6. Rounding is towards minus infinity at the left, so -0.5 becomes -1 and not 0.
// An empty rectangle at 1.2 still touches one pixel, but at the whole number 4 it stays empty.
constexpr RoundOutCase kRoundOutCases[] = {
    {{3, 4, 5, 6}, {3, 4, 5, 6}},         {{2.5, 0.25, 5, 13.5}, {2, 0, 6, 14}},
    {{-0.5, -1.5, 1, 1}, {-1, -2, 2, 2}}, {{1.2, 1.2, 0, 0}, {1, 1, 1, 1}},
    {{4, 4, 0, 0}, {4, 4, 0, 0}},
};

class RoundOutTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RoundOutTest, RoundOutTakesEveryPixelTheRectangleTouches) {
    const RoundOutCase& c = kRoundOutCases[GetParam()];
    EXPECT_EQ(RoundOut(c.in), c.out) << c.in.x << " " << c.in.y;
}

INSTANTIATE_TEST_SUITE_P(Rectangles, RoundOutTest, test::Rows(kRoundOutCases),
                         test::RowNames(kRoundOutCases, [](const RoundOutCase& c) {
                             return Shown(c.in.x) + " " + Shown(c.in.y) + " " + Shown(c.in.width) +
                                    " " + Shown(c.in.height);
                         }));

// Widths of every character of the text, for comparing fonts.
std::vector<double> Widths(const TextMetrics& metrics, const Font& font, std::u16string_view text) {
    std::vector<double> widths;
    for (const RectF& box : metrics.CharacterBoxes(font, text))
        widths.push_back(box.width);
    return widths;
}

TEST(QtTextMetrics, BoxesTileTheMeasuredLine) {
    QtTextMetrics metrics;
    for (const Font& font : {Sized(12), Sized(10, u"Arial", Font::kBold | Font::kItalic)}) {
        const std::u16string text = u"Tarquil 1.5 + x";
        const SizeF size = metrics.MeasureString(font, text);
        const std::vector<RectF> boxes = metrics.CharacterBoxes(font, text);
        ASSERT_EQ(boxes.size(), text.size());
        EXPECT_DOUBLE_EQ(boxes.front().x, 0);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_GT(boxes[i].width, 0) << i;
            EXPECT_EQ(boxes[i].y, 0) << i;
            EXPECT_EQ(boxes[i].height, size.height) << i;
            // Asking for one box has to give exactly the box found in the full list, so callers
            // can mix the two calls.
            EXPECT_EQ(metrics.CharacterBox(font, text, i), boxes[i]) << "one box alone " << i;
            if (i + 1 < boxes.size()) {
                EXPECT_DOUBLE_EQ(boxes[i].Right(), boxes[i + 1].x) << i;
            }
        }
        EXPECT_DOUBLE_EQ(boxes.back().Right(), size.width);
        EXPECT_EQ(metrics.CharacterBox(font, text, text.size()), RectF()) << "past the end";
    }
}

TEST(QtTextMetrics, SizesAreTakenAt96PixelsPerInch) {
    QtTextMetrics metrics;
    const SizeF twelve = metrics.MeasureString(Sized(12), u"Mmx");
    const SizeF twentyFour = metrics.MeasureString(Sized(24), u"Mmx");
    // An em of 12 points is 16 pixels at 96 dpi (12 at 72); a line is at
    // least an em high and not much more.
    EXPECT_GE(twelve.height, 16);
    EXPECT_LE(twelve.height, 16 * 1.4);
    // Twice the size must give about twice the width and height; the ratios leave some room
    // because real fonts need not scale exactly.
    EXPECT_NEAR(twentyFour.width / twelve.width, 2, 0.02);
    EXPECT_NEAR(twentyFour.height / twelve.height, 2, 0.1);
}

TEST(QtTextMetrics, MissingFacesFallBackToSansSerifButSubstitutesAreKept) {
    QtTextMetrics metrics;
    const std::u16string text = u"Regular expressions 0123";
    // Fonts are told apart by the widths of their characters, compared exactly: equal lists are
    // taken to mean the same face.
    const auto sans = Widths(metrics, Sized(12, u"sans-serif"), text);
    EXPECT_EQ(Widths(metrics, Sized(12, u"No Such Face Anywhere"), text), sans);
    EXPECT_EQ(Widths(metrics, Sized(12, u""), text), sans);
    // The default formula face has a metric-compatible substitute.
    const auto times = Widths(metrics, Sized(12, u"Times New Roman"), text);
    EXPECT_EQ(times, Widths(metrics, Sized(12, u"Liberation Serif"), text));
    // Without this check the comparison above would also pass if both serif faces had fallen back
    // to sans-serif.
    EXPECT_NE(times, sans);
}

TEST(QtTextMetrics, StyleBitsReachTheFont) {
    QtTextMetrics metrics;
    const double regular = metrics.MeasureString(Sized(12), u"mmmm").width;
    EXPECT_GT(metrics.MeasureString(Sized(12, u"Times New Roman", Font::kBold), u"mmmm").width,
              regular);
    // An underline leaves the advance widths alone, so the width must be exactly equal, while bold
    // has to be wider.
    EXPECT_EQ(metrics.MeasureString(Sized(12, u"Times New Roman", Font::kUnderline), u"mmmm").width,
              regular);
}

TEST(QtTextMetrics, LineBreaksStayOnTheLine) {
    QtTextMetrics metrics;
    // U+2028 and U+2029 are the Unicode line and paragraph separators. With the line feed they
    // make three possible breaks among seven units, and each unit still gets its own box.
    const std::u16string text = u"a\u2028b\nc\u2029d";
    const std::vector<RectF> boxes = metrics.CharacterBoxes(Sized(12), text);
    ASSERT_EQ(boxes.size(), text.size());
    for (std::size_t i = 0; i + 1 < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].y, 0) << i;
        EXPECT_DOUBLE_EQ(boxes[i].Right(), boxes[i + 1].x) << i;
    }
    // On a new line x would start again from the left; the last character must instead lie to the
    // right of the first.
    EXPECT_GT(boxes.back().x, boxes.front().Right());
}

TEST(QtTextMetrics, RepeatedMeasuresKeepFontsAndTextsApart) {
    QtTextMetrics metrics;
    const SizeF small = metrics.MeasureString(Sized(12), u"abc");
    const SizeF large = metrics.MeasureString(Sized(24), u"abc");
    const SizeF other = metrics.MeasureString(Sized(12), u"abd");
    const SizeF bold = metrics.MeasureString(Sized(12, u"Times New Roman", Font::kBold), u"abc");
    EXPECT_NEAR(large.width, 2 * small.width, 0.1 * small.width);
    EXPECT_NE(other.width, small.width);
    EXPECT_NE(bold.width, small.width);
    // The first question is asked again after others that differ from it in size, text or style,
    // so an answer kept for one of them must not be returned here. The fresh object in the next
    // check shows that earlier measurements do not influence a result.
    EXPECT_EQ(metrics.MeasureString(Sized(12), u"abc"), small);
    EXPECT_EQ(QtTextMetrics().MeasureString(Sized(24), u"abc"), large);

    // Face and text cannot stand in for each other, whatever they hold (12
    // points are the units 0, 0, 0, 0x4028, the regular style 0).
    using namespace std::string_literals;
    // The s suffix keeps the embedded zeros; a plain literal would end at the first one. If face,
    // style (two units), points (four) and text were simply joined in that order, both pairs would
    // give X, five zeros, 0x4028, a, b, five zeros, 0x4028, c, d, e, f. Their texts have 12 and 4
    // units, so the number of boxes shows whether they were confused.
    const std::u16string shortFace = u"X"s;
    const std::u16string longText = u"ab\0\0\0\0\0\u4028cdef"s;
    const std::u16string longFace = u"X\0\0\0\0\0\u4028ab"s;
    const std::u16string shortText = u"cdef"s;
    EXPECT_EQ(metrics.CharacterBoxes(Sized(12, shortFace), longText).size(), longText.size());
    EXPECT_EQ(metrics.CharacterBoxes(Sized(12, longFace), shortText).size(), shortText.size());
}

TEST(QtTextMetrics, LongTextsTileWithTheWidthsOfShortOnes) {
    QtTextMetrics metrics;
    const Font font = Sized(12);
    const std::u16string word = u"x1 + 2.5*sin(alpha) - ";
    const std::vector<RectF> shortBoxes = metrics.CharacterBoxes(font, word);
    std::u16string words;
    // The word has 22 units, so the loop stops after 91 copies, at 2002.
    while (words.size() < 2000)
        words += word;
    const std::u16string letters(1000, u'H');
    const std::u16string huge(70000, u'm');
    // The list holds pointers because an initializer_list of strings would copy the texts, one of
    // them 70000 units long.
    for (const std::u16string* text :
         std::initializer_list<const std::u16string*>{&words, &letters, &huge}) {
        const std::vector<RectF> boxes = metrics.CharacterBoxes(font, *text);
        const SizeF size = metrics.MeasureString(font, *text);
        ASSERT_EQ(boxes.size(), text->size());
        for (std::size_t i = 0; i + 1 < boxes.size(); ++i) {
            if (boxes[i].Right() != boxes[i + 1].x || boxes[i].height != size.height) {
                ADD_FAILURE() << "box " << i << " of " << text->size();
                // Stops at the first bad box, since one fault could otherwise print a message for
                // thousands of units.
                break;
            }
        }
        // The tolerance grows with the line, as rounding errors can add up over many boxes.
        EXPECT_NEAR(boxes.back().Right(), size.width, 1e-6 * size.width);
    }
    const std::vector<RectF> boxes = metrics.CharacterBoxes(font, words);
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The width of a character must not depend on where it stands: unit 25 is the fourth of
        // the second copy and is compared with box 25 % 22 = 3 of the short text. The comparison
        // is exact.
        if (boxes[i].width != shortBoxes[i % word.size()].width) {
            ADD_FAILURE() << "character " << i;
            break;
        }
    }

    // A character outside the basic plane is two units that stay together.
    const std::u16string bold = u"\U0001D400";
    const double alone = metrics.MeasureString(font, bold).width;
    // The leading x puts the first unit of each pair at an odd index, so cutting the text at an
    // even position would split a pair. The loop ends with 1001 units, which is the x and 500
    // pairs.
    std::u16string pairs = u"x";
    while (pairs.size() < 1000)
        pairs += bold;
    const std::vector<RectF> pairBoxes = metrics.CharacterBoxes(font, pairs);
    for (std::size_t i = 1; i + 1 < pairs.size(); i += 2) {
        // How the width is shared between the two units is left open; only their sum has to equal
        // the character measured alone.
        if (pairBoxes[i].width + pairBoxes[i + 1].width != alone) {
            ADD_FAILURE() << "pair at " << i;
            break;
        }
    }
}

TEST(QtTextMetrics, UnusableSizesMeasureNothing) {
    QtTextMetrics metrics;
    // NaN needs a row of its own because it compares false with everything, so a check such as
    // points <= 0 does not catch it.
    for (double points : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(metrics.MeasureString(Sized(points), u"ab"), SizeF()) << points;
        // There is still one box per unit, all of them empty, so code that indexes boxes by
        // character keeps working.
        EXPECT_EQ(metrics.CharacterBoxes(Sized(points), u"ab"), std::vector<RectF>(2)) << points;
    }
    EXPECT_GT(metrics.MeasureString(Sized(1e9), u"ab").width, 0) << "huge sizes are capped";
}

}  // namespace
}  // namespace tq::gfx
