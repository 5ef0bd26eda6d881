#include <gtest/gtest.h>

#include <mpfr.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/EngineMessages.h"
#include "numbers/ErrorCodes.h"
#include "numbers/IntegerQuotients.h"
#include "resources/ExceptionText.h"
#include "settings/CSettings.h"
#include "support/CaseRows.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

using test::EngineFixture;

constexpr NumberType R = NUMBER_TYPE_REAL;
constexpr NumberType I = NUMBER_TYPE_INTEGER;
constexpr NumberType Q = NUMBER_TYPE_RATIONAL;
constexpr NumberType C = NUMBER_TYPE_COMPLEX;
constexpr std::int32_t kEnd = -1;  // the mark is on the last character

// The value rounded to `digits` significant decimal digits: sign, digits and
// the exponent e of 0.digits * 10^e.
std::string Rounded(const Real& x, std::int32_t digits) {
    if (x.IsZero())
        return "0";
    mpfr_exp_t exponent = 0;
    char* text =
        mpfr_get_str(nullptr, &exponent, 10, static_cast<std::size_t>(digits), x.Mpfr(), MPFR_RNDN);
    std::string result = std::string(text) + "e" + std::to_string(exponent);
    mpfr_free_str(text);
    return result;
}

std::string Rounded(std::u16string_view decimal, std::int32_t digits) {
    Real x(DigitsToBits(digits + 20));
    EXPECT_TRUE(x.SetFromText(decimal)) << NarrowString(std::u16string(decimal));
    return Rounded(x, digits);
}

class EngineEvaluationTest : public EngineFixture {
protected:
    // Registers `widest`, a Real function that gives its argument and keeps
    // in `widest` the most bits it was called at.
    void RegisterWidest(std::int32_t& widest) {
        CriticalSectionGuard lock(engine_->TableLock());
        engine_->Table().RegisterFunction(window_.Ref(), u"widest", R, SIGNATURE_ONE_ARGUMENT,
                                          UnaryFunction<Real>([&widest](const Real& x) {
                                              widest = std::max(widest, x.GetPrecisionBits());
                                              return x;
                                          }),
                                          FastChange::Tame);
    }
    // The same for Complex arguments, by their real part's bits.
    void RegisterComplexWidest(std::int32_t& widest) {
        CriticalSectionGuard lock(engine_->TableLock());
        engine_->Table().RegisterFunction(
            window_.Ref(), u"widest", C, SIGNATURE_ONE_ARGUMENT,
            AngleFunction<Complex>([&widest](const Complex& z, AngleMeasure) {
                widest = std::max(widest, z.RealPart().GetPrecisionBits());
                return z;
            }),
            FastChange::Tame);
    }
    // What a result node of `digits` digits would show, for the cases: the
    // most precise value rounded once, as a display reads it (a copy cut to
    // the key's bits may round a value near a tie the other way).
    std::string Shown(ParserExpression& r, std::int32_t type, std::int32_t digits = 15) {
        switch (type) {
            case R:
                return Rounded(r.GetShownRealValue(digits), digits);
            case I:
                return NarrowString(r.GetIntegerValue(digits).ToDecimalText());
            case Q:
                return NarrowString(r.GetRationalValue(digits).ToText());
            default: {
                const ComplexList values = r.GetShownComplexValues(digits);
                std::vector<std::string> texts;
                for (std::int32_t i = 0; i < values.GetCount(); ++i)
                    texts.push_back(Rounded(values.GetAt(i).RealPart(), 6) + " " +
                                    Rounded(values.GetAt(i).ImagPart(), 6) + "j");
                std::sort(texts.begin(), texts.end());
                std::string joined;
                for (const std::string& t : texts)
                    joined += t + ";";
                return joined;
            }
        }
    }
    std::string Expected(std::int32_t type, const char16_t* text, std::int32_t digits = 15) {
        if (type == R)
            return Rounded(text, digits);
        if (type != C)
            return NarrowString(text);
        // "re im;re im" as decimal texts.
        std::vector<std::string> texts;
        std::u16string all(text);
        std::size_t start = 0;
        while (start < all.size()) {
            std::size_t end = all.find(u';', start);
            if (end == std::u16string::npos)
                end = all.size();
            const std::u16string item = all.substr(start, end - start);
            const std::size_t space = item.find(u' ');
            texts.push_back(Rounded(item.substr(0, space), 6) + " " +
                            Rounded(item.substr(space + 1), 6) + "j");
            start = end + 1;
        }
        std::sort(texts.begin(), texts.end());
        std::string joined;
        for (const std::string& t : texts)
            joined += t + ";";
        return joined;
    }
    void SetAutomaticOrder(std::int32_t real, std::int32_t integer, std::int32_t rational,
                           std::int32_t complex, bool enabled = true) {
        SettingsRef settings;
        SettingsValues values = settings->GetValues();
        values.RealParams.OrderPos = real;
        values.IntegerParams.OrderPos = integer;
        values.RationalParams.OrderPos = rational;
        values.ComplexParams.OrderPos = complex;
        for (ResultTypeParamsHeader* h : std::initializer_list<ResultTypeParamsHeader*>{
                 &values.RealParams, &values.IntegerParams, &values.RationalParams,
                 &values.ComplexParams})
            h->AutoUse = enabled ? 1 : 0;
        settings->SetValues(values);
    }
    AutoExpression Automatic(const std::u16string& text, std::int32_t formulaKey = 9) {
        window_.Place(formulaKey, formulaKey);
        RealResultTypeParams real;
        real.Precision = 15;
        ComplexResultTypeParams complex;
        complex.Precision = 15;
        ParserString tagged;
        for (std::size_t i = 0; i < text.size(); ++i)
            tagged.Append(
                ParserExpressionSymbol{text[i], kFirstNode + static_cast<std::int32_t>(i)});
        return AutoExpression(window_.Ref(), formulaKey, 1, EXPRESSION_RESULT, tagged, real, {}, {},
                              complex);
    }
    AutoExpression RunAutomatic(const std::u16string& text) {
        const AutoExpression expression = Automatic(text);
        engine_->Submit(expression);
        engine_->AnnounceFormulas({expression.GetKey().formulaKey});
        EXPECT_TRUE(engine_->EvaluateFrontOfQueue());
        AutoExpression result;
        EXPECT_TRUE(engine_->GetAutoResult(expression.GetKey(), result));
        return result;
    }

    // An expression at 15 digits, the most evaluations the check may run
    // past the first, and mpmath's principal value (its imaginary part
    // null for Real); where given, the most digits those evaluations may
    // run at, summed.
    struct CheckCase {
        NumberType type;
        const char16_t* text;
        AngleMeasure angle;
        std::int64_t checks;
        const char16_t* re;
        const char16_t* im;
        std::int64_t digits = 0;
    };
    void ExpectCheckEvaluations(std::span<const CheckCase> cases, std::int32_t key) {
        for (const CheckCase& c : cases) {
            SCOPED_TRACE(NarrowString(c.text));
            const std::int64_t before = engine_->CheckEvaluations();
            const std::int64_t digitsBefore = engine_->CheckDigitsTaken();
            ParserExpression r =
                Run(Expression(c.type, c.text, 15, kNotationDecimal, c.angle, ++key));
            ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
            EXPECT_LE(engine_->CheckEvaluations() - before, c.checks);
            if (c.digits > 0) {
                EXPECT_LE(engine_->CheckDigitsTaken() - digitsBefore, c.digits);
            }
            if (c.type == R) {
                EXPECT_EQ(Shown(r, R, 15), Expected(R, c.re, 15));
                continue;
            }
            const ComplexList values = r.GetShownComplexValues(15);
            ASSERT_GE(values.GetCount(), 1);
            EXPECT_EQ(Rounded(values.GetAt(0).RealPart(), 15), Expected(R, c.re, 15));
            EXPECT_EQ(Rounded(values.GetAt(0).ImagPart(), 15), Expected(R, c.im, 15));
        }
    }
};

// One test per row of a table of cases.
class EngineEvaluationCaseTest : public EngineEvaluationTest,
                                 public ::testing::WithParamInterface<std::size_t> {};
// A row's label: its expression and precision.
template <typename Case>
std::u16string TextAndPrecision(const Case& c) {
    return std::u16string(c.text).substr(0, 32) + u" at " +
           WidenString(std::to_string(c.precision));
}

struct ValueCase {
    NumberType type;
    const char16_t* text;
    const char16_t* expected;
    Notation notation = kNotationDecimal;
};

const ValueCase kValueCases[] = {
    // A number before a bracketed quotient is a mixed number, its sign
    // the whole number's.
    {R, u"2((3)/(4))", u"2.75"},
    {R, u"-2((3)/(4))", u"-2.75"},
    {R, u"--2((3)/(4))", u"2.75"},
    {R, u"1 - 2((1)/(2))", u"-1.5"},
    {R, u"2*3((1)/(2))", u"7"},
    {R, u"14/3((1)/(2))", u"4"},
    // Anything else before it is multiplied.
    {R, u"(2)((3)/(4))", u"1.5"},
    {R, u"pi((1)/(2))", u"1.5707963267948966192"},
    {R, u"2(3)", u"6"},
    {R, u"2/3(4)", u"2.6666666666666666667"},
    {R, u"1+2*3", u"7"},
    {R, u"-2*3", u"-6"},
    {R, u"2*-3", u"-6"},
    {R, u"--2", u"2"},
    {R, u"[1+2]*{3-1}/(4)", u"1.5"},
    {R, u"2 pi", u"6.2831853071795864769"},
    {R, u"sin[1] - sin(1)", u"0"},
    {R, u"1/3*3", u"1"},
    {R, u"0.1+0.2-0.3", u"0"},
    {R, u"1 - 0.9999999999999999999999", u"1e-22"},
    {R, u"1-(1-pow(10, -40))", u"1e-40"},
    {R, u"pow(sqrt(2), 2) - 2", u"0"},
    {R, u"sqrt(2)*sqrt(2) - 2", u"0"},
    {I, u"7/2", u"3"},
    {I, u"-7/2", u"-4"},
    {I, u"2((3)/(4))", u"2"},
    {I, u"6 and 3", u"2"},
    {I, u"2 * 6 and 3", u"0"},
    {I, u"6 and 3 + 1", u"3"},
    {I, u"6 and 7 and 12", u"4"},
    {I, u"5 xor 1 or 8", u"12"},
    {I, u"not(0)", u"-1"},
    {I, u"6 not 0", u"-7"},
    {I, u"bin(101) + oct(17) + dec(9) + hex(ff)", u"284"},
    {I, u"abs(-5) * pow(2, 10)", u"5120"},
    {I, u"ff+1", u"256", kNotationHex},
    {I, u"1f", u"31", kNotationHex},
    {I, u"10", u"2", kNotationBinary},
    {I, u"12", u"10", kNotationOctal},
    {Q, u"1/3+1/7", u"10/21"},
    {Q, u"2((3)/(4))", u"11/4"},
    {Q, u"-2((3)/(4))", u"-11/4"},
    {Q, u"0.25*4 - 1.5", u"-1/2"},
    {Q, u"pow(2/3, 3)", u"8/27"},
    {C, u"1 + 2", u"3 0"},
    {C, u"j*j", u"-1 0"},
    {C, u"sqrt(-4)", u"0 2;0 -2"},
    {C, u"pow(-8, 1/3)", u"1 1.73205080756888;-2 0;1 -1.73205080756888"},
    {C, u"sqrt(1)*sqrt(1)+sqrt(1)", u"2 0;0 0;-2 0"},
    {C, u"sqrt(4)*sqrt(9)", u"6 0;-6 0"},
    // A sum that no precision below the growth ceiling holds is rounded
    // there, and functions whose textbook forms overflow or divide by 0
    // keep their value (mpmath).
    {R, u"1 + pow(10, -20000)", u"1"},
    {C, u"1 + pow(10, -20000)", u"1 0"},
    {C, u"tanh(22800)", u"1 0"},
    {C, u"coth(1000000000)", u"1 0"},
    {C, u"arccot(0)", u"1.57079632679489661923 0"},
    {C, u"arcsin(exp(-30000))", u"1.46400615449632675935e-13029 0;3.14159265358979323846 0"},
    // Complex values are checked at a higher precision too: a part that
    // cancels, a literal near a multiple of pi/2 that no precision snaps
    // (mpmath at 300 digits).
    {C, u"exp(0.000000000000000000000000000005*j) - 1", u"-1.25e-59 5e-30"},
    {C, u"sin(3.14159265358979323846 + 0*j)", u"2.6433832795028841972e-21 0"},
    {C, u"tan(1.57079632679489661923 + 0*j)", u"7.5660613256815366745e20 0"},
};

