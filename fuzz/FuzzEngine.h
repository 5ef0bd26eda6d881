#pragma once
// The engine as the engine's fuzz targets drive it: made without a worker
// (each evaluation runs on the fuzzer's thread), with options in a folder of
// its own, the program's resource library, a window that holds formulas in
// key order and drops every message, and a few user definitions that
// expressions may name. It is made afresh every so many inputs, so that
// caches filled at many precisions do not pile up.

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "BreakWatchdog.h"
#include "FuzzInput.h"
#include "engine/CCalcEngine.h"
#include "numbers/ErrorCodes.h"
#include "platform/Profile.h"
#include "platform/ResourceLibrary.h"
#include "platform/WindowMessages.h"

namespace tq::fuzz {

// Options in a temporary folder, removed at exit, and the resource library.
class EngineEnvironment {
public:
    EngineEnvironment()
        : folder_(std::filesystem::temp_directory_path() /
                  ("tarquil-fuzz-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(folder_);
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        Profile::SelectApplicationProfile(folder_ / "Tarquil.ini");
        ResourceLibrary::InstallApplicationLibrary(
            std::make_shared<const ResourceLibrary>(std::filesystem::path(TQ_FUZZ_RCC)));
    }
    ~EngineEnvironment() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    EngineEnvironment(const EngineEnvironment&) = delete;
    EngineEnvironment& operator=(const EngineEnvironment&) = delete;

private:
    std::filesystem::path folder_;
};

// Each formula's key is its position.
class QuietWindow : public FormulaWindow, public MessageTarget {
public:
    QuietWindow() : messages_(*this), registration_(*this, messages_.Handle()) {}
    FormulaWindowRef Ref() const { return registration_.Ref(); }
    bool GetFormulaIndex(std::int32_t formulaKey, std::int32_t& position) override {
        position = formulaKey;
        return true;
    }
    void AddSuggestion(const NodeSymbol&) override {}
    void RemoveSuggestion(std::u16string_view, std::int32_t) override {}
    void Post(const WindowMessage&) override {}

private:
    MessageTargetRegistration messages_;
    FormulaWindowRegistration registration_;
};

// Formulas 0 to 9 hold the fixed definitions, 10 to 19 the fuzzed ones, and
// the evaluated expressions lie below them all.
inline constexpr std::int32_t kFirstFuzzedDefinition = 10;
inline constexpr std::int32_t kExpressionKey = 30;

class FuzzEngine {
public:
    // After this many inputs the engine is made again.
    static constexpr std::int32_t kInputsPerEngine = 2000;
    // An evaluation still running after this long is broken. Loops that run
    // long by design are about one input in a hundred; at a second each they
    // would take most of the time, and the break is tested as well sooner.
    static constexpr std::chrono::milliseconds kDeadline{100};

    FuzzEngine() : watchdog_(kDeadline, [this] { engine_->RequestBreak(); }) { Make(); }
    ~FuzzEngine() { engine_->Release(); }
    FuzzEngine(const FuzzEngine&) = delete;
    FuzzEngine& operator=(const FuzzEngine&) = delete;

    // The engine for the next input.
    CCalcEngine& Next() {
        if (++inputs_ > kInputsPerEngine) {
            engine_->Release();
            Make();
            inputs_ = 1;
        }
        return *engine_;
    }
    CCalcEngine& Get() { return *engine_; }
    FormulaWindowRef Window() const { return window_.Ref(); }

    void Define(std::int32_t formulaKey, std::u16string_view head, std::u16string_view body,
                ExpressionKind kind) {
        engine_->DefineSymbol(
            ParserExpression(window_.Ref(), formulaKey, 2, EXPRESSION_DEFINITION_HEAD,
                             NUMBER_TYPE_NONE, ParserString(head, 2), -1, kNotationDecimal,
                             ANGLE_RADIANS),
            CVariableExpression::UserVariable(window_.Ref(), formulaKey, 1, kind, NUMBER_TYPE_NONE,
                                              ParserString(), u"", u"", ParserString(body, 1)));
    }

    // Evaluates the text as a result formula and checks how it ended: with a
    // value or one of the engine's own errors, or, when the deadline passed,
    // with the break (the expression then stays pending and is withdrawn).
    // True when the break ended it.
    bool Evaluate(NumberType numberType, std::u16string_view text, std::int32_t precision,
                  Notation notation, AngleMeasure angle) {
        const ParserExpression expression(window_.Ref(), kExpressionKey, 1, EXPRESSION_RESULT,
                                          numberType, ParserString(text, 1), precision, notation,
                                          angle);
        engine_->Submit(expression);
        engine_->AnnounceFormulas({kExpressionKey});
        bool evaluated = false;
        const bool broken = watchdog_.Run([&] { evaluated = engine_->EvaluateFrontOfQueue(); });
        Check(evaluated);
        // A break asked for after the evaluation's last test of the flag
        // (the value was already made) is still set.
        const bool breakConsumed = broken && !engine_->IsBreakRequested();
        engine_->ClearBreak();
        ParserExpression result;
        Check(engine_->GetResult(expression.GetKey(), result));
        if (breakConsumed) {
            // Ended by the break: nothing was stored, and the expression
            // waits to be evaluated again.
            Check(!result.IsDone());
            engine_->RemoveExpression(expression.GetKey());
            return true;
        }
        Check(result.IsDone());
        // An exception that is none of the engine's own is a fault.
        if (result.IsFailed())
            Check(result.GetError().Code() != err::kCalculationFailed);
        return false;
    }

private:
    void Make() {
        engine_ = CCalcEngine::AcquireWithoutWorker(window_.Ref());
        engine_->AnnounceFormulas({0, 1, 2, 3, 4, 5, kExpressionKey});
        Define(0, u"x", u"1", EXPRESSION_USER_VARIABLE);
        Define(1, u"f[x]", u"x*x+1", EXPRESSION_USER_VARIABLE);
        Define(2, u"km(km, length)", u"1000 m", EXPRESSION_USER_UNIT);
        Define(3, u"h(h, time)", u"3600 s", EXPRESSION_USER_UNIT);
        Define(4, u"N", u"kg*m/s/s", EXPRESSION_USER_UNIT);
        Define(5, u"g[a, b]", u"a*f[b]-x", EXPRESSION_USER_VARIABLE);
        // Values the user units, so that the unit forms find them.
        for (const NumberType type : {NUMBER_TYPE_REAL, NUMBER_TYPE_RATIONAL, NUMBER_TYPE_COMPLEX})
            Evaluate(type, u"N*km/h", 15, kNotationDecimal, ANGLE_RADIANS);
    }

    EngineEnvironment environment_;
    QuietWindow window_;
    CCalcEngine* engine_ = nullptr;
    std::int32_t inputs_ = 0;
    BreakWatchdog watchdog_;
};

// What a target hands libFuzzer for an input: an input the break had to end
// is still checked, but is not bred from, so that the corpus does not fill
// with loops that each cost the whole deadline.
inline int Verdict(bool broken) {
    return broken ? -1 : 0;
}

// The one engine of the fuzz target's process.
inline FuzzEngine& TheEngine() {
    static FuzzEngine engine;
    return engine;
}

}  // namespace tq::fuzz
