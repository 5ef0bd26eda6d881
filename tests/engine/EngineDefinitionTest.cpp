#include <gtest/gtest.h>

#include <mpfr.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "catalogue/CNodeSymbols.h"
#include "engine/EngineMessages.h"
#include "engine/Evaluation.h"
#include "engine/FormulaKeys.h"
#include "numbers/ErrorCodes.h"
#include "support/CaseRows.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

constexpr NumberType R = NUMBER_TYPE_REAL;
constexpr NumberType I = NUMBER_TYPE_INTEGER;
constexpr NumberType Q = NUMBER_TYPE_RATIONAL;
constexpr NumberType C = NUMBER_TYPE_COMPLEX;

class EngineDefinitionTest : public test::EngineFixture {
protected:
    // The error the definition at `position` carries (-1 for none) and where.
    std::pair<std::int32_t, std::int32_t> DefinitionError(std::int32_t position) {
        const ExpressionKey key{position, 1};
        CVariableExpression v;
        CFunctionExpression f;
        if (engine_->GetFunctionDefinition(key, f))
            return {f.GetError().Code(), f.GetErrorPosition()};
        if (engine_->GetVariableDefinition(key, v) || engine_->GetUnitDefinition(key, v))
            return {v.GetError().Code(), v.GetErrorPosition()};
        return {-2, -2};
    }
    std::string Value(const std::u16string& text, std::int32_t precision = 15) {
        ParserExpression r = Run(R, text, precision);
        if (r.IsFailed())
            return "error " + std::to_string(r.GetError().Code());
        mpfr_exp_t e = 0;
        char* digits = mpfr_get_str(nullptr, &e, 10, static_cast<std::size_t>(precision),
                                    r.GetRealValue(precision).Mpfr(), MPFR_RNDN);
        std::string out = std::string(digits) + "e" + std::to_string(e);
        mpfr_free_str(digits);
        return out;
    }
    std::int32_t ErrorOf(NumberType type, const std::u16string& text) {
        ParserExpression r = Run(type, text);
        return r.IsFailed() ? r.GetError().Code() : -1;
    }
    std::int32_t CatalogueCount(const std::u16string& name, std::int32_t group) {
        InstanceRef<CNodeSymbols> catalogue;
        const auto entries = catalogue->GetGroup(group);
        return static_cast<std::int32_t>(std::count_if(
            entries.begin(), entries.end(), [&](const NodeSymbol& s) { return s.Name() == name; }));
    }
    // The formula keys asked to calculate again, and nothing stored.
    std::vector<std::int32_t> RecalculationRequests() {
        std::vector<std::int32_t> out;
        for (const WindowMessage& m : window_.Messages().Take()) {
            if (m.id == WM_FORMULA_RESULT &&
                DecodeFormulaResult(m.lParam) == FormulaResultNotice{.recalculate = true})
                out.push_back(static_cast<std::int32_t>(m.wParam));
        }
        return out;
    }
};

struct HeadCase {
    const char16_t* head;
    ExpressionKind kind;
    std::int32_t code;  // -1: accepted
    std::int32_t position;
};
const HeadCase kHeadCases[] = {
    {u"f[a, b]", EXPRESSION_USER_VARIABLE, -1, -1},
    {u"x, y", EXPRESSION_USER_VARIABLE, -1, -1},
    {u"g[a], h", EXPRESSION_USER_VARIABLE, -1, -1},
    {u"f[a,f]", EXPRESSION_USER_VARIABLE, err::kParameterIsFunctionName, 5},
    {u"f[a,sin]", EXPRESSION_USER_VARIABLE, err::kParameterIsFunctionName, 7},
    {u"3", EXPRESSION_USER_VARIABLE, err::kNameExpected, 0},
    {u"f[a", EXPRESSION_USER_VARIABLE, err::kNameExpected, 3},
    {u"f[a;", EXPRESSION_USER_VARIABLE, err::kNameExpected, 3},
    {u"f(a)", EXPRESSION_USER_VARIABLE, err::kUnexpectedSymbol, 1},
    {u"f[a],3", EXPRESSION_USER_VARIABLE, err::kNameExpected, 6},
    {u"km(km, length)", EXPRESSION_USER_UNIT, -1, -1},
    {u"km(km length)", EXPRESSION_USER_UNIT, err::kUnexpectedSymbol, 0},
    {u"km(km, length", EXPRESSION_USER_UNIT, err::kUnexpectedSymbol, 2},
    {u"km[a]", EXPRESSION_USER_UNIT, err::kUnexpectedSymbol, 2},
};
// One test per row of a table of cases.
class EngineDefinitionRowsTest : public EngineDefinitionTest,
                                 public ::testing::WithParamInterface<std::size_t> {};

