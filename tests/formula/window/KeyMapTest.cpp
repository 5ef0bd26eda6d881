// The formula window's key map through the real widget: every key of the
// accelerator table that gives a structure inserts it, and one undo takes it
// back; the keys come from the table itself, so a key added there is tested
// here. The ':' of a definition takes the '=' after it; free text keeps both.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTest>
#include <memory>
#include <set>
#include <string>

#include "catalogue/CommandTable.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/kinds/CAssignmentFormulaNodes.h"
#include "formula/window/ShownWindow.h"
#include "formula/window/WindowFixture.h"
#include "formula/window_ui/CFormulaWnd.h"
#include "platform/AcceleratorTable.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

// What the command leaves in the formula: the node kind it makes; none for
// a text, a function (typed by name) or no insertion at all.
FormulaNodeType StructureOf(const InsertAction& action) {
    switch (action.operation) {
        case InsertOperation::NodeOfType:
            return action.argument;
        case InsertOperation::OpenBracket:
        case InsertOperation::BracketPair:
            return NODE_TYPE_OPEN_BRACE;
        case InsertOperation::CloseBracket:
            return NODE_TYPE_CLOSE_BRACE;
        case InsertOperation::PowerTemplate:
            return NODE_TYPE_POWER_TO;
        case InsertOperation::WholeEquation:
            return NODE_TYPE_EQUATION;
        default:
            return NODE_TYPE_NONE;
    }
}

// Sends what a table line names: a quoted character as the key event that
// types it, else the key with its modifiers.
void Press(QWidget& widget, const std::u16string& keys) {
    const QString text = QString::fromStdU16String(keys);
    if (text.size() == 3 && text.front() == u'\'' && text.back() == u'\'') {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text.mid(1, 1));
        QCoreApplication::sendEvent(&widget, &press);
        return;
    }
    const QKeyCombination key = QKeySequence::fromString(text, QKeySequence::PortableText)[0];
    QTest::keyClick(&widget, key.key(), key.keyboardModifiers());
}

class KeyMapTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(test::ShowWithOneEmptyFormula(window_)); }
    const CFormulaTree& Formula() { return *window_.GetState().GetFormula(0); }
    std::u16string Text() {
        std::u16string text;
        std::int32_t position = 0;
        AppendDisplayText(*Formula().GetRoot(), &text, &position);
        return text;
    }

    test::FormulaServices services_;
    CFormulaWnd window_;
};

