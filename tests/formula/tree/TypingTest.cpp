/*
 * Drives the typing and deleting commands of a formula editor through a test fixture and checks
 * the formula that results. A test usually builds a formula from a short text notation, places the
 * caret or a selection, runs a command, then compares the dumped tree and the caret with what is
 * expected. Other tests look at engine text, digit grouping, drawing, name colours and odd input.
 * The tree, caret, history and host settings all come from the fixture, so a later step in a test
 * starts from what the earlier steps left.
 */
#include <gtest/gtest.h>

#include <string>

#include "EditFixture.h"
#include "engine/CVariableExpression.h"
#include "engine/ParserExpression.h"
#include "formula/nodes/edit/TextTyping.h"
#include "platform/gfx/RecordingGraphics.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using test::EditFixture;
using CaretAt = EditFixture::CaretAt;

class TypingTest : public EditFixture {
protected:
    // Both helpers return the command's own result, so false means the text was refused. Run
    // supplies the leading arguments, and the generic lambda passes them on ahead of the text.
    bool Type(std::u16string_view text) {
        return Run([&](auto... args) { return InsertEditStringText(args..., text); });
    }
    bool TypeFree(std::u16string_view text) {
        return Run([&](auto... args) { return InsertTextStringText(args..., text); });
    }
};

// In the formula notation blanks separate nodes, an underscore is an empty placeholder and quotes
// enclose free text.
struct EngineTextCase {
    std::u16string_view formula;
    std::u16string_view engine;
};
// Leaves and operators are set off by blanks, round brackets become square ones, and an unpaired
// bracket is kept as it is. Free text adds nothing, so the last row reads as if the note were not
// there.
constexpr EngineTextCase kEngineTextCases[] = {
    {u"_", u" () "},
    {u"a + b", u" a + b "},
    {u"( a", u"[ a "},
    {u"a )", u" a ]"},
    {u"( a ( b ) c", u"[ a [ b ] c "},
    {u"\"free\"", u""},
    {u"2 \"note\" + 1", u" 2 + 1 "},
};

// The parameter is an index into the case table, not the case itself.
class TypingEngineTextTest : public TypingTest,
                             public ::testing::WithParamInterface<std::size_t> {};

TEST_P(TypingEngineTextTest, EngineTextsOfLeavesOperatorsAndBrackets) {
    const EngineTextCase& c = kEngineTextCases[GetParam()];
    Build(c.formula);
    // The message narrows each UTF-16 unit to a char, which keeps the text readable only while the
    // formulas in the table are ASCII.
    EXPECT_EQ(EngineText(), c.engine) << std::string(c.formula.begin(), c.formula.end());
}

INSTANTIATE_TEST_SUITE_P(Typed, TypingEngineTextTest, test::Rows(kEngineTextCases),
                         test::RowNames(kEngineTextCases, [](const EngineTextCase& c) {
                             return std::u16string(c.formula);
                         }));

TEST_F(TypingTest, ABlankSplitsATextAndNothingElse) {
    Build(u"abcdef");
    PlaceCaret(At(0), CARET_IN_TEXT, 3);
    ASSERT_TRUE(Type(u" "));
    EXPECT_EQ(Dump(), u"abc def");
    EXPECT_EQ(Caret(), (CaretAt{u"def", CARET_IN_TEXT, 0}));

    Build(u"abc");
    // With the caret at the end, the split leaves nothing on the right, so a placeholder stands
    // there and takes the caret. The -1 is the character position of a stop that is not inside a
    // text.
    PlaceCaret(At(0), CARET_IN_TEXT, 3);
    ASSERT_TRUE(Type(u" "));
    EXPECT_EQ(Dump(), u"abc _");
    EXPECT_EQ(Caret(), (CaretAt{u"_", CARET_BEFORE, -1}));

    Build(u"a + b");
    // The id counter would move if a node were created and then thrown away, which comparing dumps
    // alone could not show.
    const std::int32_t before = tree_->GetNodeIdCounter();
    for (const auto& [node, kind] : {std::pair{At(1), CARET_BEFORE}, {At(2), CARET_AFTER}}) {
        PlaceCaret(node, kind);
        EXPECT_FALSE(Type(u" "));
    }
    EXPECT_EQ(Dump(), u"a + b");
    EXPECT_EQ(tree_->GetNodeIdCounter(), before) << "nothing was built";
    // The two groups belong to the two accepted blanks above; neither rebuilding nor a refused
    // blank adds one.
    EXPECT_EQ(history_.GetGroupCount(), 2);
}

