#include <gtest/gtest.h>

#include <string>

#include "StructureFixture.h"
#include "formula/nodes/kinds/CBraceFormulaNodes.h"
#include "platform/gfx/RecordingGraphics.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using test::EditFixture;
using test::StructureFixture;
using CaretAt = EditFixture::CaretAt;

class BracketTest : public StructureFixture {
protected:
    COpenBraceFormulaNode* Open(std::int32_t index) const {
        return dynamic_cast<COpenBraceFormulaNode*>(At(index));
    }
};

struct MatchCase {
    std::u16string_view typed;
    std::u16string_view nested;
};
constexpr MatchCase kMatchCases[] = {
    {u"( a ( b ) c", u"([a ([b )] c]"},
    {u"( a ) )", u"[([a )]])"},
    {u"(", u"([_]"},
    {u")", u"[_])"},
    {u"( )", u"([_ )]"},
    {u"a ) ( b", u"[a]) ([b]"},
    {u"( ( a ) b ) c", u"([([a )] b )] c"},
};

class BracketMatchTest : public BracketTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(BracketMatchTest, BracketsAreMatchedWithinTheirRow) {
    const MatchCase& c = kMatchCases[GetParam()];
    Build(c.typed);
    EXPECT_EQ(Dump(), c.nested) << std::string(c.typed.begin(), c.typed.end());
    Relayout();
    EXPECT_EQ(Dump(), c.nested) << "a second layout changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Typed, BracketMatchTest, test::Rows(kMatchCases),
                         test::RowNames(kMatchCases, [](const MatchCase& c) {
                             return std::u16string(c.typed);
                         }));

TEST_F(BracketTest, APairInANumeratorNeverMatchesOutsideIt) {
    // A pair in a numerator never matches a bracket outside it.
    MainRow().DeleteAll();
    Fill(MainRow(), u"( x");
    AddStructure(MainRow(), NODE_TYPE_DIVISION, u"y )", u"( z");
    Fill(MainRow(), u")");
    Relayout();
    EXPECT_EQ(Dump(), u"([x F{[y])|([z]} )]");
}

// Brackets are matched again at every arrangement, also the one page up and
// down make without a whole relayout: what follows them in later rows of
// the same structure keeps its place in the structure's count.
TEST_F(BracketTest, APairMatchedAgainLeavesTheIndicesOfLaterRowsRight) {
    MainRow().DeleteAll();
    CFormulaNode* power = AddNode(MainRow(), NODE_TYPE_POWER_TO, {u"( a b )", u"2"});
    Relayout();
    const CFormulaNode* exponent = power->GetRows().GetAt(1)->GetAt(0);
    ASSERT_EQ(power->GetRows().GetAt(0)->GetCount(), 1) << "the pair holds the base";
    EXPECT_EQ(exponent->GetIndexInParent(), 1);
    tree_->Arrange(host_.metrics);
    EXPECT_EQ(exponent->GetIndexInParent(), 1);
}

// A definition not alone in its row goes into a pair of its own. A bracket
// restructured each element as it took it in, so that a definition judged
// a row not yet whole; a later layout restructuring the bracket once more
// bracketed it then, and the formula changed at every other layout.
TEST_F(BracketTest, ADefinitionInABracketLaysOutAlikeTwice) {
    struct Case {
        FormulaNodeType type;
        std::u16string_view nested;
    } cases[] = {
        {NODE_TYPE_ASSIGNMENT, u"([x ([: ={b|([([: ={a|1} )] + y )]} )] )]"},
        {NODE_TYPE_MEASURE, u"([x ([~{b|([([~{a|1} )] + y )]} )] )]"},
    };
    for (const Case& c : cases) {
        // ( x b:=( a:=1 + y ) )
        MainRow().DeleteAll();
        Fill(MainRow(), u"( x");
        CFormulaNode* outer = AddNode(MainRow(), c.type, {u"b", u""});
        Fill(MainRow(), u")");
        NodeRow& expression = *outer->GetRows().GetAt(1);
        Fill(expression, u"(");
        AddNode(expression, c.type, {u"a", u"1"});
        Fill(expression, u"+ y )");
        Relayout();
        EXPECT_EQ(Dump(), c.nested) << c.type;
        const auto first = Rectangles();
        Relayout();
        EXPECT_EQ(Dump(), c.nested) << c.type;
        EXPECT_EQ(Rectangles(), first) << c.type;
    }
}

