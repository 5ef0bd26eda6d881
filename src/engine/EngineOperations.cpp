// CCalcEngine: the GUI thread's work beside the worker: filing and
// withdrawing expressions, cancelling, resetting, removing definitions, and
// the copies that outlive the table lock. An operation that must replace or
// remove what the worker evaluates breaks the evaluation first and then waits
// for the evaluation lock; one that holds the table lock only tries it.

#include "engine/CCalcEngine.h"

#include <algorithm>

#include "numbers/ErrorCodes.h"

namespace tq {

namespace {
// The suggestion groups of user functions and of user variables and units.
constexpr std::int32_t kFunctionGroup = 9;
constexpr std::int32_t kValueGroup = 10;
}  // namespace

// Holds the worker back for its scope: no new cycle starts, the running
// evaluation stops at its next check and a debounce starts over. The
// permission comes back on every way out.
class CCalcEngine::WorkerHold {
public:
    explicit WorkerHold(CCalcEngine& engine) : engine_(engine) {
        engine_.runPermission_.Reset();
        engine_.RequestBreak();
        engine_.restartDelay_.Set();
    }
    ~WorkerHold() { engine_.runPermission_.Set(); }
    WorkerHold(const WorkerHold&) = delete;
    WorkerHold& operator=(const WorkerHold&) = delete;

private:
    CCalcEngine& engine_;
};

void CCalcEngine::Submit(const ParserExpression& expression) {
    const ExpressionKey key = expression.GetKey();
    const FormulaWindowRef window = expression.GetWindow();
    {
        CriticalSectionTryGuard evaluation(evaluationLock_);
        if (evaluation.Owns()) {
            // The worker is idle: the debounce starts over and the record is
            // filed under one taking of the table lock.
            CriticalSectionGuard lock(tableLock_);
            RestartDelay();
            table_.AddResultExpression(expression);
            PostFormulaResult(window, key.formulaKey, {});
            queueNotEmpty_.Set();
            return;
        }
    }
    // The worker is busy. Its key is read only now, under the table lock: a
    // key read before the try could name the evaluation before this one, and
    // an old text of this very key would then be stored over the new one.
    // The record is filed under that same taking of the lock: let go in
    // between, the worker could take the old text of this key, and its value
    // would land on the new record as if the new text had been evaluated.
    bool filed = false;
    {
        CriticalSectionGuard lock(tableLock_);
        RestartDelay();
        const bool breakIt = !currentKey_.IsNone() &&
                             (currentKey_ == key || table_.DefinitionAffects(currentKey_, key));
        if (!breakIt) {
            table_.AddResultExpression(expression);
            queueNotEmpty_.Set();
            filed = true;
        }
    }
    if (!filed) {
        WorkerHold hold(*this);
        CriticalSectionGuard evaluation(evaluationLock_);
        CriticalSectionGuard lock(tableLock_);
        table_.RemoveAt(key);
        table_.AddResultExpression(expression);
        queueNotEmpty_.Set();
    }
    PostFormulaResult(window, key.formulaKey, {});
}

void CCalcEngine::RemoveExpression(const ExpressionKey& key) {
    {
        CriticalSectionTryGuard evaluation(evaluationLock_);
        if (evaluation.Owns()) {
            {
                CriticalSectionGuard lock(tableLock_);
                table_.RemoveAt(key);
            }
            queueNotEmpty_.Set();
            return;
        }
    }
    {
        CriticalSectionGuard lock(tableLock_);
        if (currentKey_ != key) {
            table_.RemoveAt(key);
            return;
        }
    }
    WorkerHold hold(*this);
    {
        CriticalSectionGuard lock(tableLock_);
        table_.RemoveAt(key);
    }
    CriticalSectionGuard wait(evaluationLock_);
}

void CCalcEngine::CancelQueued(ExpressionKey key) {
    table_.RemovePendingKey(key);
    ParserExpression* record = table_.FindResult(key);
    if (record == nullptr)
        return;
    ParserException cancelled;
    cancelled.SetCode(err::kCancelled);
    cancelled.SetKey(key);
    record->SetError(cancelled, 0);
    PostFormulaResult(record->GetWindow(), key.formulaKey, {});
}

void CCalcEngine::CancelAll() {
    unitsWanted_.store(0);
    {
        CriticalSectionGuard lock(tableLock_);
        if (valuingUnits_)
            RequestBreak();
    }
    // Every round takes one key out of the pending list, so the loop ends.
    for (;;) {
        ExpressionKey key;
        {
            CriticalSectionGuard lock(tableLock_);
            if (table_.GetPendingKeys().empty())
                return;
            const ParserExpression* front = table_.FrontOfQueue();
            if (front == nullptr) {
                // Only formulas never announced are left.
                CancelQueued(table_.GetPendingKeys().front());
                continue;
            }
            key = front->GetKey();
            SetCancellingAll(true);
        }
        bool idle = false;
        {
            CriticalSectionTryGuard evaluation(evaluationLock_);
            if (evaluation.Owns()) {
                idle = true;
                {
                    CriticalSectionGuard lock(tableLock_);
                    CancelQueued(key);
                }
                SetCancellingAll(false);
            }
        }
        if (idle) {
            queueNotEmpty_.Set();
            continue;
        }
        bool running = false;
        {
            CriticalSectionGuard lock(tableLock_);
            running = currentKey_ == key;
            if (!running)
                CancelQueued(key);
        }
        if (running) {
            // The break ends the evaluation; the worker, seeing the
            // cancel-all flag, stores the cancel error itself.
            WorkerHold hold(*this);
            {
                CriticalSectionGuard lock(tableLock_);
                table_.RemovePendingKey(key);
            }
            CriticalSectionGuard wait(evaluationLock_);
            SetCancellingAll(false);
        }
        SetCancellingAll(false);
    }
}

void CCalcEngine::CancelAndClearBindings() {
    CancelAll();
    CriticalSectionGuard lock(tableLock_);
    table_.ClearBindings();
}

void CCalcEngine::Reset() {
    CancelAll();
    CriticalSectionGuard lock(tableLock_);
    started_.clear();
    table_.RemoveAllButBuiltins();
    // Keys start again in the next document: a copy kept would lend its
    // error mark to a formula that never failed, and a key announced kept
    // would have the worker evaluate a formula nobody has seen, ahead of
    // those shown. The windows announce what they show as they place it.
    table_.ClearFinishedResults();
    table_.SetAnnouncedFormulas({});
    ClearUnitPrecisions();
}

void CCalcEngine::ForgetWindow(const FormulaWindowRef& window) {
    std::vector<std::pair<std::u16string, bool>> defined;
    bool idle = false;
    {
        CriticalSectionTryGuard evaluation(evaluationLock_);
        if (evaluation.Owns()) {
            CriticalSectionGuard lock(tableLock_);
            table_.RemoveAllOf(window, defined);
            current_.Clear();
            ClearUnitPrecisions();
            idle = true;
        }
    }
    if (!idle) {
        // The worker may be reading one of the records: it stops, and they
        // go; the evaluation ends before anything else of the window does.
        WorkerHold hold(*this);
        {
            CriticalSectionGuard lock(tableLock_);
            table_.RemoveAllOf(window, defined);
            ClearUnitPrecisions();
        }
        CriticalSectionGuard wait(evaluationLock_);
    }
    for (const auto& [name, function] : defined)
        RemoveDefinedName(window, name, function ? kFunctionGroup : kValueGroup);
}

void CCalcEngine::RemoveDefinedName(const FormulaWindowRef& window, const std::u16string& name,
                                    std::int32_t group) {
    if (name.empty())
        return;
    catalogue_->RemoveSymbol(name, group);
    window.RemoveSuggestion(name, group);
}

void CCalcEngine::RemoveDefinition(const ExpressionKey& key, bool recalculate) {
    CriticalSectionGuard lock(tableLock_);
    std::u16string name;
    std::int32_t group = kValueGroup;
    FormulaWindowRef window;
    if (const CFunctionExpression* f = table_.FindFunctionAt(key)) {
        name = f->GetNameText();
        group = kFunctionGroup;
        window = f->GetWindow();
    } else if (const CVariableExpression* v = table_.FindVariableAt(key)) {
        name = v->GetNameText();
        window = v->GetWindow();
    } else if (const CVariableExpression* u = table_.FindUnitAt(key)) {
        ClearUnitPrecisions();
        name = u->GetNameText();
        window = u->GetWindow();
    }
    CriticalSectionTryGuard evaluation(evaluationLock_);
    if (!evaluation.Owns()) {
        // The worker reads the definition, or something that uses it: it
        // stops at its next check. Nothing here waits for it.
        const ExpressionKey reading = current_.GetKey();
        if (reading == key || table_.DefinitionAffects(key, reading)) {
            RequestBreak();
            restartDelay_.Set();
        }
    }
    if (recalculate)
        RequestDependentRecalculation(key);
    table_.RemoveAt(key);
    if (evaluation.Owns())
        current_.Clear();
    RemoveDefinedName(window, name, group);
    if (evaluation.Owns())
        queueNotEmpty_.Set();
}

std::vector<CalcService::UserSymbol> CCalcEngine::ListUserSymbols() {
    CriticalSectionGuard lock(tableLock_);
    std::vector<UserSymbol> names;
    for (std::int32_t i = 0; i < table_.GetVariableCount(); ++i) {
        const CVariableExpression& variable = table_.GetVariable(i);
        if (variable.GetKind() != EXPRESSION_BUILTIN_CONSTANT)
            names.push_back({variable.GetNameText(), kValueGroup});
    }
    for (std::int32_t i = 0; i < table_.GetUnitNameCount(); ++i) {
        const std::u16string category = table_.GetUnitName(i);
        for (std::int32_t j = 0; j < table_.GetUnitDefinitionCount(category); ++j) {
            const CVariableExpression& unit = table_.GetUnitDefinition(category, j);
            if (unit.GetKind() != EXPRESSION_BUILTIN_UNIT)
                names.push_back({unit.GetNameText(), kValueGroup});
        }
    }
    for (std::int32_t i = 0; i < table_.GetFunctionCount(); ++i) {
        const CFunctionExpression& function = table_.GetFunction(i);
        if (function.GetKind() != EXPRESSION_BUILTIN_FUNCTION)
            names.push_back({function.GetNameText(), kFunctionGroup});
    }
    return names;
}

bool CCalcEngine::FindBuiltinUnit(std::u16string_view name, CVariableExpression& out) {
    CriticalSectionGuard lock(tableLock_);
    const CVariableExpression* found = table_.FindBuiltinUnitByName(name);
    if (found == nullptr)
        return false;
    out = *found;
    return true;
}

void CCalcEngine::GetDefinitionsOfFormula(std::int32_t formulaKey,
                                          std::vector<std::unique_ptr<ParserExpression>>& out) {
    CriticalSectionGuard lock(tableLock_);
    std::vector<ParserExpression*> found;
    table_.CollectDefinitionsOfFormula(formulaKey, found);
    for (const ParserExpression* record : found)
        out.push_back(record->Clone());
}

std::vector<ExpressionKey> CCalcEngine::ListKeysOf(const FormulaWindowRef& window) {
    std::vector<ExpressionKey> keys;
    {
        CriticalSectionGuard lock(tableLock_);
        table_.CollectKeysOf(window, keys);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

}  // namespace tq