TEST_P(EngineDefinitionRowsTest, HeadsAreReadOrRefusedWithTheirCodeAndPlace) {
    const HeadCase& c = kHeadCases[GetParam()];
    const std::int32_t position = static_cast<std::int32_t>(GetParam()) * 10;
    SCOPED_TRACE(NarrowString(c.head));
    Define(position, c.head, u"1", c.kind);
    const auto [code, at] = DefinitionError(position);
    EXPECT_EQ(code, c.code);
    if (c.code != -1) {
        EXPECT_EQ(at, c.position);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineDefinitionRowsTest, test::Rows(kHeadCases),
                         test::RowNames(kHeadCases,
                                        [](const HeadCase& c) { return std::u16string(c.head); }));

TEST_F(EngineDefinitionTest, ParametersMayNotNameWhatStandsAbove) {
    Define(0, u"x", u"1");
    Define(2, u"f[a, x]", u"a");  // x two formulas above
    EXPECT_EQ(DefinitionError(2).first, err::kNameInUse);
    Define(3, u"g[a, x]", u"a+x");  // x in a formula further up still counts
    EXPECT_EQ(DefinitionError(3).first, err::kNameInUse);
    Define(5, u"y", u"2");
    Define(6, u"h[a, y]", u"a+y");  // y directly above is accepted
    EXPECT_EQ(DefinitionError(6).first, -1);
    EXPECT_EQ(Value(u"h[3, 4]"), "700000000000000e1");

    // A function named like a variable above: a record without parameters
    // or body carries the error.
    Define(4, u"x[a]", u"a");
    EXPECT_EQ(DefinitionError(4).first, err::kNameInUse);
    CFunctionExpression f;
    ASSERT_TRUE(engine_->GetFunctionDefinition({4, 1}, f));
    EXPECT_TRUE(f.GetParameters().empty());
    EXPECT_EQ(f.GetText().GetLength(), 0);
}

TEST_F(EngineDefinitionTest, AHeadErrorLeavesTheRunningSlotAlone) {
    Run(R, u"1+1");
    const ExpressionKey before = engine_->GetCurrentExpression().GetKey();
    Define(1, u"f[a, sin]", u"a");
    EXPECT_EQ(engine_->GetCurrentExpression().GetKey(), before);
}

struct CallCase {
    const char16_t* text;
    std::string expected;
};
const CallCase kCallCases[] = {
    {u"f[2]+1", "600000000000000e1"},
    {u"f[2]f[1]", "100000000000000e2"},
    {u"g[1, g[2, 3]]", "330000000000000e2"},  // the inner call leaves the outer's bindings
    {u"g[g[1, 2], 3]", "123000000000000e3"},
    {u"f(2)", "error 235"},
    {u"f[2", "error 235"},
    {u"f", "error 235"},
    {u"g[1]", "error 234"},
    {u"g[1, 2, 3]", "error 234"},
    {u"h[1]", "error 235"},  // the function's own text failed
    {u"k[1]", "error 230"},  // an inner function failed
    {u"f[zz]", "error 155"},
    {u"r[1]", "error 235"},
};
using EngineCallTest = EngineDefinitionRowsTest;

TEST_P(EngineCallTest, UserFunctionCalls) {
    Define(0, u"f[x]", u"x*x+1");
    Define(1, u"g[a, b]", u"a*10+b");
    Define(2, u"h[x]", u"1/(x-1)");
    Define(3, u"k[x]", u"h[x]+1");
    Define(5, u"r[x]", u"r[x]+1");  // its own name is not visible in its text
    const CallCase& c = kCallCases[GetParam()];
    EXPECT_EQ(Value(c.text), c.expected) << NarrowString(c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineCallTest, test::Rows(kCallCases),
                         test::RowNames(kCallCases,
                                        [](const CallCase& c) { return NarrowString(c.text); }));

TEST_F(EngineDefinitionTest, AFailingCallIsRecordedOnTheFunction) {
    Define(1, u"g[a, b]", u"a*10+b");
    Define(2, u"h[x]", u"1/(x-1)");
    EXPECT_EQ(Value(u"h[1]"), "error 235");
    // The failure of the text is recorded on the function itself.
    EXPECT_EQ(DefinitionError(2).first, err::kOutOfRange);
    // So is a failing argument list inside a definition's text.
    Define(4, u"m[x]", u"g[x]");
    EXPECT_EQ(Value(u"m[1]"), "error 235");
    EXPECT_EQ(DefinitionError(4).first, err::kWrongArgumentCount);
}

// A function's record holds the value of its last computed call: the
// checking pass, which reads the body without computing it, files nothing,
// so a call the computing pass never reaches leaves the record as it was.
TEST_F(EngineDefinitionTest, OnlyComputedCallsFileTheFunctionsValue) {
    Define(0, u"f[x]", u"x*x+1");
    CFunctionExpression f;
    const std::string failed = Value(u"1/0");
    ASSERT_EQ(failed.rfind("error", 0), 0u);
    EXPECT_EQ(Value(u"1/0+f[3]"), failed);
    ASSERT_TRUE(engine_->GetFunctionDefinition({0, 1}, f));
    EXPECT_FALSE(f.IsDone());
    EXPECT_FALSE(f.HasValuesOfType(R));

    EXPECT_EQ(Value(u"f[3]"), "100000000000000e2");
    ASSERT_TRUE(engine_->GetFunctionDefinition({0, 1}, f));
    ASSERT_TRUE(f.IsDone());
    EXPECT_FALSE(f.IsFailed());
    ASSERT_TRUE(f.HasValuesOfType(R));
    EXPECT_EQ(Value(u"1/0+f[2]"), failed);
    ASSERT_TRUE(engine_->GetFunctionDefinition({0, 1}, f));
    const Real* last = nullptr;
    for (std::int32_t digits = 0; digits <= 40 && last == nullptr; ++digits)
        last = f.FindRealValue(digits);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(mpfr_cmp_ui(last->Mpfr(), 10), 0);
}

TEST_F(EngineDefinitionTest, CallsAddGuardDigitsUpToABound) {
    Define(0, u"f[x]", u"x+1");
    ParserExpression r = Run(R, u"f[1]+f[2]+f[3]", 15);
    EXPECT_NE(r.FindRealValue(15 + 4 + 3), nullptr);
    EXPECT_EQ(r.FindRealValue(15 + 4 + 4), nullptr);

    // Each level calls the one below twice: 2^7 - 2 calls read in the
    // checking pass, which without a bound would ask for as many digits.
    Define(1, u"f1[x]", u"f[f[x]]");
    for (std::int32_t k = 2; k <= 6; ++k) {
        const std::u16string inner = u"f" + Utf8ToUtf16(std::to_string(k - 1));
        Define(k, inner.substr(0, 1) + Utf8ToUtf16(std::to_string(k)) + u"[x]",
               inner + u"[" + inner + u"[x]]");
    }
    ParserExpression deep = Run(R, u"f6[0]", 15);
    ASSERT_FALSE(deep.IsFailed()) << deep.GetError().Code();
    EXPECT_NE(deep.FindRealValue(15 + 4 + Evaluation::kMaxCallGuardDigits), nullptr);
    EXPECT_EQ(deep.FindRealValue(15 + 4 + Evaluation::kMaxCallGuardDigits + 1), nullptr);
    EXPECT_EQ(Value(u"f6[0]"), "640000000000000e2");
}

// Formulas that move while they are evaluated: every position asked for
// lies above the one asked before, so each definition sees the others, and
// itself, above it.
class SinkingWindow : public FormulaWindow {
public:
    SinkingWindow() : registration_(*this, messages_.Handle()) {}
    FormulaWindowRef Ref() const { return registration_.Ref(); }
    bool GetFormulaIndex(std::int32_t, std::int32_t& position) override {
        position = next_--;
        return true;
    }
    void AddSuggestion(const NodeSymbol&) override {}
    void RemoveSuggestion(std::u16string_view, std::int32_t) override {}

private:
    std::int32_t next_ = 1000000;
    RecordingMessageTarget messages_;
    FormulaWindowRegistration registration_;
};

TEST_F(EngineDefinitionTest, RecursionThroughDefinitionsEndsInAnError) {
    SinkingWindow sinking;
    auto define = [&](std::int32_t key, const std::u16string& head, const std::u16string& body) {
        const ParserExpression left(sinking.Ref(), key, 2, EXPRESSION_DEFINITION_HEAD,
                                    NUMBER_TYPE_NONE, ParserString(head, 600), -1, kNotationDecimal,
                                    ANGLE_RADIANS);
        engine_->DefineSymbol(
            left, CVariableExpression::UserVariable(sinking.Ref(), key, 1, EXPRESSION_USER_VARIABLE,
                                                    NUMBER_TYPE_NONE, ParserString(), u"", u"",
                                                    ParserString(body, 500)));
    };
    define(1, u"f[x]", u"f[x]+1");
    define(2, u"v", u"w+1");
    define(3, u"w", u"v+1");
    for (const char16_t* text : {u"f[1]", u"v", u"w*2"}) {
        SCOPED_TRACE(NarrowString(text));
        const ParserExpression e(sinking.Ref(), 9, 1, EXPRESSION_RESULT, R, ParserString(text, 1),
                                 15, kNotationDecimal, ANGLE_RADIANS);
        ParserExpression r = Run(e);
        ASSERT_TRUE(r.IsFailed());
        EXPECT_TRUE(r.GetError().Code() == err::kErrorInFunction ||
                    r.GetError().Code() == err::kErrorInDefinition)
            << r.GetError().Code();
    }
    CFunctionExpression f;
    ASSERT_TRUE(engine_->GetFunctionDefinition({1, 1}, f));
    EXPECT_TRUE(f.IsFailed());
}

TEST_F(EngineDefinitionTest, RecalculationIsAskedOncePerFormulaThatUsesTheName) {
    Define(0, u"v", u"2");
    Define(1, u"u", u"3");
    window_.Place(5, 5);
    window_.Place(6, 6);
    auto submit = [&](std::int32_t key, const std::u16string& text) {
        const ParserExpression e(window_.Ref(), key, 1, EXPRESSION_RESULT, R, ParserString(text, 1),
                                 15, kNotationDecimal, ANGLE_RADIANS);
        Run(e);
        // A second result node of the same formula.
        const ParserExpression twin(window_.Ref(), key, 2, EXPRESSION_RESULT, I,
                                    ParserString(text, 1), 0, kNotationDecimal, ANGLE_RADIANS);
        Run(twin);
    };
    submit(5, u"v+v");
    submit(6, u"u");
    window_.Messages().Take();
    Define(0, u"v", u"4");
    EXPECT_EQ(RecalculationRequests(), std::vector<std::int32_t>{5});

    // A name used before it was defined asks as well once it appears.
    submit(6, u"u+z");
    window_.Messages().Take();
    Define(2, u"z", u"1");
    EXPECT_EQ(RecalculationRequests(), std::vector<std::int32_t>{6});

    // Include-file definitions ask nothing.
    const std::int32_t include = kFirstNonDocumentFormulaKey + 1;
    window_.Place(include, -1);
    Define(include, u"v", u"7");
    window_.Place(include, -1);
    EXPECT_TRUE(RecalculationRequests().empty());
}

// A formula filed again with its text unchanged waits with no names used:
// a change of a definition it used asks nothing of it until it is evaluated
// again, and then asks as before.
TEST_F(EngineDefinitionTest, ATextFiledAgainUsesItsNamesOnceEvaluatedAgain) {
    Define(0, u"v", u"2");
    Define(1, u"u", u"3");
    window_.Place(5, 5);
    const ParserExpression e(window_.Ref(), 5, 1, EXPRESSION_RESULT, R, ParserString(u"v+u", 1), 15,
                             kNotationDecimal, ANGLE_RADIANS);
    Run(e);
    window_.Messages().Take();
    Define(0, u"v", u"4");
    EXPECT_EQ(RecalculationRequests(), std::vector<std::int32_t>{5});

    engine_->Submit(e);
    window_.Messages().Take();
    Define(0, u"v", u"5");
    Define(1, u"u", u"6");
    EXPECT_TRUE(RecalculationRequests().empty());

    ASSERT_TRUE(engine_->EvaluateFrontOfQueue());
    ParserExpression r;
    ASSERT_TRUE(engine_->GetResult({5, 1}, r));
    EXPECT_TRUE(r.GetRealValue(15) == 11);
    window_.Messages().Take();
    Define(1, u"u", u"7");
    EXPECT_EQ(RecalculationRequests(), std::vector<std::int32_t>{5});
    Define(0, u"v", u"6");
    EXPECT_EQ(RecalculationRequests(), std::vector<std::int32_t>{5});
}

// A definition filed again finds the formulas that use it, directly or
// through another definition, without looking at the rest of the document:
// neither the records its walk visits nor the positions it asks the window
// for grow with unrelated formulas.
TEST_F(EngineDefinitionTest, AFilingLooksOnlyAtItsDependants) {
    auto submit = [&](std::int32_t key, const std::u16string& text) {
        window_.Place(key, key);
        Run(ParserExpression(window_.Ref(), key, 1, EXPRESSION_RESULT, R, ParserString(text, 1), 15,
                             kNotationDecimal, ANGLE_RADIANS));
    };
    Define(0, u"v", u"2");
    submit(1, u"v+1");
    Define(2, u"w", u"v*3");
    submit(3, u"w+1");
    std::int32_t next = 10;
    auto addUnrelated = [&](std::int32_t count) {
        for (std::int32_t i = 0; i < count; ++i, next += 4) {
            const std::u16string name = u"u" + Utf8ToUtf16(std::to_string(next));
            Define(next, name, u"5");
            submit(next + 1, name + u"*2");
            Define(next + 2, u"g" + name + u"[x]", u"x+" + name);
            submit(next + 3, u"3+4");
        }
    };
    struct Work {
        std::uint64_t visits;
        std::int64_t positions;
    };
    auto redefine = [&] {
        window_.Messages().Take();
        const std::uint64_t visits = engine_->Table().GetDependencyVisits();
        window_.SetQueryLimit(INT64_MAX);
        Define(0, u"v", u"4");
        const Work work{engine_->Table().GetDependencyVisits() - visits, window_.Queries()};
        // The results in the order they were filed, then the definition.
        EXPECT_EQ(RecalculationRequests(), (std::vector<std::int32_t>{1, 3, 2}));
        return work;
    };
    addUnrelated(10);
    const Work few = redefine();
    addUnrelated(100);
    const Work many = redefine();
    EXPECT_EQ(many.visits, few.visits);
    EXPECT_EQ(many.positions, few.positions);
}

TEST_F(EngineDefinitionTest, NamesReachTheCatalogueOnceAndTheSuggestionList) {
    Define(0, u"speed, s0", u"3");
    Define(0, u"speed, s0", u"4");
    EXPECT_EQ(CatalogueCount(u"speed", 10), 1);
    Define(1, u"area[w, h]", u"w*h");
    EXPECT_EQ(CatalogueCount(u"area", 9), 1);
    Define(2, u"mile(mile, distance)", u"1609 m", EXPRESSION_USER_UNIT);
    EXPECT_EQ(CatalogueCount(u"mile", 10), 1);
    const auto& s = window_.Suggestions();
    for (const auto& wanted : std::vector<std::pair<std::u16string, std::int32_t>>{
             {u"speed", 10}, {u"area", 9}, {u"mile", 10}, {u"distance", 10}})
        EXPECT_NE(std::find(s.begin(), s.end(), wanted), s.end()) << NarrowString(wanted.first);
    EXPECT_EQ(CatalogueCount(u"distance", 10), 0);
}

// Definitions keep values at every precision they were used at, and the
// look-ups take what they need of them: an evaluation at 1,000 digits
// changes no later value at 15.
TEST_F(EngineDefinitionTest, ValuesDoNotDependOnWhatWasComputedBefore) {
    Define(0, u"a", u"2.5");
    Define(1, u"f[x]", u"x*x+a");
    Define(2, u"km(km, length)", u"1000 m", EXPRESSION_USER_UNIT);
    Define(3, u"h(h, time)", u"3600 s", EXPRESSION_USER_UNIT);
    const char16_t* texts[] = {u"sqrt(a)-sqrt(a)+a/3", u"f[3]/7", u"5 km/h", u"sum(n, 1, 20, a/n)",
                               u"pi*a"};
    std::vector<std::string> before;
    for (const char16_t* text : texts)
        before.push_back(Value(text));
    for (const char16_t* text : texts)
        EXPECT_EQ(Run(R, text, 1000).IsFailed(), false) << NarrowString(text);
    for (std::size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(Value(texts[i]), before[i]) << NarrowString(texts[i]);
}

// Each definition of a chain that uses the two before it is evaluated once
// per precision, not once per path through the chain (2^40 for F40); a
// change of one definition, or an error filed on one, is followed.
TEST_F(EngineDefinitionTest, ChainsOfDefinitionsEvaluateEachDefinitionOnce) {
    Define(0, u"F0", u"0");
    Define(1, u"F1", u"1");
    for (int k = 2; k <= 40; ++k)
        Define(
            k, u"F" + WidenString(std::to_string(k)),
            u"F" + WidenString(std::to_string(k - 1)) + u"+F" + WidenString(std::to_string(k - 2)));
    Define(41, u"w0", u"1");
    for (int k = 1; k <= 20; ++k)
        Define(
            41 + k, u"w" + WidenString(std::to_string(k)),
            u"w" + WidenString(std::to_string(k - 1)) + u"+w" + WidenString(std::to_string(k - 1)));
    auto integer = [&](const std::u16string& text) {
        const ParserExpression r =
            Run(Expression(I, text, 0, kNotationDecimal, ANGLE_RADIANS, 100));
        return r.IsFailed() ? "error " + std::to_string(r.GetError().Code())
                            : NarrowString(ParserExpression(r).GetIntegerValue(0).ToDecimalText());
    };
    auto real = [&](const std::u16string& text) {
        ParserExpression r = Run(Expression(R, text, 15, kNotationDecimal, ANGLE_RADIANS, 100));
        if (r.IsFailed())
            return "error " + std::to_string(r.GetError().Code());
        mpfr_exp_t e = 0;
        char* digits = mpfr_get_str(nullptr, &e, 10, 15, r.GetRealValue(15).Mpfr(), MPFR_RNDN);
        std::string out = std::string(digits) + "e" + std::to_string(e);
        mpfr_free_str(digits);
        return out;
    };
    EXPECT_EQ(integer(u"F40"), "102334155");
    EXPECT_EQ(real(u"F40"), "102334155000000e9");
    EXPECT_EQ(integer(u"F40-F39-F38"), "0");
    EXPECT_EQ(real(u"w20"), "104857600000000e7");
    EXPECT_EQ(integer(u"w20"), "1048576");

    // F0 = 0, F1 = 2 doubles every member.
    Define(1, u"F1", u"2");
    EXPECT_EQ(integer(u"F40"), "204668310");
    EXPECT_EQ(real(u"F40"), "204668310000000e9");
    // A failing member fails the chain, and mended mends it.
    Define(0, u"F0", u"1/0");
    EXPECT_EQ(integer(u"F40"), "error " + std::to_string(err::kErrorInDefinition));
    EXPECT_EQ(DefinitionError(0).first, err::kOutOfRange);
    Define(0, u"F0", u"0");
    EXPECT_EQ(integer(u"F40"), "204668310");
    for (std::int32_t k : {0, 20, 40}) {
        CVariableExpression v;
        ASSERT_TRUE(engine_->GetVariableDefinition({k, 1}, v));
        EXPECT_FALSE(v.IsFailed()) << k;
    }
}

// A definition met again is not evaluated again, yet every result is what
// a first evaluation gives: its value with its digits, its units and their
// category, its Complex branches, its error and the error's place, whatever
// was evaluated before and in whatever order.
TEST_F(EngineDefinitionTest, ResultsDoNotDependOnWhichDefinitionsWereMetBefore) {
    Define(0, u"a", u"2.5");
    Define(1, u"km(km, length)", u"1000 m", EXPRESSION_USER_UNIT);
    Define(2, u"h(h, time)", u"3600 s", EXPRESSION_USER_UNIT);
    Define(3, u"v", u"5 km/h");
    Define(4, u"u", u"sqrt(a)*v+v");
    Define(5, u"s", u"sqrt(-a)");
    Define(6, u"c", u"cos(a/100000000000000000000)");
    Define(7, u"z", u"a/(a-a)");
    Define(8, u"g[x]", u"x*a+u/v");
    struct Case {
        NumberType type;
        const char16_t* text;
        std::int32_t precision;
    };
    const Case cases[] = {
        {R, u"u*2", 15},
        {R, u"v/a", 50},
        {R, u"u/v+a", 15},
        {C, u"s*s+s", 15},
        {C, u"sqrt(s)+a", 20},
        {R, u"c-1", 15},
        {R, u"z+1", 15},
        {R, u"a+(z)", 15},
        {R, u"sum(n, 1, 5, a*n+u/v)", 15},
        {R, u"int(t, 0, 1, a*t)", 15},
        {R, u"diff(a, a*a+u/v)", 15},
        {R, u"g[2]+sin(a)", 15},
        {Q, u"v*a", 0},
        {I, u"2+3", 0},
        {R, u"1+u km", 15},
    };
    auto describe = [&](const Case& c) {
        ParserExpression r =
            Run(Expression(c.type, c.text, c.precision, kNotationDecimal, ANGLE_RADIANS, 100));
        if (r.IsFailed())
            return "error " + std::to_string(r.GetError().Code()) + " at " +
                   std::to_string(r.GetErrorPosition()) + " node " +
                   std::to_string(r.GetErrorNode());
        std::string out = NarrowString(r.GetMeasureCategory()) + " [";
        for (const NumberMeasure& m : r.GetMeasure())
            out += NarrowString(m.name) + "^" + std::to_string(m.power) + " ";
        out += "] ";
        auto digits = [&](const Real& x) {
            mpfr_exp_t e = 0;
            char* text = mpfr_get_str(nullptr, &e, 10, static_cast<std::size_t>(c.precision + 4),
                                      x.Mpfr(), MPFR_RNDN);
            std::string d = std::string(text) + "e" + std::to_string(e) + "/" +
                            std::to_string(x.GetPrecisionBits()) + " ";
            mpfr_free_str(text);
            return d;
        };
        switch (c.type) {
            case R:
                return out + digits(r.GetShownRealValue(c.precision));
            case C: {
                const ComplexList values = r.GetShownComplexValues(c.precision);
                for (std::int32_t i = 0; i < values.GetCount(); ++i)
                    out += digits(values.GetAt(i).RealPart()) + digits(values.GetAt(i).ImagPart());
                return out;
            }
            case Q:
                return out + NarrowString(r.GetRationalValue(0).ToText());
            default:
                return out + NarrowString(r.GetIntegerValue(0).ToDecimalText());
        }
    };
    std::vector<std::string> first;
    for (const Case& c : cases)
        first.push_back(describe(c));
    for (std::size_t i = std::size(cases); i-- > 0;)
        EXPECT_EQ(describe(cases[i]), first[i]) << NarrowString(cases[i].text);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(describe(cases[i]), first[i]) << NarrowString(cases[i].text);
}

TEST_F(EngineDefinitionTest, UnitsOfACategory) {
    Define(0, u"mile(mile, distance)", u"1609 m", EXPRESSION_USER_UNIT);
    EXPECT_EQ(Value(u"unit(mile, distance)/unit(m, Default)"), "160900000000000e4");
    EXPECT_EQ(Value(u"2 unit(m, Default)"), "200000000000000e1");
    EXPECT_EQ(Value(u"unit(mile, nowhere)"), "error 155");
    EXPECT_EQ(Value(u"unit(3, Default)"), "error 229");
    EXPECT_EQ(Value(u"unit(m Default)"), "error 154");
}

}  // namespace
}  // namespace tq
