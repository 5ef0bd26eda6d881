/*
 * Checks that the sizes a NodeFont keeps for short texts, and its dot box, equal what the metrics
 * would return directly. ScaledMetrics stretches the widths of the fake metrics by a factor, so
 * two instances disagree about the same text and a size kept for the wrong one shows up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/nodes/NodeFont.h"
#include "platform/gfx/TextMetrics.h"

namespace tq {
namespace {

// The fixed metrics, every width scaled: metrics that measure otherwise.
class ScaledMetrics final : public gfx::TextMetrics {
public:
    explicit ScaledMetrics(double scale) : scale_(scale) {}
    gfx::SizeF MeasureString(const gfx::Font& font, std::u16string_view text) const override {
        gfx::SizeF size = fake_.MeasureString(font, text);
        // Only the width is scaled; heights stay the same for every factor.
        size.width *= scale_;
        return size;
    }
    std::vector<gfx::RectF> CharacterBoxes(const gfx::Font& font,
                                           std::u16string_view text) const override {
        std::vector<gfx::RectF> boxes = fake_.CharacterBoxes(font, text);
        for (gfx::RectF& box : boxes) {
            // Position and width take the same factor, so neighbouring boxes keep their relative
            // places.
            box.x *= scale_;
            box.width *= scale_;
        }
        return boxes;
    }

private:
    gfx::FakeTextMetrics fake_;
    double scale_;
};

NodeFont FontOf(double points) {
    NodeFont font;
    font.font = {u"Serif", points, 0};
    return font;
}

TEST(NodeFontTest, KeptShortTextsMeasureAsTheMetricsDo) {
    // One font object serves both rounds; a new one per round would have nothing kept to answer
    // from.
    const NodeFont font = FontOf(20);
    const ScaledMetrics metrics(1);
    // Asked twice over: the second round comes from what the font kept,
    // and more short texts than it keeps, and longer ones, still measure.
    std::vector<std::u16string> texts = {u"", u" ", u"+", u"=", u"ab", u"abc", u"a long text"};
    // Adds twenty two-character texts, from "A." to "T.".
    for (char16_t c = u'A'; c < u'A' + 20; ++c)
        texts.push_back(std::u16string(1, c) + u".");
    for (int round = 0; round < 2; ++round)
        for (const std::u16string& text : texts) {
            const gfx::SizeF expected = metrics.MeasureString(font.font, text);
            const gfx::SizeF kept = font.ShortTextSize(metrics, text);
            EXPECT_EQ(kept.width, expected.width) << "round " << round;
            EXPECT_EQ(kept.height, expected.height) << "round " << round;
        }
    const gfx::RectF dot = metrics.CharacterBox(font.font, u".", 0);
    EXPECT_EQ(font.DotBox(metrics).width, dot.width);
    EXPECT_EQ(font.DotBox(metrics).height, dot.height);
}

TEST(NodeFontTest, OtherMetricsAreMeasuredAnew) {
    const NodeFont font = FontOf(20);
    const ScaledMetrics narrow(1), wide(3);
    // Going back to narrow checks that sizes kept for wide, three times the width, are not
    // returned for it.
    for (const gfx::TextMetrics* metrics : {&narrow, &wide, &narrow}) {
        EXPECT_EQ(font.ShortTextSize(*metrics, u" ").width,
                  metrics->MeasureString(font.font, u" ").width);
        EXPECT_EQ(font.DotBox(*metrics).width, metrics->CharacterBox(font.font, u".", 0).width);
    }
}

}  // namespace
}  // namespace tq