TEST_F(TypingTest, TypingFillsPlaceholdersAndExtendsTexts) {
    Build(u"_");
    PlaceCaret(At(0), CARET_BEFORE);
    ASSERT_TRUE(Type(u"x"));
    EXPECT_EQ(Dump(), u"x");
    EXPECT_EQ(Caret(), (CaretAt{u"x", CARET_IN_TEXT, 1}));
    ASSERT_TRUE(Type(u"yz"));
    EXPECT_EQ(Dump(), u"xyz");
    // The fourth argument counts selected elements and the last one selected characters. Here y
    // and z of "xyz" are selected, so Q leaves "xQ" with the caret at 2.
    PlaceCaret(At(0), CARET_IN_TEXT, 1, 0, 2);
    ASSERT_TRUE(Type(u"Q"));
    EXPECT_EQ(Dump(), u"xQ") << "a character selection is replaced";
    EXPECT_EQ(Caret(), (CaretAt{u"xQ", CARET_IN_TEXT, 2}));

    Build(u"a + b");
    PlaceCaret(At(2), CARET_AFTER);
    host_.caret.SetCurrentStop(host_.caret.FindStop(At(2), CARET_IN_TEXT, 1));
    host_.caret.SetSelectedCount(-1);  // "+ b" selected from b leftwards
    ASSERT_TRUE(Type(u"c"));
    EXPECT_EQ(Dump(), u"a c");
    EXPECT_EQ(Caret(), (CaretAt{u"c", CARET_IN_TEXT, 1}));
}

TEST_F(TypingTest, TypingAfterAStructureAddsAText) {
    Build(u"( a )");
    PlaceCaret(At(0), CARET_AFTER);
    ASSERT_TRUE(Type(u"b"));
    // The closing bracket sits in the row of the opening one, so At(0) is the whole structure and
    // the new text lands beside it rather than inside.
    EXPECT_EQ(Dump(), u"([a )] b");
    EXPECT_EQ(Caret(), (CaretAt{u"b", CARET_IN_TEXT, 1}));
}

TEST_F(TypingTest, TheCommandRefusesANodeThatIsNotEditable) {
    Build(u"a + b");
    At(0)->SetEditable(false);
    PlaceCaret(At(0), CARET_IN_TEXT, 1);
    EXPECT_FALSE(Type(u"x"));
    // A refusal has to reach the host exactly once and leave no undo group behind.
    EXPECT_EQ(host_.refused, 1);
    EXPECT_EQ(history_.GetGroupCount(), 0);
    EXPECT_EQ(Dump(), u"a + b");
}

TEST_F(TypingTest, TypingOverALogarithmsNameIsRefusedAsItsDeletionIs) {
    // The name subscript is the logarithm's own: typed over, it would go
    // and leave no logarithm.
    MainRow().DeleteAll();
    CFormulaNode* log = AddNode(MainRow(), NODE_TYPE_LOG, {});
    log->AddDefaultParts();
    Fill(*log->GetRows().GetAt(0), u"x");
    Relayout();
    const NodeRow& row = *At(0)->GetRows().GetAt(0);
    ASSERT_EQ(row.GetAt(0)->GetType(), NODE_TYPE_SUBSCRIPT);
    const std::u16string before = Dump();
    // One selected element is the subscript alone, two are the subscript and the argument; both
    // would remove the subscript.
    for (std::int32_t selected : {1, 2}) {
        PlaceCaret(row.GetAt(0), CARET_BEFORE, -1, selected);
        EXPECT_FALSE(Type(u"1")) << selected << " selected";
        EXPECT_EQ(Dump(), before);
        EXPECT_TRUE(tree_->CheckShape().IsSound());
    }
    PlaceCaret(row.GetAt(1), CARET_BEFORE, -1, 1);
    EXPECT_TRUE(Type(u"1")) << "the argument alone is typed over";
    EXPECT_TRUE(tree_->CheckShape().IsSound());
}