TEST_F(BracketTest, APairTakesTheShapeOfItsCloseBracket) {
    for (const std::int32_t square : {0, 1}) {
        Build(u"( a )");
        Open(0)->SetSquare(1 - square);
        auto* close = dynamic_cast<CCloseBraceFormulaNode*>(Open(0)->GetRows().GetAt(0)->GetAt(1));
        close->SetSquare(square);
        Relayout();
        EXPECT_EQ(Open(0)->GetSquare(), square);
        EXPECT_EQ(close->GetSquare(), square);
    }
}

TEST_F(BracketTest, LayoutOfAPairAroundAName) {
    Build(u"( a )");
    const COpenBraceFormulaNode& open = *Open(0);
    const LayoutBox own = open.GetOwnRect();
    const CFormulaNode& a = *open.GetRows().GetAt(0)->GetAt(0);
    const CFormulaNode& close = *open.GetRows().GetAt(0)->GetAt(1);
    EXPECT_EQ(own.Width(), PxF(4.59375));
    EXPECT_EQ(own.Height(), PxF(21.59375));
    EXPECT_EQ(a.GetOwnRect().left - own.left, PxF(6.59375));
    EXPECT_EQ(a.GetOwnRect().top - own.top, PxF(2.15625));
    EXPECT_EQ(close.GetOwnRect().left - own.left, PxF(12.59375));
    EXPECT_EQ(close.GetOwnRect().Height(), PxF(21.59375));
    EXPECT_EQ(open.GetBaseline(), PxF(11.15625));

    // Glyph, the text, before the close bracket, after the pair.
    const CaretStop* glyph = host_.caret.FindStop(&open, CARET_ON_GLYPH, -1);
    EXPECT_EQ(ChainFrom(glyph, 5), (std::vector<CaretAt>{{u"([a )]", CARET_ON_GLYPH, -1},
                                                         {u"a", CARET_IN_TEXT, 0},
                                                         {u"a", CARET_IN_TEXT, 1},
                                                         {u")", CARET_BEFORE, -1},
                                                         {u"([a )]", CARET_AFTER, -1}}));

    // The glyphs are filled outlines inside the bracket's box.
    gfx::RecordingGraphics graphics;
    tree_->Paint(graphics, 0xFFFFFF);
    std::int32_t fills = 0;
    for (const gfx::DrawCall& call : graphics.Calls()) {
        if (call.kind != gfx::CallKind::FillPath)
            continue;
        ++fills;
        EXPECT_EQ(call.smoothing, gfx::Smoothing::HighQuality);
        for (const gfx::PathPoint& point : call.path)
            // A pixel low in the picture; fractions of the box round to
            // whole pixels from its top.
            EXPECT_LE(point.point.y, own.Height().ToPixels() + 1.5);
    }
    EXPECT_EQ(fills, 2);
}

TEST_F(BracketTest, TypingAPairIntoAnEmptyRow) {
    Build(u"_");
    PlaceCaret(At(0), CARET_BEFORE);
    ASSERT_TRUE(Insert(NODE_TYPE_OPEN_BRACE));
    EXPECT_EQ(Dump(), u"([_]");
    EXPECT_EQ(Caret(), (CaretAt{u"_", CARET_BEFORE, -1}));
    ASSERT_TRUE(Insert(NODE_TYPE_CLOSE_BRACE));
    EXPECT_EQ(Dump(), u"([_ )]");
    EXPECT_EQ(Caret(), (CaretAt{u"([_ )]", CARET_AFTER, -1}));
    const CaretStop* glyph = host_.caret.FindStop(Open(0), CARET_ON_GLYPH, -1);
    EXPECT_EQ(ChainFrom(glyph, 5), (std::vector<CaretAt>{{u"([_ )]", CARET_ON_GLYPH, -1},
                                                         {u"_", CARET_BEFORE, -1},
                                                         {u"_", CARET_AFTER, -1},
                                                         {u")", CARET_BEFORE, -1},
                                                         {u"([_ )]", CARET_AFTER, -1}}));
}