TEST_F(KeyMapTest, EveryStructureKeyInsertsItsStructureAndOneUndoTakesItBack) {
    const AcceleratorTable keys = AcceleratorTable::Load(KeyTable::kFormula);
    ASSERT_FALSE(keys.IsEmpty());
    std::set<FormulaNodeType> made;
    QTest::keyClicks(&window_, "ab");
    for (const AcceleratorTable::Line& line : keys.Lines()) {
        const auto action = FindInsertAction(static_cast<WindowCommand>(line.command));
        const FormulaNodeType structure = action ? StructureOf(*action) : NODE_TYPE_NONE;
        if (structure == NODE_TYPE_NONE)
            continue;
        SCOPED_TRACE(QString::fromStdU16String(line.keys).toStdString());
        Press(window_, line.keys);
        EXPECT_NE(Formula().FindNodeOfType(structure), nullptr)
            << "command " << line.command << " made " << testing::PrintToString(Text());
        made.insert(structure);
        QTest::keyClick(&window_, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(Text(), u"ab");
    }
    // The structures the issue names, at the least.
    for (const FormulaNodeType type :
         {NODE_TYPE_ASSIGNMENT, NODE_TYPE_MEASURE, NODE_TYPE_SUBSCRIPT, NODE_TYPE_SQUARE_ROOT,
          NODE_TYPE_NTH_ROOT, NODE_TYPE_SUM, NODE_TYPE_PRODUCT, NODE_TYPE_INTEGRAL,
          NODE_TYPE_DIFFERENCIAL, NODE_TYPE_MODULUS, NODE_TYPE_TEXT_STRING})
        EXPECT_TRUE(made.count(type)) << "no key makes node type " << type;
}

// A structure the palettes offer is never only a palette's: functions, texts
// and exponents are typed by their names, structures have keys.
TEST_F(KeyMapTest, EveryStructureOfTheCommandTableHasAKey) {
    const AcceleratorTable keys = AcceleratorTable::Load(KeyTable::kFormula);
    std::set<std::int32_t> keyed;
    for (const AcceleratorTable::Line& line : keys.Lines())
        keyed.insert(line.command);
    for (const CommandRow& row : CommandTable()) {
        const InsertOperation op = row.action.operation;
        if (op == InsertOperation::NodeOfType || op == InsertOperation::BracketPair ||
            op == InsertOperation::OpenBracket || op == InsertOperation::CloseBracket ||
            op == InsertOperation::WholeEquation) {
            EXPECT_TRUE(keyed.count(static_cast<std::int32_t>(row.command)))
                << "command " << static_cast<std::int32_t>(row.command) << " has no key";
        }
    }
}

TEST_F(KeyMapTest, TheEqualsAfterAColonBelongsToTheDefinition) {
    QTest::keyClicks(&window_, "a:=3");
    const CFormulaNode* made = Formula().FindNodeOfType(NODE_TYPE_ASSIGNMENT);
    ASSERT_NE(made, nullptr) << testing::PrintToString(Text());
    EXPECT_EQ(Formula().FindNodeOfType(NODE_TYPE_EQUATION), nullptr) << "no equation";
    const auto& definition = static_cast<const CAssignmentFormulaNode&>(*made);
    std::u16string name, value;
    std::int32_t at = 0;
    AppendDisplayText(*definition.GetNameRow()->GetAt(0), &name, &at);
    at = 0;
    AppendDisplayText(*definition.GetExpressionRow()->GetAt(0), &value, &at);
    EXPECT_EQ(name, u"a");
    EXPECT_EQ(value, u"3");

    // Once the value holds something, '=' is an equation again.
    QTest::keyClick(&window_, '=');
    EXPECT_NE(Formula().FindNodeOfType(NODE_TYPE_EQUATION), nullptr);
}

struct ExponentCase {
    const char* keys;
    FormulaNodeType outside;  // what follows the power, or holds it
};
constexpr ExponentCase kExponentCases[] = {{"x^2+1", NODE_TYPE_PLUS},
                                           {"x^n*y", NODE_TYPE_MULTIPLICATION},
                                           {"x^2/3", NODE_TYPE_DIVISION},
                                           {"x^(n+1)", NODE_TYPE_NONE}};

class ExponentKeysTest : public KeyMapTest, public ::testing::WithParamInterface<std::size_t> {};

// Typed as the engine's linear syntax reads it: an operator after a
// one-element exponent goes after the power; inside brackets it stays.
TEST_P(ExponentKeysTest, AnOperatorAfterAOneElementExponentLeavesIt) {
    const ExponentCase& c = kExponentCases[GetParam()];
    FormulaWindowState& state = window_.GetState();
    SCOPED_TRACE(c.keys);
    auto tree = std::make_unique<CFormulaTree>(&state, false);
    test::FillWithText(*tree, u"");
    CFormulaTree& formula = *tree;
    state.AppendFormula(std::move(tree));
    state.RelayoutFrom(0, RelayoutReason::Layout);
    window_.ShowDocument();
    state.GetCaret().PlaceAtNode(formula.GetRoot()->GetRows().GetAt(0)->GetAt(0), false,
                                 CARET_BEFORE, -1, 0);
    ASSERT_NE(state.GetCaret().GetCurrentStop(), nullptr);
    QTest::keyClicks(&window_, c.keys);
    const CFormulaNode* power = formula.FindNodeOfType(NODE_TYPE_POWER_TO);
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->GetRows().GetAt(1)->GetCount(), 1) << "the exponent holds one element";
    if (c.outside != NODE_TYPE_NONE) {
        const CFormulaNode* sign = formula.FindNodeOfType(c.outside);
        ASSERT_NE(sign, nullptr);
        EXPECT_FALSE(power->HasDescendant(sign)) << "the sign stands outside the exponent";
    }
}

INSTANTIATE_TEST_SUITE_P(Exponents, ExponentKeysTest, test::Rows(kExponentCases),
                         test::RowNames(kExponentCases,
                                        [](const ExponentCase& c) { return std::string(c.keys); }));

TEST_F(KeyMapTest, FreeTextKeepsTheSignsThatMakeStructuresElsewhere) {
    QTest::keyClick(&window_, '"');
    ASSERT_NE(Formula().FindNodeOfType(NODE_TYPE_TEXT_STRING), nullptr);
    QTest::keyClicks(&window_, "a:=~b|c");
    EXPECT_EQ(Formula().FindNodeOfType(NODE_TYPE_ASSIGNMENT), nullptr);
    EXPECT_EQ(Formula().FindNodeOfType(NODE_TYPE_MEASURE), nullptr);
    std::u16string typed;
    std::int32_t at = 0;
    AppendDisplayText(*Formula().FindNodeOfType(NODE_TYPE_TEXT_STRING), &typed, &at);
    EXPECT_EQ(typed, u"a:=~b|c");
}

}  // namespace
}  // namespace tq
