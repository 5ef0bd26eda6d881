/*
 * Checks operators in a formula from three sides: where an inserted one lands and where the caret
 * goes, what its sign draws, and what the row shows as display text. Insertion and display cases
 * stand in tables, and a parameterised test takes one row of its table per run. The drawing test
 * needs no formula, as it sizes single nodes by hand and reads back the recorded calls. The mixed
 * number and output form checks build several formulas in turn within one test.
 */
#include <gtest/gtest.h>

#include <string>

#include "EditFixture.h"
#include "formula/nodes/kinds/COperatorFormulaNodes.h"
#include "platform/gfx/RecordingGraphics.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using test::EditFixture;

class OperatorTest : public EditFixture {};

using InsertCase = EditFixture::InsertCase;

// A text is not split at the caret: offset 2 in "abc" gives "abc +", while offset 0 puts the sign
// in front. The caret then moves on to the element after the sign, or stays after the sign when
// nothing follows. Rows whose caret is not inside a text have -1 as the offset.
const InsertCase kInsertCases[] = {
    {"inside a text",
     u"abc",
     0,
     CARET_IN_TEXT,
     2,
     0,
     NODE_TYPE_PLUS,
     u"abc +",
     {u"+", CARET_AFTER, -1}},
    {"inside a text, more follows",
     u"abc d",
     0,
     CARET_IN_TEXT,
     2,
     0,
     NODE_TYPE_COMMA,
     u"abc , d",
     {u"d", CARET_IN_TEXT, 0}},
    {"at a text's start",
     u"abc",
     0,
     CARET_IN_TEXT,
     0,
     0,
     NODE_TYPE_PLUS,
     u"+ abc",
     {u"abc", CARET_IN_TEXT, 0}},
    {"into an empty formula",
     u"_",
     0,
     CARET_BEFORE,
     -1,
     0,
     NODE_TYPE_MINUS,
     u"- _",
     {u"_", CARET_BEFORE, -1}},
    {"after a placeholder",
     u"_",
     0,
     CARET_AFTER,
     -1,
     0,
     NODE_TYPE_MINUS,
     u"- _",
     {u"_", CARET_BEFORE, -1}},
    {"on a selection",
     u"a b",
     0,
     CARET_BEFORE,
     -1,
     2,
     NODE_TYPE_MULTIPLICATION,
     u"([a b )] *",
     {u"*", CARET_AFTER, -1}},
    {"after a bracket",
     u"( a )",
     0,
     CARET_AFTER,
     -1,
     0,
     NODE_TYPE_PLUS,
     u"([a )] +",
     {u"+", CARET_AFTER, -1}},
};

// The parameter is an index into the case table, not the case itself, so the test body looks its
// row up.
class OperatorInsertionTest : public OperatorTest,
                              public ::testing::WithParamInterface<std::size_t> {};

