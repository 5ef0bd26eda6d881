// The engine with its worker thread: which expressions it evaluates, the
// messages it posts and their order, the debounce, breaking and cancelling
// evaluations that run, failures of every kind, and stopping mid-evaluation.
// Every wait is on a posted message or an event, never on time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "FakeFormulaWindow.h"
#include "engine/CCalcEngine.h"
#include "engine/CalcServiceRef.h"
#include "engine/EngineMessages.h"
#include "numbers/ErrorCodes.h"
#include "platform/ManualResetEvent.h"
#include "settings/ScopedUserConfig.h"
#include "support/CaseRows.h"
#include "support/TestSupport.h"
#include "text/StringHelpers.h"

namespace tq {

void PrintTo(const WindowMessage& m, std::ostream* out) {
    *out << "{0x" << std::hex << m.id << std::dec << ", " << static_cast<std::int64_t>(m.wParam)
         << ", 0x" << std::hex << m.lParam << std::dec << "}";
}

namespace test {
namespace {

constexpr std::int32_t kNode = 1;
constexpr std::int32_t kWaitForever = std::numeric_limits<std::int32_t>::max();

WParam KeyParam(std::int32_t formulaKey) {
    return static_cast<WParam>(static_cast<std::int64_t>(formulaKey));
}

WindowMessage Result(std::int32_t formulaKey, FormulaResultNotice notice = {}) {
    return {WM_FORMULA_RESULT, KeyParam(formulaKey), EncodeFormulaResult(notice)};
}
WindowMessage Stored(std::int32_t formulaKey) {
    return Result(formulaKey, {.stored = true});
}
WindowMessage Started(std::int32_t formulaKey) {
    return {WM_FORMULA_CALC_STARTED, KeyParam(formulaKey), kNode};
}
WindowMessage Finished(std::int32_t formulaKey) {
    return {WM_FORMULA_CALC_FINISHED, KeyParam(formulaKey), kNode};
}

class EngineWorkerTest : public ::testing::Test {
protected:
    EngineWorkerTest() {
        settings_->AutoCalc = 1;
        settings_->AutoCalcDelay = 0;
        engine_ = CCalcEngine::Acquire(window_.Ref());
        RegisterTestBuiltins();
    }
    ~EngineWorkerTest() override {
        if (engine_ != nullptr)
            engine_->Release();
    }

    // Test-only Real built-ins: spin(x) runs until it is broken, the others
    // fail in the ways no evaluation should.
    void RegisterTestBuiltins() {
        CCalcEngine* engine = engine_;
        ManualResetEvent* spinning = &spinning_;
        auto spin = [engine, spinning]() -> Real {
            spinning->Set();
            for (;;) {
                engine->BreakTest();
                std::this_thread::yield();
            }
        };
        const FormulaWindowRef owner = window_.Ref();
        CriticalSectionGuard lock(engine_->TableLock());
        CSymbolTable& table = engine_->Table();
        auto add = [&](std::u16string name, UnaryFunction<Real> body) {
            table.RegisterFunction(owner, std::move(name), NUMBER_TYPE_REAL, SIGNATURE_ONE_ARGUMENT,
                                   std::move(body));
        };
        add(u"spin", [spin](const Real&) { return spin(); });
        // What a sum broken in its body leaves: posting off and a binding.
        add(u"spinbound", [engine, spin](const Real& x) -> Real {
            engine->SetPosting(false);
            {
                CriticalSectionGuard lock(engine->TableLock());
                const ExpressionKey key = engine->GetCurrentKey();
                engine->Table().BindReal(engine->Owner(), key.formulaKey, key.nodeId, u"i", x);
            }
            return spin();
        });
        add(u"nomemory", [](const Real&) -> Real { throw std::bad_alloc(); });
        add(u"fault", [](const Real&) -> Real { throw std::logic_error("a bug"); });
        add(u"badargument", [](const Real&) -> Real { throw ArgumentError(err::kUnknownName); });
    }

