// The engine with its worker under a storm of calls from the GUI thread:
// submissions, removals, cancels and changes of the definitions the running
// evaluations read, interleaved at random (with a fixed seed) while the worker
// computes long sums and integrals. Afterwards every expression still filed
// ends with a value or an error, nothing is left pending and nothing hangs.
// Every wait is on a posted message, never on time.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/AutoExpression.h"
#include "engine/CCalcEngine.h"
#include "platform/RecordingMessageTarget.h"
#include "settings/ScopedUserConfig.h"
#include "support/TestSupport.h"

namespace tq::test {
namespace {

constexpr std::int32_t kNode = 1;
// Definitions sit in the first formulas, the expressions below them, so
// that every expression sees every definition.
constexpr std::int32_t kFirstExpressionKey = 10;
constexpr std::int32_t kExpressionKeys = 12;
constexpr int kOperations = 5000;
// After this many calls the storm waits for the worker to post something,
// so that it is evaluating while the calls go on and never only starved.
constexpr int kSettleEvery = 50;

// A window in which every key is the formula at that position; the engine
// may ask it from either thread, so it keeps no state of its own but the
// messages, which are locked.
class StressWindow : public FormulaWindow {
public:
    StressWindow() : registration_(*this, messages_.Handle()) {}

    FormulaWindowRef Ref() const { return registration_.Ref(); }
    RecordingMessageTarget& Messages() { return messages_; }

    bool GetFormulaIndex(std::int32_t formulaKey, std::int32_t& position) override {
        position = formulaKey;
        return true;
    }
    void AddSuggestion(const NodeSymbol&) override {}
    void RemoveSuggestion(std::u16string_view, std::int32_t) override {}

private:
    RecordingMessageTarget messages_;
    FormulaWindowRegistration registration_;
};

struct Text {
    NumberType numberType;
    const char16_t* text;
};

// Slow ones (long sums, a product, integrals), quick ones, and failures, on
// the definitions below or on nothing.
const Text kTexts[] = {
    {NUMBER_TYPE_REAL, u"sum(n, 1, 200000, 1/(n*n))"},
    {NUMBER_TYPE_REAL, u"sum(n, 1, 100000, 1/(n*n))+a"},
    {NUMBER_TYPE_REAL, u"prod(n, 1, 10000, 1+1/(n*n))"},
    {NUMBER_TYPE_REAL, u"int(t, 0, 1, exp(-t*t))"},
    {NUMBER_TYPE_REAL, u"int(t, 0, 1, f[t]*b)"},
    {NUMBER_TYPE_REAL, u"a+b*c"},
    {NUMBER_TYPE_REAL, u"f[3]+sin(a)"},
    {NUMBER_TYPE_REAL, u"1/(b-b)"},
    {NUMBER_TYPE_INTEGER, u"sum(n, 1, 100000, n)"},
    {NUMBER_TYPE_INTEGER, u"1000!"},
    {NUMBER_TYPE_RATIONAL, u"sum(n, 1, 200, 1/n)"},
    {NUMBER_TYPE_COMPLEX, u"sum(k, 1, 5000, j/k)"},
    {NUMBER_TYPE_REAL, u"zz+1"},
    {NUMBER_TYPE_AUTO, u"a*2"},
};

struct Definition {
    const char16_t* head;
    const char16_t* body;
};

// Each definition's formula, and the texts it may be given in turn: some
// are slow to evaluate themselves, and some fail.
const std::vector<Definition> kDefinitions[] = {
    {{u"a", u"2"}, {u"a", u"sum(n, 1, 20000, 1/n)"}, {u"a", u"1/0"}},
    {{u"b", u"3"}, {u"b", u"int(t, 0, 2, t*t)"}},
    {{u"c", u"a+b"}, {u"c", u"c"}},
    {{u"f[x]", u"x*x+1"}, {u"f[x]", u"sum(n, 1, 100, x/n)"}},
};

class EngineStressTest : public ::testing::Test {
protected:
    EngineStressTest() {
        // No debounce: the worker starts at once, so that it runs while the
        // calls go on.
        settings_->AutoCalc = 0;
        engine_ = CCalcEngine::Acquire(window_.Ref());
        std::vector<std::int32_t> keys;
        for (std::int32_t key = 0; key < kFirstExpressionKey + kExpressionKeys; ++key)
            keys.push_back(key);
        engine_->AnnounceFormulas(keys);
    }
    ~EngineStressTest() override { engine_->Release(); }