// A close bracket typed at the end of a smaller script closes the bracket
// around it, in a row of a larger size; made at the script's size, it
// shrank what it later took in by the difference at the next layout.
TEST_F(BracketTest, ACloseBracketTakesTheSizeOfTheRowItJoins) {
    CFormulaNode* power = AddNode(MainRow(), NODE_TYPE_POWER_TO, {u"x", u"( y"});
    NodeRow& exponent = *power->GetRows().GetAt(1);
    CFormulaNode* sub = AddNode(exponent, NODE_TYPE_SUBSCRIPT, {u"a", u"i"}, 1);
    Fill(exponent, u")", 1);
    Relayout();
    ASSERT_EQ(Dump(), u"pow{x|([y sub{a|i} )]}");
    PlaceCaret(sub->GetRows().GetAt(1)->GetAt(0), CARET_IN_TEXT, 1);
    ASSERT_TRUE(Insert(NODE_TYPE_CLOSE_BRACE));
    const std::u16string nested = Dump();
    EXPECT_EQ(nested, u"pow{x|[([y sub{a|i} )]])}");
    const auto first = Rectangles();
    Relayout();
    EXPECT_EQ(Dump(), nested);
    EXPECT_EQ(Rectangles(), first);
    const CFormulaNode* close = power->GetRows().GetAt(1)->GetAt(0);
    EXPECT_EQ(close->GetSizeLevel(), 1);
    EXPECT_EQ(close->GetRows().GetAt(0)->GetAt(0)->GetSizeLevel(), 1);
}

// A bracket read with content at other sizes (an open bracket of the main
// size in a script's close bracket): the first layout re-nested the pair,
// and the next gave the new outer bracket the script's size, moving all it
// held by the difference.
TEST_F(BracketTest, WhatABracketHoldsTakesItsSize) {
    CFormulaNode* power = AddNode(MainRow(), NODE_TYPE_POWER_TO, {u"x", u""});
    std::unique_ptr<CFormulaNode> close = tree_->CreateNode(power, NODE_TYPE_CLOSE_BRACE, 1);
    std::unique_ptr<CFormulaNode> open = tree_->CreateNode(close.get(), NODE_TYPE_OPEN_BRACE, 0);
    Fill(*open->GetRows().GetAt(0), u"a", 1);
    Fill(*open->GetRows().GetAt(0), u"b", 0);
    close->GetRows().GetAt(0)->Append(std::move(open));
    power->GetRows().GetAt(1)->Append(std::move(close));
    Relayout();
    const std::u16string nested = Dump();
    EXPECT_EQ(nested, u"pow{x|([a b )]}");
    const auto first = Rectangles();
    Relayout();
    EXPECT_EQ(Dump(), nested);
    EXPECT_EQ(Rectangles(), first);
    const NodeRow& inner = *power->GetRows().GetAt(1)->GetAt(0)->GetRows().GetAt(0);
    for (std::int32_t i = 0; i < inner.GetCount(); ++i)
        EXPECT_EQ(inner.GetAt(i)->GetSizeLevel(), 1) << i;

    // An element a bracket takes in while the layout re-nests the row,
    // after the sizes were handed down.
    MainRow().DeleteAll();
    Fill(MainRow(), u"a", 0);
    Fill(MainRow(), u")", 1);
    Relayout();
    EXPECT_EQ(Dump(), u"[a])");
    const auto taken = Rectangles();
    Relayout();
    EXPECT_EQ(Dump(), u"[a])");
    EXPECT_EQ(Rectangles(), taken);
    EXPECT_EQ(At(0)->GetRows().GetAt(0)->GetAt(0)->GetSizeLevel(), 1);

    // Elements a new pair is handed: a power's base of two elements.
    MainRow().DeleteAll();
    power = AddNode(MainRow(), NODE_TYPE_POWER_TO, {u"", u"2"});
    Fill(*power->GetRows().GetAt(0), u"a", 1);
    Fill(*power->GetRows().GetAt(0), u"b", 0);
    Relayout();
    EXPECT_EQ(Dump(), u"pow{([a b )]|2}");
    const auto based = Rectangles();
    Relayout();
    EXPECT_EQ(Rectangles(), based);

    // A power taken in from the smallest size: its script, clamped there
    // at the base's size, takes its own smaller size at once.
    MainRow().DeleteAll();
    power = AddNode(MainRow(), NODE_TYPE_POWER_TO, {u"x", u"y"}, 2);
    Fill(MainRow(), u")", 0);
    Relayout();
    EXPECT_EQ(Dump(), u"[pow{x|y}])");
    const auto shrunk = Rectangles();
    Relayout();
    EXPECT_EQ(Rectangles(), shrunk);
    EXPECT_EQ(power->GetSizeLevel(), 0);
    EXPECT_EQ(power->GetRows().GetAt(1)->GetAt(0)->GetSizeLevel(), 1);
}

