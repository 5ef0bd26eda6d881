// A result evaluated by the computing pass alone where its text is simple,
// against both passes: the same value with its bits, precision and units,
// the same error, node and position of every failure, whichever the
// shortcut met first or had to give up on.

#include <gtest/gtest.h>

#include <mpfr.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "numbers/ErrorCodes.h"
#include "support/CaseRows.h"
#include "support/EvaluationOutcome.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

class ComputingAloneTest : public test::EngineFixture {
protected:
    using Outcome = test::EvaluationOutcome;

    Outcome Evaluate(NumberType type, const std::u16string& text, std::int32_t precision,
                     Notation notation, bool alone) {
        engine_->SetComputingAlone(alone);
        const ParserExpression r = Run(Expression(type, text, precision, notation));
        engine_->SetComputingAlone(true);
        const bool floating = type == NUMBER_TYPE_REAL || type == NUMBER_TYPE_COMPLEX;
        const Outcome out = test::OutcomeOf(r, type, floating ? precision + 4 : precision);
        EXPECT_FALSE(out.missing);
        return out;
    }

    void ExpectAlike(NumberType type, const std::u16string& text, std::int32_t precision,
                     Notation notation = kNotationDecimal) {
        SCOPED_TRACE(NarrowString(text) + " of type " + std::to_string(type) + " at " +
                     std::to_string(precision));
        // Both passes first: the first evaluation at a precision values the
        // user units, which the shortcut leaves to them.
        const Outcome both = Evaluate(type, text, precision, notation, false);
        // Twice: a text the shortcut gave up on takes both passes at once
        // the second time.
        for (int time = 0; time < 2; ++time) {
            const Outcome alone = Evaluate(type, text, precision, notation, true);
            EXPECT_EQ(alone, both);
        }
    }
};