TEST_F(TypingTest, FreeTextTakesEveryCharacterAndReplacesAnEmptySlot) {
    Build(u"_");
    ASSERT_TRUE(Insert(NODE_TYPE_TEXT_STRING)) << "placed through the insert command";
    EXPECT_EQ(Root()->GetRows().GetAt(0)->GetAt(0)->GetType(), NODE_TYPE_TEXT_STRING);
    // The caret is not placed again between these calls, so each character must leave it ready for
    // the next one.
    ASSERT_TRUE(TypeFree(u"h"));
    ASSERT_TRUE(TypeFree(u" "));
    ASSERT_TRUE(TypeFree(u"i"));
    EXPECT_EQ(Dump(), u"h i");
    EXPECT_EQ(At(0)->GetType(), NODE_TYPE_TEXT_STRING);
    EXPECT_EQ(EngineText(), u"");

    // A blank in free text is as wide as a dot.
    LayoutBox box;
    ASSERT_TRUE(At(0)->GetCharBox(host_.metrics, 1, &box, false));
    EXPECT_EQ(box.Width(), 3);
}

TEST_F(TypingTest, DeletingCharacters) {
    Build(u"ab cd");
    PlaceCaret(At(0), CARET_IN_TEXT, 2);
    // False deletes forwards and true backwards. At the end of "ab" no character is left to
    // delete, so the next text is joined on and the caret stays at 2.
    ASSERT_TRUE(Delete(false));
    EXPECT_EQ(Dump(), u"abcd");
    EXPECT_EQ(Caret(), (CaretAt{u"abcd", CARET_IN_TEXT, 2}));

    // Both rows select "cd", from 2 rightwards and from 4 leftwards. The caret must end at 2
    // either way, although it starts at different places.
    for (const auto& [at, count] : {std::pair{2, 2}, {4, -2}}) {
        Build(u"abcdef");
        PlaceCaret(At(0), CARET_IN_TEXT, at, 0, count);
        ASSERT_TRUE(Delete(true));
        EXPECT_EQ(Dump(), u"abef");
        EXPECT_EQ(Caret(), (CaretAt{u"abef", CARET_IN_TEXT, 2}));
    }

    // The emptied node leaves its row after it was last used.
    Build(u"x + y");
    PlaceCaret(At(2), CARET_IN_TEXT, 1);
    ASSERT_TRUE(Delete(true));
    EXPECT_EQ(Dump(), u"x +");
    EXPECT_EQ(Caret(), (CaretAt{u"+", CARET_AFTER, -1}));

    // When the emptied text was the only node of its row, a placeholder takes its place so that
    // the row is not left empty.
    Build(u"y");
    PlaceCaret(At(0), CARET_IN_TEXT, 1);
    ASSERT_TRUE(Delete(true));
    EXPECT_EQ(Dump(), u"_");
    EXPECT_EQ(Caret(), (CaretAt{u"_", CARET_BEFORE, -1}));

    Build(u"ab +");
    PlaceCaret(At(0), CARET_IN_TEXT, 2);
    EXPECT_FALSE(Delete(false)) << "only a text merges";
}