    ParserString Tagged(const std::u16string& text) const {
        ParserString tagged;
        for (std::size_t i = 0; i < text.size(); ++i)
            tagged.Append(ParserExpressionSymbol{text[i], 1000 + static_cast<std::int32_t>(i)});
        return tagged;
    }
    ParserExpression Expression(std::int32_t formulaKey, const std::u16string& text,
                                NumberType numberType = NUMBER_TYPE_INTEGER) {
        window_.Place(formulaKey, formulaKey & 0xFFFF);
        return ParserExpression(window_.Ref(), formulaKey, kNode, EXPRESSION_RESULT, numberType,
                                Tagged(text), 15, kNotationDecimal, ANGLE_RADIANS);
    }
    AutoExpression Automatic(std::int32_t formulaKey, const std::u16string& text) {
        window_.Place(formulaKey, formulaKey);
        RealResultTypeParams real;
        real.Precision = 15;
        return AutoExpression(window_.Ref(), formulaKey, kNode, EXPRESSION_RESULT, Tagged(text),
                              real, {}, {}, {});
    }

    void WaitFor(const WindowMessage& wanted) {
        ASSERT_TRUE(window_.Messages().WaitFor([&](const WindowMessage& m) { return m == wanted; }))
            << "no message " << wanted.id << " for key "
            << static_cast<std::int64_t>(wanted.wParam);
    }
    std::vector<WindowMessage> MessagesOf(std::int32_t formulaKey) {
        std::vector<WindowMessage> of;
        for (const WindowMessage& m : window_.Messages().Messages())
            if (m.wParam == KeyParam(formulaKey))
                of.push_back(m);
        return of;
    }
    ParserExpression ResultOf(std::int32_t formulaKey) {
        ParserExpression result;
        EXPECT_TRUE(engine_->GetResult({formulaKey, kNode}, result));
        return result;
    }
    std::string IntegerOf(std::int32_t formulaKey) {
        ParserExpression result = ResultOf(formulaKey);
        if (!result.IsDone() || result.IsFailed())
            return "no value";
        return NarrowString(result.GetIntegerValue(15).ToDecimalText());
    }
    // Starts spin() as the evaluation of `formulaKey` and returns once it runs.
    void StartSpinning(const ParserExpression& expression) {
        engine_->Submit(expression);
        engine_->AnnounceFormulas({expression.GetKey().formulaKey});
        spinning_.Wait();
    }
    void SetAutomaticOrder(std::vector<std::int32_t> enabledInOrder) {
        SettingsValues values = settings_->GetValues();
        ResultTypeParamsHeader* records[] = {&values.RealParams, &values.IntegerParams,
                                             &values.RationalParams, &values.ComplexParams};
        for (ResultTypeParamsHeader* record : records)
            record->AutoUse = 0;
        std::int32_t position = 0;
        for (const std::int32_t type : enabledInOrder) {
            ResultTypeParamsHeader* record = records[type - RESULT_TYPE_REAL];
            record->AutoUse = 1;
            record->OrderPos = position++;
        }
        for (ResultTypeParamsHeader* record : records)
            if (record->AutoUse == 0)
                record->OrderPos = position++;
        settings_->SetValues(values);
    }