struct InTextCase {
    FormulaNodeType type;
    std::int32_t at;
    std::u16string_view result;
    CaretAt caret;
};
const InTextCase kInTextCases[] = {
    {NODE_TYPE_OPEN_BRACE, 0, u"([abcd]", {u"abcd", CARET_IN_TEXT, 0}},
    {NODE_TYPE_OPEN_BRACE, 2, u"ab ([cd]", {u"cd", CARET_IN_TEXT, 0}},
    {NODE_TYPE_OPEN_BRACE, 4, u"abcd ([_]", {u"_", CARET_BEFORE, -1}},
    {NODE_TYPE_CLOSE_BRACE, 2, u"[ab]) cd", {u"cd", CARET_IN_TEXT, 0}},
    {NODE_TYPE_CLOSE_BRACE, 4, u"[abcd])", {u"[abcd])", CARET_AFTER, -1}},
};

class BracketInTextTest : public BracketTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(BracketInTextTest, BracketsTypedInsideAText) {
    const InTextCase& c = kInTextCases[GetParam()];
    Build(u"abcd");
    PlaceCaret(At(0), CARET_IN_TEXT, c.at);
    ASSERT_TRUE(Insert(c.type));
    EXPECT_EQ(Dump(), c.result) << c.type << " at " << c.at;
    EXPECT_EQ(Caret(), c.caret) << c.type << " at " << c.at;
}

INSTANTIATE_TEST_SUITE_P(Typed, BracketInTextTest, test::Rows(kInTextCases),
                         test::RowNames(kInTextCases, [](const InTextCase& c) {
                             return std::to_string(c.type) + " at " + std::to_string(c.at);
                         }));

TEST_F(BracketTest, ACloseBracketAtTheEndOfADenominatorClosesTheOuterBracket) {
    MainRow().DeleteAll();
    Fill(MainRow(), u"( x +");
    test::TestNode* fraction = AddStructure(MainRow(), NODE_TYPE_DIVISION, u"y", u"z");
    Relayout();
    ASSERT_EQ(Dump(), u"([x + F{y|z}]");
    PlaceCaret(fraction->Row(1)->GetAt(0), CARET_IN_TEXT, 1);
    ASSERT_TRUE(Insert(NODE_TYPE_CLOSE_BRACE));
    EXPECT_EQ(Dump(), u"([x + F{y|z} )]");
    EXPECT_EQ(Caret(), (CaretAt{u"([x + F{y|z} )]", CARET_AFTER, -1}));
}

TEST_F(BracketTest, DeletingAnOpenBracketUnmatchesItsCloseBracket) {
    Build(u"( a ) + b");
    PlaceCaret(Open(0), CARET_ON_GLYPH);
    ASSERT_TRUE(Delete(false));
    EXPECT_EQ(Dump(), u"[a]) + b");
    EXPECT_EQ(EngineText(), u" a ]+ b ");
}

