// Assignments and unit definitions: what the insertions take from the row,
// deleting the sign, the definition handed to the engine and withdrawn, the
// marks of failed definitions and the restyle each relayout asks for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DefinitionFixture.h"
#include "catalogue/CNodeSymbols.h"
#include "formula/nodes/EngineTextVisitor.h"
#include "formula/nodes/edit/TextTyping.h"
#include "platform/gfx/RecordingGraphics.h"
#include "support/CaseRows.h"

namespace tq::test {
namespace {

using InsertCase = EditFixture::InsertCase;

class DefinitionTest : public DefinitionFixture {};

const InsertCase kInsertCases[] = {
    {"assignment before c",
     u"a b c d",
     2,
     CARET_BEFORE,
     -1,
     0,
     NODE_TYPE_ASSIGNMENT,
     u": ={a b|c d}",
     {u"c", CARET_IN_TEXT, 0}},
    {"unit definition before c",
     u"a b c d",
     2,
     CARET_BEFORE,
     -1,
     0,
     NODE_TYPE_MEASURE,
     u"([~{a b|_} )] c d",
     {u"_", CARET_BEFORE, -1}},
    {"assignment before the first element",
     u"a b c d",
     0,
     CARET_BEFORE,
     -1,
     0,
     NODE_TYPE_ASSIGNMENT,
     u": ={_|a b c d}",
     {u"a", CARET_IN_TEXT, 0}},
    {"assignment inside the last text",
     u"a b c d",
     3,
     CARET_IN_TEXT,
     1,
     0,
     NODE_TYPE_ASSIGNMENT,
     u": ={a b c d|_}",
     {u"_", CARET_BEFORE, -1}},
    {"unit definition after the last element",
     u"a b c d",
     3,
     CARET_AFTER,
     -1,
     0,
     NODE_TYPE_MEASURE,
     u"~{a b c d|_}",
     {u"_", CARET_BEFORE, -1}},
    {"assignment inside b",
     u"a b c d",
     1,
     CARET_IN_TEXT,
     1,
     0,
     NODE_TYPE_ASSIGNMENT,
     u": ={a b|c d}",
     {u"c", CARET_IN_TEXT, 0}},
    {"assignment of a selection",
     u"a b c d",
     1,
     CARET_BEFORE,
     -1,
     2,
     NODE_TYPE_ASSIGNMENT,
     u"a ([: ={b c|_} )] d",
     {u"_", CARET_BEFORE, -1}},
    {"a single selected element is no name",
     u"a b c d",
     1,
     CARET_BEFORE,
     -1,
     1,
     NODE_TYPE_ASSIGNMENT,
     u": ={a|b c d}",
     {u"b", CARET_IN_TEXT, 0}},
    {"unit definition of one selected element",
     u"a b c d",
     1,
     CARET_BEFORE,
     -1,
     1,
     NODE_TYPE_MEASURE,
     u"a ([~{b|_} )] c d",
     {u"_", CARET_BEFORE, -1}},
    {"unit definition of a leftward selection",
     u"a b c d",
     2,
     CARET_BEFORE,
     -1,
     -2,
     NODE_TYPE_MEASURE,
     u"a b ([~{_|_} )] c d",
     {u"_", CARET_BEFORE, -1}},
};

class DefinitionInsertionTest : public DefinitionTest,
                                public ::testing::WithParamInterface<std::size_t> {};

TEST_P(DefinitionInsertionTest, InsertionsTakeTheirPartsOfTheRow) {
    const InsertCase& c = kInsertCases[GetParam()];
    ExpectInsertion(c);
}

INSTANTIATE_TEST_SUITE_P(Inserted, DefinitionInsertionTest, test::Rows(kInsertCases),
                         test::RowNames(kInsertCases,
                                        [](const InsertCase& c) { return std::string(c.what); }));

TEST_F(DefinitionTest, InsertionDeclinesOnAGlyph) {
    MainRow().DeleteAll();
    CFormulaNode* assignment = AddDefinition(MainRow(), NODE_TYPE_ASSIGNMENT, u"x", u"5");
    Relayout();
    PlaceCaret(assignment, CARET_ON_GLYPH);
    EXPECT_FALSE(Insert(NODE_TYPE_MEASURE));
    EXPECT_EQ(Dump(), u": ={x|5}");
}

TEST_F(DefinitionTest, DeletingTheSignKeepsNameAndExpression) {
    MainRow().DeleteAll();
    CFormulaNode* alone = AddDefinition(MainRow(), NODE_TYPE_ASSIGNMENT, u"x", u"5");
    Relayout();
    PlaceCaret(alone, CARET_ON_GLYPH);
    ASSERT_TRUE(Delete(false));
    EXPECT_EQ(Dump(), u"x 5");
    EXPECT_EQ(Caret(), (CaretAt{u"5", CARET_IN_TEXT, 1}));

    MainRow().DeleteAll();
    CFormulaNode* shared = AddDefinition(MainRow(), NODE_TYPE_ASSIGNMENT, u"x", u"5");
    Fill(MainRow(), u"+ y");
    Relayout();
    ASSERT_EQ(Dump(), u"([: ={x|5} )] + y") << "a definition sharing its row is bracketed";
    PlaceCaret(shared, CARET_ON_GLYPH);
    ASSERT_TRUE(Delete(false));
    EXPECT_EQ(Dump(), u"([x )] 5 + y") << "the expression lands after the close bracket";
}

struct RestyleCase {
    const char* what;
    std::int32_t definitions;
    bool inLowerLimit;
    std::size_t restyles;
};
constexpr RestyleCase kRestyleCases[] = {
    {"no definition", 0, false, 0},
    {"one assignment", 1, false, 1},
    {"three definitions", 3, false, 1},
    {"only the running variable of a sum", 0, true, 0},
};

class RestyleRequestTest : public DefinitionTest,
                           public ::testing::WithParamInterface<std::size_t> {};

TEST_P(RestyleRequestTest, OneRestyleRequestPerRelayout) {
    const RestyleCase& c = kRestyleCases[GetParam()];
    MainRow().DeleteAll();
    Fill(MainRow(), u"y");
    for (std::int32_t i = 0; i < c.definitions; ++i)
        AddDefinition(MainRow(), i % 2 ? NODE_TYPE_MEASURE : NODE_TYPE_ASSIGNMENT, u"x", u"5");
    if (c.inLowerLimit)
        AddBigOperator(MainRow(), NODE_TYPE_SUM, u"i", u"1", u"3", u"i");
    host_.application.sent.clear();
    Relayout();
    EXPECT_EQ(Restyles(), c.restyles) << c.what;
    tree_->Relayout(RelayoutReason::Calculate);
    EXPECT_EQ(Restyles(), 2 * c.restyles) << c.what << ", calculated";
}

INSTANTIATE_TEST_SUITE_P(Defined, RestyleRequestTest, test::Rows(kRestyleCases),
                         test::RowNames(kRestyleCases,
                                        [](const RestyleCase& c) { return std::string(c.what); }));

TEST_F(DefinitionTest, UsersCalculateAgainOnlyWhenTheNameChanged) {
    MainRow().DeleteAll();
    CFormulaNode* assignment = AddDefinition(MainRow(), NODE_TYPE_ASSIGNMENT, u"x", u"5");
    tree_->Relayout(RelayoutReason::Calculate);
    ASSERT_EQ(DefinitionText(assignment), u" 5 ");
    ASSERT_FALSE(EvaluateBelow(u"x+1").IsFailed());
    RecalculationRequestsBelow();

    // Same name: only the new definition asks its users.
    tree_->Relayout(RelayoutReason::Calculate);
    EXPECT_EQ(RecalculationRequestsBelow(), 1);

    // Another name: the users of the old one are asked.
    assignment->GetRows().GetAt(0)->GetAt(0)->SetText(u"z");
    tree_->Relayout(RelayoutReason::Calculate);
    EXPECT_EQ(RecalculationRequestsBelow(), 1);
    assignment->GetRows().GetAt(0)->GetAt(0)->SetText(u"x");
    tree_->Relayout(RelayoutReason::Calculate);
    ASSERT_FALSE(EvaluateBelow(u"x+1").IsFailed());
    RecalculationRequestsBelow();

    // A copy has calculated nothing yet: its name counts as new, and the
    // old definition's users are asked as well as the new one's.
    std::unique_ptr<CFormulaNode> copy = assignment->Clone(tree_.get());
    assignment->SetVisible(0);
    MainRow().ReplaceAt(0, std::move(copy));
    tree_->Relayout(RelayoutReason::Calculate);
    EXPECT_EQ(RecalculationRequestsBelow(), 2);
    EXPECT_EQ(DefinitionText(MainRow().GetAt(0)), u" 5 ");
}

TEST_F(DefinitionTest, AUnitDefinitionNeverAsksUsersOnRemoval) {
    MainRow().DeleteAll();
    CFormulaNode* unit = AddDefinition(MainRow(), NODE_TYPE_MEASURE, u"furlong", u"201");
    tree_->Relayout(RelayoutReason::Calculate);
    ASSERT_EQ(DefinitionText(unit), u" 201 ");
    ASSERT_FALSE(EvaluateBelow(u"2 furlong").IsFailed());
    RecalculationRequestsBelow();

    // Calculated again, and under another name: an assignment would ask
    // the users of the old one.
    tree_->Relayout(RelayoutReason::Calculate);
    EXPECT_EQ(RecalculationRequestsBelow(), 1) << "only the new definition asks";
    unit->GetRows().GetAt(0)->GetAt(0)->SetText(u"chain");
    tree_->Relayout(RelayoutReason::Calculate);
    EXPECT_EQ(RecalculationRequestsBelow(), 1) << "only the new definition asks";
    EXPECT_EQ(DefinitionText(unit), u" 201 ");
}

TEST_F(DefinitionTest, AnEditInsideTheExpressionRedefinesAtOnce) {
    MainRow().DeleteAll();
    CFormulaNode* assignment = AddDefinition(MainRow(), NODE_TYPE_ASSIGNMENT, u"x", u"");
    AddNode(*assignment->GetRows().GetAt(1), NODE_TYPE_DIVISION, {u"1", u"2"});
    tree_->Relayout(RelayoutReason::Calculate);
    const std::u16string before = DefinitionText(assignment);
    ASSERT_NE(before.find(u" 1 "), std::u16string::npos);

    // The fraction is rebuilt; the assignment stays the live node, and the
    // relayout of the edit, which calculates nothing, defines anew.
    CFormulaNode* numerator =
        assignment->GetRows().GetAt(1)->GetAt(0)->GetRows().GetAt(0)->GetAt(0);
    PlaceCaret(numerator, CARET_IN_TEXT, 1);
    ASSERT_TRUE(Run(
        [](FormulaCaret* caret, CFormulaNode** made, CFormulaNode** old, CaretSnapshot* snapshot) {
            return InsertEditStringText(caret, made, old, snapshot, u'3');
        }));
    ASSERT_EQ(MainRow().GetAt(0), assignment);
    EXPECT_NE(DefinitionText(assignment).find(u" 13 "), std::u16string::npos);

    // A relayout that changed nothing leaves the definition alone.
    host_.engine->RemoveDefinition(KeyOf(assignment), false);
    Relayout();
    EXPECT_EQ(DefinitionText(assignment), u"");
}

// A placeholder that a layout makes (in an empty bracket pair, before a
// close bracket without its partner, as a logarithm's argument) takes its
// text in that layout: a definition holding one counted its expression
// changed at the next layout and filed itself again.
struct UnchangedCase {
    const char* what;
    std::u16string_view expression;
    bool log;
};
constexpr UnchangedCase kUnchangedCases[] = {
    {"an empty pair", u"2 * ( )", false},
    {"a pair closed at once", u"( ) )", false},
    {"a close bracket alone", u")", false},
    {"a logarithm without its argument", u"", true},
};

class UnchangedRelayoutTest : public DefinitionTest,
                              public ::testing::WithParamInterface<std::size_t> {};

TEST_P(UnchangedRelayoutTest, ARelayoutThatChangesNothingFilesNothing) {
    const UnchangedCase& c = kUnchangedCases[GetParam()];
    MainRow().DeleteAll();
    CFormulaNode* definition = AddDefinition(MainRow(), NODE_TYPE_ASSIGNMENT, u"x", c.expression);
    if (c.log)
        AddNode(*definition->GetRows().GetAt(1), NODE_TYPE_LOG, {})->AddDefaultParts();
    tree_->Relayout(RelayoutReason::Calculate);
    ASSERT_NE(DefinitionText(definition), u"") << c.what;
    host_.engine->RemoveDefinition(KeyOf(definition), false);
    Relayout();
    EXPECT_EQ(DefinitionText(definition), u"") << c.what << ": filed again";
}

INSTANTIATE_TEST_SUITE_P(Defined, UnchangedRelayoutTest, test::Rows(kUnchangedCases),
                         test::RowNames(kUnchangedCases, [](const UnchangedCase& c) {
                             return std::string(c.what);
                         }));

TEST_F(DefinitionTest, NestedDefinitionsAreFiledOncePerRelayout) {
    // a := (b := (c := ... (p := 5))), sixteen deep.
    MainRow().DeleteAll();
    std::vector<CFormulaNode*> levels;
    NodeRow* row = &MainRow();
    for (char16_t name = u'a'; name <= u'p'; ++name) {
        const bool innermost = name == u'p';
        levels.push_back(AddDefinition(*row, NODE_TYPE_ASSIGNMENT, std::u16string(1, name),
                                       innermost ? u"5" : u""));
        row = levels.back()->GetRows().GetAt(1);
    }
    tree_->Relayout(RelayoutReason::Calculate);
    ASSERT_FALSE(EvaluateBelow(u"p+1").IsFailed());
    RecalculationRequestsBelow();

    // Every level's expression changed; each level filing all it holds
    // again filed the innermost sixteen times.
    levels.back()->GetRows().GetAt(1)->GetAt(0)->SetText(u"6");
    Relayout();
    EXPECT_EQ(RecalculationRequestsBelow(), 1) << "the innermost definition's users";
    for (const CFormulaNode* level : levels)
        EXPECT_NE(DefinitionText(level).find(u" 6 "), std::u16string::npos)
            << "the definition at node " << level->GetNodeId() << " kept its old text";

    // A calculating relayout files each once more, innermost included.
    tree_->Relayout(RelayoutReason::Calculate);
    EXPECT_EQ(RecalculationRequestsBelow(), 1);
}

TEST_F(DefinitionTest, EveryFailedDefinitionKeepsItsMark) {
    MainRow().DeleteAll();
    CFormulaNode* first = AddDefinition(MainRow(), NODE_TYPE_ASSIGNMENT, u"2", u"5");
    CFormulaNode* second = AddDefinition(MainRow(), NODE_TYPE_ASSIGNMENT, u"3", u"6");
    CFormulaNode* sound = AddDefinition(MainRow(), NODE_TYPE_ASSIGNMENT, u"w", u"7");
    tree_->Relayout(RelayoutReason::Calculate);
    Relayout();
    EXPECT_EQ(first->GetRows().GetAt(0)->GetAt(0)->GetErrorMark(), 1);
    EXPECT_EQ(second->GetRows().GetAt(0)->GetAt(0)->GetErrorMark(), 1)
        << "a later definition clears no earlier mark";
    EXPECT_EQ(sound->GetRows().GetAt(0)->GetAt(0)->GetErrorMark(), 0);

    // Marks are the engine's verdict of this relayout only.
    first->GetRows().GetAt(0)->GetAt(0)->SetText(u"p");
    second->GetRows().GetAt(0)->GetAt(0)->SetText(u"q");
    tree_->Relayout(RelayoutReason::Calculate);
    Relayout();
    EXPECT_EQ(first->GetRows().GetAt(0)->GetAt(0)->GetErrorMark(), 0);
    EXPECT_EQ(second->GetRows().GetAt(0)->GetAt(0)->GetErrorMark(), 0);
}

TEST_F(DefinitionTest, OnlyAShownNodeWithdrawsItsDefinition) {
    MainRow().DeleteAll();
    CFormulaNode* assignment = AddDefinition(MainRow(), NODE_TYPE_ASSIGNMENT, u"x", u"5");
    tree_->Relayout(RelayoutReason::Calculate);
    ASSERT_EQ(DefinitionText(assignment), u" 5 ");

    // The copies a command keeps for undo are hidden: they neither withdraw
    // when they go nor calculate.
    std::unique_ptr<CFormulaNode> kept = assignment->Clone(nullptr);
    kept->SetVisible(0);
    kept->Calculate();
    kept.reset();
    EXPECT_EQ(DefinitionText(assignment), u" 5 ");

    // Nor does a shown copy an edit made and then dropped.
    kept = assignment->Clone(tree_.get());
    kept.reset();
    EXPECT_EQ(DefinitionText(assignment), u" 5 ") << "a dropped copy withdrew the definition";

    // Shown again (an undo), a copy takes the engine back and defines.
    kept = assignment->Clone(nullptr);
    kept->SetVisible(0);
    kept->SetVisible(1);
    MainRow().ReplaceAt(0, std::move(kept));
    EXPECT_EQ(DefinitionText(MainRow().GetAt(0)), u" 5 ")
        << "the node that went leaves the definition to the copy shown under its id";
    tree_->Relayout(RelayoutReason::Calculate);
    EXPECT_EQ(DefinitionText(MainRow().GetAt(0)), u" 5 ");

    // Laid out without calculation while automatic calculation is off.
    services_.settings->AutoCalc = 0;
    Relayout();
    EXPECT_EQ(DefinitionText(MainRow().GetAt(0)), u"");
}

TEST_F(DefinitionTest, TextReplacingTheFormulaWithdrawsItsDefinition) {
    for (const FormulaNodeType type : {NODE_TYPE_ASSIGNMENT, NODE_TYPE_MEASURE}) {
        MainRow().DeleteAll();
        CFormulaNode* definition = AddDefinition(MainRow(), type, u"x", u"5");
        tree_->Relayout(RelayoutReason::Calculate);
        ASSERT_NE(DefinitionText(definition), u"");
        const ExpressionKey key = KeyOf(definition);
        const auto filed = [&] {
            CVariableExpression record;
            return host_.engine->GetVariableDefinition(key, record) ||
                   host_.engine->GetUnitDefinition(key, record);
        };

        // A refused line leaves the formula, and so its definition.
        ASSERT_NE(tree_->SetFromText(std::u16string(300, u'(')), 0);
        EXPECT_TRUE(filed());

        ASSERT_EQ(tree_->SetFromText(u"y"), 0);
        EXPECT_FALSE(filed()) << "the replaced formula's definition stayed filed";
    }
}

// The conversion restructures a line, drops its redundant brackets (here
// the denominator's) and normalises it again before judging it: a
// definition whose brackets went counted its expression changed and filed
// itself then, before the line was accepted, and asked its users once more
// at the first calculation.
TEST_F(DefinitionTest, AConvertedLineFilesItsDefinitionsWhenCalculated) {
    NodeSymbol* assignment = host_.catalogue->FindByKind(NODE_TYPE_ASSIGNMENT);
    NodeSymbol* fraction = host_.catalogue->FindByKind(NODE_TYPE_DIVISION);
    ASSERT_TRUE(assignment && fraction);
    assignment->SetInputForm(uR"("1":="2")");
    fraction->SetInputForm(uR"("1"/"2")");
    MainRow().DeleteAll();
    AddDefinition(MainRow(), NODE_TYPE_ASSIGNMENT, u"x", u"5");
    tree_->Relayout(RelayoutReason::Calculate);
    ASSERT_FALSE(EvaluateBelow(u"x+1").IsFailed());
    RecalculationRequestsBelow();

    const std::int32_t code = tree_->SetFromText(u"x:=1/(6)");
    assignment->SetInputForm(u"");
    fraction->SetInputForm(u"");
    ASSERT_EQ(code, 0);
    const CFormulaNode* converted = MainRow().GetAt(0);
    ASSERT_EQ(converted->GetType(), NODE_TYPE_ASSIGNMENT);
    EXPECT_EQ(DefinitionText(converted), u"") << "filed while converted";
    EXPECT_EQ(RecalculationRequestsBelow(), 1) << "only the replaced definition's withdrawal";
    tree_->Relayout(RelayoutReason::Calculate);
    EXPECT_NE(DefinitionText(converted), u"");
    EXPECT_EQ(RecalculationRequestsBelow(), 1);
}

TEST_F(DefinitionTest, GlyphsAndTheCalculatingFrame) {
    MainRow().DeleteAll();
    auto* assignment = AddDefinition(MainRow(), NODE_TYPE_ASSIGNMENT, u"x", u"5");
    Relayout();
    gfx::RecordingGraphics plain;
    assignment->Paint(plain, 0, 0);
    std::vector<gfx::CallKind> kinds;
    for (const auto& call : plain.Calls())
        if (call.kind != gfx::CallKind::DrawString)
            kinds.push_back(call.kind);
    EXPECT_EQ(kinds,
              (std::vector<gfx::CallKind>{gfx::CallKind::FillEllipse, gfx::CallKind::FillEllipse,
                                          gfx::CallKind::DrawPath, gfx::CallKind::FillPath}))
        << "two dots and two bars";

    // While the engine evaluates it, a frame in the solving colour runs 2
    // pixels around the name.
    assignment->SetCalculating(true);
    gfx::RecordingGraphics framed;
    assignment->Paint(framed, 0, 0);
    ASSERT_FALSE(framed.Calls().empty());
    const gfx::DrawCall& frame = framed.Calls().back();
    EXPECT_EQ(frame.kind, gfx::CallKind::DrawRectangle);
    EXPECT_EQ(frame.colour, gfx::ArgbFromColorRef(services_.settings->SolvingColor));
    const LayoutBox name = assignment->GetNameRow()->GetAt(0)->GetSubtreeRect();
    EXPECT_DOUBLE_EQ(frame.rect.width, name.Width().ToPixels() + 4);
}

TEST_F(DefinitionTest, InsideAnotherTextTheExpressionStandsInBrackets) {
    MainRow().DeleteAll();
    CFormulaNode* assignment = AddDefinition(MainRow(), NODE_TYPE_ASSIGNMENT, u"x", u"5 + 1");
    ParserString out;
    std::int32_t index = 0;
    AppendEngineText(*assignment, &out, &index);
    EXPECT_EQ(out.GetText(), u"( 5 + 1 )");
    EXPECT_EQ(out.GetSource(0), assignment->GetNodeId());
}

}  // namespace
}  // namespace tq::test