    ScopedApplicationLibrary library_{RealLibraryFile()};
    ScopedUserConfig user_;
    SettingsRef settings_;
    FakeFormulaWindow window_;
    ManualResetEvent spinning_;
    CCalcEngine* engine_ = nullptr;
};

// Windows other than the engine's send the result notice too (all formulas,
// calculate again): its packing is part of the message.
struct NoticeCase {
    FormulaResultNotice notice;
    LParam packed;
};
const NoticeCase kNoticeCases[] = {{{}, 0},
                                   {{.recalculate = true}, 1},
                                   {{.stored = true}, 0x100},
                                   {{.recalculate = true, .stored = true}, 0x101}};

class FormulaResultNoticeRowsTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FormulaResultNoticeRowsTest, CalculateAgainInTheLowByteStoredInTheSecond) {
    const NoticeCase& c = kNoticeCases[GetParam()];
    EXPECT_EQ(EncodeFormulaResult(c.notice), c.packed);
    EXPECT_EQ(DecodeFormulaResult(c.packed), c.notice) << c.packed;
}

INSTANTIATE_TEST_SUITE_P(Cases, FormulaResultNoticeRowsTest, test::Rows(kNoticeCases),
                         test::RowNames(kNoticeCases, [](const NoticeCase& c) {
                             return std::to_string(c.packed);
                         }));

TEST_F(EngineWorkerTest, EvaluatesOnlyAnnouncedFormulasAndPostsInOrder) {
    // The unannounced expression is filed first: were it runnable, it would
    // be evaluated first.
    engine_->Submit(Expression(7, u"1+1"));
    engine_->Submit(Expression(8, u"2+3"));
    engine_->AnnounceFormulas({8});
    WaitFor(Finished(8));

    EXPECT_EQ(IntegerOf(8), "5");
    EXPECT_FALSE(ResultOf(7).IsDone());
    EXPECT_EQ(MessagesOf(7), std::vector<WindowMessage>{Result(7)});
    EXPECT_EQ(MessagesOf(8), (std::vector<WindowMessage>{Result(8), Started(8), Result(8),
                                                         Stored(8), Finished(8)}));
    EXPECT_EQ(engine_->GetPendingCount(), 0);

    engine_->AnnounceFormulas({7});
    WaitFor(Finished(7));
    EXPECT_EQ(IntegerOf(7), "2");
}

TEST_F(EngineWorkerTest, FormulaKeyRangesDecideTheMessages) {
    const std::vector<WindowMessage> none;
    struct Case {
        std::int32_t key;
        bool result;   // WM_FORMULA_RESULT
        bool notices;  // started and finished
    } cases[] = {
        {0, true, true},         {0xFFFE, true, true},      {0xFFFF, false, false},
        {0x10000, false, false}, {0x7FFFFFF, false, false}, {0x8000000, true, true},
        {0x8000001, true, true}, {-1, false, true},         {-5, false, true},
    };
    std::vector<std::int32_t> keys;
    for (const Case& c : cases) {
        engine_->Submit(Expression(c.key, u"6*7"));
        keys.push_back(c.key);
    }
    // Queued last, so that its end means that every case was evaluated.
    engine_->Submit(Expression(1, u"1"));
    keys.push_back(1);
    engine_->AnnounceFormulas(keys);
    WaitFor(Finished(1));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(IntegerOf(c.key), "42");
        std::vector<WindowMessage> expected;
        if (c.result)
            expected.push_back(Result(c.key));
        if (c.notices)
            expected.push_back(Started(c.key));
        if (c.result) {
            expected.push_back(Result(c.key));
            expected.push_back(Stored(c.key));
        }
        if (c.notices)
            expected.push_back(Finished(c.key));
        EXPECT_EQ(MessagesOf(c.key), expected);
    }
}

TEST_F(EngineWorkerTest, BurstOfSubmissionsIsEvaluatedOnceAfterItSettles) {
    settings_->AutoCalcDelay = kWaitForever;
    engine_->AnnounceFormulas({7});
    for (const char16_t* text : {u"1", u"1+1", u"1+2", u"1+3", u"1+4"})
        engine_->Submit(Expression(7, text));
    // The delay is read again at each restart; a submission elsewhere
    // restarts the wait, which now ends at once.
    settings_->AutoCalcDelay = 1;
    engine_->Submit(Expression(99, u"0"));
    WaitFor(Finished(7));

    EXPECT_EQ(IntegerOf(7), "5");
    std::vector<WindowMessage> expected(5, Result(7));
    expected.insert(expected.end(), {Started(7), Result(7), Stored(7), Finished(7)});
    EXPECT_EQ(MessagesOf(7), expected);
}

TEST_F(EngineWorkerTest, AnOpenedDocumentsFormulasDoNotStartTheDelayOver) {
    // Typing submits and defines again and again, and each restarts the wait
    // for it to settle; a document being filed must not hold back the
    // results of its first screen until its last formula is filed.
    engine_->Release();
    engine_ = CCalcEngine::AcquireWithoutWorker(window_.Ref());
    engine_->AnnounceFormulas({1, 2, 3});
    engine_->TakeDelayRestart();
    engine_->Submit(Expression(1, u"1+1"));
    EXPECT_TRUE(engine_->TakeDelayRestart());
    {
        const CalcService::FilingScope filing(*engine_);
        engine_->Submit(Expression(2, u"2+2"));
        engine_->Submit(Automatic(3, u"3+3"));
        EXPECT_FALSE(engine_->TakeDelayRestart());
    }
    engine_->Submit(Expression(2, u"2+3"));
    EXPECT_TRUE(engine_->TakeDelayRestart());
}

TEST_F(EngineWorkerTest, WithoutAutomaticCalculationThereIsNoDelay) {
    settings_->AutoCalc = 0;
    settings_->AutoCalcDelay = kWaitForever;
    engine_->AnnounceFormulas({7});
    engine_->Submit(Expression(7, u"2*3"));
    WaitFor(Finished(7));
    EXPECT_EQ(IntegerOf(7), "6");
}

TEST_F(EngineWorkerTest, CancelAllWhileIdleCancelsEveryPendingExpression) {
    // No evaluation is held: the engine is idle. Its worker would wait in
    // the debounce only once scheduled; woken after the cancel began, it
    // skips the debounce and may take an expression, as a cancel allows.
    engine_->Release();
    engine_ = CCalcEngine::AcquireWithoutWorker(window_.Ref());
    engine_->AnnounceFormulas({1, 2});
    const std::int32_t keys[] = {1, 2, 3};  // 3 was never announced
    for (const std::int32_t key : keys)
        engine_->Submit(Expression(key, u"1+1"));

    engine_->CancelAll();

    EXPECT_EQ(engine_->GetPendingCount(), 0);
    {
        CriticalSectionGuard lock(engine_->TableLock());
        EXPECT_TRUE(engine_->Table().GetPendingKeys().empty());
    }
    for (const std::int32_t key : keys) {
        SCOPED_TRACE(key);
        const ParserExpression result = ResultOf(key);
        EXPECT_TRUE(result.IsFailed());
        EXPECT_EQ(result.GetError().Code(), err::kCancelled);
        EXPECT_EQ(result.GetError().Key(), (ExpressionKey{key, kNode}));
        // One for the submission, one for the cancel.
        EXPECT_EQ(MessagesOf(key), (std::vector<WindowMessage>{Result(key), Result(key)}));
    }
}

TEST_F(EngineWorkerTest, SubmittingTheRunningKeyBreaksItsEvaluation) {
    StartSpinning(Expression(7, u"spin(1)", NUMBER_TYPE_REAL));

    engine_->Submit(Expression(7, u"20+22"));
    WaitFor(Stored(7));

    EXPECT_EQ(IntegerOf(7), "42");
    std::int32_t stored = 0;
    std::int32_t started = 0;
    for (const WindowMessage& m : MessagesOf(7)) {
        stored += m == Stored(7);
        started += m == Started(7);
    }
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(started, 2);
}

TEST_F(EngineWorkerTest, CancelDuringTheAutomaticLoopWinsOverEarlierTypes) {
    // Integer comes first and fails (spin is a Real built-in only); the
    // cancel then breaks the Real attempt.
    SetAutomaticOrder({RESULT_TYPE_INTEGER, RESULT_TYPE_REAL});
    engine_->Submit(Automatic(7, u"spin(1)"));
    engine_->AnnounceFormulas({7});
    spinning_.Wait();

    engine_->CancelAll();

    AutoExpression result;
    ASSERT_TRUE(engine_->GetAutoResult({7, kNode}, result));
    EXPECT_TRUE(result.IsFailed());
    EXPECT_EQ(result.GetError().Code(), err::kCancelled);
    ParserExpression last;
    ASSERT_TRUE(engine_->GetLastResult({7, kNode}, last));
    EXPECT_EQ(last.GetError().Code(), err::kCancelled);
    EXPECT_EQ(engine_->GetPendingCount(), 0);
}

struct FailureCase {
    const char16_t* text;
    bool automatic;
    std::int32_t code;
};
const FailureCase kFailureCases[] = {
    {u"nomemory(1)", false, err::kOutOfMemory},    {u"nomemory(1)", true, err::kOutOfMemory},
    {u"fault(1)", false, err::kCalculationFailed}, {u"fault(1)", true, err::kCalculationFailed},
    {u"badargument(1)", false, err::kUnknownName},
};

// One test per row of a table of cases.
class EngineWorkerRowsTest : public EngineWorkerTest,
                             public ::testing::WithParamInterface<std::size_t> {};

TEST_P(EngineWorkerRowsTest, EveryFailureOfAnEvaluationBecomesItsError) {
    SetAutomaticOrder({RESULT_TYPE_REAL});
    // The key the table's loop gave this row.
    std::int32_t key = 10 + static_cast<std::int32_t>(GetParam());
    const FailureCase& c = kFailureCases[GetParam()];
    SCOPED_TRACE(NarrowString(c.text));
    ++key;
    if (c.automatic)
        engine_->Submit(Automatic(key, c.text));
    else
        engine_->Submit(Expression(key, c.text, NUMBER_TYPE_REAL));
    // The next expression still runs.
    engine_->Submit(Expression(key + 100, u"3*3"));
    engine_->AnnounceFormulas({key, key + 100});
    WaitFor(Finished(key + 100));

    const ParserExpression failed = ResultOf(key);
    EXPECT_TRUE(failed.IsFailed());
    EXPECT_EQ(failed.GetError().Code(), c.code);
    EXPECT_EQ(IntegerOf(key + 100), "9");
    EXPECT_EQ(engine_->GetPendingCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineWorkerRowsTest, test::Rows(kFailureCases),
                         test::RowNames(kFailureCases, [](const FailureCase& c) {
                             return NarrowString(c.text) + (c.automatic ? " automatic" : "");
                         }));

TEST_F(EngineWorkerTest, BrokenEvaluationLeavesNeitherPostingOffNorBindings) {
    StartSpinning(Expression(7, u"spinbound(1)", NUMBER_TYPE_REAL));
    engine_->RemoveExpression({7, kNode});
    ParserExpression removed;
    EXPECT_FALSE(engine_->GetResult({7, kNode}, removed));

    engine_->Submit(Expression(8, u"4+4"));
    engine_->AnnounceFormulas({8});
    WaitFor(Finished(8));

    EXPECT_EQ(MessagesOf(8), (std::vector<WindowMessage>{Result(8), Started(8), Result(8),
                                                         Stored(8), Finished(8)}));
    CriticalSectionGuard lock(engine_->TableLock());
    EXPECT_EQ(engine_->Table().FindBinding({7, kNode}, u"i"), nullptr);
}

TEST_F(EngineWorkerTest, ReleasingTheEngineMidEvaluationStopsTheWorker) {
    StartSpinning(Expression(7, u"spin(1)", NUMBER_TYPE_REAL));
    engine_->Release();
    engine_ = nullptr;
    // The evaluation was cancelled on the way out.
    const std::vector<WindowMessage> messages = window_.Messages().Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), Stored(7)), messages.end());
}

