#include <gtest/gtest.h>

#include <mpfr.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>

#include "EngineFixture.h"
#include "ReferenceDigits.h"
#include "engine/EngineMessages.h"
#include "numbers/ErrorCodes.h"
#include "numbers/Precision.h"
#include "support/CaseRows.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

constexpr NumberType R = NUMBER_TYPE_REAL;
constexpr NumberType I = NUMBER_TYPE_INTEGER;
constexpr NumberType Q = NUMBER_TYPE_RATIONAL;
constexpr NumberType C = NUMBER_TYPE_COMPLEX;

using test::Digits;
using test::FunctionCase;

#include "EngineCalculusExpected.inc"

// Ten digits and the exponent e of 0.digits * 10^e.
std::string Text(const Real& x) {
    mpfr_exp_t e = 0;
    const std::string digits = Digits(x, 10, e);
    return digits + "e" + std::to_string(e);
}

class EngineCalculusTest : public test::EngineFixture {
protected:
    // What a result node shows, or the error code.
    std::string Shown(NumberType type, const std::u16string& text) {
        ParserExpression r = Run(type, text, 10);
        if (r.IsFailed())
            return "error " + std::to_string(r.GetError().Code());
        switch (type) {
            case R:
                return Text(r.GetRealValue(10));
            case I:
                return NarrowString(r.GetIntegerValue(10).ToDecimalText());
            case Q:
                return NarrowString(r.GetRationalValue(10).ToText());
            default: {
                const Complex z = r.GetComplexValues(10).GetAt(0);
                return Text(z.RealPart()) + " " + Text(z.ImagPart());
            }
        }
    }
};

// Every digit a result shows, against mpmath.
// One test per row of a table of cases.
class EngineCalculusRowsTest : public EngineCalculusTest,
                               public ::testing::WithParamInterface<std::size_t> {};

TEST_P(EngineCalculusRowsTest, ShownDigitsMatchTheReference) {
    Define(0, u"x", u"1");
    Define(1, u"y", u"0.7");
    Define(2, u"a", u"2");
    Define(3, u"f[z]", u"z*z+1");
    const FunctionCase& c = kCalculusCases[GetParam()];
    SCOPED_TRACE(NarrowString(c.text) + " at " + std::to_string(c.precision));
    test::ExpectReferenceDigits(Run(NUMBER_TYPE_REAL, c.text, c.precision), c);
}

INSTANTIATE_TEST_SUITE_P(Reference, EngineCalculusRowsTest, test::Rows(kCalculusCases),
                         test::RowNames(kCalculusCases, [](const FunctionCase& c) {
                             return std::u16string(c.text).substr(0, 32) + u" at " +
                                    WidenString(std::to_string(c.precision));
                         }));

struct RangeCase {
    NumberType type;
    const char16_t* text;
    const char* shown;
};
const RangeCase kRangeCases[] = {
    {I, u"sum(n, 1, 4, n)", "10"},
    {I, u"prod(n, 1, 5, n)", "120"},
    {I, u"sum(n, 3, 3, n*n)", "9"},
    {Q, u"sum(n, 1, 3, 1/n)", "11/6"},
    {R, u"sum(i, 0.5, 3, i)", "4500000000e1"},
    {C, u"sum(k, 1, 3, j)", "0000000000e0 3000000000e1"},
    {C, u"prod(k, 1, 2, j)", "-1000000000e1 0000000000e0"},
    // An empty range is 0 or 1, whatever its body would do at the limit.
    {R, u"sum(n, 2, 1, 1/(n-2))", "0000000000e0"},
    {R, u"prod(n, 2, 1, 1/(n-2))", "1000000000e1"},
    {I, u"sum(n, 2, 1, 1/(n-2))", "0"},
    {Q, u"prod(n, 2, 1, 1/(n-2))", "1"},
    // ... but its body must still be well formed.
    {R, u"sum(n, 2, 1, 1/(n-2)", "error 154"},
    {R, u"sum(n, 2, 1, zz)", "error 155"},
    {I, u"sum(i, 1, 3, sum(j, 1, i, j))", "10"},
    {I, u"sum(n, 1, 3, n) + sum(n, 1, 2, n)", "9"},
    {I, u"sum(i, 1, 2, sum(i, 1, 2, i))", "error 233"},
    {I, u"sum(v, 1, 3, v)", "error 233"},
    {I, u"prod(v, 1, 3, v)", "6"},  // the loop variable shadows v
    {I, u"sum(n, 1, 2+1, n)", "error 154"},
    {I, u"sum(3, 1, 2, 1)", "error 229"},
    {I, u"sum n", "error 154"},
    {I, u"sum(n 1, 2, n)", "error 154"},
    {R, u"sum(n, 1, 2, 1/(n-2))", "error 157"},
    // Terms far apart in size: no exact sum of them fits any precision.
    {R, u"sum(n, 0, 1, pow(10, -30000*n))", "1000000000e1"},
    {C, u"sum(n, 0, 1, pow(10, -30000*n))", "1000000000e1 0000000000e0"},
};
using EngineRangeTest = EngineCalculusRowsTest;