TEST_F(TypingTest, DigitGroups) {
    Build(u"1234567.1234567 12a4 1.2.3 1234567");
    auto gaps = [&](std::int32_t index) {
        return static_cast<CEditStringFormulaNode*>(At(index))->GetGapPositions();
    };
    // A position is the index of the character before the gap. Whole digits are grouped from the
    // point leftwards, 1 234 567, and decimals from it rightwards, 123 456 7. The point at index 7
    // counts as a character, hence 10 and 13.
    EXPECT_EQ(gaps(0), (std::vector<std::int32_t>{0, 3, 10, 13}));
    EXPECT_TRUE(gaps(1).empty());
    EXPECT_TRUE(gaps(2).empty());
    EXPECT_EQ(At(3)->GetOwnRect().Width(), 48) << "seven digits of 6 px and two gaps of 3";
    LayoutBox box;
    ASSERT_TRUE(At(3)->GetCharBox(host_.metrics, 4, &box, true));
    // The gaps after characters 0 and 3 both come before character 4, so its box starts at 24 + 6
    // = 30.
    EXPECT_EQ(box.left, 4 * 6 + 2 * 3);

    // A subscript that names binary groups by four.
    CFormulaNode* subscript = AddNode(MainRow(), NODE_TYPE_SUBSCRIPT, {u"00101101", u"2"});
    const auto* digits =
        static_cast<CEditStringFormulaNode*>(subscript->GetRows().GetAt(0)->GetAt(0));
    // Eight digits split as 0010 1101, and the one gap follows index 3.
    EXPECT_EQ(digits->GetGapPositions(), (std::vector<std::int32_t>{3}));

    host_.settings->DecNumberSpacesCount = 0;
    EXPECT_TRUE(gaps(0).empty()) << "a group size below 1 groups nothing";
    host_.settings->DecNumberSpacesCount = 3;
    host_.settings->NumberSpacesShow = 0;
    // The gap positions above followed the setting at once, but the node's rectangle is only
    // measured at layout. The group size is back at 3, so the width of 7 * 6 = 42 is due to the
    // display switch alone.
    Relayout();
    EXPECT_EQ(At(3)->GetOwnRect().Width(), 42);
    host_.settings->NumberSpacesShow = 1;
}

TEST_F(TypingTest, DrawingTextsPlaceholdersAndSelections) {
    Build(u"abcd _");
    EXPECT_EQ(At(1)->GetOwnRect().Width(), 3) << "a placeholder is as big as a dot";
    EXPECT_EQ(At(1)->GetOwnRect().Height(), 18);
    EXPECT_EQ(DisplayText(), u"abcd* ") << "a laid-out placeholder shows a blank";
    PlaceCaret(At(0), CARET_IN_TEXT, 1, 0, 2);
    gfx::RecordingGraphics graphics;
    tree_->Paint(graphics, 0xFFFFFF);
    std::u16string plain, highlighted;
    std::int32_t highlights = 0, outlines = 0;
    for (const gfx::DrawCall& call : graphics.Calls()) {
        // Text is sorted by its drawing colour. The placeholder must add no string of its own, or
        // the plain text would be more than "ad".
        if (call.kind == gfx::CallKind::DrawString)
            (call.colour == test::FakeHost::kHighlightText ? highlighted : plain) += call.text;
        highlights +=
            call.kind == gfx::CallKind::FillRectangle && call.colour == test::FakeHost::kHighlight;
        outlines += call.kind == gfx::CallKind::DrawRectangle;
    }
    EXPECT_EQ(plain, u"ad");
    EXPECT_EQ(highlighted, u"bc");
    EXPECT_EQ(highlights, 2);
    EXPECT_EQ(outlines, 1) << "the placeholder";

    // A read-only string: trailing blanks take no room, an empty text is a blank.
    std::unique_ptr<CFormulaNode> string = tree_->CreateNode(Root(), NODE_TYPE_STRING, 0);
    string->SetText(u"ab  ");
    string->Measure(host_.metrics);
    // Only "ab" counts, two characters of 6 px, while the text itself may keep its blanks.
    EXPECT_EQ(string->GetOwnRect().Width(), 12);
    string->SetText(u"");
    EXPECT_EQ(string->GetText(), u" ");
}