// Engine references may be taken and dropped while the table lock is held.
// Making and destroying the engine must then never take the table lock
// inside the instance lock: the thread checker reports the two orders, and
// two threads could deadlock on them.
TEST(EngineLockOrderTest, ReferencesTakenUnderTheTableLockKeepOneLockOrder) {
    ScopedApplicationLibrary library{RealLibraryFile()};
    ScopedUserConfig user;
    FakeFormulaWindow window;
    CCalcEngine* engine = CCalcEngine::Acquire(window.Ref());
    {
        CriticalSectionGuard table(engine->TableLock());
        CCalcEngine::Acquire(window.Ref())->Release();
    }
    // The last reference: the engine goes.
    engine->Release();
    CCalcEngine* fresh = CCalcEngine::Acquire(window.Ref());
    {
        CriticalSectionGuard table(fresh->TableLock());
        CCalcEngine::Acquire(window.Ref())->Release();
    }
    fresh->Release();
}

// The references the formula model holds: all share the one engine, a moved
// one carries its reference along, and when the last goes the engine goes
// with everything filed in it.
TEST(CalcServiceRefTest, TheLastReferenceTakesTheEngineWithIt) {
    ScopedApplicationLibrary library{RealLibraryFile()};
    ScopedUserConfig user;
    FakeFormulaWindow window;
    constexpr ExpressionKey kDefinition{3, 1};
    window.Place(kDefinition.formulaKey, 0);
    const auto defined = [&](CalcService& engine) {
        CVariableExpression record;
        return engine.GetVariableDefinition(kDefinition, record);
    };
    {
        CalcServiceRef first(window.Ref(), CalcServiceRef::Worker::kNone);
        CalcServiceRef second(window.Ref());
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first.get(), second.get());
        first->DefineSymbol(
            ParserExpression(window.Ref(), kDefinition.formulaKey, 2, EXPRESSION_DEFINITION_HEAD,
                             NUMBER_TYPE_NONE, ParserString(u"x", 2), -1, kNotationDecimal,
                             ANGLE_RADIANS),
            CVariableExpression::UserVariable(
                window.Ref(), kDefinition.formulaKey, kDefinition.nodeId, EXPRESSION_USER_VARIABLE,
                NUMBER_TYPE_NONE, ParserString(), u"", u"", ParserString(u"1", 1)));
        CalcServiceRef moved = std::move(first);
        EXPECT_FALSE(first);
        second.reset();
        EXPECT_FALSE(second);
        // One reference is left: the definition stays.
        EXPECT_TRUE(defined(*moved));
    }
    CalcServiceRef fresh(window.Ref(), CalcServiceRef::Worker::kNone);
    EXPECT_FALSE(defined(*fresh));
}

}  // namespace
}  // namespace test
}  // namespace tq
