// CCalcEngine: the worker thread (waiting for work and for permission, the
// debounce of typing, one evaluation per cycle) and its stop, and the
// current-expression slot around each evaluation: the automatic number type
// and the failures noted on the slot.

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <new>
#include <optional>

#include "engine/CCalcEngine.h"
#include "engine/EngineMessages.h"
#include "engine/Evaluation.h"
#include "engine/ResultTypeCodes.h"
#include "numbers/ErrorCodes.h"
#include "numbers/ThreadNumberCaches.h"
#include "resources/ExceptionText.h"

namespace tq {

CCalcEngine::~CCalcEngine() {
    if (initialised_)
        Reset();
    StopWorker();
}

void CCalcEngine::StopWorker() {
    RequestBreak();
    stop_.store(1);
    // Wake it wherever it waits: for work, for permission or in the debounce.
    queueNotEmpty_.Set();
    runPermission_.Set();
    restartDelay_.Set();
    worker_.Join();
}

bool CCalcEngine::HasRunnableWork() {
    if (unitsWanted_.load() != 0)
        return true;
    CriticalSectionGuard lock(tableLock_);
    return table_.FrontOfQueue() != nullptr;
}

void CCalcEngine::ThreadProc() {
    const ThreadNumberCaches caches;
    // Set after a cycle that found nothing to do: the next submissions are
    // typing, and the worker lets them settle before it evaluates.
    bool quiet = true;
    for (;;) {
        if (!HasRunnableWork())
            queueNotEmpty_.Wait();
        if (stop_.load() != 0)
            return;
        runPermission_.Wait();
        restartDelay_.Reset();
        if (quiet && settings_->AutoCalc != 0 && !IsCancellingAll())
            Debounce();
        if (stop_.load() != 0)
            return;
        if (unitsWanted_.exchange(0) != 0) {
            ValueUserUnitsNow();
            continue;
        }
        quiet = !HasRunnableWork();
        EvaluateFrontOfQueue();
        if (stop_.load() != 0)
            return;
    }
}

void CCalcEngine::Debounce() {
    for (;;) {
        // Read before every wait: the user may change it meanwhile.
        const std::int32_t delay = std::max<std::int32_t>(settings_->AutoCalcDelay, 0);
        if (restartDelay_.Wait(std::chrono::milliseconds(delay)) == WaitResult::TimedOut)
            return;
        restartDelay_.Reset();
        if (stop_.load() != 0)
            return;
    }
}

void CCalcEngine::ValueUserUnitsNow() {
    {
        CriticalSectionGuard evaluation(evaluationLock_);
        {
            CriticalSectionGuard lock(tableLock_);
            valuingUnits_ = true;
        }
        try {
            evaluation_->ValueUserUnits(settings_->GetRealParams().Precision);
        } catch (...) {
            // A break, or a failure beyond a unit's own (stored on its
            // definition): the units are left to the next calculation.
        }
        {
            CriticalSectionGuard lock(tableLock_);
            valuingUnits_ = false;
        }
        // A cancel asked during the valuation must not reach the next one.
        ClearBreak();
        SetPosting(true);
    }
    FinishCalcNotices();
    PostTo(owner_, WM_UNITS_VALUED, -1, 0);
}

ParserException CCalcEngine::UnexpectedFailure() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return ParserException(err::kOutOfMemory);
    } catch (...) {
        return ParserException(err::kCalculationFailed);
    }
}

bool CCalcEngine::EvaluateFrontOfQueue() {
    bool evaluated = false;
    bool startsOpen = true;
    {
        CriticalSectionGuard evaluation(evaluationLock_);
        queueNotEmpty_.Reset();
        try {
            evaluated = EvaluateQueued();
        } catch (...) {
            // Storing the failure failed too (memory ran short again): the
            // expression still leaves the queue, or it would be taken again
            // at once, for ever.
            evaluated = !currentKey_.IsNone();
            try {
                StoreErrorAt(currentKey_, UnexpectedFailure());
            } catch (...) {
                CriticalSectionGuard lock(tableLock_);
                table_.RemovePendingKey(currentKey_);
            }
        }
        {
            // The GUI thread reads it under the table lock to decide whether
            // to break.
            CriticalSectionGuard lock(tableLock_);
            currentKey_ = ExpressionKey{};
            // Mostly every start was finished with its value.
            startsOpen = !started_.empty();
        }
        // Posting off must not outlast a broken sum, on either thread.
        SetPosting(true);
    }
    if (startsOpen)
        FinishCalcNotices();
    return evaluated;
}

