#include <gtest/gtest.h>

#include <mpfr.h>

#include <cstdint>
#include <string>
#include <thread>

#include "EngineFixture.h"
#include "engine/EngineMessages.h"
#include "numbers/ErrorCodes.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

constexpr NumberType R = NUMBER_TYPE_REAL;
constexpr NumberType I = NUMBER_TYPE_INTEGER;
constexpr NumberType Q = NUMBER_TYPE_RATIONAL;
constexpr NumberType C = NUMBER_TYPE_COMPLEX;

struct FunctionCase {
    const char16_t* text;
    std::int32_t angle;
    std::int32_t precision;
    const char* digits;     // sign and significant digits, rounded to nearest
    std::int32_t exponent;  // value = 0.digits * 10^exponent
};

#include "EngineCalculusExpected.inc"

std::string Digits(const Real& x, std::int32_t precision, mpfr_exp_t& exponent) {
    char* text = mpfr_get_str(nullptr, &exponent, 10, static_cast<std::size_t>(precision), x.Mpfr(),
                              MPFR_RNDN);
    std::string out(text);
    mpfr_free_str(text);
    return out;
}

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
TEST_F(EngineCalculusTest, ShownDigitsMatchTheReference) {
    Define(0, u"x", u"1");
    Define(1, u"y", u"0.7");
    for (const FunctionCase& c : kCalculusCases) {
        SCOPED_TRACE(NarrowString(c.text) + " at " + std::to_string(c.precision));
        ParserExpression r = Run(NUMBER_TYPE_REAL, c.text, c.precision);
        ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
        const Real* computed = r.FindRealValue(c.precision + 4);
        ASSERT_NE(computed, nullptr);
        mpfr_exp_t exponent = 0;
        EXPECT_EQ(Digits(*computed, c.precision, exponent), c.digits);
        EXPECT_EQ(exponent, c.exponent);
    }
}

TEST_F(EngineCalculusTest, SumsAndProductsOverTheirRange) {
    Define(0, u"v", u"5");
    struct Case {
        NumberType type;
        const char16_t* text;
        const char* shown;
    };
    const Case cases[] = {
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
    for (const Case& c : cases)
        EXPECT_EQ(Shown(c.type, c.text), c.shown) << NarrowString(c.text);
}

TEST_F(EngineCalculusTest, IntegralAndDerivativeRefuseWhatTheyCannotRead) {
    Define(0, u"x", u"1");
    struct Case {
        const char16_t* text;
        const char* shown;
    };
    const Case cases[] = {
        {u"int(x, 0, 1, x)", "error 233"},  // a user variable cannot be bound
        {u"int(t, 0, 1, t", "error 154"},
        {u"int(3, 0, 1, 1)", "error 229"},
        {u"int(t, 0, 0, exp(t))", "0000000000e0"},
        {u"diff(y, y)", "error 155"},
        {u"diff(pi, pi)", "error 155"},  // constants are not variables
        {u"diff(x, x", "error 154"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(R, c.text), c.shown) << NarrowString(c.text);
}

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

// A window that asks the engine to break after a number of position queries,
// which every use of a definition makes.
class BreakingWindow : public FormulaWindow {
public:
    explicit BreakingWindow(CCalcEngine& engine)
        : engine_(engine), registration_(*this, messages_.Handle()) {}
    FormulaWindowRef Ref() const { return registration_.Ref(); }
    void BreakAfter(std::int64_t queries) {
        queries_ = 0;
        limit_ = queries;
    }
    std::int64_t Queries() const { return queries_; }
    bool GetFormulaIndex(std::int32_t formulaKey, std::int32_t& position) override {
        if (++queries_ == limit_)
            engine_.RequestBreak();
        position = formulaKey;
        return true;
    }
    void AddSuggestion(const NodeSymbol&) override {}
    void RemoveSuggestion(std::u16string_view, std::int32_t) override {}

private:
    CCalcEngine& engine_;
    std::int64_t queries_ = 0;
    std::int64_t limit_ = -1;
    RecordingMessageTarget messages_;
    FormulaWindowRegistration registration_;
};

TEST_F(EngineCalculusTest, LongLoopsEndOnABreak) {
    BreakingWindow window(*engine_);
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
        window.BreakAfter(300);
        engine_->Submit(e);
        engine_->AnnounceFormulas({key});
        EXPECT_TRUE(engine_->EvaluateFrontOfQueue());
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
        ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
        const FunctionCase* expected = nullptr;
        for (const FunctionCase& c : kCalculusCases) {
            if (std::u16string_view(c.text) == u"int(t, 0, 1, exp(-t*t))" &&
                c.precision == precision)
                expected = &c;
        }
        ASSERT_NE(expected, nullptr);
        mpfr_exp_t exponent = 0;
        EXPECT_EQ(Digits(*r.FindRealValue(precision + 4), precision, exponent), expected->digits);
        EXPECT_EQ(exponent, expected->exponent);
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
    BreakingWindow window(*engine_);
    const ParserExpression head(window.Ref(), 0, 2, EXPRESSION_DEFINITION_HEAD, NUMBER_TYPE_NONE,
                                ParserString(u"v", 600), -1, kNotationDecimal, ANGLE_RADIANS);
    engine_->DefineSymbol(head, CVariableExpression::UserVariable(
                                    window.Ref(), 0, 1, EXPRESSION_USER_VARIABLE, NUMBER_TYPE_NONE,
                                    ParserString(), u"", u"", ParserString(u"1", 500)));
    for (std::int32_t precision : {15, 50}) {
        const ParserExpression e(window.Ref(), precision, 1, EXPRESSION_RESULT, R,
                                 ParserString(u"int(t, 0, 1, exp(-t*t)*v)", 1), precision,
                                 kNotationDecimal, ANGLE_RADIANS);
        window.BreakAfter(-1);
        engine_->Submit(e);
        engine_->AnnounceFormulas({precision});
        EXPECT_TRUE(engine_->EvaluateFrontOfQueue());
        ParserExpression r;
        ASSERT_TRUE(engine_->GetResult(e.GetKey(), r));
        EXPECT_FALSE(r.IsFailed());
        // One query per evaluation of v at least; 3 intervals at most.
        EXPECT_LE(window.Queries(), 3 * 61 * 4) << precision;
    }
}

}  // namespace
}  // namespace tq