TEST_P(EngineRangeTest, SumsAndProductsOverTheirRange) {
    Define(0, u"v", u"5");
    const RangeCase& c = kRangeCases[GetParam()];
    EXPECT_EQ(Shown(c.type, c.text), c.shown) << NarrowString(c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineRangeTest, test::Rows(kRangeCases),
                         test::RowNames(kRangeCases, [](const RangeCase& c) {
                             return std::to_string(c.type) + " " + NarrowString(c.text);
                         }));

struct RefusedCase {
    const char16_t* text;
    const char* shown;
};
const RefusedCase kRefusedCases[] = {
    {u"int(x, 0, 1, x)", "error 233"},  // a user variable cannot be bound
    {u"int(t, 0, 1, t", "error 154"},
    {u"int(3, 0, 1, 1)", "error 229"},
    {u"int(t, 0, 0, exp(t))", "0000000000e0"},
    {u"diff(y, y)", "error 155"},
    {u"diff(pi, pi)", "error 155"},  // constants are not variables
    {u"diff(x, x", "error 154"},
};
using EngineRefusedTest = EngineCalculusRowsTest;

TEST_P(EngineRefusedTest, IntegralAndDerivativeRefuseWhatTheyCannotRead) {
    Define(0, u"x", u"1");
    const RefusedCase& c = kRefusedCases[GetParam()];
    EXPECT_EQ(Shown(R, c.text), c.shown) << NarrowString(c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineRefusedTest, test::Rows(kRefusedCases),
                         test::RowNames(kRefusedCases,
                                        [](const RefusedCase& c) { return NarrowString(c.text); }));

// The derivative from the body's series stands in for the difference
// quotient (at 1,000 digits: below a few hundred the quotient is the
// cheaper) only where balls prove the quotient would show the same: each
// row shows, to ten digits, what mpmath's symmetric quotient gives (or the
// failure the quotient's ends meet), with the series allowed and with the
// quotient alone.
struct GateCase {
    const char16_t* point;
    const char16_t* text;
    const char* shown;
};
const GateCase kGateCases[] = {
    // Smooth where it stands: the series' value.
    {u"1", u"diff(x, pow(sin(x), 2))", "9092974268e0"},
    {u"1", u"diff(x, tan(x)*ln(x))", "1557407725e1"},
    {u"0", u"diff(x, sin(x))", "1000000000e1"},
    // A derivative of 0 at the point, which the series cannot size.
    {u"1", u"diff(x, exp(x)/x)", "0000000000e0"},
    // A kink: the quotient's symmetric 0.
    {u"0", u"diff(x, abs(x))", "0000000000e0"},
    {u"0", u"diff(x, abs(x)*sin(x))", "0000000000e0"},
    // Domain edges: the quotient's left end lies outside.
    {u"0", u"diff(x, sqrt(x))", "error 157 at 15"},
    {u"0", u"diff(x, sqrt(x)*exp(x))", "error 157 at 15"},
    {u"0", u"diff(x, ln(x)*cos(x))", "error 157 at 13"},
    // A jump at a whole number.
    {u"2", u"diff(x, trunc(x)*exp(x))", "error 608 at 24"},
    // A derivative of a derivative.
    {u"1", u"diff(x, diff(x, pow(sin(x), 2)))", "-8322936731e0"},
};

class EngineDerivativeGateTest : public EngineCalculusRowsTest {
protected:
    std::string ShownWithPosition(const std::u16string& text, bool series) {
        engine_->SetCompactLoopBodies(series);
        ParserExpression r = Run(R, text, 1000);
        engine_->SetCompactLoopBodies(true);
        if (r.IsFailed())
            return "error " + std::to_string(r.GetError().Code()) + " at " +
                   std::to_string(r.GetErrorPosition());
        return Text(r.GetRealValue(1000));
    }
};

TEST_P(EngineDerivativeGateTest, TheSeriesShowsWhatTheQuotientShows) {
    const GateCase& c = kGateCases[GetParam()];
    Define(0, u"x", c.point);
    EXPECT_EQ(ShownWithPosition(c.text, true), c.shown);
    EXPECT_EQ(ShownWithPosition(c.text, false), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineDerivativeGateTest, test::Rows(kGateCases),
                         test::RowNames(kGateCases, [](const GateCase& c) {
                             return NarrowString(c.text) + " at " + NarrowString(c.point);
                         }));

// Sums, products and integrals each add a digit to the working precision;
// a derivative adds none of its own.
TEST_F(EngineCalculusTest, GuardDigitsOfTheBuiltinsThatBindAVariable) {
    Define(0, u"x", u"1");
    struct Case {
        const char16_t* text;
        std::int32_t added;
    };
    for (const Case& c : {Case{u"sum(n, 1, 2, n) + prod(n, 1, 2, n)", 2},
                          Case{u"int(t, 0, 1, t)", 1}, Case{u"diff(x, x)", 0}}) {
        ParserExpression r = Run(R, c.text, 15);
        EXPECT_NE(r.FindRealValue(15 + 4 + c.added), nullptr) << NarrowString(c.text);
        EXPECT_EQ(r.FindRealValue(15 + 4 + c.added + 1), nullptr) << NarrowString(c.text);
    }
}

TEST_F(EngineCalculusTest, TheDerivativeOfAQuadraticIsExact) {
    Define(0, u"x", u"3");
    for (std::int32_t precision : {6, 15, 40}) {
        ParserExpression r = Run(R, u"diff(x, x*x - 4*x)", precision);
        ASSERT_FALSE(r.IsFailed());
        EXPECT_TRUE(*r.FindRealValue(precision + 4) == 2) << precision;
    }
}

// The engine hands the table every routine it reads itself: each answers a
// missing argument list with its own error, none is an empty slot.
TEST_F(EngineCalculusTest, EveryEngineRoutineIsInItsPlace) {
    const std::vector<std::pair<NumberType, const char16_t*>> routines = {
        {R, u"sum"}, {R, u"prod"}, {R, u"int"},  {R, u"diff"}, {R, u"unit"},
        {I, u"sum"}, {I, u"prod"}, {Q, u"sum"},  {Q, u"prod"}, {Q, u"unit"},
        {C, u"sum"}, {C, u"prod"}, {C, u"unit"}, {I, u"hex"},
    };
    for (const auto& [type, name] : routines)
        EXPECT_EQ(Shown(type, std::u16string(name) + u" 1"), "error 154") << NarrowString(name);
}

// Messages wait while any sum runs: an inner sum that ends lets none out.
TEST_F(EngineCalculusTest, NestedSumsHoldTheMessagesUntilTheOuterEnds) {
    Define(0, u"v", u"2");
    window_.Messages().Take();
    Run(I, u"sum(i, 1, 2, sum(j, 1, 2, j) + v)");
    for (const WindowMessage& m : window_.Messages().Take()) {
        if (m.id == WM_FORMULA_RESULT) {
            EXPECT_NE(m.wParam, 0u) << "a result message about v";
        }
    }
}

// A window that counts the position queries.
class CountingWindow : public FormulaWindow {
public:
    CountingWindow() : registration_(*this, messages_.Handle()) {}
    FormulaWindowRef Ref() const { return registration_.Ref(); }
    void ResetQueries() { queries_ = 0; }
    std::int64_t Queries() const { return queries_; }
    bool GetFormulaIndex(std::int32_t formulaKey, std::int32_t& position) override {
        ++queries_;
        position = formulaKey;
        return true;
    }
    void AddSuggestion(const NodeSymbol&) override {}
    void RemoveSuggestion(std::u16string_view, std::int32_t) override {}

private:
    std::int64_t queries_ = 0;
    RecordingMessageTarget messages_;
    FormulaWindowRegistration registration_;
};

TEST_F(EngineCalculusTest, LongLoopsEndOnABreak) {
    CountingWindow window;
    const ParserExpression head(window.Ref(), 0, 2, EXPRESSION_DEFINITION_HEAD, NUMBER_TYPE_NONE,
                                ParserString(u"v", 600), -1, kNotationDecimal, ANGLE_RADIANS);
    engine_->DefineSymbol(head, CVariableExpression::UserVariable(
                                    window.Ref(), 0, 1, EXPRESSION_USER_VARIABLE, NUMBER_TYPE_NONE,
                                    ParserString(), u"", u"", ParserString(u"1", 500)));
    std::int32_t key = 10;
    for (const auto& [type, text] : std::vector<std::pair<NumberType, std::u16string>>{
             {R, u"sum(n, 1, 1000000000, v)"},
             {C, u"prod(n, 1, 1000000000, v)"},
             {I, u"sum(n, 1, 1000000000, v)"},
             {R, u"int(t, 0, 1, sqrt(t)*v) + int(t, 0, 1, sqrt(t)*v)"}}) {
        SCOPED_TRACE(NarrowString(text));
        const ParserExpression e(window.Ref(), ++key, 1, EXPRESSION_RESULT, type,
                                 ParserString(text, 1), 30, kNotationDecimal, ANGLE_RADIANS);
        window.ResetQueries();
        engine_->Submit(e);
        engine_->AnnounceFormulas({key});
        // The loops hold the messages back for as long as they run.
        std::thread breaker([this] {
            while (engine_->IsPosting())
                std::this_thread::yield();
            engine_->RequestBreak();
        });
        EXPECT_TRUE(engine_->EvaluateFrontOfQueue());
        breaker.join();
        ParserExpression r;
        ASSERT_TRUE(engine_->GetResult(e.GetKey(), r));
        EXPECT_FALSE(r.IsDone());
        EXPECT_LT(window.Queries(), 1000);
        EXPECT_FALSE(engine_->IsBreakRequested());
    }
}

// A break asked for by the upper limit (stop) reaches the integral as it
// makes the rule of a precision it has not met: the evaluation ends with the
// break, and the same integral afterwards, with no break, has every digit,
// so no half-made rule was kept.
TEST_F(EngineCalculusTest, ABreakWhileTheRuleIsMadeKeepsNoRule) {
    bool breakNext = true;
    {
        CriticalSectionGuard lock(engine_->TableLock());
        engine_->Table().RegisterFunction(window_.Ref(), u"stop", R, SIGNATURE_ONE_ARGUMENT,
                                          UnaryFunction<Real>([&](const Real& x) {
                                              if (breakNext)
                                                  engine_->RequestBreak();
                                              breakNext = false;
                                              return x;
                                          }));
    }
    for (std::int32_t precision : {15, 50}) {
        SCOPED_TRACE(precision);
        breakNext = true;
        const ParserExpression e = Expression(R, u"int(t, 0, stop(1), exp(-t*t))", precision);
        engine_->Submit(e);
        engine_->AnnounceFormulas({e.GetKey().formulaKey});
        EXPECT_TRUE(engine_->EvaluateFrontOfQueue());
        ParserExpression broken;
        ASSERT_TRUE(engine_->GetResult(e.GetKey(), broken));
        EXPECT_FALSE(broken.IsDone());
        EXPECT_FALSE(engine_->IsBreakRequested());

        const ParserExpression r = Run(e);
        const FunctionCase* expected = nullptr;
        for (const FunctionCase& c : kCalculusCases) {
            if (std::u16string_view(c.text) == u"int(t, 0, 1, exp(-t*t))" &&
                c.precision == precision)
                expected = &c;
        }
        ASSERT_NE(expected, nullptr);
        test::ExpectReferenceDigits(r, *expected);
    }
}

// A window that, when told a definition started, looks from another thread
// whether the engine's table is free, as the GUI thread would need it.
class LockProbeWindow : public FormulaWindow, public MessageTarget {
public:
    explicit LockProbeWindow(CCalcEngine& engine)
        : engine_(engine), messages_(*this), registration_(*this, messages_.Handle()) {}
    FormulaWindowRef Ref() const { return registration_.Ref(); }
    bool GetFormulaIndex(std::int32_t formulaKey, std::int32_t& position) override {
        position = formulaKey;
        return true;
    }
    void AddSuggestion(const NodeSymbol&) override {}
    void RemoveSuggestion(std::u16string_view, std::int32_t) override {}
    void Post(const WindowMessage& m) override {
        if (m.id != WM_FORMULA_RESULT || m.wParam != 0 ||
            DecodeFormulaResult(m.lParam) != FormulaResultNotice{})
            return;
        bool free = false;
        std::thread probe([&] {
            CriticalSectionTryGuard lock(engine_.TableLock());
            free = lock.Owns();
        });
        probe.join();
        ++probes_;
        blocked_ += free ? 0 : 1;
    }
    int probes_ = 0;
    int blocked_ = 0;

private:
    CCalcEngine& engine_;
    MessageTargetRegistration messages_;
    FormulaWindowRegistration registration_;
};

TEST_F(EngineCalculusTest, TheDerivativeEvaluatesItsPointWithTheTableFree) {
    LockProbeWindow window(*engine_);
    engine_->DefineSymbol(
        ParserExpression(window.Ref(), 0, 2, EXPRESSION_DEFINITION_HEAD, NUMBER_TYPE_NONE,
                         ParserString(u"x", 600), -1, kNotationDecimal, ANGLE_RADIANS),
        CVariableExpression::UserVariable(window.Ref(), 0, 1, EXPRESSION_USER_VARIABLE,
                                          NUMBER_TYPE_NONE, ParserString(), u"", u"",
                                          ParserString(u"2", 500)));
    const ParserExpression e(window.Ref(), 3, 1, EXPRESSION_RESULT, R,
                             ParserString(u"diff(x, x*x)", 1), 15, kNotationDecimal, ANGLE_RADIANS);
    ParserExpression r = Run(e);
    EXPECT_FALSE(r.IsFailed());
    EXPECT_GE(window.probes_, 1);
    EXPECT_EQ(window.blocked_, 0);
}

// The rule is exact to its working precision, so a smooth integrand meets
// the tolerance on the first interval or a few.
TEST_F(EngineCalculusTest, SmoothIntegrandsStopEarly) {
    Define(0, u"v", u"1");
    // Called once per evaluation of the integrand.
    std::int64_t calls = 0;
    {
        CriticalSectionGuard lock(engine_->TableLock());
        engine_->Table().RegisterFunction(window_.Ref(), u"tally", R, SIGNATURE_ONE_ARGUMENT,
                                          UnaryFunction<Real>([&](const Real& x) {
                                              ++calls;
                                              return x;
                                          }));
    }
    for (std::int32_t precision : {15, 50}) {
        calls = 0;
        const ParserExpression r = Run(R, u"int(t, 0, 1, exp(-t*t)*tally(v))", precision);
        EXPECT_FALSE(r.IsFailed());
        // 3 intervals at most, in each of the evaluations.
        EXPECT_GE(calls, 61) << precision;
        EXPECT_LE(calls, 3 * 61 * 4) << precision;
    }
}

// The integral's value claims no digit its error estimate does not vouch
// for: at 1,000 digits the rule's bound of bisections may not reach every
// digit asked, and then the value carries fewer, each of them right. The
// references are mpmath's sqrt(pi)/2 * erf(b), 1,040 digits of
// 0.digits * 10^exponent (cut, not rounded). Over [0, 0.001] the error
// estimate falls below a double's range before it reaches 1,000 digits.
TEST_F(EngineCalculusTest, TheIntegralShowsOnlyTheDigitsItsErrorVouchesFor) {
    struct Case {
        const char16_t* text;
        const char* digits;
        mpfr_exp_t exponent;
        std::int32_t lowest;  // the first precision tried
    };
    const Case cases[] = {
        {u"int(t, 0, 1, exp(-t*t))",
         "74682413281242702539946743613185300535449968681260632902765449895860532756177283"
         "14978484298229019197306189540170894713494980971314910486626273521469821797795943"
         "58148099229331600834712708984912805053638950832959892321512680543298847843764313"
         "95995795997850421051536411821354793921278090538990569588066645219877429821987133"
         "99022116903000284188018813594201871315511047157239216824074233179624110821728041"
         "08359892704397560893473491144180592459946212910354581323804202575736498065276570"
         "08060466557494432039522658481576163127491786737709930378995492828640212746546734"
         "96543644494372903704271939510060276381215371012207633999343748518979659717683108"
         "35463885786049764743239669559482157241807531956569627487513544691459293141572597"
         "45000874455339219444187113138337377670698347780845462262684528677163580927486645"
         "82748689399442785611282117088610841725568595218441265469141606261039192543854851"
         "23212305312516250766458311915993823417566356447717893677837504594035223709076869"
         "26011992179664750667831785554414792624810793779193859515075822022135304341426024",
         0, 15},
        {u"int(t, 0, 0.001, exp(-t*t))",
         "99999966666676666664285714748677172919683603432280682426573956187766839543998546"
         "61919318486221138846564126882903217211003829529943254943151703028928736772244956"
         "49145225953769905202964140358175241767426449978967084973477720507670674590043272"
         "53808958827543390591354458326777501437027618443297053967058971493730849615106340"
         "76669832973976728116480107667455498158740742093980378803525641771274378120266441"
         "44709788710590205807993022782897261062015139006247622867859742160916053871133905"
         "08716603126370499448450307110111519862997278653919948739195671477104141318747571"
         "21333840153572167881728210019553412835770720216664445381831432116938773718762896"
         "81884760552617878580656972249646013005217726278299650685077910527825462236580378"
         "25287443619389835944092455141413150350332500164676610344219211735853652393414675"
         "60760161344004871293464139045312238798320702259511509192262650655711349451432137"
         "69261109327809431756569285306437831792684501653042476641158865847902818287626188"
         "99632825208411716068870127121170788094252900687355290970173671110301756773478348",
         -3, 1000},
    };
    for (const Case& c : cases) {
        Real exact(DigitsToBits(1100));
        ASSERT_TRUE(exact.SetFromText(
            WidenString("0." + std::string(c.digits) + "e" + std::to_string(c.exponent))));
        for (std::int32_t precision : {15, 100, 1000}) {
            if (precision < c.lowest)
                continue;
            SCOPED_TRACE(NarrowString(c.text) + " at " + std::to_string(precision));
            ParserExpression r = Run(R, c.text, precision);
            ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
            const Real value = r.GetShownRealValue(precision);
            const std::int32_t claimed = std::min(value.GetPrecisionDigits(), precision);
            ASSERT_GE(claimed, 1);
            mpfr_exp_t exponent = 0;
            mpfr_exp_t e = 0;
            EXPECT_EQ(Digits(value, claimed, exponent), Digits(exact, claimed, e))
                << claimed << " digits claimed";
            EXPECT_EQ(exponent, e);
            if (precision <= 100) {
                EXPECT_EQ(claimed, precision);
            }
        }
    }
}

}  // namespace
}  // namespace tq