using ValuesTest = EngineEvaluationCaseTest;

TEST_P(ValuesTest, ExpressionsGiveTheirValuesInEachNumberType) {
    const ValueCase& c = kValueCases[GetParam()];
    SCOPED_TRACE(NarrowString(c.text));
    ParserExpression r = Run(c.type, c.text, 15, c.notation);
    ASSERT_FALSE(r.IsFailed()) << r.GetError().Code() << " "
                               << NarrowString(MessageOf(r.GetError()));
    EXPECT_EQ(Shown(r, c.type), Expected(c.type, c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, ValuesTest, test::Rows(kValueCases),
                         test::RowNames(kValueCases, [](const ValueCase& c) {
                             return WidenString(std::to_string(c.type)) + u" " + c.text;
                         }));

struct EdgeCase {
    NumberType type;
    const char16_t* text;
    std::int32_t angle;
    std::int32_t precision;
    const char* expected;  // the value as ValueCase writes it; null for a failure
    std::int32_t error;
};

#include "DigitsEdgesExpected.inc"

// Where the check at a higher precision meets its edges: a fraction behind a
// factor that is no mixed number, exact-zero Complex parts beside stable
// ones, functions near poles and branch points or of huge arguments
// (mpmath). A value is shown right or not at all.
using ChecksEdgesTest = EngineEvaluationCaseTest;

TEST_P(ChecksEdgesTest, ShowTheTrueValueOrNone) {
    DefineVariable(0, u"x", u"1");
    DefineVariable(1, u"y", u"2");
    DefineVariable(2, u"a", u"3");
    const EdgeCase& c = kEdgeCases[GetParam()];
    SCOPED_TRACE(NarrowString(c.text) + " at " + std::to_string(c.precision));
    ParserExpression r = Run(Expression(c.type, c.text, c.precision, kNotationDecimal,
                                        static_cast<AngleMeasure>(c.angle), 9));
    if (c.expected == nullptr) {
        ASSERT_TRUE(r.IsFailed());
        EXPECT_EQ(r.GetError().Code(), c.error);
        return;
    }
    ASSERT_FALSE(r.IsFailed()) << r.GetError().Code() << " "
                               << NarrowString(MessageOf(r.GetError()));
    const std::u16string expected = WidenString(c.expected);
    EXPECT_EQ(Shown(r, c.type, c.precision), Expected(c.type, expected.c_str(), c.precision));
}

INSTANTIATE_TEST_SUITE_P(Reference, ChecksEdgesTest, test::Rows(kEdgeCases),
                         test::RowNames(kEdgeCases, TextAndPrecision<EdgeCase>));

#include "ComplexBoundExpected.inc"

// Every digit of every part, the values in any order.
std::string AllDigits(const ComplexList& values, std::int32_t digits) {
    std::vector<std::string> texts;
    for (std::int32_t i = 0; i < values.GetCount(); ++i)
        texts.push_back(Rounded(values.GetAt(i).RealPart(), digits) + " " +
                        Rounded(values.GetAt(i).ImagPart(), digits));
    std::sort(texts.begin(), texts.end());
    std::string joined;
    for (const std::string& t : texts)
        joined += t + ";";
    return joined;
}

std::string AllDigits(std::u16string_view expected, std::int32_t digits) {
    ComplexList values;
    std::size_t start = 0;
    while (start < expected.size()) {
        std::size_t end = expected.find(u';', start);
        if (end == std::u16string_view::npos)
            end = expected.size();
        const std::u16string_view item = expected.substr(start, end - start);
        const std::size_t space = item.find(u' ');
        Real re(DigitsToBits(digits + 20));
        Real im(DigitsToBits(digits + 20));
        EXPECT_TRUE(re.SetFromText(item.substr(0, space)));
        EXPECT_TRUE(im.SetFromText(item.substr(space + 1)));
        values.Add(Complex(std::move(re), std::move(im)));
        start = end + 1;
    }
    return AllDigits(values, digits);
}

// Where the error bound of one evaluation vouches for a Complex value and
// where it must leave it to the check (roots through a modulus and an angle,
// parts that cancel, a small part beside a large one, zero parts exact and
// rounded), every digit of every part is mpmath's.
using ComplexBoundTest = EngineEvaluationCaseTest;

TEST_P(ComplexBoundTest, ComplexValuesShowTheirTrueDigitsWithTheBound) {
    const EdgeCase& c = kComplexBoundCases[GetParam()];
    SCOPED_TRACE(NarrowString(c.text) + " at " + std::to_string(c.precision) + " angle " +
                 std::to_string(c.angle));
    ParserExpression r = Run(Expression(c.type, c.text, c.precision, kNotationDecimal,
                                        static_cast<AngleMeasure>(c.angle)));
    ASSERT_FALSE(r.IsFailed()) << r.GetError().Code() << " "
                               << NarrowString(MessageOf(r.GetError()));
    const std::u16string expected = WidenString(c.expected);
    EXPECT_EQ(AllDigits(r.GetShownComplexValues(c.precision), c.precision),
              AllDigits(expected, c.precision));
}

INSTANTIATE_TEST_SUITE_P(Reference, ComplexBoundTest, test::Rows(kComplexBoundCases),
                         test::RowNames(kComplexBoundCases, [](const EdgeCase& c) {
                             return TextAndPrecision(c) + u" angle " +
                                    WidenString(std::to_string(c.angle));
                         }));

// A value the bound vouches for is the first evaluation's, to the bit: the
// same as with the check turned off. One left to the check comes from a
// higher precision.
struct SparedCase {
    const char16_t* text;
    std::int32_t precision;
    bool once;
    AngleMeasure angle = ANGLE_RADIANS;
};
const SparedCase kSparedCases[] = {
    {u"root(3+4*j, 3)", 15, true},
    {u"root(3+4*j, 3)", 50, true},
    {u"root(3+4*j, 3)", 100, true},
    {u"root(5-12*j, 7)", 15, true},
    {u"(1+2*j)*(3+4*j) + 5 - 10*j", 15, true},
    // Functions of exact arguments in every measure, and of rounded ones
    // in radians, their condition carrying the argument's error.
    {u"exp(1+j)", 15, true},
    {u"exp(1+j)", 100, true},
    {u"sin(2-j)*cosh(0.5*j) + tan(1+2*j)", 15, true},
    {u"sec(2-j) - csch(0.5+j)", 50, true, ANGLE_DEGREES},
    {u"exp(pi*j/5)", 15, true},
    {u"sin(sqrt(2) + j)", 15, true},
    {u"sin(sqrt(2) + j) - exp(sqrt(3)*j)", 15, true, ANGLE_GRADS},
    {u"ln(sqrt(3) + 4*j) + lg(2*j)", 15, true},
    {u"root(sqrt(2) + j, 3)", 15, true},
    {u"sqrt(sqrt(3) - j)", 15, true},
    {u"root(0.0000000076618, 5)", 15, true},
    // Roots of a z on an axis turn by exact fractions of a half turn.
    {u"root(-8, 3)", 15, true},
    {u"root(16, 4)", 50, true},
    {u"root(-4, 2) + root(998.9226, 2)", 100, true},
    // So does an exact whole power of one; an argument cut to what a
    // power or logarithm needs is one more rounding of it.
    {u"pow(j, 2) - pow(lg(3)*j, 5)", 15, true},
    {u"pow(lg(30), 2) + log(2, lg(3))", 50, true},
    // A power by the reciprocal of a whole number is that root.
    {u"pow(j, 0.5) + pow(lg(3) + j, 0.25)", 15, true},
    {u"pow(9, 0.25) * pow(lg(3)*j, -0.5)", 100, true},
    // A kept constant rounds only the argument it is read in.
    {u"pow(e, 0.25) / 0.0084211377", 15, true},
    {u"pow(9, 2.5)", 15, true},
    {u"log(7, exp(0.3))", 15, true},
    {u"pow(2.5, ln(3))", 15, true},
    {u"pow(ln(2) + j, exp(0.5) - j)", 15, true},
    {u"pow(3 - 2*j, 7)", 50, true},
    // A whole power of exact parts that rounded nothing, its 0 part
    // included.
    {u"pow(1+j, 2)", 15, true},
    {u"pow(1+j, 2) - 2*j", 50, true},
    {u"pow(0.5 + 0.25*j, 7)", 15, true},
    {u"ln(3000 - 6517*j)", 15, true},
    {u"arcsin(2+j)", 15, true},
    {u"arcsin(2+j) + arctan(1 - 3*j)", 50, true, ANGLE_GRADS},
    {u"arcosh(ln(5) + 0.5*j) * artanh(0.3 + ln(2)*j)", 15, true},
    {u"(1 + 2*j)*(3 - 4*j) - (9.5 + 1.5*j)", 15, true},
    {u"log(3+j, ln(5) - 2*j)", 15, true},
    // Sums and products over a variable that steps exactly.
    {u"sum(n, 4, 6, pow(0 - n, 0.5))", 15, true},
    {u"prod(n, 5, 7, tan(arccos(n)))", 50, true},
    {u"sum(n, 3, 4, root(n, 3)) / prod(n, 1, 3, 2 + n*j)", 100, true},
    // Angles an inverse or a logarithm gives in degrees or grads.
    {u"arcsin(0.4 + ln(2)*j)", 15, true, ANGLE_DEGREES},
    {u"arccos(ln(2) + j) - ln(sqrt(2) + j)", 15, true, ANGLE_DEGREES},
    {u"ln(exp(0.3) - 2*j) + arctan(0.5 + ln(3)*j)", 50, true, ANGLE_GRADS},
    {u"arcosh(ln(5) + 0.5*j) * artanh(0.3 + ln(2)*j)", 100, true, ANGLE_DEGREES},
    // A part far below the modulus, a part that cancels in a product,
    // an angle an inverse gives in degrees next to its branch point, a
    // sum whose variable steps from a rounded limit, a sine snapped to 0 at a turn the argument
    // only lies near, a power as large as its exponent's size, and a power of a negative base
    // whose imaginary part snapped to 0.
    {u"root(1 + j/1152921504606846976, 2)", 15, false},
    {u"root(1+j, 2)*root(1-j, 2)", 15, false},
    {u"(1.1 + 0.3*j)*(0.3 + 1.1000000000001*j)", 15, false},
    {u"pi*(1+j) - pi*j", 15, false},
    {u"arccos(1 + lg(3)/1099511627776*j)", 15, false, ANGLE_DEGREES},
    {u"sum(n, 0.5, 3, exp(n*j))", 15, false},
    {u"sin(pi + j)", 15, false},
    {u"exp(pow(10, 30)*j + 1)", 15, false},
    {u"pow(-2, 4 + pow(2, -80))", 15, false},
    {u"pow(2*j - 1, 1/3)", 15, false},
};

using SparedCheckTest = EngineEvaluationCaseTest;

TEST_P(SparedCheckTest, TheBoundSparesTheCheckWhereItHolds) {
    // The keys the table's loop gave this row.
    std::int32_t key = 20 + 2 * static_cast<std::int32_t>(GetParam());
    const SparedCase& c = kSparedCases[GetParam()];
    SCOPED_TRACE(NarrowString(c.text) + " at " + std::to_string(c.precision));
    engine_->SetConfirmValues(false);
    ParserExpression first =
        Run(Expression(C, c.text, c.precision, kNotationDecimal, c.angle, ++key));
    engine_->SetConfirmValues(true);
    ParserExpression shown =
        Run(Expression(C, c.text, c.precision, kNotationDecimal, c.angle, ++key));
    ASSERT_FALSE(first.IsFailed()) << first.GetError().Code();
    ASSERT_FALSE(shown.IsFailed()) << shown.GetError().Code();
    const ComplexList a = first.GetShownComplexValues(c.precision);
    const ComplexList b = shown.GetShownComplexValues(c.precision);
    ASSERT_GT(a.GetCount(), 0);
    auto identical = [](const Real& x, const Real& y) {
        return x.GetPrecisionBits() == y.GetPrecisionBits() &&
               mpfr_equal_p(x.Mpfr(), y.Mpfr()) != 0;
    };
    bool same = a.GetCount() == b.GetCount();
    for (std::int32_t i = 0; same && i < a.GetCount(); ++i)
        same = identical(a.GetAt(i).RealPart(), b.GetAt(i).RealPart()) &&
               identical(a.GetAt(i).ImagPart(), b.GetAt(i).ImagPart());
    EXPECT_EQ(same, c.once);
}

INSTANTIATE_TEST_SUITE_P(Cases, SparedCheckTest, test::Rows(kSparedCases),
                         test::RowNames(kSparedCases,
                                        [](const SparedCase& c) { return TextAndPrecision(c); }));

struct BoundCase {
    const char16_t* text;
    std::int32_t precision;
    const char* expected;
    // 1: the first evaluation's error bound vouches for the value; 2: it
    // must not, a second evaluation runs; 0: either.
    std::int32_t evaluations;
};

#include "ErrorBoundExpected.inc"

// Shows the row's digits (mpmath's) and, where the row says, takes as many
// evaluations.
class BoundCaseTest : public EngineEvaluationCaseTest {
protected:
    void ExpectShown(const BoundCase& c) {
        SCOPED_TRACE(NarrowString(c.text) + " at " + std::to_string(c.precision));
        const std::int64_t before = engine_->ConfirmingEvaluations();
        ParserExpression r = Run(R, c.text, c.precision);
        ASSERT_FALSE(r.IsFailed())
            << r.GetError().Code() << " " << NarrowString(MessageOf(r.GetError()));
        const std::u16string expected = WidenString(c.expected);
        EXPECT_EQ(Shown(r, R, c.precision), Expected(R, expected.c_str(), c.precision));
        if (c.evaluations != 0) {
            EXPECT_EQ(engine_->ConfirmingEvaluations() - before, c.evaluations - 1);
        }
    }
};

// The first evaluation's error bound carried through functions of rounded
// arguments by their condition and through sums that cancel by how much they
// do: a value next to a rounding boundary of its digits, or too
// ill-conditioned to bound, shows only digits that hold (mpmath); a
// well-conditioned one is shown from its first evaluation.
using ErrorBoundTest = BoundCaseTest;

TEST_P(ErrorBoundTest, ThroughFunctionsShowsOnlyDigitsThatHold) {
    ExpectShown(kBoundCases[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(Reference, ErrorBoundTest, test::Rows(kBoundCases),
                         test::RowNames(kBoundCases, TextAndPrecision<BoundCase>));

#include "LoopBoundExpected.inc"

// A sum or product between whole limits counts its own error bound: terms
// of one sign, and products of any size, are shown from the first
// evaluation; terms that cancel far past the guard digits, and limits that
// are not whole, still take the check's second one; every digit shown holds
// (mpmath).
using LoopBoundTest = BoundCaseTest;

TEST_P(LoopBoundTest, ShowsOnlyDigitsThatHold) {
    ExpectShown(kLoopBoundCases[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(Reference, LoopBoundTest, test::Rows(kLoopBoundCases),
                         test::RowNames(kLoopBoundCases, TextAndPrecision<BoundCase>));

// A function that carries its condition passes on only what its value may
// have lost, not the size of its argument's terms: the tiny csc of a large
// argument did not cancel. A condition past the first evaluation's guard
// bits vouches for the value at the check's first round, which goes as far
// as the condition asks.
TEST_F(EngineEvaluationTest, TheCheckStopsWhereAFunctionsConditionVouches) {
    const CheckCase cases[] = {
        {C, u"csc(33660518.063884 - 226898.364032524863*j)", ANGLE_RADIANS, 1,
         u"-3.352283250132440057780124e-98541", u"2.036972010413035109834487e-98541"},
        {C, u"root(root(csc(33660518.063884 - 226898.364032524863*j), 4), 3)", ANGLE_RADIANS, 2,
         u"1.946369982764240999177215e-8212", u"4.276866593896558630424998e-8213"},
        {R, u"tan(1.57079632679)", ANGLE_RADIANS, 1, u"204222536562.247822724177", nullptr},
        {R, u"sin(1234567890.12)", ANGLE_RADIANS, 1, u"0.960065667908435680851242", nullptr},
        // A condition past the first check's usual digits: it goes as far
        // as the count asks.
        {R, u"tan(1.5707963267949)", ANGLE_RADIANS, 1, u"-295790719553273.7067665864", nullptr},
        {C, u"tan(1.5707963267949 + 0.0000000000001*j)", ANGLE_RADIANS, 1,
         u"-337690900745.0826485544205", u"9988583451798.112872691564"},
        {C, u"cot(3.1415926535897 - 0.00000000000001*j)", ANGLE_RADIANS, 1,
         u"-10603219107235.70371406576", u"1137215137039.603171186971"},
    };
    ExpectCheckEvaluations(cases, 50);
}

// A condition far past what 64 bits count (a function next to its branch
// point, a sum that cancelled hundreds of digits) still vouches for the
// value at the precision that resolves it, and an argument a sum rounded
// onto a branch point goes at once as far as the term it absorbed: one
// evaluation past the first, where two to six ran.
TEST_F(EngineEvaluationTest, AResolvedValueIsVouchedForByItsConditionAtOnce) {
    const CheckCase cases[] = {
        {R, u"arcosh(1 + pow(10, -336))", ANGLE_RADIANS, 1, u"1.414213562373095048801689e-168",
         nullptr},
        {R, u"arccos(1 - pow(10, -900))", ANGLE_RADIANS, 1, u"1.414213562373095048801689e-450",
         nullptr},
        {R, u"ln(cos(pow(10, -336)))", ANGLE_RADIANS, 1, u"-5e-673", nullptr},
        {R, u"cosh(pow(10, -50)) - 1", ANGLE_RADIANS, 1, u"5e-101", nullptr},
        {R, u"coth(2000) - 1", ANGLE_RADIANS, 1, u"1.32770742093113469987606e-1737", nullptr},
        {R, u"exp(pow(10, -2000)) - 1", ANGLE_RADIANS, 1, u"1e-2000", nullptr},
        {C, u"arcosh(1 + pow(10, -336))", ANGLE_RADIANS, 1, u"1.414213562373095048801689e-168",
         u"0"},
        {C, u"ln(cos(pow(10, -336)))", ANGLE_RADIANS, 1, u"-5e-673", u"0"},
        {C, u"coth(2000) - 1", ANGLE_RADIANS, 1, u"1.32770742093113469987606e-1737", u"0"},
    };
    ExpectCheckEvaluations(cases, 100);
}

// A round that went as far as a known need asked (a tiny angle's cosine
// past 1, a huge angle) is confirmed a quarter above that, not at twice it
// or at the ceiling: its own evaluation tells whether a need past it was
// met. 19 digits, 61 to 63 at the round the need asks, then some 85 where
// twice would take 122 to 126.
TEST_F(EngineEvaluationTest, AKnownNeedIsConfirmedAQuarterAboveIt) {
    const CheckCase cases[] = {
        {C, u"cosh(0.0000000000000000026 * j) - 1", ANGLE_DEGREES, 2,
         u"-1.029606878879075065791993e-39", u"0", 150},
        {C, u"cosh(0.000000000000000000415 * j) - 1", ANGLE_GRADS, 2,
         u"-2.124740772472018485164591e-41", u"0", 150},
        {C, u"csc(pow(13, 39) + 0.00000000055957239128043*j)", ANGLE_DEGREES, 2,
         u"1.661640141122483201938413", u"-0.000000001233896821453778544706", 155},
    };
    ExpectCheckEvaluations(cases, 260);
}

// A part far below the other keeps through arithmetic the digits its own
// roundings leave it, a function's value the digits of its modulus, and a 0
// part of arithmetic on real terms is exact: the first evaluation vouches
// for each (mpmath).
TEST_F(EngineEvaluationTest, APartFarBelowTheOtherIsVouchedForByItsOwnCount) {
    const CheckCase cases[] = {
        {C, u"pi + (28740 - 0.62591035785456*j)", ANGLE_RADIANS, 0, u"28743.14159265358979323846",
         u"-0.62591035785456"},
        {C,
         u"675506968283190000000000000000000000000000000000000000000 * (320000000 + "
         u"0.0060128266511049923*j)",
         ANGLE_RADIANS, 0, u"2.161622298506208e65", u"4.06170630190029957756276916944e54"},
        {C, u"0.00000000000000000164 / (7316486110.353 + 0.000032729036*j)", ANGLE_RADIANS, 0,
         u"2.241513173488242411186461e-28", u"-1.002702174828995783814891e-42"},
        {C, u"(45983482663000000000000000 - 0.00000053656) + 7002091644913000000000000000000000",
         ANGLE_RADIANS, 0, u"7.00209169089648266299999999e33", u"0"},
        {C, u"sin(2)*1000000 + 0.001*j", ANGLE_RADIANS, 0, u"909297.4268256816953960199", u"0.001"},
        // A part that cancels scales its own count: the check finds it.
        {C, u"(2.5 + 0.3*j) - (1.25 + 0.2999999999999*j)", ANGLE_RADIANS, 3, u"1.25", u"1e-13"},
    };
    ExpectCheckEvaluations(cases, 180);
}

// exp, the circular and hyperbolic functions and ln carry each part's own
// count through the conditions of the Real functions whose products and
// quotients make their parts: a part far below the other of their value is
// vouched for at the first evaluation (mpmath).
TEST_F(EngineEvaluationTest, AFunctionsSmallPartIsVouchedForByItsOwnCount) {
    const CheckCase cases[] = {
        {C, u"sin(2 + 0.000001*j)", ANGLE_RADIANS, 0, u"0.9092974268261363441094327",
         u"-0.0000004161468365472117448036594"},
        {C, u"cos(1 + 0.00001*j)", ANGLE_RADIANS, 0, u"0.5403023058951548326945687",
         u"-0.000008414709848219210230660374"},
        {C, u"exp(0.5 + 0.000001*j)", ANGLE_RADIANS, 0, u"1.648721270699303786213301",
         u"0.000001648721270699853359970201"},
        {C, u"sinh(0.000001 + 2*j)", ANGLE_RADIANS, 0, u"-0.0000004161468365472117448036594",
         u"0.9092974268261363441094327"},
        {C, u"cosh(0.3 + 0.00002*j)", ANGLE_RADIANS, 0, u"1.045338513919792782206506",
         u"0.000006090405868536825321247302"},
        {C, u"ln(2 + 0.00001*j)", ANGLE_RADIANS, 0, u"0.6931471805724453094170759",
         u"0.000004999999999958333333333958"},
        // Near 1 ln |z| errs by the small part's share alone, an exact part
        // by nothing.
        {C, u"ln(1 + (0.000405 * j))", ANGLE_RADIANS, 0, u"0.000000082012493273950579243494106448",
         u"0.000404999977856627179239995303688"},
        {C, u"ln(-1 + 0.0003*j)", ANGLE_RADIANS, 0, u"0.0000000449999979750001214999917987506",
         u"3.14129265359879323797664341452"},
        {C, u"ln(1 + 0.0000000000000000088*j)", ANGLE_RADIANS, 0, u"3.872e-35", u"8.8e-18"},
        // tan, cot, tanh and coth: quotients by a sum of squares, whose
        // parts' sizes tell its condition; a part e^-13652000 of the other
        // is vouched for by its own count, at once or at the first round
        // where its argument's rounding allows the digits.
        {C, u"tan(0.97309 - 0.0000306*j)", ANGLE_RADIANS, 0, u"1.46891438859189010996200727712",
         u"-0.0000966259102840393816819846897853"},
        {C, u"tanh(0.5 + 0.00001*j)", ANGLE_RADIANS, 0, u"0.462117157296352857573144605572",
         u"0.00000786447732975347564953756216485"},
        {C, u"cot(85.1 + 6826000*j)", ANGLE_RADIANS, 0, u"5.69045672834837226681678818228e-5928989",
         u"-1"},
        {C, u"coth(7892986.63 + 3710.188012*j)", ANGLE_RADIANS, 1, u"1",
         u"1.0985222537952269282304176201e-6855762"},
        // The real part is read in degrees, the imaginary one as it is.
        {C, u"sin(30 + 0.000001*j)", ANGLE_DEGREES, 0, u"0.50000000000025",
         u"0.0000008660254037845829843310206"},
    };
    ExpectCheckEvaluations(cases, 200);
}

// A call's value that nothing rounded is an exact part of a sum beside a
// rounded one: a whole number of turns in grads keeps its exact 0 part,
// where seven rounds up to the ceiling ran (mpmath).
TEST_F(EngineEvaluationTest, AnExactCallsTurnBesideARoundedPartHoldsAtOnce) {
    const CheckCase cases[] = {
        {C, u"cos((pow(10, 21) + 0.5793988*j))", ANGLE_GRADS, 1, u"1.172600032911940513000922",
         u"0"},
        {C, u"sin((pow(10, 21) + 0.000000000012617*j))", ANGLE_GRADS, 1, u"0",
         u"1.261700000000000000000033e-11"},
    };
    ExpectCheckEvaluations(cases, 240);
}

// A Real 0 of a pass that rounded nothing is exact arithmetic's and holds at
// once; one of values made elsewhere (two definitions rounded alike) is no
// such 0, and the check finds their difference (mpmath).
TEST_F(EngineEvaluationTest, AnExactRealZeroHoldsAtOnce) {
    const CheckCase cases[] = {
        {R, u"2 - 2", ANGLE_RADIANS, 0, u"0", nullptr},
        {R, u"0 * 2.5", ANGLE_RADIANS, 0, u"0", nullptr},
        {R, u"3 * 0.5 - 1.5", ANGLE_RADIANS, 0, u"0", nullptr},
    };
    ExpectCheckEvaluations(cases, 140);
    Define(0, u"x", u"0.1");
    Define(1, u"y", u"0.1000000000000000000001");
    ParserExpression r = Run(R, u"x - y", 15);
    ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
    EXPECT_EQ(Shown(r, R, 15), Expected(R, u"-1e-22", 15));
}

// A Complex pass that read a rounded constant leaves its rounding to itself:
// a Real evaluation after it still holds an exact 0 at once, and at
// the most digits, where the check's rounds end before they could believe a
// 0, shows it rather than failing.
TEST_F(EngineEvaluationTest, AComplexPassesRoundingStaysInItsPass) {
    for (const std::int32_t digits : {15, CCalcEngine::kMaxResultPrecision}) {
        SCOPED_TRACE(digits);
        ASSERT_FALSE(Run(C, u"pi").IsFailed());
        const std::int64_t before = engine_->CheckEvaluations();
        ParserExpression r = Run(R, u"2 - 2", digits);
        ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
        EXPECT_EQ(engine_->CheckEvaluations() - before, 0);
        EXPECT_EQ(Shown(r, R, digits), "0");
    }
}

// A value rounded onto 1 (tanh of a large argument) is a rounding the bound
// counts: only a later cancellation would expose it, and that scales the
// count. A cosine snapped to -1 at a multiple of a half turn is not: the
// exact 10^52 lies within the snap's tolerance at 50 digits, and the check
// finds its true cosine (mpmath).
TEST_F(EngineEvaluationTest, ARoundingOntoOneIsVouchedForButASnapIsNot) {
    const CheckCase cases[] = {
        {R, u"cosh(tanh(12859.24075))", ANGLE_RADIANS, 0, u"1.54308063481524377847790562076",
         nullptr},
    };
    ExpectCheckEvaluations(cases, 160);
    ParserExpression r = Run(R, u"cos(10000000000000000000000000000000000000000000000000000)", 50);
    ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
    EXPECT_EQ(Shown(r, R, 50),
              Expected(R, u"-0.9969058236607683690446363855910342201751339098386693792", 50));
}

// A literal of more digits than a call needs is cut to what it needs, one
// rounding within the working precision as any argument's: its condition
// carries it, and the first evaluation vouches for the value.
TEST_F(EngineEvaluationTest, ACutLiteralIsARoundedArgument) {
    const CheckCase cases[] = {
        {R,
         u"sin(1.6452019222054177504623209267910736122677121662603037441126500062778476223904"
         u"067621805828974929373948791626)",
         ANGLE_RADIANS, 0, u"0.9972331805096920745397936", nullptr},
        {R,
         u"pow(2.00000000000000000000000000000000000000000000000000000000000000000000000001, 0.5)",
         ANGLE_RADIANS, 0, u"1.414213562373095048801689", nullptr},
        {C,
         u"exp(1.35264942329218393154204378647030021502513406496437946923633142872614083501050521"
         u"32507646256697512750966)",
         ANGLE_RADIANS, 0, u"3.867659034201015480817454", u"0"},
    };
    ExpectCheckEvaluations(cases, 120);
}

// A Rational literal keeps every digit up to the size of any exact result,
// past the digits a floating one is cut to; beyond that size it fails with
// the size error, not as an unreadable text.
TEST_F(EngineEvaluationTest, ALongRationalLiteralIsReadWholeWithinTheExactSize) {
    struct LongCase {
        std::u16string text;
        std::u16string expected;  // empty: fails with the size error
    };
    const std::u16string zeros(99999, u'0');
    const LongCase cases[] = {
        {u"7" + zeros + u"/7", u"1" + zeros},
        {u"14" + zeros + u"0" + std::u16string(900000, u'0') + u"/7",
         u"2" + zeros + u"0" + std::u16string(900000, u'0')},
        {u"7" + zeros + u".5/7", u"14" + std::u16string(99998, u'0') + u"1/14"},
        {u"1" + std::u16string(6000000, u'0') + u"/7", u""},
    };
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.text.size());
        ParserExpression r = Run(Q, c.text);
        if (c.expected.empty()) {
            ASSERT_TRUE(r.IsFailed());
            EXPECT_EQ(r.GetError().Code(), err::kOutOfRange);
            continue;
        }
        ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
        EXPECT_TRUE(r.GetRationalValue(15).ToText() == c.expected);
    }
}

// Branches whose products meet only up to residues are one value in every
// list, the first included: the first evaluation lists the three values the
// check then finds at once, where it listed each residue apart and left the
// check a second round of every pass (mpmath: the cube root of 5040 first).
TEST_F(EngineEvaluationTest, ResiduesOfBranchesThatMeetCountOnceFromTheFirstList) {
    const CheckCase cases[] = {
        {C, u"prod(n, 2, 7, root(n, 3))", ANGLE_RADIANS, 1, u"17.145237764626791402351501906",
         u"0"},
    };
    ExpectCheckEvaluations(cases, 220);
    ParserExpression r = Run(C, u"prod(n, 2, 7, root(n, 3))", 15);
    ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
    EXPECT_EQ(r.GetShownComplexValues(15).GetCount(), 3);
}

// A sum of exact terms that cancels is exact, whatever was rounded beside
// it: a bound through it holds at the first evaluation, and a 0 it leaves
// is exact arithmetic's, not a residue to chase to the check's last round.
TEST_F(EngineEvaluationTest, ExactTermsThatCancelLeaveAnExactValue) {
    const CheckCase cases[] = {
        {R, u"sin(2) * (1000000 + 0.5 - 1000000)", ANGLE_RADIANS, 0,
         u"0.454648713412840847698009932956", nullptr},
        {C, u"exp(j*360) - 1", ANGLE_DEGREES, 3, u"0", u"0"},
        {C, u"(0.0200917 - 0.0535601479869861618*j) * (exp(j*360) - 1)", ANGLE_DEGREES, 3, u"0",
         u"0"},
    };
    ExpectCheckEvaluations(cases, 60);
}

// A function of an exact right angle of degrees or grads snaps to an exact
// value, the 0 imaginary part of a circular or hyperbolic function of a real
// argument is symmetry's, and a sum's variable holds its limits' 0 parts:
// none is a residue to chase to the check's last round. A saturation at a
// real right angle still climbs.
TEST_F(EngineEvaluationTest, ExactSnapsAndSymmetricZerosHoldEarly) {
    const CheckCase cases[] = {
        {C, u"exp(j*180)", ANGLE_DEGREES, 1, u"-1", u"0"},
        {C, u"tan(180)", ANGLE_DEGREES, 1, u"0", u"0"},
        {C, u"(cos(300) + (j * sin(300))) - exp(j * 300)", ANGLE_GRADS, 3, u"0", u"0"},
        {C, u"(cos(19.6608431621) + (j * sin(19.6608431621))) - exp(j * 19.6608431621)",
         ANGLE_DEGREES, 3, u"0", u"0"},
        {C, u"tanh(300) - 1", ANGLE_GRADS, 9, u"-5.30079310600862163267735889454e-261", u"0"},
        {C, u"sum(n, 4, 5, root(n, 3))", ANGLE_RADIANS, 1, u"3.297376998644896464104815", u"0"},
    };
    ExpectCheckEvaluations(cases, 80);
}

// The part a function turns by, exact beside a rounded other part (a literal
// plus a rounded one times j), snaps to an exact right angle: the 0 part it
// makes holds at once, and the other takes one check round. Rounded, the
// same part near a right angle is no snap's: the check finds its value
// (mpmath).
TEST_F(EngineEvaluationTest, AnExactPartsSnapHoldsBesideARoundedPart) {
    const CheckCase cases[] = {
        {C, u"tan(200 + (0.000000000000000000035 * j))", ANGLE_GRADS, 1, u"0", u"3.5e-20"},
        {C, u"tan(90 + 0.000000000000072169*j)", ANGLE_DEGREES, 1, u"0",
         u"13856364921226.5654228269755953"},
        {C, u"sin(180 + 0.1*j)", ANGLE_DEGREES, 1, u"0", u"-0.100166750019844025823729383522"},
        {C, u"-cos(90 + j*2.3)", ANGLE_DEGREES, 1, u"0", u"4.93696180554595850311383723156"},
        {C, u"exp(0.7 + 90*j)", ANGLE_DEGREES, 1, u"0", u"2.01375270747047652162454938858"},
        {C, u"sinh(0.3 + (180*j - 0*j))", ANGLE_DEGREES, 1, u"-0.304520293447142618958435267005",
         u"0"},
    };
    ExpectCheckEvaluations(cases, 90);
    ParserExpression r = Run(Expression(C, u"tan(200.00000000000000000000000000001 + 0.3*j)", 15,
                                        kNotationDecimal, ANGLE_GRADS, 99));
    ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
    const ComplexList values = r.GetShownComplexValues(15);
    ASSERT_EQ(values.GetCount(), 1);
    EXPECT_EQ(Rounded(values.GetAt(0).RealPart(), 15),
              Expected(R, u"1.43749377815151067834208589326e-31", 15));
    EXPECT_EQ(Rounded(values.GetAt(0).ImagPart(), 15),
              Expected(R, u"0.291312612451590905818221272824", 15));
}

// Only the part a function turns by may snap to a right angle, and an exact
// one in degrees or grads only where it lies on one: a part at one that the
// function takes a hyperbolic function or an exponential of is a rounded
// argument like any other, and a pass that rounded nothing needs no test of
// its digits, even at a tie (mpmath).
TEST_F(EngineEvaluationTest, ThePartAFunctionDoesNotTurnByNeverSnaps) {
    const CheckCase cases[] = {
        {C, u"exp(pi)", ANGLE_RADIANS, 0, u"23.14069263277926900572908637", u"0"},
        {C, u"cosh(pi + 0.7*j)", ANGLE_RADIANS, 0, u"8.866014898149469947079841717",
         u"7.439902159243485349305545288"},
        {C, u"sin(0.7 + pi*j)", ANGLE_RADIANS, 0, u"7.467741329723851325715445214",
         u"8.832963070383473277093255865"},
        {C, u"tan(1.1 + pi/2*j)", ANGLE_RADIANS, 0, u"0.07347661372001509933606362228",
         u"1.049556011254334831766608913"},
        {C, u"cosh(90 + 30*j)", ANGLE_DEGREES, 0, u"5.284501278707335996724584856e38",
         u"3.051008235794602005006775088e38"},
        // An exact part on a right angle of degrees or grads snaps exactly.
        {C, u"tan(360) + cos(90 + 2*j)", ANGLE_DEGREES, 0, u"0",
         u"-3.626860407847018767668213982801"},
        {C, u"exp(200*j)", ANGLE_GRADS, 0, u"-1", u"0"},
        {C, u"123456789012345 + 0.5 + 0.25*j", ANGLE_RADIANS, 0, u"123456789012345.5", u"0.25"},
        {R, u"123456789012345 + 0.5", ANGLE_RADIANS, 0, u"123456789012345.5", nullptr},
    };
    ExpectCheckEvaluations(cases, 230);
}

// A Real circular function reads an angle in degrees or grads scaled down,
// which shrinks its error: its condition carries a rounded one as in
// radians; an inverse gives one scaled up, which its condition taken 64
// times covers. Each value takes one evaluation (mpmath's digits).
struct RoundedAngleCase {
    const char16_t* text;
    AngleMeasure angle;
    const char16_t* expected;
};
const RoundedAngleCase kRoundedAngleCases[] = {
    {u"sin(ln(2)*50)*tan(exp(1)) + sec(ln(3))", ANGLE_DEGREES,
     u"1.027183391418217817179247370296277998695"},
    {u"cot(exp(2)) - cos(ln(7))", ANGLE_GRADS, u"7.577455034624808953993675725663048098392"},
    // Angles the inverses give in them.
    {u"arcsin(ln(2)/3) + arctan(sqrt(5)) - arccot(exp(0.7))", ANGLE_DEGREES,
     u"52.85568026631757774155650762572418079792"},
    {u"arccos(lg(7)) * arcsec(exp(1))", ANGLE_GRADS, u"2729.64088019865965106269727579048980928"},
};

using RoundedAngleTest = EngineEvaluationCaseTest;

TEST_P(RoundedAngleTest, TheBoundCarriesRoundedAnglesInDegreesAndGrads) {
    std::int32_t key = 40 + static_cast<std::int32_t>(GetParam());
    const RoundedAngleCase& c = kRoundedAngleCases[GetParam()];
    SCOPED_TRACE(NarrowString(c.text));
    const std::int64_t before = engine_->ConfirmingEvaluations();
    ParserExpression r = Run(Expression(R, c.text, 15, kNotationDecimal, c.angle, ++key));
    ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
    EXPECT_EQ(Shown(r, R, 15), Expected(R, c.expected, 15));
    EXPECT_EQ(engine_->ConfirmingEvaluations(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundedAngleTest, test::Rows(kRoundedAngleCases),
                         test::RowNames(kRoundedAngleCases, [](const RoundedAngleCase& c) {
                             return std::u16string(c.text);
                         }));

// One function call cannot be broken off: a smooth function of a literal of
// a million digits, of one argument or two, in a loop's body or not, must
// run at the precision its value needs, not at the literal's (a break would
// wait for it). `widest`
// and `widest2` are such functions that keep the most bits they were called
// at and give their first argument.
TEST_F(EngineEvaluationTest, ASmoothFunctionTakesOnlyTheLiteralDigitsItsValueNeeds) {
    std::int32_t widest = 0;
    RegisterWidest(widest);
    {
        CriticalSectionGuard lock(engine_->TableLock());
        engine_->Table().RegisterFunction(
            window_.Ref(), u"widest2", R, SIGNATURE_TWO_ARGUMENTS,
            BinaryFunction<Real>([&](const Real& x, const Real& y) {
                widest = std::max({widest, x.GetPrecisionBits(), y.GetPrecisionBits()});
                return x;
            }),
            FastChange::Tame);
    }
    std::u16string digits = u"2.";
    for (int i = 0; i < 1000000; ++i)
        digits += static_cast<char16_t>(u'0' + (i * 7 + 3) % 10);
    // Also inside a loop's body, which the grammar reads for every term.
    const std::u16string texts[] = {u"widest(" + digits + u")", u"widest2(" + digits + u", 7)",
                                    u"widest2(" + digits + u", " + digits + u")",
                                    u"sum(n, 1, 1, widest(" + digits + u"))",
                                    u"prod(n, 1, 3, widest2(" + digits + u", n)/widest(" + digits +
                                        u"))*widest(" + digits + u")"};
    for (const std::u16string& text : texts) {
        for (std::int32_t precision : {15, 50}) {
            SCOPED_TRACE(NarrowString(text.substr(0, 10)) + " at " + std::to_string(precision));
            widest = 0;
            ParserExpression r = Run(R, text, precision);
            ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
            EXPECT_EQ(Shown(r, R, precision),
                      Expected(R, digits.substr(0, precision + 30).c_str(), precision));
            EXPECT_GT(widest, 0);
            // The check's rounds take a few times the digits shown, never
            // the literal's 12,000.
            EXPECT_LE(widest, 16 * 4 * precision);
        }
    }
}

// An exact 0 of rounded arithmetic is shown once its residue has fallen with
// the precision at a few rounds, well below the check's last round (which
// takes a hundred times the digits); a term below that residue keeps it
// from settling (the rows of TheChecksEdgesShowTheTrueValueOrNone). A power
// of a base 1 but for its rounding does not chase that rounding either.
const std::pair<const char16_t*, const char16_t*> kExactZeroCases[] = {
    {u"pow(sin(widest(3)), 2) + pow(cos(widest(3)), 2) - 1", u"0"},
    {u"widest(sqrt(2)) * sqrt(2) - 2", u"0"},
    {u"pow(ln(widest(e)), 9)", u"1"}};

using ExactZeroTest = EngineEvaluationCaseTest;

TEST_P(ExactZeroTest, AnExactZeroSettlesWithoutTheLastRounds) {
    std::int32_t widest = 0;
    RegisterWidest(widest);
    const auto& [text, expected] = kExactZeroCases[GetParam()];
    for (std::int32_t precision : {15, 50}) {
        SCOPED_TRACE(NarrowString(text) + " at " + std::to_string(precision));
        widest = 0;
        ParserExpression r = Run(R, text, precision);
        ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
        EXPECT_EQ(Shown(r, R, precision), Expected(R, expected, precision));
        EXPECT_LE(widest, 8 * 4 * precision);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExactZeroTest, test::Rows(kExactZeroCases),
                         test::RowNames(kExactZeroCases,
                                        [](const std::pair<const char16_t*, const char16_t*>& c) {
                                            return std::u16string(c.first);
                                        }));

// An exact angle of degrees or grads where the function's value is exact
// (cos 60 degrees is 1/2, arctan 1 is 50 grads, tan 50 grads is 1) absorbed
// nothing: an identity of such values settles as any residue does, well below
// the check's last rounds, Real and Complex.
struct IdentityCase {
    NumberType type;
    const char16_t* text;
    AngleMeasure angle;
};
const IdentityCase kIdentityCases[] = {
    {R, u"tan(widest(60)) - sin(60) / cos(60)", ANGLE_DEGREES},
    {R, u"tan(arctan(widest(1))) - 1", ANGLE_GRADS},
    {R, u"sin(widest(1200)) - 2 * sin(600) * cos(600)", ANGLE_DEGREES},
    {C, u"tan(widest(60)) - sin(60) / cos(60)", ANGLE_DEGREES},
    {C, u"sin(widest(1200)) - 2 * sin(600) * cos(600)", ANGLE_DEGREES},
    {C, u"pow(sin(widest(600)), 2) + pow(cos(600), 2) - 1", ANGLE_DEGREES}};

using IdentityTest = EngineEvaluationCaseTest;

TEST_P(IdentityTest, AnIdentityOfExactAnglesSettlesEarly) {
    std::int32_t widest = 0;
    RegisterWidest(widest);
    RegisterComplexWidest(widest);
    const IdentityCase& c = kIdentityCases[GetParam()];
    for (std::int32_t precision : {15, 50}) {
        SCOPED_TRACE(NarrowString(c.text) + " at " + std::to_string(precision));
        widest = 0;
        ParserExpression r = Run(c.type, c.text, precision, kNotationDecimal, c.angle);
        ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
        EXPECT_EQ(Shown(r, c.type, precision),
                  Expected(c.type, c.type == C ? u"0 0" : u"0", precision));
        // The working digits are the shown ones and four.
        EXPECT_LE(widest, DigitsToBits(3 * (precision + 4) + 28));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, IdentityTest, test::Rows(kIdentityCases),
                         test::RowNames(kIdentityCases, [](const IdentityCase& c) {
                             return WidenString(std::to_string(c.type)) + u" " + c.text;
                         }));

// A Complex value on an axis (a function of arguments on the axes) holds its
// 0 part at the check's first round, as any part that agrees does; only a 0
// that products or sums of nonzero parts made waits for the rounds above.
// The cosine of an exact argument at a right angle of grads is 0 too.
const std::pair<const char16_t*, AngleMeasure> kSymmetryCases[] = {
    {u"sqrt(widest(143805151000000000000000000000))", ANGLE_RADIANS},
    {u"arsinh(widest(54810288.011))", ANGLE_RADIANS},
    {u"ln(arcoth(widest(1.5) * j))", ANGLE_RADIANS},
    {u"arccos(widest(0.3)) * 2", ANGLE_RADIANS},
    {u"cos(widest(300 + 3*j))", ANGLE_GRADS}};

using SymmetryTest = EngineEvaluationCaseTest;

TEST_P(SymmetryTest, AComplexZeroPartBySymmetryHoldsAtTheFirstRound) {
    std::int32_t widest = 0;
    RegisterComplexWidest(widest);
    const auto& [text, angle] = kSymmetryCases[GetParam()];
    for (std::int32_t precision : {15, 50}) {
        SCOPED_TRACE(NarrowString(text) + " at " + std::to_string(precision));
        engine_->SetConfirmValues(false);
        ParserExpression first = Run(C, text, precision, kNotationDecimal, angle);
        engine_->SetConfirmValues(true);
        widest = 0;
        ParserExpression r = Run(C, text, precision, kNotationDecimal, angle);
        ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
        EXPECT_EQ(Shown(r, C, precision), Shown(first, C, precision));
        // The first round: eight digits and the literal's above the
        // first evaluation; the next would double them.
        EXPECT_LE(widest, DigitsToBits(precision + 40));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SymmetryTest, test::Rows(kSymmetryCases),
                         test::RowNames(kSymmetryCases,
                                        [](const std::pair<const char16_t*, AngleMeasure>& c) {
                                            return std::u16string(c.first);
                                        }));

// The Integer grammar divides as the number class does: down for every sign,
// "10/-3" as 10 over -3.
TEST_F(EngineEvaluationTest, IntegerQuotientsRoundDownForEverySign) {
    for (const test::IntegerQuotientCase& c : test::kIntegerQuotients) {
        const std::string text = std::to_string(c.x) + "/" + std::to_string(c.y);
        SCOPED_TRACE(text);
        ParserExpression r = Run(I, WidenString(text));
        ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
        EXPECT_EQ(Shown(r, I), std::to_string(c.quotient));
    }
}

TEST_F(EngineEvaluationTest, AVariableAboveIsEvaluatedWhereItIsUsed) {
    DefineVariable(0, u"x", u"2*3");
    DefineVariable(1, u"fe", u"2");
    DefineVariable(9, u"below", u"1");
    const ValueCase cases[] = {
        {R, u"x + 1", u"7"},        {R, u"x((1)/(2))", u"3"}, {I, u"x/4", u"1"},
        {Q, u"x((3)/(4))", u"9/2"}, {C, u"x*j", u"0 6"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(NarrowString(c.text));
        ParserExpression r = Run(c.type, c.text, 15, c.notation);
        ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
        EXPECT_EQ(Shown(r, c.type), Expected(c.type, c.expected));
    }
    // Its own record keeps the value over the keys S - 1 .. W.
    CVariableExpression x;
    ASSERT_TRUE(engine_->GetVariableDefinition({0, 1}, x));
    EXPECT_NE(x.FindRealValue(18), nullptr);
    EXPECT_NE(x.FindRealValue(19), nullptr);
    // A definition below the formula is unknown there.
    EXPECT_EQ(Run(R, u"below").GetError().Code(), err::kUnknownName);
}

// A name is looked up once per evaluation, and its later readings (the
// computing passes, a loop's terms) take what it was found to mean; a loop's
// variable still hides a built-in of its name where it is bound.
const ValueCase kReadAgainCases[] = {
    {R, u"e + sum(e, 1, 2, e)", u"5.71828182845904523536028747135"},
    {R, u"sin(1) + sum(n, 1, 2, sin(n))", u"2.59223939644147470870102450917"},
    {R, u"pi + sum(pi, 1, 3, pi)*pi", u"21.991148575128552669238503683"},
    {C, u"e + sum(e, 1, 2, e)", u"5.71828182845904523536028747135 0"},
    {R, u"f[3] + f[2] + x", u"22"},
    {Q, u"f[x] - f[1]", u"48"},
};

using ReadAgainTest = EngineEvaluationCaseTest;

TEST_P(ReadAgainTest, ANameReadAgainMeansWhatItMeansWhereItIsRead) {
    Define(0, u"x", u"7");
    Define(1, u"f[x]", u"x*x+1");
    const ValueCase& c = kReadAgainCases[GetParam()];
    SCOPED_TRACE(NarrowString(c.text));
    ParserExpression r = Run(c.type, c.text, 15, c.notation);
    ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
    EXPECT_EQ(Shown(r, c.type), Expected(c.type, c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadAgainTest, test::Rows(kReadAgainCases),
                         test::RowNames(kReadAgainCases, [](const ValueCase& c) {
                             return WidenString(std::to_string(c.type)) + u" " + c.text;
                         }));

TEST_F(EngineEvaluationTest, ALoopVariableIsBoundOnlyInItsLoop) {
    Define(0, u"x", u"7");
    Define(1, u"f[x]", u"x*x+1");
    // Past the loop its variable is bound no more.
    EXPECT_EQ(Run(R, u"sum(n, 1, 2, n) + n").GetError().Code(), err::kUnknownName);
}

struct ErrorCase {
    NumberType type;
    const char16_t* text;
    std::int32_t code;
    std::int32_t markedAt;  // index of the marked character, kEnd for the last
    Notation notation = kNotationDecimal;
};

const ErrorCase kErrorCases[] = {
    {R, u"1+", err::kMissingOperand, kEnd},
    {R, u"1+*2", err::kUnexpectedSymbol, 3},
    {R, u")", err::kMissingOperand, kEnd},
    {R, u"]", err::kBracketMismatch, kEnd},
    {R, u"[1)", err::kUnexpectedSymbol, kEnd},
    {R, u"(1", err::kUnexpectedSymbol, kEnd},
    {R, u"2(3+4)", err::kMissingOperand, 4},
    {R, u"2[3+4]", err::kUnexpectedSymbol, 2},
    {R, u"2x", err::kUnexpectedSymbol, kEnd},
    {R, u"1e0", err::kUnexpectedSymbol, kEnd},
    {R, u"y", err::kUnknownName, kEnd},
    {R, u"sin", err::kBracketMismatch, kEnd},
    {R, u"sin(1]", err::kMissingOperand, kEnd},
    {R, u"log(2 10)", err::kUnexpectedSymbol, 8},
    {R, u"1/0", err::kOutOfRange, kEnd},
    // Evaluations at rising precisions that never agree on a digit (the
    // reciprocal of a residue that is 0): no digit is shown.
    {R, u"1/(sqrt(2)*sqrt(2)-2)", err::kDigitsUnconfirmed, kEnd},
    // A domain failure of an angle function is marked on its name; so
    // is one just past its branch point, which only a precision past
    // the check's ceiling shows (coth 3864.5 exceeds 1 by 10^-3357).
    {R, u"1 + arcsin(2)", err::kOutOfRange, 4},
    {R, u"1 + arcsin(coth(3864.50728))", err::kOutOfRange, 4},
    // A number text its type cannot read whole is marked where it stops.
    {R, u"1.2.3", err::kBadNumberText, 3},
    {R, u".", err::kBadNumberText, 0},
    {R, u"2\u00B2", err::kBadNumberText, 1},
    {R, u"4+\u0661", err::kBadNumberText, 2},
    {Q, u"1.2.3", err::kBadNumberText, 3},
    {C, u"1..5", err::kBadNumberText, 2},
    {I, u"1.5", err::kBadNumberText, 1},
    {I, u"1g", err::kBadNumberText, 1, kNotationHex},
    {I, u"12", err::kBadNumberText, 1, kNotationBinary},
    // Characters no token holds end the evaluation where they stand.
    {R, u"1^2", err::kUnexpectedSymbol, 1},
    {R, u"1+^", err::kUnexpectedSymbol, 2},
    {R, u"(=", err::kUnexpectedSymbol, 1},
    {I, u"-^", err::kUnexpectedSymbol, 1},
    // A built-in that failed is not read again as digits.
    {I, u"bin 12", err::kUnexpectedSymbol, kEnd},
    {I, u"abs(1", err::kMissingOperand, kEnd},
    {I, u"ff", err::kUnknownName, kEnd},
    {I, u"6 and 3*2", err::kUnexpectedSymbol, 8},
    {I, u"sin(1)", err::kUnknownName, 3},
    {Q, u"sin(1)", err::kUnknownName, 3},
    {Q, u"1/0", err::kOutOfRange, kEnd},
    {I, u"1/0", err::kOutOfRange, kEnd},
    // An infinite value fails where it arises, not as a later 0.
    {R, u"exp(ln(0))", err::kOutOfRange, kEnd},
    {R, u"1/ln(0)", err::kOutOfRange, kEnd},
    {R, u"log(0, 5)", err::kOutOfRange, kEnd},
    {R, u"1/csch(0)", err::kOutOfRange, 2},
    {C, u"exp(ln(0))", err::kOutOfRange, kEnd},
    {C, u"1/ln(0)", err::kOutOfRange, kEnd},
    {C, u"log(0, 5)", err::kOutOfRange, kEnd},
    {C, u"1/csch(0)", err::kOutOfRange, kEnd},
};

using FaultyTextTest = EngineEvaluationCaseTest;

TEST_P(FaultyTextTest, FaultyTextsFailWithTheirCodeMarkedWhereTheyArose) {
    const ErrorCase& c = kErrorCases[GetParam()];
    SCOPED_TRACE(NarrowString(c.text));
    const ParserExpression r = Run(c.type, c.text, 15, c.notation);
    ASSERT_TRUE(r.IsFailed());
    EXPECT_EQ(r.GetError().Code(), c.code);
    const auto length = static_cast<std::int32_t>(std::u16string_view(c.text).size());
    const std::int32_t marked = c.markedAt == kEnd ? length - 1 : c.markedAt;
    EXPECT_EQ(r.GetErrorNode(), kFirstNode + marked);
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultyTextTest, test::Rows(kErrorCases),
                         test::RowNames(kErrorCases, [](const ErrorCase& c) {
                             return WidenString(std::to_string(c.type)) + u" " + c.text;
                         }));

// The cancellation rounds double the working precision: at 1,250 digits the
// last of them multiplies values of 66,000 bits, whose exact product would
// pass the growth ceiling.
TEST_F(EngineEvaluationTest, CancellationAtManyDigitsRoundsAtTheCeiling) {
    for (const std::int32_t digits : {1249, 1250, 2000}) {
        ParserExpression r = Run(R, u"sqrt(2)*sqrt(2) - 2", digits);
        ASSERT_FALSE(r.IsFailed()) << digits << ": " << r.GetError().Code();
        EXPECT_EQ(Shown(r, R, digits), "0") << digits;
    }
}

TEST_F(EngineEvaluationTest, DeepNestingEndsInACleanError) {
    const std::int32_t depth = 10000;
    std::u16string calls;
    for (std::int32_t i = 0; i < depth; ++i)
        calls += u"sqrt(";
    calls += u"1" + std::u16string(depth, u')');
    const std::pair<std::u16string, std::vector<NumberType>> shapes[] = {
        {std::u16string(depth, u'(') + u"1" + std::u16string(depth, u')'), {R, I, Q, C}},
        {std::u16string(depth, u'-') + u"1", {R, I, Q, C}},
        {calls, {R, C}},
    };
    for (const auto& [text, types] : shapes) {
        for (NumberType type : types) {
            const ParserExpression r = Run(type, text);
            ASSERT_TRUE(r.IsFailed());
            EXPECT_EQ(r.GetError().Code(), err::kNestingTooDeep);
        }
    }
    // Nesting within the bound still evaluates.
    const std::u16string deep = std::u16string(200, u'(') + u"1" + std::u16string(200, u')');
    EXPECT_FALSE(Run(R, deep).IsFailed());
}

TEST_F(EngineEvaluationTest, RealKeepsFourGuardDigitsAndFilesTwoKeys) {
    ParserExpression r = Run(R, u"1/3", 10);
    ASSERT_FALSE(r.IsFailed());
    EXPECT_EQ(r.FindRealValue(12), nullptr);
    ASSERT_NE(r.FindRealValue(13), nullptr);
    ASSERT_NE(r.FindRealValue(14), nullptr);
    EXPECT_EQ(r.FindRealValue(15), nullptr);
    // Computed at 14 digits and confirmed at more: the confirming value under
    // the upper key, one digit shorter under the lower.
    EXPECT_LT(r.FindRealValue(13)->GetPrecisionBits(), r.FindRealValue(14)->GetPrecisionBits());
    EXPECT_GT(r.FindRealValue(14)->GetPrecisionBits(), DigitsToBits(14));
    // Integer and Rational results use their own precision as W and 0 as S.
    ParserExpression i = Run(I, u"2+3", 2);
    EXPECT_NE(i.FindIntegerValue(0), nullptr);
    EXPECT_NE(i.FindIntegerValue(2), nullptr);
    EXPECT_EQ(i.FindIntegerValue(3), nullptr);
}

TEST_F(EngineEvaluationTest, APrecisionBeyondTheMaximumFails) {
    for (NumberType type : {R, C}) {
        const ParserExpression r = Run(type, u"1", CCalcEngine::kMaxResultPrecision + 1);
        ASSERT_TRUE(r.IsFailed());
        EXPECT_EQ(r.GetError().Code(), err::kPrecisionTooLarge);
    }
    EXPECT_FALSE(Run(R, u"1/3", CCalcEngine::kMaxResultPrecision).IsFailed());
}

TEST_F(EngineEvaluationTest, AVariablesBoundSparesTheCheckAndOneThatCancelledSettles) {
    // Each evaluation of the variable files its value and tells its formula.
    DefineVariable(0, u"v", u"sqrt(2)");
    auto valueStores = [&] {
        std::int32_t stores = 0;
        for (const WindowMessage& m : window_.Messages().Take())
            stores += m.id == WM_FORMULA_RESULT && m.wParam == 0 &&
                      DecodeFormulaResult(m.lParam) == FormulaResultNotice{.stored = true};
        return stores;
    };
    valueStores();
    ParserExpression plain = Run(R, u"v*v + 1");
    EXPECT_EQ(Shown(plain, R), Rounded(u"3", 15));
    // Its own error bound joins the formula's: evaluated once.
    EXPECT_EQ(valueStores(), 2);
    ParserExpression cancelled = Run(R, u"v*v - 2");
    EXPECT_TRUE(cancelled.GetRealValue(15).IsZero());
    EXPECT_GT(valueStores(), 4);
}

// A user variable's own error bound joins its users': a formula of
// variables shows its first evaluation's digits where the bound vouches for
// them, however often a variable is read (mpmath's digits); one that lies
// within the bound's reach of a rounding boundary, or cancels, is still left
// to the check.
struct VariableBoundCase {
    NumberType type;
    const char16_t* text;
    std::int32_t precision;
    bool once;
    const char16_t* re;
    const char16_t* im = nullptr;
};
const VariableBoundCase kVariableBoundCases[] = {
    {R, u"v*w", 15, true, u"1.357753286404009897449907297173524955741"},
    {R, u"v*w*0.999999999999996392982468657488675731302864753528296785973656", 15, false,
     u"1.35775328640400500001"},
    {R, u"v*w*1.00000000000000000000000000000000000000000000000002691554692", 50, false,
     u"1.357753286404009897449907297173524955740862542642950000999995376530974"},
    {R, u"v*v*v - v", 50, true,
     u"10.16378786598301933883430121845273774970238307727004286004324016525467"},
    {C, u"u*u - 1", 15, true, u"1.237828814540843810693184945025997526027",
     u"2.28561300063000838538344711074473212114"},
    {R, u"v - exp(sin(1))", 15, false, u"0"},
};

using VariableBoundTest = EngineEvaluationCaseTest;

TEST_P(VariableBoundTest, AVariablesBoundJoinsTheFormulasThatReadIt) {
    DefineVariable(0, u"v", u"exp(sin(1))");
    DefineVariable(1, u"w", u"ln(1.5 + sin(0.3))");
    DefineVariable(2, u"u", u"exp(0.5) + j*ln(2)");
    std::int32_t key = 10 + static_cast<std::int32_t>(GetParam());
    const VariableBoundCase& c = kVariableBoundCases[GetParam()];
    SCOPED_TRACE(NarrowString(c.text) + " at " + std::to_string(c.precision));
    const std::int64_t before = engine_->ConfirmingEvaluations();
    ParserExpression r =
        Run(Expression(c.type, c.text, c.precision, kNotationDecimal, ANGLE_RADIANS, ++key));
    ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
    EXPECT_EQ(engine_->ConfirmingEvaluations() == before, c.once);
    if (c.type == R) {
        EXPECT_EQ(Shown(r, R, c.precision), Rounded(c.re, c.precision));
        return;
    }
    const ComplexList values = r.GetShownComplexValues(c.precision);
    ASSERT_EQ(values.GetCount(), 1);
    EXPECT_EQ(Rounded(values.GetAt(0).RealPart(), c.precision), Rounded(c.re, c.precision));
    EXPECT_EQ(Rounded(values.GetAt(0).ImagPart(), c.precision), Rounded(c.im, c.precision));
}

INSTANTIATE_TEST_SUITE_P(Cases, VariableBoundTest, test::Rows(kVariableBoundCases),
                         test::RowNames(kVariableBoundCases, [](const VariableBoundCase& c) {
                             return TextAndPrecision(c);
                         }));

// A text submitted again unchanged, as a relayout does, is filed afresh: it
// waits with no value and no error until it is evaluated again, and then
// reads the definitions as they are now. A changed text or option leaves
// nothing of the record before.
TEST_F(EngineEvaluationTest, ASubmissionAgainIsFiledAfreshAndEvaluatedAgain) {
    Define(0, u"a", u"2");
    const auto pending = [&](const ParserExpression& submitted) {
        engine_->Submit(submitted);
        ParserExpression filed;
        EXPECT_TRUE(engine_->GetResult(submitted.GetKey(), filed));
        EXPECT_FALSE(filed.IsDone());
        EXPECT_FALSE(filed.IsFailed());
        EXPECT_TRUE(filed.GetError().IsNone());
        EXPECT_EQ(filed.GetErrorPosition(), -1);
        for (const NumberType type : {R, I, Q, C})
            EXPECT_FALSE(filed.HasValuesOfType(type)) << type;
        EXPECT_EQ(filed.GetText(), submitted.GetText());
        EXPECT_EQ(filed.GetPrecision(), submitted.GetPrecision());
        EXPECT_EQ(engine_->GetPendingCount(), 1);
        return filed;
    };

    EXPECT_TRUE(Run(I, u"a*10").GetIntegerValue(0) == 20);
    pending(Expression(I, u"a*10"));
    Define(0, u"a", u"3");
    EXPECT_TRUE(Run(I, u"a*10").GetIntegerValue(0) == 30);
    // The definition changed while the same text was already filed again.
    pending(Expression(I, u"a*10"));
    Define(0, u"a", u"4");
    ASSERT_TRUE(engine_->EvaluateFrontOfQueue());
    ParserExpression r;
    ASSERT_TRUE(engine_->GetResult({7, 1}, r));
    EXPECT_TRUE(r.GetIntegerValue(0) == 40);

    // A failure is not kept either, and comes again with its position.
    ParserExpression failed = Run(I, u"a/0");
    ASSERT_TRUE(failed.IsFailed());
    pending(Expression(I, u"a/0"));
    ParserExpression again = Run(I, u"a/0");
    EXPECT_EQ(again.GetError().Code(), failed.GetError().Code());
    EXPECT_EQ(again.GetErrorPosition(), failed.GetErrorPosition());

    // Another text, another precision of the same text.
    EXPECT_TRUE(Run(I, u"a+1").GetIntegerValue(0) == 5);
    pending(Expression(I, u"a+2"));
    EXPECT_TRUE(Run(I, u"a+2").GetIntegerValue(0) == 6);
    ParserExpression third = Run(R, u"a/3", 15);
    EXPECT_EQ(Shown(third, R, 15), Rounded(u"1.33333333333333333333333333333333333333", 15));
    pending(Expression(R, u"a/3", 30));
    third = Run(R, u"a/3", 30);
    EXPECT_EQ(Shown(third, R, 30), Rounded(u"1.33333333333333333333333333333333333333", 30));
}

TEST_F(EngineEvaluationTest, MessagesOfOneEvaluation) {
    Run(R, u"1+1");
    const std::vector<WindowMessage> expected = {
        {WM_FORMULA_RESULT, 7, 0},                                          // submitted
        {WM_FORMULA_CALC_STARTED, 7, 1},                                    // begun
        {WM_FORMULA_RESULT, 7, 0},       {WM_FORMULA_CALC_FINISHED, 7, 1},  // stored
        {WM_FORMULA_RESULT, 7, 0x100},
    };
    EXPECT_EQ(window_.Messages().Take(), expected);
    EXPECT_EQ(engine_->GetPendingCount(), 0);

    // An exact value tells it is finished after it is stored.
    for (const NumberType type : {I, Q}) {
        SCOPED_TRACE(type);
        Run(type, u"1+1");
        const std::vector<WindowMessage> exact = {
            {WM_FORMULA_RESULT, 7, 0},        {WM_FORMULA_CALC_STARTED, 7, 1},
            {WM_FORMULA_RESULT, 7, 0},        {WM_FORMULA_RESULT, 7, 0x100},
            {WM_FORMULA_CALC_FINISHED, 7, 1},
        };
        EXPECT_EQ(window_.Messages().Take(), exact);
    }

    // A failure's finished notice comes at the end of the cycle.
    Run(R, u"1/0");
    const std::vector<WindowMessage> failed = {
        {WM_FORMULA_RESULT, 7, 0},     {WM_FORMULA_CALC_STARTED, 7, 1},  {WM_FORMULA_RESULT, 7, 0},
        {WM_FORMULA_RESULT, 7, 0x100}, {WM_FORMULA_CALC_FINISHED, 7, 1},
    };
    EXPECT_EQ(window_.Messages().Take(), failed);
    ParserExpression last;
    EXPECT_TRUE(engine_->GetLastResult({7, 1}, last));
    EXPECT_EQ(last.GetError().Code(), err::kOutOfRange);
}

// The user units a value reads tell their start and their stored value as
// they are read, and finish at the end of the cycle after the value that
// read them: the first evaluation reads their texts in both passes, the
// next replays what it found.
TEST_F(EngineEvaluationTest, MessagesOfAValueReadingUserUnits) {
    Define(2, u"km(km, length)", u"1000 m", EXPRESSION_USER_UNIT);
    Define(3, u"h(h, time)", u"3600 s", EXPRESSION_USER_UNIT);
    window_.Messages().Take();
    const WindowMessage submitted{WM_FORMULA_RESULT, 7, 0};
    const WindowMessage begun[] = {{WM_FORMULA_CALC_STARTED, 7, 1}, {WM_FORMULA_RESULT, 7, 0}};
    const WindowMessage read[] = {
        {WM_FORMULA_CALC_STARTED, 2, 1}, {WM_FORMULA_RESULT, 2, 0}, {WM_FORMULA_RESULT, 2, 0x100},
        {WM_FORMULA_CALC_STARTED, 3, 1}, {WM_FORMULA_RESULT, 3, 0}, {WM_FORMULA_RESULT, 3, 0x100},
    };
    const WindowMessage readAgain[] = {
        {WM_FORMULA_RESULT, 2, 0},
        {WM_FORMULA_RESULT, 2, 0x100},
        {WM_FORMULA_RESULT, 3, 0},
        {WM_FORMULA_RESULT, 3, 0x100},
    };
    const WindowMessage end[] = {
        {WM_FORMULA_RESULT, 7, 0x100},
        {WM_FORMULA_CALC_FINISHED, 7, 1},
        {WM_FORMULA_CALC_FINISHED, 2, 1},
        {WM_FORMULA_CALC_FINISHED, 3, 1},
    };
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "valued" : "replayed");
        ParserExpression speed = Run(Q, u"5 km/h");
        EXPECT_EQ(NarrowString(speed.GetRationalValue(0).ToText()), "25/18");
        std::vector<WindowMessage> expected{submitted};
        expected.insert(expected.end(), std::begin(begun), std::end(begun));
        expected.insert(expected.end(), std::begin(read), std::end(read));
        if (first)
            expected.insert(expected.end(), std::begin(readAgain), std::end(readAgain));
        expected.insert(expected.end(), std::begin(end), std::end(end));
        EXPECT_EQ(window_.Messages().Take(), expected);
    }
}

TEST_F(EngineEvaluationTest, AFailedDefinitionReachesItsUserWithItsKeyAndText) {
    DefineVariable(0, u"x", u"1/0");
    DefineVariable(1, u"y", u"x*2");
    for (const char16_t* text : {u"x + 1", u"y"}) {
        SCOPED_TRACE(NarrowString(text));
        const ParserExpression r = Run(R, text);
        ASSERT_TRUE(r.IsFailed());
        EXPECT_EQ(r.GetError().Code(), err::kErrorInDefinition);
        // The innermost definition that failed.
        EXPECT_EQ(r.GetError().Key(), (ExpressionKey{0, 1}));
        EXPECT_EQ(MessageOf(r.GetError()),
                  u"Error in a definition used here. "
                  u"Division by zero, or an argument or result out of range");
    }
    CVariableExpression x;
    ASSERT_TRUE(engine_->GetVariableDefinition({0, 1}, x));
    EXPECT_TRUE(x.IsFailed());
    EXPECT_EQ(x.GetError().Code(), err::kOutOfRange);
    EXPECT_EQ(x.GetErrorNode(), 500);
}

TEST_F(EngineEvaluationTest, AutomaticTypeTakesTheFirstTypeThatSucceeds) {
    SetAutomaticOrder(1, 0, 2, 3);  // Integer, Real, Rational, Complex
    AutoExpression r = RunAutomatic(u"1.5");
    ASSERT_FALSE(r.IsFailed());
    EXPECT_EQ(r.GetLastType(), RESULT_TYPE_REAL);
    EXPECT_EQ(Rounded(r.GetRealValue(15), 15), Rounded(u"1.5", 15));
    EXPECT_EQ(r.FindIntegerValue(0), nullptr);

    AutoExpression whole = RunAutomatic(u"7/2");
    EXPECT_EQ(whole.GetLastType(), RESULT_TYPE_INTEGER);
    EXPECT_EQ(whole.GetIntegerValue(0).ToDecimalText(), u"3");
}

TEST_F(EngineEvaluationTest, AutomaticTypeKeepsTheErrorThatCameFurthest) {
    SetAutomaticOrder(0, 1, 2, 3);
    // Integer knows hex and fails only at y, at the end; the others fail at
    // hex itself.
    AutoExpression r = RunAutomatic(u"hex(ff) + y");
    ASSERT_TRUE(r.IsFailed());
    EXPECT_EQ(r.GetError().Code(), err::kUnknownName);
    EXPECT_EQ(r.GetErrorPosition(), 11);
}

TEST_F(EngineEvaluationTest, AutomaticTypeWithNoTypeEnabledFailsOnce) {
    SetAutomaticOrder(0, 1, 2, 3, false);
    AutoExpression r = RunAutomatic(u"1");
    ASSERT_TRUE(r.IsFailed());
    EXPECT_EQ(r.GetError().Code(), err::kNoResultTypeEnabled);
    EXPECT_EQ(engine_->GetPendingCount(), 0);
    EXPECT_FALSE(engine_->EvaluateFrontOfQueue());
}

TEST_F(EngineEvaluationTest, BuiltinUnitsCarryThemselvesAndFileTheirValue) {
    for (NumberType type : {R, Q, C}) {
        ParserExpression r = Run(type, u"6 m/(4 s)");
        ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
        CompoundNumberMeasure speed(u"m", 1);
        speed.InsertSorted(u"s", -1);
        if (type == R)
            EXPECT_EQ(r.GetRealValue(15).GetMeasure(), speed);
        else if (type == Q)
            EXPECT_EQ(r.GetRationalValue(15).GetMeasure(), speed);
        else
            EXPECT_EQ(r.GetComplexValues(15).GetAt(0).RealPart().GetMeasure(), speed);
        // The divisor's units are the ones written with the result.
        EXPECT_EQ(r.GetMeasure(), CompoundNumberMeasure(u"s", 1));
    }
    {
        CriticalSectionGuard lock(engine_->TableLock());
        const CVariableExpression* metre = engine_->Table().FindBuiltinUnit(u"m", R);
        ASSERT_NE(metre, nullptr);
        EXPECT_NE(metre->FindRealValue(19), nullptr);
        EXPECT_NE(metre->FindRealValue(20), nullptr);
    }
    // Integer has no units (evaluated without the table lock, which never
    // comes before the evaluation lock).
    EXPECT_EQ(Run(I, u"2 m").GetError().Code(), err::kUnknownName);
}

// The passes over a text end at the last branch of its only root, or once
// every combination of several roots' branches was met, also where the
// check replays them at higher precisions (a cube root of a cancellation)
// and where a definition takes the branch.
struct BranchCountCase {
    const char16_t* text;
    std::int32_t count;
};
const BranchCountCase kBranchCountCases[] = {
    {u"root(8, 3)", 3},
    {u"root(-16, 4)", 4},
    {u"root(8, 1)", 1},
    {u"root(0, 3)", 1},
    {u"root(exp(pow(10, -30)) - 1, 3)", 3},
    {u"root(8, 3) + sqrt(4)", 6},
    {u"root(root(64, 2), 3)", 6},
    {u"w", 3},
    {u"w + 1", 3},
};

using BranchCountTest = EngineEvaluationCaseTest;

TEST_P(BranchCountTest, EveryBranchIsListedOnce) {
    Define(0, u"w", u"root(8, 3)");
    const BranchCountCase& c = kBranchCountCases[GetParam()];
    SCOPED_TRACE(NarrowString(c.text));
    ParserExpression r = Run(C, c.text);
    ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
    const ComplexList values = r.GetComplexValues(15);
    EXPECT_EQ(values.GetCount(), c.count);
    for (std::int32_t i = 0; i < values.GetCount(); ++i)
        for (std::int32_t k = i + 1; k < values.GetCount(); ++k)
            EXPECT_FALSE(values.GetAt(i).RealPart() == values.GetAt(k).RealPart() &&
                         values.GetAt(i).ImagPart() == values.GetAt(k).ImagPart())
                << i << " " << k;
}

INSTANTIATE_TEST_SUITE_P(Cases, BranchCountTest, test::Rows(kBranchCountCases),
                         test::RowNames(kBranchCountCases, [](const BranchCountCase& c) {
                             return std::u16string(c.text);
                         }));

TEST_F(EngineEvaluationTest, ComplexValuesStopAtResultsCount) {
    SettingsRef settings;
    SettingsValues values = settings->GetValues();
    values.ComplexParams.ResultsCount = 2;
    settings->SetValues(values);
    ParserExpression r = Run(C, u"pow(-8, 1/3)");
    EXPECT_EQ(r.GetComplexValues(15).GetCount(), 2);
}

}  // namespace
}  // namespace tq