TEST_F(ComputingAloneTest, EveryOutcomeAsBothPassesGiveIt) {
    Define(0, u"x", u"1");
    Define(1, u"f[y]", u"y*y+1");
    Define(2, u"km(km, length)", u"1000 m", EXPRESSION_USER_UNIT);
    Define(3, u"h(h, time)", u"3600 s", EXPRESSION_USER_UNIT);
    const char16_t* const texts[] = {
        // Simple texts the shortcut computes.
        u"2+3", u"pi", u"sqrt(2)", u"1/3+1/7", u"-7*(2-9)/4", u"exp(1.5)*sin(2)", u"fact(20)",
        u"2^10", u"max(3, 4)-1", u"e", u"0.1+0.2", u"123456789012*987654321", u"2147483647+1",
        u"-2147483648/3*(-1)", u"1/3-1/3", u"2/4", u"(1/3)*3",
        // Texts it gives up on: a bracketed quotient, definitions, units,
        // loops.
        u"2(1/3)", u"1+2(3/4)", u"x+1", u"f[3]", u"5 km/h", u"3 m", u"sum(n, 1, 5, n)",
        u"int(t, 0, 1, t)", u"sqrt(x)",
        // A math error met before a syntax error further on, and the other
        // way round; errors of every kind and place.
        u"1/0+)", u"1/0 2 3)", u"sqrt(-1)*(", u"ln(0)+nosuchname", u"1/0+nosuchname", u"2+", u"pi(",
        u"sin(1", u"3..4", u"1/0", u"ln(-1)", u"nosuchname", u")", u"(2", u"2**3", u"tan(pi/2)",
        u"asin(2)+x", u"fact(-1)", u"1/(1-1)", u"0^-1", u"2^99999999999",
        // Exact texts computed from their compiled form from the second
        // evaluation on, and texts like them it leaves to the grammar.
        u"--3", u"+-+2", u"2*-3", u"7/2", u"-7/2", u"1.5*2", u".5+5.", u"1/(2/3)",
        u"3-(4-(5-(6-7)))", u"((1+2)*(3-4))/-(5)", u"(((((((1)))))))", u" 1 +  2 ", u"2 3", u"(1",
        u"1)", u"()", u"-", u"1/3/0", u"1.2.3", u"2(3)", u"(2)(3)", u"2*(3)(4)",
        u"123456789012345678901234567890*98765432109876543210-1/3"};
    for (const NumberType type : {NUMBER_TYPE_REAL, NUMBER_TYPE_INTEGER, NUMBER_TYPE_RATIONAL}) {
        for (const char16_t* text : texts) {
            if (type == NUMBER_TYPE_REAL) {
                ExpectAlike(type, text, 15);
                ExpectAlike(type, text, 100);
            } else {
                ExpectAlike(type, text, 0);
            }
        }
    }
    // Nested deeper than the compiled form reads, and longer than it keeps.
    for (const std::size_t depth : {63, 64, 65, 70}) {
        const std::u16string nested =
            std::u16string(depth, u'(') + u"-2" + std::u16string(depth, u')') + u"/3";
        ExpectAlike(NUMBER_TYPE_RATIONAL, nested, 0);
    }
    std::u16string longSum = u"1";
    for (int i = 0; i < 100; ++i)
        longSum += u"+1/3";
    ExpectAlike(NUMBER_TYPE_RATIONAL, longSum, 0);
    ExpectAlike(NUMBER_TYPE_INTEGER, longSum, 0);
    // Complex results, their lists of values and the passes a branch takes.
    const char16_t* const complexTexts[] = {u"root(3+4*j, 3)",
                                            u"pow(1+j, 2)",
                                            u"sqrt(-4) + 1",
                                            u"exp(j*pi)",
                                            u"ln(j) - x",
                                            u"sum(n, 1, 3, root(n*j, 2))",
                                            u"root(j, 2) + root(j, 3)",
                                            u"1/(j-j)",
                                            u"sqrt(j",
                                            u"root(-8, 3) 2)",
                                            u"5 km*j",
                                            u"f[j]"};
    for (const char16_t* text : complexTexts) {
        ExpectAlike(NUMBER_TYPE_COMPLEX, text, 15);
        ExpectAlike(NUMBER_TYPE_COMPLEX, text, 50);
    }
    // Integer literals in other notations.
    for (const char16_t* text : {u"ff+1", u"10/3", u"1g", u"x", u"10*(11-1)", u"12+1"}) {
        ExpectAlike(NUMBER_TYPE_INTEGER, text, 0, kNotationHex);
        ExpectAlike(NUMBER_TYPE_INTEGER, text, 0, kNotationBinary);
    }
}