    void Submit(std::int32_t formulaKey, const Text& text) {
        const ParserString tagged(text.text, kNode);
        if (text.numberType == NUMBER_TYPE_AUTO) {
            RealResultTypeParams real;
            real.Precision = 15;
            engine_->Submit(AutoExpression(window_.Ref(), formulaKey, kNode, EXPRESSION_RESULT,
                                           tagged, real, {}, {}, {}));
        } else {
            engine_->Submit(ParserExpression(window_.Ref(), formulaKey, kNode, EXPRESSION_RESULT,
                                             text.numberType, tagged, 15, kNotationDecimal,
                                             ANGLE_RADIANS));
        }
    }
    void Define(std::int32_t position, const Definition& definition) {
        const ParserExpression head(window_.Ref(), position, 2, EXPRESSION_DEFINITION_HEAD,
                                    NUMBER_TYPE_NONE, ParserString(definition.head, 2), -1,
                                    kNotationDecimal, ANGLE_RADIANS);
        engine_->DefineSymbol(
            head, CVariableExpression::UserVariable(
                      window_.Ref(), position, 1, EXPRESSION_USER_VARIABLE, NUMBER_TYPE_NONE,
                      ParserString(), u"", u"", ParserString(definition.body, 1)));
    }

    // Returns once the worker has posted something after this call, or at
    // once when nothing is pending. Nothing else posts meanwhile: only the
    // worker runs. Every expression stores its value or error, and the
    // message for it comes after it leaves the pending list, so no wake-up
    // is lost.
    // The bound only turns a hang into a failure: one evaluation of the
    // slowest text under ThreadSanitizer on a loaded machine stays far below it.
    ::testing::AssertionResult AwaitWorker() {
        window_.Messages().Take();
        if (engine_->GetPendingCount() == 0)
            return ::testing::AssertionSuccess();
        if (window_.Messages().WaitFor([](const WindowMessage&) { return true; },
                                       std::chrono::minutes(10)))
            return ::testing::AssertionSuccess();
        const std::int32_t pending = engine_->GetPendingCount();
        const ParserExpression current = engine_->GetCurrentExpression();
        CriticalSectionTryGuard idle(engine_->EvaluationLock());
        const std::u16string& text = current.GetText().GetText();
        return ::testing::AssertionFailure()
               << "the worker posted nothing with " << pending << " pending, "
               << (idle.Owns() ? "idle" : "still evaluating") << "; current expression at key "
               << current.GetKey().formulaKey << ": " << std::string(text.begin(), text.end());
    }
    void AwaitQuiet() {
        while (engine_->GetPendingCount() != 0)
            ASSERT_TRUE(AwaitWorker());
    }

    ScopedApplicationLibrary library_{RealLibraryFile()};
    ScopedUserConfig user_;
    SettingsRef settings_;
    StressWindow window_;
    CCalcEngine* engine_ = nullptr;
};

TEST_F(EngineStressTest, InterleavedCallsLeaveEveryExpressionFinished) {
    std::mt19937 random(20261213);
    auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    std::set<std::int32_t> filed;
    std::map<std::string, int> calls;
    for (int i = 1; i <= kOperations; ++i) {
        const std::size_t roll = pick(100);
        const std::int32_t key =
            kFirstExpressionKey + static_cast<std::int32_t>(pick(kExpressionKeys));
        const std::int32_t position = static_cast<std::int32_t>(pick(std::size(kDefinitions)));
        if (roll < 50) {
            Submit(key, kTexts[pick(std::size(kTexts))]);
            filed.insert(key);
            ++calls["Submit"];
        } else if (roll < 65) {
            engine_->RemoveExpression({key, kNode});
            filed.erase(key);
            ++calls["RemoveExpression"];
        } else if (roll < 70) {
            engine_->CancelAll();
            ++calls["CancelAll"];
        } else if (roll < 88) {
            const std::vector<Definition>& choices = kDefinitions[position];
            Define(position, choices[pick(choices.size())]);
            ++calls["DefineSymbol"];
        } else {
            engine_->RemoveDefinition({position, 1}, pick(2) == 0);
            ++calls["RemoveDefinition"];
        }
        if (i % kSettleEvery == 0) {
            ASSERT_TRUE(AwaitWorker()) << "after call " << i;
        }
    }
    // Every kind of call was made many times.
    for (const char* name :
         {"Submit", "RemoveExpression", "CancelAll", "DefineSymbol", "RemoveDefinition"})
        EXPECT_GT(calls[name], 50) << name;

    AwaitQuiet();

    EXPECT_EQ(engine_->GetPendingCount(), 0);
    for (std::int32_t key = kFirstExpressionKey; key < kFirstExpressionKey + kExpressionKeys;
         ++key) {
        SCOPED_TRACE(key);
        ParserExpression result;
        const bool found = engine_->GetResult({key, kNode}, result);
        EXPECT_EQ(found, filed.count(key) == 1);
        if (found) {
            EXPECT_TRUE(result.IsDone());
        }
    }
}

}  // namespace
}  // namespace tq::test