TEST_F(BracketTest, DeclinedInsertionsBuildNothingAndUndoRestoresIds) {
    Build(u"( a ) + b");
    const std::int32_t counter = tree_->GetNodeIdCounter();
    PlaceCaret(Open(0), CARET_ON_GLYPH);
    for (FormulaNodeType type : {NODE_TYPE_OPEN_BRACE, NODE_TYPE_CLOSE_BRACE, NODE_TYPE_PLUS,
                                 NODE_TYPE_COMMA, NODE_TYPE_TEXT_STRING})
        EXPECT_FALSE(Insert(type)) << type;
    EXPECT_EQ(tree_->GetNodeIdCounter(), counter) << "no node was made";
    EXPECT_EQ(history_.GetGroupCount(), 0);

    auto ids = [&] {
        std::vector<std::int32_t> all;
        std::vector<const CFormulaNode*> pending{Root()};
        while (!pending.empty()) {
            const CFormulaNode* node = pending.back();
            pending.pop_back();
            all.push_back(node->GetNodeId());
            for (const auto& row : node->GetRows())
                for (std::int32_t i = 0; i < row->GetCount(); ++i)
                    pending.push_back(row->GetAt(i));
        }
        return all;
    };
    const std::vector<std::int32_t> before = ids();
    PlaceCaret(At(2), CARET_IN_TEXT, 1);
    ASSERT_TRUE(Insert(NODE_TYPE_OPEN_BRACE));
    ASSERT_EQ(Dump(), u"([a )] + b ([_]");
    const std::vector<std::int32_t> after = ids();
    ASSERT_TRUE(history_.Undo());
    EXPECT_EQ(Dump(), u"([a )] + b");
    EXPECT_EQ(ids(), before);
    EXPECT_EQ(Caret(), (CaretAt{u"b", CARET_IN_TEXT, 1}));
    ASSERT_TRUE(history_.Redo());
    EXPECT_EQ(ids(), after);
    EXPECT_EQ(Caret(), (CaretAt{u"_", CARET_BEFORE, -1}));
}

// A bracket typed before a row of closed pairs restructures each pair once,
// however many stand before the last: were each pair to restructure the
// pairs after it, the last one's content would be restructured 2^n times.
TEST_F(BracketTest, ABracketTypedBeforeClosedPairsRestructuresEachOnce) {
    for (const std::int32_t pairs : {0, 1, 2, 12}) {
        std::int32_t restructured = 0;
        MainRow().DeleteAll();
        for (std::int32_t i = 0; i < pairs; ++i)
            Fill(MainRow(), u"( a ) +");
        Fill(MainRow(), u"(");
        MainRow().Append(std::make_unique<test::RestructureCounter>(tree_.get(), &restructured));
        Fill(MainRow(), u")");
        Relayout();
        ASSERT_EQ(MainRow().GetCount(), 2 * pairs + 1) << "the pairs are matched";
        ASSERT_EQ(restructured, 1);

        restructured = 0;
        PlaceCaret(At(0), CARET_BEFORE);
        ASSERT_TRUE(Insert(NODE_TYPE_OPEN_BRACE));
        ASSERT_EQ(MainRow().GetCount(), 1) << "the new bracket takes the row";
        EXPECT_EQ(restructured, 2) << pairs << " pairs before it: once as the bracket is "
                                   << "typed, once by the layout after";
    }
}

TEST_F(BracketTest, NestingIsBoundedWhereverBracketsComeFrom) {
    // Ten thousand brackets read flat would nest that deep once matched.
    Build(u"a");
    for (std::int32_t i = 0; i < 10000; ++i)
        MainRow().Append(Token(Root(), u"("));
    EXPECT_EQ(tree_->CheckShape().fault, ShapeFault::TooDeep);
    MainRow().DeleteAll();
    for (std::int32_t i = 0; i < 10000; ++i)
        MainRow().Append(Token(Root(), u")"));
    EXPECT_EQ(tree_->CheckShape().fault, ShapeFault::TooDeep);

    // Typed one at a time, the brackets stop at the bound.
    Build(u"_");
    std::int32_t typed = 0;
    for (; typed < 300; ++typed) {
        PlaceCaret(host_.caret.GetCurrentStop()->GetNode(), host_.caret.GetCurrentStop()->GetKind(),
                   host_.caret.GetCurrentStop()->GetCharIndex());
        if (!Insert(NODE_TYPE_OPEN_BRACE))
            break;
    }
    EXPECT_LT(typed, kMaxFormulaDepth);
    EXPECT_GT(typed, kMaxFormulaDepth - 4);
    EXPECT_TRUE(tree_->CheckShape().IsSound());
    // Each level is 1.2 times as tall as the one inside: bracket sizes are
    // capped, so the formula stays far inside the pixel range.
    EXPECT_EQ(At(0)->GetOwnRect().Height(), Px(1 << 20));
    const NodeRect whole = tree_->GetRect();
    EXPECT_GT(whole.Height(), 1 << 20);
    EXPECT_LT(whole.Height(), 1 << 28);
    EXPECT_LT(whole.Width(), 1 << 28);
}

}  // namespace
}  // namespace tq
