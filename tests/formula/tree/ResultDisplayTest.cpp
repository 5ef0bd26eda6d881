/*
 * Checks how computed values become the nodes a result shows. SplitResultDigits turns a real
 * number into sign, mantissa and exponent texts and is tested by itself first. The display tests
 * then store a value in a parser expression, build the display for its type and compare the
 * nesting with the text that Shape writes. The state shared between displays holds cached displays
 * and unit choices, so builds that must follow a changed value run inside a scope whose relayout
 * reason is a stored result. Tables give the ordinary values; separate tests cover size levels,
 * units, failures and the cache.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "ResultDisplayFixture.h"
#include "formula/nodes/kinds/CEditStringFormulaNode.h"
#include "formula/nodes/results/ResultDigits.h"
#include "numbers/ErrorCodes.h"
#include "numbers/ParserException.h"
#include "support/CaseRows.h"
#include "text/StringHelpers.h"

namespace tq::test {
namespace {

// The input is a fraction in decimal texts with two counts, the rest is the expected outcome. The
// exponent is kept without its sign, which has a flag of its own, as the mantissa's sign has.
struct DigitsCase {
    const char* num;
    const char* den;
    std::int32_t precision;
    std::int32_t expCount;
    bool negative;
    const char16_t* mantissa;
    bool exponentNegative;
    const char16_t* exponent;
};
#include "ResultDigitsExpected.inc"

using ResultDisplayTest = ResultDisplayFixture;

// Rounded once from the value with its guard digits: no digit is shown that
// the value does not hold (123.456 at 3 digits is 123., not 123.453).
class ResultDigitsRoundingTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ResultDigitsRoundingTest, DigitsComeFromOneRoundingOfTheGuardedValue) {
    const DigitsCase& c = kDigitsCases[GetParam()];
    // Three guard digits are added to the value but not to the count passed for display, so the
    // rounding has something to work on: a case at 3 digits is built with 6.
    const Real value = Fraction(c.num, c.den, c.precision + 3);
    RealDisplayParts parts;
    SplitResultDigits(value, c.expCount, c.precision, parts);
    SCOPED_TRACE(std::string(c.num).substr(0, 20) + "/" + c.den + " at " +
                 std::to_string(c.precision));
    EXPECT_EQ(parts.negative, c.negative);
    EXPECT_EQ(parts.mantissa, c.mantissa);
    EXPECT_EQ(parts.exponentNegative, c.exponentNegative);
    EXPECT_EQ(parts.exponent, c.exponent);
}

INSTANTIATE_TEST_SUITE_P(Reference, ResultDigitsRoundingTest, Rows(kDigitsCases),
                         RowNames(kDigitsCases, [](const DigitsCase& c) {
                             return std::string(c.num).substr(0, 20) + " over " + c.den + " at " +
                                    std::to_string(c.precision);
                         }));

TEST(ResultDigitsTest, ValuesAResultCannotShowFailAsMathErrors) {
    Real nan(64);
    mpfr_set_nan(nan.Mpfr());
    Real inf(64);
    mpfr_set_inf(inf.Mpfr(), -1);
    for (const Real& bad : {nan, inf}) {
        RealDisplayParts parts;
        try {
            SplitResultDigits(bad, 5, 10, parts);
            ADD_FAILURE() << "no failure";
        } catch (const MathException& e) {
            EXPECT_EQ(e.Code(), err::kOutOfRange);
        }
    }
    // A huge exponent and absurd counts are shown, bounded.
    Real tiny(64);
    mpfr_set_str(tiny.Mpfr(), "1e-100000000", 10, MPFR_RNDN);
    RealDisplayParts parts;
    // The largest count for exponents does not force the number to be written out with a hundred
    // million zeros, and the smallest precision still leaves one digit: 1. with the exponent
    // 100000000.
    SplitResultDigits(tiny, std::numeric_limits<std::int32_t>::max(),
                      std::numeric_limits<std::int32_t>::min(), parts);
    EXPECT_EQ(parts.mantissa, u"1.");
    EXPECT_TRUE(parts.exponentNegative);
    EXPECT_EQ(parts.exponent, u"100000000");
    // Zero of either sign.
    Real zero(64);
    mpfr_set_zero(zero.Mpfr(), -1);
    // parts still holds the exponent of the tiny value, so an empty one shows that the call sets
    // it anew. The sign of a negative zero is kept in the flag, although the mantissa is the same
    // for both zeros.
    SplitResultDigits(zero, 5, 10, parts);
    EXPECT_EQ(parts.mantissa, u"0.");
    EXPECT_TRUE(parts.exponent.empty());
    EXPECT_TRUE(parts.negative);
    mpfr_set_zero(zero.Mpfr(), 1);
    SplitResultDigits(zero, 5, 10, parts);
    EXPECT_EQ(parts.mantissa, u"0.");
    EXPECT_FALSE(parts.negative);
}

// A value never shows more digits than its precision vouches for: a double
// asked for more than the display's limit of 100 shows its 14, rounded once
// from its bits (not its exact binary expansion).
struct PrecisionCase {
    const char* value;
    std::int32_t expCount;
    const char16_t* mantissa;
    const char16_t* exponent;
};
// 0.30000000000000004 has 17 significant digits and rounds to 0.3 at 14. 123456.7 has the exponent
// 5, above the count of 2, so the point moves behind the first digit and the exponent is given
// apart.
constexpr PrecisionCase kPrecisionCases[] = {
    {"0.1", 5, u"0.1", u""},
    {"123456.7", 2, u"1.234567", u"5"},
    {"0.30000000000000004", 5, u"0.3", u""},
};

class ResultDigitsPrecisionTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ResultDigitsPrecisionTest, DigitCountsBeyondTheValuesPrecisionShowOnlyTheDigitsItHolds) {
    const PrecisionCase& c = kPrecisionCases[GetParam()];
    // 53 bits are the precision of a double. The count asked for below is the largest int32, so
    // the value's own precision is what limits the digits.
    Real value(53);
    mpfr_set_str(value.Mpfr(), c.value, 10, MPFR_RNDN);
    RealDisplayParts parts;
    SplitResultDigits(value, c.expCount, std::numeric_limits<std::int32_t>::max(), parts);
    EXPECT_EQ(parts.mantissa, c.mantissa) << c.value;
    EXPECT_FALSE(parts.exponentNegative) << c.value;
    EXPECT_EQ(parts.exponent, c.exponent) << c.value;
}

INSTANTIATE_TEST_SUITE_P(Value, ResultDigitsPrecisionTest, test::Rows(kPrecisionCases),
                         test::RowNames(kPrecisionCases, [](const PrecisionCase& c) {
                             return std::string(c.value);
                         }));

// base is the number base the digits node must report, which is not the notation number: notation
// 3 goes with base 16 and notation 0 with base 2.
struct IntegerCase {
    const char16_t* value;
    std::int32_t notation;
    std::int32_t showMeasure;
    std::u16string shape;
    std::int32_t base;
};
const IntegerCase kIntegerCases[] = {
    {u"-255", 3, 1, u"[- ff ' (hex)']", 16},
    {u"5", 2, 0, u"[5]", 10},
    {u"10", 0, 1, u"[1010 ' (bin)']", 2},
    // A notation no result can have shows decimal.
    {u"-8", 9, 0, u"[- 8]", 10},
};

class IntegerDisplayTest : public ResultDisplayTest,
                           public ::testing::WithParamInterface<std::size_t> {};

TEST_P(IntegerDisplayTest, IntegersShowTheirDigitsInTheNotation) {
    const IntegerCase& c = kIntegerCases[GetParam()];
    ParserExpression r = Result(NUMBER_TYPE_INTEGER);
    Integer v;
    // The 2 stands for decimal notation, as in the table: the text 10 is read as ten and therefore
    // shows as 1010 in binary.
    ASSERT_TRUE(v.Parse(c.value, 2));
    r.SetIntegerValue(0, v);
    IntegerResultTypeParams params;
    params.Notation = c.notation;
    params.ShowMeasure = c.showMeasure;
    // The scope's reason makes the builder work from the value instead of a cached display; the
    // test of the cache at the end shows the difference.
    const CFormulaTree::RelayoutScope stored(*tree_, RelayoutReason::StoredResult);
    const auto shown = Display().BuildIntegerDisplay(r, params);
    EXPECT_EQ(Shape(*shown), c.shape);
    // The digits group by the base they are written in.
    const NodeRow& row = *shown->GetRows().GetAt(0);
    // A negative number has its minus at index 0 and its digits at index 1; otherwise the digits
    // come first. The cast gives null if another kind of node stands there.
    const auto* digits = dynamic_cast<const CEditStringFormulaNode*>(
        row.GetAt(row.GetCount() > 1 && row.GetAt(0)->GetType() == NODE_TYPE_MINUS ? 1 : 0));
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->GetDigitBase(), c.base);
}

INSTANTIATE_TEST_SUITE_P(Value, IntegerDisplayTest, test::Rows(kIntegerCases),
                         test::RowNames(kIntegerCases, [](const IntegerCase& c) {
                             return std::u16string(c.value) + u" notation " +
                                    WidenString(std::to_string(c.notation));
                         }));

struct RealCase {
    const char* num;
    const char* den;
    std::int32_t precision;
    std::int32_t angle;
    std::int32_t showMeasure;
    std::u16string shape;
};
// With an ExpCount of 5, 1234.5678 has the exponent 3 and stays plain, while 123456.7 has the
// exponent 5 and turns into a power of ten. The point stays even with no digits behind it, as in
// 2. and 123., and a sign or suffix makes a collection out of what is otherwise one text.
const RealCase kRealCases[] = {
    // One text, not a collection.
    {"12345678", "10000", 10, 0, 0, u"1234.5678"},
    {"1234567", "10", 10, 0, 0, u"[1.234567 * pow{10|5}]"},
    {"12", "10000000", 10, 0, 0, u"[1.2 * pow{10|- 6}]"},
    {"-2", "1", 10, 0, 0, u"[- 2.]"},
    {"0", "1", 10, 0, 0, u"0."},
    {"123456", "1000", 3, 0, 0, u"123."},
    {"100", "3", 15, 0, 0, u"33.3333333333333"},
    // An angle measure other than the settings' shows; so does one asked for.
    {"1", "2", 10, 1, 0, u"[0.5 '(\u00B0)']"},
    {"1", "2", 10, 0, 1, u"[0.5 '(rad)']"},
};

class RealDisplayTest : public ResultDisplayTest,
                        public ::testing::WithParamInterface<std::size_t> {};

TEST_P(RealDisplayTest, RealsShowOneNumberWithPowersOfTenAndTheAngleSuffix) {
    const RealCase& c = kRealCases[GetParam()];
    ParserExpression r = Result(NUMBER_TYPE_REAL, c.precision);
    // Value and stored precision both carry the three guard digits; only params.Precision holds
    // the count to show.
    r.SetRealValue(c.precision + 3, Fraction(c.num, c.den, c.precision + 3));
    RealResultTypeParams params;
    params.Precision = c.precision;
    params.ExpCount = 5;
    params.AngleMeasure = c.angle;
    params.ShowMeasure = c.showMeasure;
    const CFormulaTree::RelayoutScope stored(*tree_, RelayoutReason::StoredResult);
    EXPECT_EQ(Shape(*Display().BuildRealDisplay(r, params)), c.shape) << c.num << "/" << c.den;
}

INSTANTIATE_TEST_SUITE_P(Value, RealDisplayTest, test::Rows(kRealCases),
                         test::RowNames(kRealCases, [](const RealCase& c) {
                             return std::string(c.num) + "/" + c.den + " precision " +
                                    std::to_string(c.precision);
                         }));

TEST_F(ResultDisplayTest, RawExponentsAreOneLevelSmaller) {
    ParserExpression r = Result(NUMBER_TYPE_REAL);
    r.SetRealValue(13, Fraction("12", "10000000", 13));
    RealResultTypeParams params;
    params.Precision = 10;
    params.ExpCount = 5;
    for (const std::int32_t level : {0, 1, 2}) {
        const CFormulaTree::RelayoutScope stored(*tree_, RelayoutReason::StoredResult);
        const auto shown = Display(level).BuildRealDisplay(r, params);
        // The value 0.0000012 is built as mantissa, multiplication sign and power, so the power is
        // at index 2 of the row.
        const CFormulaNode* power = shown->GetRows().GetAt(0)->GetAt(2);
        ASSERT_EQ(power->GetType(), NODE_TYPE_POWER_TO);
        EXPECT_EQ(power->GetRows().GetAt(0)->GetAt(0)->GetSizeLevel(), level);
        // Size levels stop at 2: displays at level 0, 1 and 2 give exponents at 1, 2 and 2. The
        // base keeps the level of the display.
        for (const CFormulaNode* n :
             {power->GetRows().GetAt(1)->GetAt(0), power->GetRows().GetAt(1)->GetAt(1)})
            EXPECT_EQ(n->GetSizeLevel(), level < 2 ? level + 1 : 2);
    }
}

struct RationalCase {
    const char16_t* value;
    std::int32_t fractionType;
    std::u16string shape;
};
// Type 0 splits off the whole part and type 1 does not: 7/2 is 3 and 1/2 in the first, 7/2 in the
// second. Negative values stay plain in both, so -7/2 does not become a mixed number. Fractions
// show reduced; 6/2 appears as 3 with no fraction.
const RationalCase kRationalCases[] = {
    {u"7/2", 0, u"[3 frac{1|2}]"},
    {u"7/2", 1, u"[frac{7|2}]"},
    {u"22/7", 0, u"[3 frac{1|7}]"},
    {u"-3/4", 0, u"[- frac{3|4}]"},
    {u"-7/2", 0, u"[- frac{7|2}]"},
    {u"-7/2", 1, u"[- frac{7|2}]"},
    {u"5", 0, u"[5]"},
    {u"0", 1, u"[0]"},
    {u"6/2", 0, u"[3]"},
};

class RationalDisplayTest : public ResultDisplayTest,
                            public ::testing::WithParamInterface<std::size_t> {};

TEST_P(RationalDisplayTest, RationalsShowMixedOrPlainFractions) {
    const RationalCase& c = kRationalCases[GetParam()];
    ParserExpression r = Result(NUMBER_TYPE_RATIONAL);
    r.SetRationalValue(0, Rational(c.value));
    RationalResultTypeParams params;
    params.FractionType = c.fractionType;
    const CFormulaTree::RelayoutScope stored(*tree_, RelayoutReason::StoredResult);
    EXPECT_EQ(Shape(*Display().BuildRationalDisplay(r, params)), c.shape);
}

INSTANTIATE_TEST_SUITE_P(Value, RationalDisplayTest, test::Rows(kRationalCases),
                         test::RowNames(kRationalCases, [](const RationalCase& c) {
                             return std::u16string(c.value) + u" type " +
                                    WidenString(std::to_string(c.fractionType));
                         }));

// A value's real and imaginary parts.
struct ComplexParts {
    const char* re;
    const char* im;
};
struct ComplexCase {
    std::vector<ComplexParts> values;
    std::int32_t form;
    std::u16string shape;
};
// Form 0 writes the two parts, form 1 modulus and exponent, form 2 modulus, cosine and sine; form
// 7 is none of these and leaves the brackets of the value empty. For -2j the modulus is 2 and the
// angle -1.570796327, minus half of pi at ten digits. A zero real part is left out in form 0
// unless the imaginary part is zero too. Several values become a stack, one collection each.
const ComplexCase kComplexCases[] = {
    {{{"3", "-4"}}, 0, u"[[3. - 4. j]]"},
    {{{"0", "4"}}, 0, u"[[4. j]]"},
    {{{"0", "0"}}, 0, u"[[0.]]"},
    {{{"1", "1"}, {"-1", "-1"}}, 0, u"{[1. + 1. j]; [- 1. - 1. j]}"},
    {{{"0", "-2"}}, 1, u"[[2. * pow{e|[- j 1.570796327]}]]"},
    {{{"0", "0"}}, 1, u"[[0. * pow{e|[j 0.]}]]"},
    // Modulus 1: no outer brackets; each bracket holds what it encloses, up
    // to its close bracket.
    {{{"0", "1"}}, 2, u"[[cos ({1.570796327 )} + j * sin ({1.570796327 )}]]"},
    {{{"-2", "0"}}, 2, u"[[2. * ({cos ({3.141592654 )} + j * sin ({3.141592654 )} )}]]"},
    {{{"3", "4"}}, 7, u"[[]]"},
};

class ComplexDisplayTest : public ResultDisplayTest,
                           public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ComplexDisplayTest, ComplexValuesInTheirThreeForms) {
    const ComplexCase& c = kComplexCases[GetParam()];
    ParserExpression r = Result(NUMBER_TYPE_COMPLEX);
    ComplexList list;
    for (const ComplexParts& z : c.values)
        list.Add(Complex(Fraction(z.re, "1", 13), Fraction(z.im, "1", 13)));
    r.SetComplexValues(13, list);
    ComplexResultTypeParams params;
    params.Precision = 10;
    params.ExpCount = 5;
    params.ComplexForm = c.form;
    const CFormulaTree::RelayoutScope stored(*tree_, RelayoutReason::StoredResult);
    EXPECT_EQ(Shape(*Display().BuildComplexDisplay(r, params)), c.shape);
}

INSTANTIATE_TEST_SUITE_P(Value, ComplexDisplayTest, test::Rows(kComplexCases),
                         test::RowNames(kComplexCases, [](const ComplexCase& c) {
                             return std::string(c.values.front().re) + " " + c.values.front().im +
                                    " form " + std::to_string(c.form);
                         }));

TEST_F(ResultDisplayTest, TheExponentOfTheExponentialFormIsSmaller) {
    ParserExpression r = Result(NUMBER_TYPE_COMPLEX);
    ComplexList list;
    list.Add(Complex(Fraction("1", "1", 13), Fraction("1", "1", 13)));
    r.SetComplexValues(13, list);
    ComplexResultTypeParams params;
    params.Precision = 10;
    params.ExpCount = 5;
    params.ComplexForm = 1;
    const CFormulaTree::RelayoutScope stored(*tree_, RelayoutReason::StoredResult);
    const auto shown = Display().BuildComplexDisplay(r, params);
    // The outer collection holds one collection per value; the inner row is modulus,
    // multiplication sign, power, which puts the power at index 2.
    const CFormulaNode* w = shown->GetRows().GetAt(0)->GetAt(0);
    const CFormulaNode* power = w->GetRows().GetAt(0)->GetAt(2);
    ASSERT_EQ(power->GetType(), NODE_TYPE_POWER_TO);
    const CFormulaNode* exponent = power->GetRows().GetAt(1)->GetAt(0);
    ASSERT_EQ(exponent->GetType(), NODE_TYPE_COLLECTION);
    EXPECT_EQ(exponent->GetSizeLevel(), 1);
    // The smaller level must reach the elements of the exponent too, not the collection alone.
    for (std::int32_t i = 0; i < exponent->GetRows().GetAt(0)->GetCount(); ++i)
        EXPECT_EQ(exponent->GetRows().GetAt(0)->GetAt(i)->GetSizeLevel(), 1) << i;
}

TEST_F(ResultDisplayTest, UnitsShowAsFractionsUnderTheirCategory) {
    ResultDisplay display = Display();
    auto collection = tree_->CreateNode(nullptr, NODE_TYPE_COLLECTION, 0);
    ParserExpression r = Result(NUMBER_TYPE_REAL);
    // The calls append to the same collection, so the expected text lists their nodes in call
    // order. Negative powers go under a fraction bar, with 1 above it when there is no positive
    // power: s to the power -1 becomes frac{1|s}. Without negative powers there is no fraction,
    // and the units stand side by side.
    display.BuildUnitNodes(Units({{u"m", 1}, {u"s", -2}}), r, *collection);
    display.BuildUnitNodes(Units({{u"s", -1}}), r, *collection);
    display.BuildUnitNodes(Units({{u"kg", 1}, {u"m", 2}}), r, *collection);
    // No units: nothing, whatever the category.
    r.SetMeasureCategory(u"Astro");
    display.BuildUnitNodes({}, r, *collection);
    display.BuildUnitNodes(Units({{u"ly", 1}}), r, *collection);
    // The Default category adds no subscript, while Astro appears as one on ly.
    r.SetMeasureCategory(u"Default");
    display.BuildUnitNodes(Units({{u"ly", 1}}), r, *collection);
    EXPECT_EQ(Shape(*collection), u"[frac{m|pow{s|2}} frac{1|s} kg pow{m|2} sub{ly|Astro} ly]");
}

TEST_F(ResultDisplayTest, ValuesWithUnitsTakeTheirUnitForm) {
    struct Case {
        CompoundNumberMeasure units;
        std::u16string shape;
    };
    const Case cases[] = {
        {Units({{u"m", 1}, {u"s", -2}}), u"[9.81 frac{m|pow{s|2}}]"},
        {Units({{u"s", -1}}), u"[9.81 frac{1|s}]"},
    };
    for (const Case& c : cases) {
        ParserExpression r = Result(NUMBER_TYPE_REAL, 10);
        r.SetRealValue(13, Fraction("981", "100", 13, c.units));
        RealResultTypeParams params;
        params.Precision = 10;
        params.ExpCount = 5;
        const CFormulaTree::RelayoutScope stored(*tree_, RelayoutReason::StoredResult);
        EXPECT_EQ(Shape(*Display().BuildRealDisplay(r, params)), c.shape);

        ParserExpression q = Result(NUMBER_TYPE_RATIONAL);
        Rational v(u"981/100");
        v.SetMeasure(c.units);
        q.SetRationalValue(0, v);
        // Default parameters give the mixed form, 9 and 81/100. substr(6) cuts the opening
        // bracket, 9.81 and the space from the real number's shape and leaves the unit part with
        // its closing bracket.
        EXPECT_EQ(Shape(*Display().BuildRationalDisplay(q, {})),
                  u"[9 frac{81|100} " + c.shape.substr(6));
    }
    // Without the choice the value shows as computed, with no units.
    ParserExpression r = Result(NUMBER_TYPE_REAL, 10);
    r.SetRealValue(13, Fraction("981", "100", 13, Units({{u"m", 1}})));
    ResultDisplay display = Display();
    display.SetChooseUnitForms(false);
    const CFormulaTree::RelayoutScope stored(*tree_, RelayoutReason::StoredResult);
    RealResultTypeParams params;
    params.Precision = 10;
    params.ExpCount = 5;
    EXPECT_EQ(Shape(*display.BuildRealDisplay(r, params)), u"9.81");
}

TEST_F(ResultDisplayTest, ComplexUnitsAndTheAngleSuffixFollowTheValues) {
    ParserExpression r = Result(NUMBER_TYPE_COMPLEX);
    ComplexList list;
    list.Add(Complex(Fraction("3", "1", 13, Units({{u"m", 1}})),
                     Fraction("-4", "1", 13, Units({{u"m", 1}}))));
    r.SetComplexValues(13, list);
    ComplexResultTypeParams params;
    params.Precision = 10;
    params.ExpCount = 5;
    const CFormulaTree::RelayoutScope stored(*tree_, RelayoutReason::StoredResult);
    // The unit applies to the whole list, so it stands once behind the collection of values
    // instead of after each part.
    EXPECT_EQ(Shape(*Display().BuildComplexDisplay(r, params)), u"[[[3. - 4. j]] m]");
    params.AngleMeasure = 1;
    EXPECT_EQ(Shape(*Display().BuildComplexDisplay(r, params)), u"[[[3. - 4. j]] m ' (\u00B0)']");
}

TEST_F(ResultDisplayTest, ACategoryWithoutFormsSwitchesToTheBuiltinOne) {
    // The builder writes to state_ as well as reading it: a category with no forms for the unit is
    // replaced by Default, and later displays with this state see the new one.
    state_.unitText = u"Nowhere";
    ParserExpression r = Result(NUMBER_TYPE_REAL, 10);
    r.SetRealValue(13, Fraction("5", "1", 13, Units({{u"m", 1}})));
    RealResultTypeParams params;
    params.Precision = 10;
    params.ExpCount = 5;
    const CFormulaTree::RelayoutScope stored(*tree_, RelayoutReason::StoredResult);
    EXPECT_EQ(Shape(*Display().BuildRealDisplay(r, params)), u"[5. m]");
    EXPECT_EQ(state_.unitText, u"Default");
}

TEST_F(ResultDisplayTest, BadStoredUnitsFallBackToTheListedForms) {
    // One unit is unknown, the others have powers at the edge of the int32 range, which leaves
    // almost no room for arithmetic on them.
    const CompoundNumberMeasure stored[] = {
        Units({{u"nosuchunit", 1}}),
        Units({{u"m", std::numeric_limits<std::int32_t>::max() - 1}}),
        Units({{u"m", -std::numeric_limits<std::int32_t>::max()}, {u"s", 3}}),
    };
    for (const CompoundNumberMeasure& unit : stored) {
        state_.realUnit.measure = unit;
        state_.complexUnit.measure = unit;
        state_.rationalUnit.measure = unit;
        ParserExpression r = Result(NUMBER_TYPE_REAL, 10);
        r.SetRealValue(13, Fraction("5", "1", 13, Units({{u"m", 1}})));
        RealResultTypeParams params;
        params.Precision = 10;
        params.ExpCount = 5;
        const CFormulaTree::RelayoutScope stored(*tree_, RelayoutReason::StoredResult);
        // Either outcome is accepted, the plain unit or a math error, but an exception of another
        // type fails the test. In both cases the unit type in the state must be 0 afterwards.
        try {
            EXPECT_EQ(Shape(*Display().BuildRealDisplay(r, params)), u"[5. m]");
        } catch (const MathException&) {
            // The result node shows such a value without its unit form.
        }
        EXPECT_EQ(state_.unitType, 0);
    }
}

TEST_F(ResultDisplayTest, AFailedChoicePassesItsMathErrorOut) {
    Real nan(DigitsToBits(13));
    mpfr_set_nan(nan.Mpfr());
    nan.SetMeasure(Units({{u"m", 1}}));
    ParserExpression r = Result(NUMBER_TYPE_REAL, 10);
    r.SetRealValue(13, nan);
    const CFormulaTree::RelayoutScope stored(*tree_, RelayoutReason::StoredResult);
    EXPECT_THROW(Display().BuildRealDisplay(r, {}), MathException);
    // The error does not depend on units: with the choice of forms turned off the digits of a NaN
    // still cannot be shown.
    ResultDisplay plain = Display();
    plain.SetChooseUnitForms(false);
    EXPECT_THROW(plain.BuildRealDisplay(r, {}), MathException);
}

TEST_F(ResultDisplayTest, LayoutsWithoutAStoredResultReuseTheCache) {
    ParserExpression r = Result(NUMBER_TYPE_RATIONAL);
    r.SetRationalValue(0, Rational(u"1/3"));
    {
        const CFormulaTree::RelayoutScope stored(*tree_, RelayoutReason::StoredResult);
        EXPECT_EQ(Shape(*Display().BuildRationalDisplay(r, {})), u"[frac{1|3}]");
    }
    r.SetRationalValue(0, Rational(u"2/3"));
    // The scope has ended, so the display cached for 1/3 is returned although r now holds 2/3. The
    // next scope builds again from the value.
    const auto reused = Display().BuildRationalDisplay(r, {});
    EXPECT_EQ(Shape(*reused), u"[frac{1|3}]");
    EXPECT_EQ(reused->GetTree(), tree_.get());
    {
        const CFormulaTree::RelayoutScope stored(*tree_, RelayoutReason::StoredResult);
        EXPECT_EQ(Shape(*Display().BuildRationalDisplay(r, {})), u"[frac{2|3}]");
    }

    // The pending mark replaces every cache.
    auto pending = tree_->CreateNode(nullptr, NODE_TYPE_EDIT_STRING, 0);
    pending->SetText(u"~");
    state_.SetAllCachedDisplays(*pending);
    EXPECT_EQ(Shape(*Display().BuildRationalDisplay(r, {})), u"~");
    // r holds a rational value, yet the real display shows the mark, because it comes from the
    // cache and not from the value.
    EXPECT_EQ(Shape(*Display().BuildRealDisplay(r, {})), u"~");

    // The preview builds every time.
    CFormulaTree preview(&host_, kPreviewKey);
    preview.CreateRoot(NODE_TYPE_ROOT);
    ResultDisplayState previewState;
    r.SetRationalValue(0, Rational(u"1/4"));
    EXPECT_EQ(
        Shape(*ResultDisplay(&preview, 0, previewState, *host_.engine).BuildRationalDisplay(r, {})),
        u"[frac{1|4}]");
    // No scope is open here and previewState is the same for both builds, yet 1/5 replaces 1/4.
    r.SetRationalValue(0, Rational(u"1/5"));
    EXPECT_EQ(
        Shape(*ResultDisplay(&preview, 0, previewState, *host_.engine).BuildRationalDisplay(r, {})),
        u"[frac{1|5}]");
}

}  // namespace
}  // namespace tq::test