// An exact result that reads definitions is computed alone once their
// values are memoized: what changes between two evaluations of the same text
// (a definition, the units defined, the precision) must show in the second,
// as both passes show it, with the names it uses noted for the next change.
// The values are exact fractions (python3-mpmath agrees).
struct ChangeCase {
    const char* what;
    NumberType type;
    const char16_t* text;
    // Filed before the first evaluation, at formula 0 and 1.
    const char16_t* head0;
    const char16_t* body0;
    const char16_t* head1;
    const char16_t* body1;
    ExpressionKind kind;
    const char* before;
    // The body of formula 0 changed (or, empty, the definition at 1
    // removed), then the text evaluated again; empty: fails as both
    // passes fail.
    const char16_t* changed0;
    const char* after;
    // The names the text reads.
    std::vector<std::u16string> used;
};
const ChangeCase kChangeCases[] = {
    {"variable redefined",
     NUMBER_TYPE_INTEGER,
     u"x*x+1",
     u"x",
     u"7",
     nullptr,
     nullptr,
     EXPRESSION_USER_VARIABLE,
     "50",
     u"12",
     "145",
     {u"x"}},
    {"variable redefined",
     NUMBER_TYPE_RATIONAL,
     u"x/3+1/7",
     u"x",
     u"1/2",
     nullptr,
     nullptr,
     EXPRESSION_USER_VARIABLE,
     "13/42",
     u"2/5",
     "29/105",
     {u"x"}},
    {"variable made of another",
     NUMBER_TYPE_INTEGER,
     u"y+1",
     u"x",
     u"2",
     u"y",
     u"x*10",
     EXPRESSION_USER_VARIABLE,
     "21",
     u"3",
     "31",
     {u"y"}},
    {"unit redefined",
     NUMBER_TYPE_RATIONAL,
     u"5 km/h",
     u"km(km, length)",
     u"1000 m",
     u"h(h, time)",
     u"3600 s",
     EXPRESSION_USER_UNIT,
     "25/18",
     u"1609.344 m",
     "1397/625",
     {u"km", u"h"}},
    {"unit removed",
     NUMBER_TYPE_RATIONAL,
     u"5 km/h",
     u"km(km, length)",
     u"1000 m",
     u"h(h, time)",
     u"3600 s",
     EXPRESSION_USER_UNIT,
     "25/18",
     u"",
     "",
     {u"km", u"h"}},
};
class ComputingAloneChangeTest : public ComputingAloneTest,
                                 public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ComputingAloneChangeTest, ADefinitionChangedBetweenEvaluationsShows) {
    const ChangeCase& c = kChangeCases[GetParam()];
    SCOPED_TRACE(std::string(c.what) + ": " + NarrowString(c.text));
    engine_->Reset();
    Define(0, c.head0, c.body0, c.kind);
    if (c.head1 != nullptr)
        Define(1, c.head1, c.body1, c.kind);
    // The first fills the memo (both passes); the others compute alone.
    for (int time = 0; time < 3; ++time) {
        const Outcome first = Evaluate(c.type, c.text, 0, kNotationDecimal, true);
        EXPECT_FALSE(first.failed);
        EXPECT_EQ(first.value, c.before);
    }
    if (*c.changed0 != u'\0')
        Define(0, c.head0, c.changed0, c.kind);
    else
        engine_->RemoveDefinition(ExpressionKey{1, 1}, false);
    const Outcome both = Evaluate(c.type, c.text, 0, kNotationDecimal, false);
    for (int time = 0; time < 3; ++time) {
        const Outcome again = Evaluate(c.type, c.text, 0, kNotationDecimal, true);
        EXPECT_EQ(again, both);
        EXPECT_EQ(again.failed, *c.after == '\0');
        EXPECT_EQ(again.value, c.after);
        // The names it read stay noted: the next change reaches it.
        ParserExpression filed;
        ASSERT_TRUE(engine_->GetResult(ExpressionKey{7, 1}, filed));
        for (const std::u16string& name : c.used)
            EXPECT_TRUE(filed.UsesName(name)) << NarrowString(name);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ComputingAloneChangeTest, test::Rows(kChangeCases),
                         test::RowNames(kChangeCases, [](const ChangeCase& c) {
                             return std::string(c.what) + " " + NarrowString(c.text);
                         }));

TEST_F(ComputingAloneTest, APrecisionNewToTheMemoGivesTheSameExactValue) {
    // A precision new to the memo: the same exact value.
    engine_->Reset();
    Define(0, u"km(km, length)", u"1000 m", EXPRESSION_USER_UNIT);
    Define(1, u"h(h, time)", u"3600 s", EXPRESSION_USER_UNIT);
    for (const std::int32_t precision : {0, 0, 7, 7, 30, 0}) {
        SCOPED_TRACE(precision);
        EXPECT_EQ(
            Evaluate(NUMBER_TYPE_RATIONAL, u"5 km/h", precision, kNotationDecimal, true).value,
            "25/18");
    }
}

// A name read by one evaluation means what the table says at the next, for
// the same text or another at the same formula: a binding that hides it, the
// binding gone, a definition changed, another number type. Values from
// python3-mpmath.
TEST_F(ComputingAloneTest, ANameReadBeforeMeansWhatTheTableNowSays) {
    Define(0, u"x", u"2");
    Define(1, u"sq[y]", u"y*y+1");
    struct Step {
        // Defined before the step at that formula (-1: nothing).
        std::int32_t defineAt;
        const char16_t* head;
        const char16_t* body;
        NumberType type;
        const char16_t* text;
        const char* exact;  // Integer and Rational
        double real;        // Real
        std::int32_t error;
    };
    const Step steps[] = {
        {-1, nullptr, nullptr, NUMBER_TYPE_REAL, u"sqrt(x)", nullptr, 1.4142135623730950488, 0},
        {-1, nullptr, nullptr, NUMBER_TYPE_INTEGER, u"sum(n, 1, 3, n)", "6", 0, 0},
        // The bound name defined since: it is in use.
        {2, u"n", u"5", NUMBER_TYPE_INTEGER, u"sum(n, 1, 3, n)", nullptr, 0, err::kNameInUse},
        {-1, nullptr, nullptr, NUMBER_TYPE_INTEGER, u"n*2", "10", 0, 0},
        {-1, nullptr, nullptr, NUMBER_TYPE_INTEGER, u"sq[x]", "5", 0, 0},
        {-1, nullptr, nullptr, NUMBER_TYPE_INTEGER, u"x*x", "4", 0, 0},
        {0, u"x", u"3", NUMBER_TYPE_INTEGER, u"x*x", "9", 0, 0},
        {-1, nullptr, nullptr, NUMBER_TYPE_REAL, u"sqrt(x)", nullptr, 1.7320508075688772935, 0},
        {-1, nullptr, nullptr, NUMBER_TYPE_RATIONAL, u"sq[x]/4", "5/2", 0, 0},
        {0, u"x", u"1/2", NUMBER_TYPE_RATIONAL, u"sq[x]/4", "5/16", 0, 0},
        {-1, nullptr, nullptr, NUMBER_TYPE_RATIONAL, u"x+x", "1", 0, 0},
        // A name that meant a variable now a function's.
        {0, u"x[t]", u"t+1", NUMBER_TYPE_INTEGER, u"x[4]*2", "10", 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(NarrowString(step.text));
        if (step.defineAt >= 0)
            Define(step.defineAt, step.head, step.body);
        for (int time = 0; time < 2; ++time) {
            const ParserExpression r = Run(step.type, step.text, 15);
            if (step.error != 0) {
                EXPECT_TRUE(r.IsFailed());
                EXPECT_EQ(r.GetError().Code(), step.error);
                continue;
            }
            ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
            if (step.type == NUMBER_TYPE_REAL) {
                const Real* value = r.FindRealValue(19);
                ASSERT_NE(value, nullptr);
                EXPECT_NEAR(mpfr_get_d(value->Mpfr(), MPFR_RNDN), step.real, 1e-15);
            } else {
                EXPECT_EQ(test::OutcomeOf(r, step.type, 15).value, step.exact);
            }
        }
    }
}

// The first evaluation at a precision leaves the units to be valued by both
// passes; the shortcut then stores the same value again.
TEST_F(ComputingAloneTest, ANewPrecisionValuesTheUnitsFirst) {
    Define(2, u"km(km, length)", u"1000 m", EXPRESSION_USER_UNIT);
    const ParserExpression first = Run(NUMBER_TYPE_REAL, u"pi", 30);
    CVariableExpression unit;
    ASSERT_TRUE(engine_->GetUnitDefinition(ExpressionKey{2, 1}, unit));
    EXPECT_NE(unit.FindRealValue(35), nullptr);
    const ParserExpression again = Run(NUMBER_TYPE_REAL, u"pi", 30);
    ASSERT_FALSE(first.IsFailed());
    ASSERT_FALSE(again.IsFailed());
    EXPECT_EQ(mpfr_cmp(first.FindRealValue(34)->Mpfr(), again.FindRealValue(34)->Mpfr()), 0);
}

}  // namespace
}  // namespace tq