TEST_F(TypingTest, NamesTakeTheColourOfWhatTheyMean) {
    // v is a variable defined in the formula at position 0, above this
    // formula at 1 until that moves to the top.
    constexpr std::int32_t kDefinition = 900;
    host_.positions[kDefinition] = 0;
    {
        const FormulaWindowRef window = host_.registration.Ref();
        host_.engine->DefineSymbol(
            ParserExpression(window, kDefinition, 1, EXPRESSION_DEFINITION_HEAD, NUMBER_TYPE_NONE,
                             ParserString(u"v", 1), -1, kNotationDecimal, ANGLE_RADIANS),
            CVariableExpression::UserVariable(window, kDefinition, 1, EXPRESSION_USER_VARIABLE,
                                              NUMBER_TYPE_NONE, ParserString(), u"", u"",
                                              ParserString(u"1", 1)));
        CVariableExpression filed;
        // Stops here if the definition was not stored, since the colour checks below would then
        // fail for a misleading reason.
        ASSERT_TRUE(host_.engine->GetVariableDefinition({kDefinition, 1}, filed));
    }
    Build(u"v 2v sin");
    gfx::RecordingGraphics graphics;
    auto colour = [&](std::int32_t index) {
        gfx::Argb out = 0;
        At(index)->GetDrawColor(graphics, &out);
        return out;
    };
    const CSettings& settings = *host_.settings;
    // The settings and the node hold COLORREF values while drawing uses ARGB, so both sides are
    // converted before they are compared.
    const gfx::Argb text = gfx::ArgbFromColorRef(At(0)->GetTextColor());
    EXPECT_EQ(colour(0), gfx::ArgbFromColorRef(settings.VariablesColor)) << "defined above";
    EXPECT_EQ(colour(1), text) << "a number is never a name";
    EXPECT_EQ(colour(2), gfx::ArgbFromColorRef(settings.FunctionsColor));
    // Moves this formula above the definition at 0. Nothing is rebuilt, so the colour has to be
    // worked out from the current positions on each request.
    host_.positions[tree_->GetKey()] = -1;
    EXPECT_EQ(colour(0), text) << "defined below";
}

TEST_F(TypingTest, AnyTextAtAnyStopIsTakenSafely) {
    const std::u16string long_word(100000, u'w');
    // Control characters, a high surrogate alone, a low surrogate with no high one before it, and
    // a very long word.
    const std::u16string odd[] = {std::u16string(u"\u0001\u0007\t\r\n"),
                                  std::u16string(1, char16_t(0xD800)),
                                  std::u16string(1, char16_t(0xDC00)) + u"x", long_word};
    for (const std::u16string& text : odd) {
        Build(u"ab + ( c )");
        // The formula is not rebuilt between attempts, so later ones work on whatever the earlier
        // ones left.
        for (std::int32_t attempt = 0; attempt < 3; ++attempt) {
            // The first stop, one in a text, and a selection of two elements.
            if (attempt == 0)
                PlaceCaret(At(0), CARET_IN_TEXT, 1);
            else if (attempt == 1)
                PlaceCaret(At(1), CARET_BEFORE);
            else
                PlaceCaret(At(0), CARET_IN_TEXT, 0, 2);
            // The results are ignored on purpose: a text may be taken or refused, as long as the
            // tree stays sound and can still be painted.
            Type(text);
            TypeFree(text);
        }
        EXPECT_TRUE(tree_->CheckShape().IsSound());
        gfx::RecordingGraphics graphics;
        tree_->Paint(graphics, 0xFFFFFF);
        EXPECT_FALSE(EngineText().empty());
    }
}

TEST_F(TypingTest, ASnapshotOfVanishedNodesFallsBack) {
    Build(u"a + b");
    CaretSnapshot gone;
    gone.Set(tree_.get(), At(2), 0, 0, CARET_IN_TEXT, 1, 0);
    // The snapshot is filled from a real node first, so the id that matches no node is its only
    // wrong part.
    gone.nodeId = 9999;
    tree_->RelayoutToSnapshot(gone, RelayoutReason::Layout);
    ASSERT_NE(host_.caret.GetCurrentStop(), nullptr);
    // Which stop is chosen is left open; it only has to exist and belong to this tree.
    EXPECT_EQ(host_.caret.GetCurrentStop()->GetNode()->GetTree(), tree_.get());
}

}  // namespace
}  // namespace tq
