// Definitions typed as a newcomer types them, into the program started on a
// fresh profile: a variable and a user function defined in one formula, used
// in the next.

#include <gtest/gtest.h>

#include <QTest>
#include <string>

#include "ProgramFixture.h"

namespace tq {
namespace {

class TypedDefinitionsTest : public test::ProgramFixture {
protected:
    void Type(const char* keys) { QTest::keyClicks(&Formulas(), keys); }
    // The shown value of the second formula's first result, once the engine
    // stored it.
    std::u16string SecondResult() {
        const auto result = [&]() -> CNumberTypeFormulaNode* {
            CEquationFormulaNode* equation = State().GetFormulaCount() > 1 ? Equation(1) : nullptr;
            return equation ? equation->GetResult(0) : nullptr;
        };
        if (!WaitForTheResult(result))
            return u"<none>";
        return Shown(*result());
    }
    static bool Shows(const std::u16string& shown, const std::u16string& value) {
        // A Real result shows a whole number with its point.
        return shown == value || shown == value + u".";
    }
};

TEST_F(TypedDefinitionsTest, AVariableDefinedWithColonEqualsIsUsedBelow) {
    Start();
    Type("a:=3");
    QTest::keyClick(&Formulas(), Qt::Key_Return);
    Type("a*2=");
    ASSERT_EQ(State().GetFormulaCount(), 2);
    ASSERT_NE(State().GetFormula(0)->FindNodeOfType(NODE_TYPE_ASSIGNMENT), nullptr) << "a:=3";
    const std::u16string shown = SecondResult();
    EXPECT_TRUE(Shows(shown, u"6")) << testing::PrintToString(shown);
}

TEST_F(TypedDefinitionsTest, AUserFunctionInTheBracketSyntaxIsUsedBelow) {
    Start();
    Type("f[x]:=x^2+1");
    QTest::keyClick(&Formulas(), Qt::Key_Return);
    Type("f[3]=");
    ASSERT_EQ(State().GetFormulaCount(), 2);
    const std::u16string shown = SecondResult();
    EXPECT_TRUE(Shows(shown, u"10")) << testing::PrintToString(shown);
}

}  // namespace
}  // namespace tq
