// CCalcEngine: making the engine, announcing formulas, the locked queries,
// the messages to the windows and the unit-precision lists.

#include <algorithm>
#include <array>
#include <span>

#include "engine/BaseLiteralReaders.h"
#include "engine/BuiltinTable.h"
#include "engine/BuiltinUnitValues.h"
#include "engine/CCalcEngine.h"
#include "engine/EngineMessages.h"
#include "engine/Evaluation.h"
#include "engine/FormulaKeys.h"
#include "numbers/ErrorCodes.h"
#include "numbers/Precision.h"
#include "resources/CStringTable.h"

namespace tq {

// Sets up the shared engine and carries news between its symbol table and the formula windows. The
// first acquisition fills the table with the built-ins and, when asked, starts the worker; later
// ones find that done. The queries take tableLock_ and hand out copies, so no pointer into the
// table outlives the lock. Notices are gathered in a WindowNotices and posted as one batch, while
// started_ remembers which started messages still need their finished one. When a definition
// changes, the formulas that depend on it are first collected without duplicates and then asked to
// recalculate.
CCalcEngine::CCalcEngine(Key) : evaluation_(std::make_unique<Evaluation>(*this)) {}

void CCalcEngine::SetCompactLoopBodies(bool on) {
    evaluation_->SetCompactBodies(on);
}

void CCalcEngine::SetCompiledForms(bool on) {
    evaluation_->SetCompiledForms(on);
}

void CCalcEngine::SetConfirmValues(bool on) {
    evaluation_->SetConfirmValues(on);
}

std::int64_t CCalcEngine::ConfirmingEvaluations() const {
    return evaluation_->ConfirmingEvaluations();
}

std::int64_t CCalcEngine::CheckEvaluations() const {
    return evaluation_->CheckEvaluations();
}

std::int64_t CCalcEngine::CheckDigitsTaken() const {
    return evaluation_->CheckDigitsTaken();
}

void CCalcEngine::SetComputingAlone(bool on) {
    computingAlone_ = on;
}

CCalcEngine* CCalcEngine::Acquire(const FormulaWindowRef& owner) {
    return AcquireEngine(owner, true);
}

CCalcEngine* CCalcEngine::AcquireWithoutWorker(const FormulaWindowRef& owner) {
    return AcquireEngine(owner, false);
}

// The instance lock is held from the lookup to the end of the set-up, so a second thread cannot
// get a half-filled engine. Only the call that finds the engine uninitialised uses its arguments:
// a later caller's owner and startWorker have no effect.
CCalcEngine* CCalcEngine::AcquireEngine(const FormulaWindowRef& owner, bool startWorker) {
    CriticalSectionGuard guard(InstanceLock());
    CCalcEngine* engine = GetInstance();
    if (!engine->initialised_) {
        engine->Init(owner);
        // Started after Init, which resets the stop and break flags and fills the table without a
        // lock; a worker running earlier would race with both. The thread holds a plain pointer,
        // so the engine has to outlive it.
        if (startWorker)
            engine->worker_ = Thread([engine] { engine->ThreadProc(); });
    }
    return engine;
}

void CCalcEngine::Init(const FormulaWindowRef& owner) {
    initialised_ = true;
    owner_ = owner;
    breakFlag_.store(0);
    cancelAll_.store(0);
    stop_.store(0);
    posting_.store(1);
    currentKey_ = ExpressionKey{};

    EngineBuiltins routines;
    routines.real.unitValue = BuiltinUnitValueReal;
    routines.rational.unitValue = BuiltinUnitValueRational;
    routines.complex.unitValue = BuiltinUnitValueComplex;
    routines.integer.binary = ReadBinaryLiteral;
    routines.integer.octal = ReadOctalLiteral;
    routines.integer.decimal = ReadDecimalLiteral;
    routines.integer.hex = ReadHexLiteral;
    // The argument only carries a type: sum(Real()) ignores the number and returns a routine that
    // runs SumOrProduct<Real>(false). The inner lambda captures nothing, so the routine depends on
    // no local of Init.
    auto sum = [](auto number) {
        using Number = decltype(number);
        return [](Evaluation& e) { return e.SumOrProduct<Number>(false); };
    };
    auto product = [](auto number) {
        using Number = decltype(number);
        return [](Evaluation& e) { return e.SumOrProduct<Number>(true); };
    };
    routines.real.sum = sum(Real());
    routines.real.product = product(Real());
    routines.integer.sum = sum(Integer());
    routines.integer.product = product(Integer());
    routines.rational.sum = sum(Rational());
    routines.rational.product = product(Rational());
    routines.complex.sum = sum(Complex());
    routines.complex.product = product(Complex());
    // The integral and the derivative are set for Real alone, while unitOfCategory is set for
    // Real, Rational and Complex but not Integer.
    routines.real.integral = [](Evaluation& e) { return e.Integral(); };
    routines.real.derivative = [](Evaluation& e) { return e.Derivative(); };
    routines.real.unitOfCategory = [](Evaluation& e) { return e.UnitOfCategory<Real>(); };
    routines.rational.unitOfCategory = [](Evaluation& e) { return e.UnitOfCategory<Rational>(); };
    routines.complex.unitOfCategory = [](Evaluation& e) { return e.UnitOfCategory<Complex>(); };
    StringTableRef strings;
    // No table lock: no other thread reaches the table before Init returns
    // (the worker starts after it), and taking it inside the instance lock
    // would reverse the order of the nodes that take references under it.
    RegisterBuiltins(table_, owner_, *strings, routines);
}

ParserExpression CCalcEngine::GetCurrentExpression() {
    CriticalSectionGuard lock(tableLock_);
    // The returned copy is made before the guard is destroyed, so another thread cannot change
    // current_ halfway through it.
    return current_;
}

void CCalcEngine::SetCurrentExpression(const ParserExpression& expression) {
    CriticalSectionGuard lock(tableLock_);
    current_.AssignWithoutValues(expression);
    // The position belonged to the expression just replaced, so it goes in the same locked step;
    // otherwise a reader could pair the new expression with the old position.
    currentPosition_.reset();
}

void CCalcEngine::ExchangeCurrentExpression(ParserExpression& expression, std::int32_t position) {
    CriticalSectionGuard lock(tableLock_);
    // The caller gets the former current expression back in its own argument, and the position
    // changes under the same lock so that the two stay a pair.
    std::swap(current_, expression);
    currentPosition_ = position;
}

// --- Work

void CCalcEngine::AnnounceFormulas(const std::vector<std::int32_t>& formulaKeys) {
    {
        // The keys are filed before the event is set, so a woken worker finds them. The inner
        // block ends the lock first, so that the worker does not wake only to wait for it.
        CriticalSectionGuard lock(tableLock_);
        table_.AddAnnouncedFormulas(formulaKeys);
    }
    queueNotEmpty_.Set();
}

// --- Queries

std::int32_t CCalcEngine::GetPendingCount() {
    CriticalSectionGuard lock(tableLock_);
    return static_cast<std::int32_t>(table_.GetRunnableQueue().size());
}

bool CCalcEngine::HasResult(std::int32_t formulaKey) {
    CriticalSectionGuard lock(tableLock_);
    return table_.HasResultValue(formulaKey);
}

// The pattern of the copying queries: the pointer found is valid only under the lock, so the
// record is copied before returning. On false, out keeps what it held.
bool CCalcEngine::GetResult(const ExpressionKey& key, ParserExpression& out) {
    CriticalSectionGuard lock(tableLock_);
    const ParserExpression* found = table_.FindResult(key);
    if (found == nullptr)
        return false;
    out = *found;
    return true;
}

bool CCalcEngine::GetAutoResult(const ExpressionKey& key, AutoExpression& out) {
    CriticalSectionGuard lock(tableLock_);
    // The cast gives null both when nothing is filed under the key and when the result there is
    // not an AutoExpression, so one test covers the two cases.
    const auto* found = dynamic_cast<const AutoExpression*>(table_.FindResult(key));
    if (found == nullptr)
        return false;
    out = *found;
    return true;
}

// Differs from GetResult in the lookup alone: it asks the table for the finished result under the
// key, not for the result filed there.
bool CCalcEngine::GetLastResult(const ExpressionKey& key, ParserExpression& out) {
    CriticalSectionGuard lock(tableLock_);
    const ParserExpression* found = table_.FindFinishedResult(key);
    if (found == nullptr)
        return false;
    out = *found;
    return true;
}

bool CCalcEngine::GetVariableDefinition(const ExpressionKey& key, CVariableExpression& out) {
    CriticalSectionGuard lock(tableLock_);
    const CVariableExpression* found = table_.FindVariableAt(key);
    if (found == nullptr)
        return false;
    out = *found;
    return true;
}

bool CCalcEngine::GetUnitDefinition(const ExpressionKey& key, CVariableExpression& out) {
    CriticalSectionGuard lock(tableLock_);
    const CVariableExpression* found = table_.FindUnitAt(key);
    if (found == nullptr)
        return false;
    out = *found;
    return true;
}

bool CCalcEngine::GetFunctionDefinition(const ExpressionKey& key, CFunctionExpression& out) {
    CriticalSectionGuard lock(tableLock_);
    const CFunctionExpression* found = table_.FindFunctionAt(key);
    if (found == nullptr)
        return false;
    out = *found;
    return true;
}

bool CCalcEngine::IsFunctionName(std::u16string_view name, std::int32_t position) {
    CriticalSectionGuard lock(tableLock_);
    return table_.IsFunctionName(name, position);
}

bool CCalcEngine::IsVariableName(std::u16string_view name, std::int32_t position) {
    CriticalSectionGuard lock(tableLock_);
    return table_.IsVariableName(name, position);
}

bool CCalcEngine::IsUnitName(std::u16string_view name, std::int32_t position) {
    CriticalSectionGuard lock(tableLock_);
    return table_.IsUnitName(name, position);
}

// --- Messages

void CCalcEngine::PostTo(const FormulaWindowRef& window, WindowMessageId message,
                         std::int32_t formulaKey, std::int64_t lParam) {
    // The key is widened with its sign, so a negative key such as -2 comes back as -2 when the
    // receiver narrows the parameter to 32 bits.
    window.Post(message, static_cast<WParam>(static_cast<std::int64_t>(formulaKey)),
                static_cast<LParam>(lParam));
}

// Messages keep the order in which they are added, and the window gets them in that order. The
// room is not checked here, so callers must keep their batches small: a started or stored
// notification adds at most two.
void CCalcEngine::WindowNotices::Add(WindowMessageId message, std::int32_t formulaKey,
                                     std::int64_t lParam) {
    messages_[count_++] = {message, static_cast<WParam>(static_cast<std::int64_t>(formulaKey)),
                           static_cast<LParam>(lParam)};
}

// Posts nothing for an empty batch. The batch is not emptied by posting, so a second call would
// send the same messages again.
void CCalcEngine::WindowNotices::PostTo(const FormulaWindowRef& window) const {
    if (count_ > 0)
        window.Post(std::span(messages_.data(), count_));
}

void CCalcEngine::AddFormulaResult(WindowNotices& notices, std::int32_t formulaKey,
                                   FormulaResultNotice notice) const {
    // Result notices are dropped while posting is off, for negative keys and for silent keys.
    // Callers rely on this and add them without testing first.
    if (!IsPosting() || formulaKey < 0 || IsSilentFormulaKey(formulaKey))
        return;
    notices.Add(WM_FORMULA_RESULT, formulaKey, EncodeFormulaResult(notice));
}

// Keeps started and finished messages paired through started_, where window, formula and node
// together identify an entry. Starting the same node twice sends one message, and finishing one
// that was never announced sends none. It takes no lock itself, so the caller must hold
// tableLock_.
void CCalcEngine::AddCalcState(WindowNotices& notices, const FormulaWindowRef& window,
                               std::int32_t formulaKey, std::int32_t nodeId, bool started) {
    auto it = std::find_if(started_.begin(), started_.end(), [&](const StartedNotice& s) {
        return s.window == window && s.formulaKey == formulaKey && s.nodeId == nodeId;
    });
    if (started) {
        if (it != started_.end())
            return;
        notices.Add(WM_FORMULA_CALC_STARTED, formulaKey, nodeId);
        started_.push_back({window, formulaKey, nodeId});
    } else if (IsPosting() && it != started_.end()) {
        notices.Add(WM_FORMULA_CALC_FINISHED, formulaKey, nodeId);
        started_.erase(it);
    }
}

void CCalcEngine::PostFormulaResult(const FormulaWindowRef& window, std::int32_t formulaKey,
                                    FormulaResultNotice notice) {
    WindowNotices notices;
    AddFormulaResult(notices, formulaKey, notice);
    notices.PostTo(window);
}

void CCalcEngine::NoteCalcState(const FormulaWindowRef& window, std::int32_t formulaKey,
                                std::int32_t nodeId, bool started) {
    // Tested before the lock, since a silent key needs nothing from the table. For other keys the
    // post happens inside the lock, unlike in NotifyCalcStarted.
    if (IsSilentFormulaKey(formulaKey))
        return;
    CriticalSectionGuard lock(tableLock_);
    WindowNotices notices;
    AddCalcState(notices, window, formulaKey, nodeId, started);
    notices.PostTo(window);
}

void CCalcEngine::NotifyCalcStarted(std::int32_t formulaKey, std::int32_t nodeId,
                                    const FormulaWindowRef& window) {
    // Node -1 stands for no node to report: neither the started notice nor the result notice goes
    // out.
    if (nodeId == -1)
        return;
    // The started notice and the result notice reach the window together,
    // after the table lock: the window may look at the table meanwhile. Only
    // this thread posts the notices of an evaluation, so none overtakes them.
    WindowNotices notices;
    if (window && !IsSilentFormulaKey(formulaKey)) {
        CriticalSectionGuard lock(tableLock_);
        AddCalcState(notices, window, formulaKey, nodeId, true);
    }
    AddFormulaResult(notices, formulaKey, {});
    notices.PostTo(window);
}

// The counterpart of NotifyCalcStarted for a caller that already holds tableLock_: it makes the
// same notices but neither locks nor posts, so the caller must post the batch.
void CCalcEngine::AddStartedNotices(WindowNotices& notices, std::int32_t formulaKey,
                                    std::int32_t nodeId, const FormulaWindowRef& window) {
    if (nodeId == -1)
        return;
    if (window && !IsSilentFormulaKey(formulaKey))
        AddCalcState(notices, window, formulaKey, nodeId, true);
    AddFormulaResult(notices, formulaKey, {});
}

// Starts with an empty batch. The overload below can be given one that already holds notices,
// which then reach the window ahead of these in the same post.
void CCalcEngine::NoteStored(const FormulaWindowRef& window, std::int32_t formulaKey,
                             std::int32_t nodeId, FinishedNotice finished) {
    WindowNotices notices;
    NoteStored(window, formulaKey, nodeId, finished, notices);
}

void CCalcEngine::NoteStored(const FormulaWindowRef& window, std::int32_t formulaKey,
                             std::int32_t nodeId, FinishedNotice finished, WindowNotices& notices) {
    // Left keeps the started entry open, while Before and After choose the side of the result on
    // which the finished message goes. With After, for instance, the window gets the result first
    // and then the finished message. Since started_ may change here, the caller must hold
    // tableLock_.
    const bool finishes = finished != FinishedNotice::Left && !IsSilentFormulaKey(formulaKey);
    if (finishes && finished == FinishedNotice::Before)
        AddCalcState(notices, window, formulaKey, nodeId, false);
    AddFormulaResult(notices, formulaKey, {.stored = true});
    if (finishes && finished == FinishedNotice::After)
        AddCalcState(notices, window, formulaKey, nodeId, false);
    notices.PostTo(window);
}

// Ends every open started notice, whether or not posting is on. The lock is held throughout
// because window points into started_, which must not change before the last batch is out.
void CCalcEngine::FinishCalcNotices() {
    CriticalSectionGuard lock(tableLock_);
    // Those of one window in a row (a result and the definitions it
    // evaluated) go in one post.
    std::array<WindowMessage, 8> batch;
    std::size_t count = 0;
    const FormulaWindowRef* window = nullptr;
    auto post = [&] {
        if (count > 0)
            window->Post(std::span(batch.data(), count));
        count = 0;
    };
    for (const StartedNotice& s : started_) {
        // The full or foreign batch is sent before window moves on, as post uses the window of the
        // messages gathered so far. Ten entries of one window go as 8 and 2; entries for windows
        // A, A, B, A make three posts, since only neighbours are joined.
        if (count == batch.size() || (window != nullptr && !(*window == s.window)))
            post();
        window = &s.window;
        batch[count++] = {WM_FORMULA_CALC_FINISHED,
                          static_cast<WParam>(static_cast<std::int64_t>(s.formulaKey)),
                          static_cast<LParam>(s.nodeId)};
    }
    // Sends the last, partly filled batch. It must come before the clear, which would leave window
    // dangling.
    post();
    started_.clear();
}

// Must run while the definition is still filed, because its name and position are read from the
// table; once it is removed nothing is collected. No lock is taken here, so the caller must hold
// tableLock_. Collecting everything before posting gives a formula one request even when it
// depends in several ways.
void CCalcEngine::RequestDependentRecalculation(const ExpressionKey& key) {
    AffectedFormulas affected;
    CollectDependentFormulas(key, affected);
    for (const auto& [w, formulaKey] : affected)
        PostFormulaResult(w, formulaKey, {.recalculate = true});
}

void CCalcEngine::AffectedFormulas::Add(const FormulaWindowRef& window, std::int32_t formulaKey) {
    // byKey_ maps a formula key to indexes in list_, so only entries with the same key are
    // compared. Adding (A, 5), (B, 5) and (A, 5) again leaves two entries, with byKey_[5] holding
    // 0 and 1. The list keeps the order of first adding, which is the order of the requests.
    std::vector<std::size_t>& listed = byKey_[formulaKey];
    for (std::size_t i : listed) {
        if (list_[i].first == window)
            return;
    }
    listed.push_back(list_.size());
    list_.emplace_back(window, formulaKey);
}

void CCalcEngine::CollectDependentFormulas(const ExpressionKey& key, AffectedFormulas& affected) {
    // Keys from this bound upwards belong to no document formula, so their definitions ask nobody
    // to recalculate.
    if (key.formulaKey >= kFirstNonDocumentFormulaKey)
        return;
    const ParserExpression* definition = nullptr;
    std::u16string name;
    bool isFunction = false;
    bool isUnit = false;
    std::vector<std::u16string> unitUses;
    // The lookups run in the order variable, function, unit, and the first hit decides which rules
    // apply. The names a unit uses are needed only in its own case.
    if (CVariableExpression* v = table_.FindVariableAt(key)) {
        definition = v;
        name = v->GetNameText();
    } else if (CFunctionExpression* f = table_.FindFunctionAt(key)) {
        definition = f;
        name = f->GetNameText();
        isFunction = true;
    } else if (CVariableExpression* u = table_.FindUnitAt(key)) {
        definition = u;
        name = u->GetNameText();
        isUnit = true;
        unitUses = u->GetNamesUsed();
    }
    if (definition == nullptr || name.empty())
        return;
    const std::int32_t position = definition->GetFormulaPosition();
    // A unit reaches results by two ways: those that depend on a name used in its definition, and
    // those below it, whose display it may change. Definitions are not walked for a unit.
    if (isUnit) {
        for (const std::u16string& used : unitUses)
            NoteResultsUsing(used, position, affected);
        NoteResultsBelowUnit(key, definition->GetWindow(), affected);
        return;
    }
    NoteResultsUsing(name, position, affected);
    NoteDefinitionsUsing(key, name, position, isFunction, affected);
}

// Only the records the table lists as users of the name, or named so, are
// looked at, in list order: the walk costs what the definition's dependants
// are, not the document.
void CCalcEngine::NoteResultsUsing(std::u16string_view used, std::int32_t position,
                                   AffectedFormulas& affected) {
    std::vector<std::int32_t> at;
    table_.CollectResultsUsing(used, at);
    for (std::int32_t i : at) {
        ParserExpression& r = table_.GetResultAt(i);
        // A result above the definition never depends on it.
        if (r.GetFormulaPosition() < position)
            continue;
        if (table_.DependsOn(used, position, r.GetKey()))
            affected.Add(r.GetWindow(), r.GetKey().formulaKey);
    }
}

// The user definitions that use the name, or below it take it again.
void CCalcEngine::NoteDefinitionsUsing(const ExpressionKey& key, const std::u16string& name,
                                       std::int32_t position, bool isFunction,
                                       AffectedFormulas& affected) {
    std::vector<std::int32_t> at;
    auto noteVariables = [&] {
        // The index list is shared by both passes, so it is emptied before each one; indexes left
        // from the other pass would be read against the wrong table.
        at.clear();
        table_.CollectVariablesUsingOrNamed(name, at);
        for (std::int32_t i : at) {
            CVariableExpression& v = table_.GetVariable(i);
            if (v.GetKind() != EXPRESSION_USER_VARIABLE)
                continue;
            // For a function, a variable counts if it uses the name at any position, or if it
            // takes the same name further down. For a variable, only other variables strictly
            // below that use it count: with a at position 3, b := a + 1 counts at position 5 but
            // not at 2.
            const bool uses =
                isFunction
                    ? v.UsesName(name) || (v.GetFormulaPosition() > position && v.HasName(name))
                    : v.GetKey() != key && v.GetFormulaPosition() > position && v.UsesName(name);
            if (uses)
                affected.Add(v.GetWindow(), v.GetKey().formulaKey);
        }
    };
    auto noteFunctions = [&] {
        at.clear();
        table_.CollectFunctionsUsingOrNamed(name, at);
        for (std::int32_t i : at) {
            CFunctionExpression& f = table_.GetFunction(i);
            // A user function that calls itself would otherwise be listed as its own dependant and
            // be asked to recalculate because of its own change.
            if (isFunction && f.GetKey() == key && f.GetKind() == EXPRESSION_USER_FUNCTION)
                continue;
            if (f.UsesName(name) || (f.GetFormulaPosition() > position && f.HasName(name)))
                affected.Add(f.GetWindow(), f.GetKey().formulaKey);
        }
    };
    // The order in which each is listed is the order of recalculation.
    if (isFunction) {
        noteFunctions();
        noteVariables();
    } else {
        noteVariables();
        noteFunctions();
    }
}

// Every result below a unit may show its values in it.
void CCalcEngine::NoteResultsBelowUnit(const ExpressionKey& key, const FormulaWindowRef& window,
                                       AffectedFormulas& affected) {
    std::int32_t unitIndex = -1;
    // When the window does not know the unit's formula the index stays -1, and the comparison
    // below then takes in every result with an index of 0 or more.
    if (!window.GetFormulaIndex(key.formulaKey, unitIndex))
        unitIndex = -1;
    const std::int32_t results = table_.GetResultCount();
    for (std::int32_t i = 0; i < results; ++i) {
        ParserExpression& r = table_.GetResultAt(i);
        std::int32_t index = 0;
        // A result whose formula has no index is included too, so uncertainty costs an extra
        // recalculation and not a stale display. With the unit at index 4, results from index 5 on
        // are taken, but not those of formula 4 itself.
        if (!r.GetWindow().GetFormulaIndex(r.GetKey().formulaKey, index) || index > unitIndex)
            affected.Add(r.GetWindow(), r.GetKey().formulaKey);
    }
}

// --- Unit precisions

std::vector<std::int32_t>& CCalcEngine::UnitPrecisions(NumberType numberType) {
    // The lists are indexed by the distance from NUMBER_TYPE_REAL, so Real uses slot 0. The index
    // is not checked: the type must be one that has a slot.
    return unitPrecisions_[static_cast<std::size_t>(numberType - NUMBER_TYPE_REAL)];
}

const std::vector<std::int32_t>& CCalcEngine::UnitPrecisions(NumberType numberType) const {
    return unitPrecisions_[static_cast<std::size_t>(numberType - NUMBER_TYPE_REAL)];
}

void CCalcEngine::NoteUnitPrecision(NumberType numberType, std::int32_t precision) {
    std::vector<std::int32_t>& list = UnitPrecisions(numberType);
    // Each precision is kept once per number type, in the order first noted, so noting it again
    // changes nothing.
    if (std::find(list.begin(), list.end(), precision) == list.end())
        list.push_back(precision);
}

bool CCalcEngine::IsUnitPrecisionMissing(NumberType numberType, std::int32_t precision) const {
    const std::vector<std::int32_t>& list = UnitPrecisions(numberType);
    return std::find(list.begin(), list.end(), precision) == list.end();
}

void CCalcEngine::ClearUnitPrecisions() {
    for (auto& list : unitPrecisions_)
        list.clear();
    // The generation goes up even if the lists were already empty, so a number remembered from
    // before the clearing no longer matches.
    ++unitGeneration_;
}

}  // namespace tq