bool CCalcEngine::EvaluateQueued() {
    // A broken evaluation may have left posting off (inside the body of a
    // sum) and bindings behind; neither may reach this one.
    SetPosting(true);
    // Apart, and only for the automatic type: an empty optional of the
    // record in place would be cleared at every evaluation, its size over.
    std::unique_ptr<AutoExpression> automatic;
    // The started notices, noted under the taking of the lock that fills the
    // slot and posted after it.
    WindowNotices started;
    {
        CriticalSectionGuard lock(tableLock_);
        table_.ClearBindings();
        ParserExpression* front = table_.FrontOfQueue();
        if (front == nullptr)
            return false;
        currentKey_ = front->GetKey();
        if (front->GetNumberType() == NUMBER_TYPE_AUTO) {
            automatic =
                std::make_unique<AutoExpression>(static_cast<const AutoExpression&>(*front));
        } else {
            current_.AssignWithoutValues(*front);
            currentPosition_.reset();
            AddStartedNotices(started, currentKey_.formulaKey, currentKey_.nodeId,
                              current_.GetWindow());
        }
    }
    if (automatic) {
        EvaluateAutomatic(*automatic);
        return true;
    }
    started.PostTo(current_.GetWindow());
    try {
        evaluation_->Evaluate(computingAlone_ ? Evaluation::FirstPass::ComputingWhereSimple
                                              : Evaluation::FirstPass::Checking);
    } catch (SyntaxError& e) {
        NoteFailure(e, false);
        StoreError(e);
    } catch (MathException& e) {
        NoteFailure(e, true);
        StoreError(e);
    } catch (const BreakException& e) {
        ClearBreak();
        if (IsCancellingAll())
            StoreCancelled(e);
    } catch (ParserException& e) {
        NoteFailure(e, false);
        StoreError(e);
    } catch (...) {
        ParserException e = UnexpectedFailure();
        NoteFailure(e, false);
        StoreError(e);
    }
    return true;
}

// --- The automatic number type

void CCalcEngine::NoteFailure(ParserException& error, bool math) {
    if (math && !error.Key().IsNone()) {
        CriticalSectionGuard lock(tableLock_);
        const ParserExpression* definition = table_.FindVariableAt(error.Key());
        if (definition == nullptr)
            definition = table_.FindUnitAt(error.Key());
        if (definition == nullptr)
            definition = table_.FindFunctionAt(error.Key());
        if (definition != nullptr && !definition->GetError().IsNone()) {
            const std::u16string text = MessageOf(definition->GetError());
            if (!text.empty())
                error.AppendText(text);
        }
    }
    CriticalSectionGuard lock(tableLock_);
    current_.SetError(error, evaluation_->GetPosition());
}

void CCalcEngine::EvaluateAutomatic(AutoExpression& automatic) {
    const ExpressionKey key = automatic.GetKey();
    // The attempts in the order of the type codes Real, Integer, Rational,
    // Complex, each with its error and the position where it arose.
    std::array<std::optional<ParserExpression>, 4> attempts;
    NotifyCalcStarted(key.formulaKey, key.nodeId, automatic.GetWindow());
    bool tried = false;
    for (std::int32_t order = 0; order < 4; ++order) {
        const std::int32_t type = settings_->GetResultTypeAtOrder(order);
        if (!settings_->IsResultTypeEnabled(type))
            continue;
        tried = true;
        {
            CriticalSectionGuard lock(tableLock_);
            current_ = automatic.MakeTypedExpression(type);
            currentPosition_.reset();
            if (auto* filed = dynamic_cast<AutoExpression*>(table_.FindResult(key)))
                filed->SetLastType(type);
        }
        try {
            evaluation_->Evaluate();
            return;
        } catch (SyntaxError& e) {
            NoteFailure(e, false);
        } catch (MathException& e) {
            NoteFailure(e, true);
        } catch (const BreakException& e) {
            // A cancel ends the loop: no earlier type's error may replace it.
            ClearBreak();
            if (IsCancellingAll())
                StoreCancelled(e);
            return;
        } catch (ParserException& e) {
            NoteFailure(e, false);
        } catch (...) {
            ParserException e = UnexpectedFailure();
            NoteFailure(e, false);
        }
        CriticalSectionGuard lock(tableLock_);
        attempts[FixedResultIndex(type)] = current_;
    }
    if (!tried) {
        // Settings that enable no type at all: an error of its own, so that
        // the expression leaves the queue instead of being taken again.
        MathException none(err::kNoResultTypeEnabled);
        {
            CriticalSectionGuard lock(tableLock_);
            current_ = automatic;
            current_.SetError(none, 0);
        }
        StoreError(none);
        return;
    }
    ParserException error;
    {
        CriticalSectionGuard lock(tableLock_);
        if (!current_.IsFailed())
            return;
        const ParserExpression* furthest = nullptr;
        for (const auto& attempt : attempts) {
            if (!attempt || attempt->GetErrorPosition() < 0)
                continue;
            if (furthest == nullptr || attempt->GetErrorPosition() > furthest->GetErrorPosition())
                furthest = &*attempt;
        }
        if (furthest != nullptr)
            current_ = *furthest;
        error = current_.GetError();
    }
    StoreError(error);
}

}  // namespace tq