TEST_P(OperatorInsertionTest, AnOperatorGoesBesideTheCaretElement) {
    ExpectInsertion(kInsertCases[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(Inserted, OperatorInsertionTest, test::Rows(kInsertCases),
                         test::RowNames(kInsertCases,
                                        [](const InsertCase& c) { return std::string(c.what); }));

TEST_F(OperatorTest, NoOperatorGoesOnAGlyph) {
    Build(u"( a )");
    PlaceCaret(At(0), CARET_ON_GLYPH);
    const std::int32_t counter = tree_->GetNodeIdCounter();
    EXPECT_FALSE(Insert(NODE_TYPE_PLUS)) << "nothing on a glyph";
    // A refused insertion must not use up a node id either, so the counter is compared as well as
    // the result.
    EXPECT_EQ(tree_->GetNodeIdCounter(), counter);
}

TEST_F(OperatorTest, Glyphs) {
    auto glyph = [&](FormulaNodeType type, std::int32_t width, std::int32_t height) {
        std::unique_ptr<CFormulaNode> node = tree_->CreateNode(Root(), type, 0);
        node->SetOwnRect(PxBox(0, 0, width, height));
        gfx::RecordingGraphics graphics;
        node->DrawSelf(graphics);
        return graphics.Calls();
    };
    const auto plus = glyph(NODE_TYPE_PLUS, 10, 20);
    // The count is asserted before the calls are indexed, since reading past the end would be
    // undefined.
    ASSERT_EQ(plus.size(), 2u);
    // Both bars centre on (5, 10), the middle of the 10 by 20 box: across, 1 + 8 / 2 and 9 + 2 /
    // 2; down, 4 + 2 / 2 and 6 + 8 / 2.
    EXPECT_EQ(plus[0].rect, gfx::RectF(1, 9, 8, 2)) << "the bar across";
    EXPECT_EQ(plus[1].rect, gfx::RectF(4, 6, 2, 8)) << "the bar down";

    const auto minus = glyph(NODE_TYPE_MINUS, 10, 20);
    ASSERT_EQ(minus.size(), 1u);
    EXPECT_EQ(minus[0].rect, gfx::RectF(1, 9, 9, 3));

    const auto dot = glyph(NODE_TYPE_MULTIPLICATION, 10, 20);
    ASSERT_EQ(dot.size(), 1u);
    EXPECT_EQ(dot[0].kind, gfx::CallKind::FillEllipse);
    EXPECT_EQ(dot[0].rect, gfx::RectF(3.5, 8.5, 3, 3));

    // The comma's tail hangs below its box.
    const auto comma = glyph(NODE_TYPE_COMMA, 10, 20);
    ASSERT_EQ(comma.size(), 2u);
    EXPECT_EQ(comma[1].kind, gfx::CallKind::FillPath);
    // y grows downwards, so the largest y is the lowest point; 22 is 2 below the box's bottom edge
    // at 20.
    double lowest = 0;
    for (const gfx::PathPoint& point : comma[1].path)
        lowest = std::max(lowest, point.point.y);
    EXPECT_DOUBLE_EQ(lowest, 22);
}

struct DisplayCase {
    std::u16string_view formula;
    std::u16string_view display;
};
// The last row has no operator at all: two neighbouring texts are shown with a product sign
// between them.
constexpr DisplayCase kDisplayCases[] = {
    {u"a + b", u"a+b"}, {u"2 + 3", u"2+3"}, {u"x - y * z , w", u"x-y*z,w"},
    {u"( a )", u"(a)"}, {u"a b", u"a*b"},
};

class OperatorDisplayTest : public OperatorTest,
                            public ::testing::WithParamInterface<std::size_t> {};

TEST_P(OperatorDisplayTest, DisplayTextsKeepEverySign) {
    const DisplayCase& c = kDisplayCases[GetParam()];
    Build(c.formula);
    EXPECT_EQ(DisplayText(), c.display);
}

INSTANTIATE_TEST_SUITE_P(Typed, OperatorDisplayTest, test::Rows(kDisplayCases),
                         test::RowNames(kDisplayCases, [](const DisplayCase& c) {
                             return std::u16string(c.formula);
                         }));

TEST_F(OperatorTest, DisplayTextsOfMixedNumbersAndOutputForms) {
    // A whole number before a fraction of whole numbers is their sum, as
    // the engine reads it; any other word before a fraction, its product.
    const struct {
        std::u16string_view before;
        std::u16string_view numerator;
        std::u16string_view display;
    } mixed[] = {
        {u"2", u"1", u"(2+1/3)+1"},
        {u"x", u"1", u"x*(1/3)+1"},
        {u"2.5", u"1", u"2.5*(1/3)+1"},
        {u"2", u"km", u"2*(km/3)+1"},
    };
    // The row is emptied for each case because Fill adds to what is there. The closing "+ 1" shows
    // where the brackets end: "2" before 1/3 gives (2+1/3)+1, but "2.5" is not whole and "km" is
    // no number, so both give products.
    for (const auto& m : mixed) {
        MainRow().DeleteAll();
        Fill(MainRow(), m.before);
        AddNode(MainRow(), NODE_TYPE_DIVISION, {m.numerator, u"3"});
        Fill(MainRow(), u"+ 1");
        EXPECT_EQ(DisplayText(), m.display);
    }

    // A user's output form wins over the sign.
    NodeSymbol* plus = host_.catalogue->FindByKind(NODE_TYPE_PLUS);
    ASSERT_NE(plus, nullptr);
    // The form is set on the catalogue's entry for the kind, not on a node, so the plus in the
    // formula built next shows "&" where it otherwise shows "+".
    plus->SetOutputForm(u"&");
    Build(u"a + b");
    EXPECT_EQ(DisplayText(), u"a&b");
}

}  // namespace
}  // namespace tq
