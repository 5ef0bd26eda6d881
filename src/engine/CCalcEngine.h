#pragma once
// The calculation engine: the one process-wide evaluator of every formula
// window's expressions. It owns the symbol table, the current-expression
// slot, the one evaluation that may run (see Evaluation), the two locks and
// the three events of the worker protocol, and it tells the windows what
// happened by posted messages.
//
// Lock order: a window's lock, then the evaluation lock, then the table lock.
// Whoever holds the table lock never waits for the evaluation lock. The
// evaluation belongs to the holder of the evaluation lock; the
// current-expression slot is also read by the GUI thread and is replaced only
// under the table lock.
//
// The formula model and the windows see it only as its CalcService.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "catalogue/CNodeSymbols.h"
#include "engine/AutoExpression.h"
#include "engine/CFunctionExpression.h"
#include "engine/CSymbolTable.h"
#include "engine/CVariableExpression.h"
#include "engine/CalcService.h"
#include "engine/EngineMessages.h"
#include "engine/ParserExpression.h"
#include "platform/CriticalSection.h"
#include "platform/InstanceRef.h"
#include "platform/ManualResetEvent.h"
#include "platform/SharedInstance.h"
#include "platform/Thread.h"
#include "settings/CSettings.h"

namespace tq {

class Evaluation;

class CCalcEngine final : public SharedInstance<CCalcEngine>, public CalcService {
public:
    explicit CCalcEngine(Key);
    // Cancels and resets everything, then stops and joins the worker.
    ~CCalcEngine();

    // The engine, made and initialised with `owner` (the owner of every
    // built-in) by the first call, which starts its worker; adds a
    // reference. Release drops it; the last Release stops the worker.
    static CCalcEngine* Acquire(const FormulaWindowRef& owner);

    CriticalSection& TableLock() { return tableLock_; }
    CriticalSection& EvaluationLock() { return evaluationLock_; }
    // Only under the table lock.
    CSymbolTable& Table() { return table_; }
    const FormulaWindowRef& Owner() const { return owner_; }

    // --- The GUI thread's side (see CalcService).
    void Submit(const ParserExpression& expression) override;
    void SetFilingDocument(bool filing) override { filingDocument_.store(filing); }
    void AnnounceFormulas(const std::vector<std::int32_t>& formulaKeys) override;
    void RemoveExpression(const ExpressionKey& key) override;
    void CancelAll() override;
    void ForgetWindow(const FormulaWindowRef& window) override;
    void Reset() override;
    void DefineSymbol(const ParserExpression& head, const CVariableExpression& definition) override;
    void RemoveDefinition(const ExpressionKey& key, bool recalculate) override;
    void RecomputeBuiltinUnits() override;
    void ValueUserUnits() override;
    std::vector<UserSymbol> ListUserSymbols() override;
    bool IsFunctionName(std::u16string_view name, std::int32_t position) override;
    bool IsVariableName(std::u16string_view name, std::int32_t position) override;
    bool IsUnitName(std::u16string_view name, std::int32_t position) override;
    std::int32_t GetPendingCount() override;
    bool HasResult(std::int32_t formulaKey) override;
    bool GetResult(const ExpressionKey& key, ParserExpression& out) override;
    bool GetAutoResult(const ExpressionKey& key, AutoExpression& out) override;
    bool GetLastResult(const ExpressionKey& key, ParserExpression& out) override;
    bool GetVariableDefinition(const ExpressionKey& key, CVariableExpression& out) override;
    bool GetUnitDefinition(const ExpressionKey& key, CVariableExpression& out) override;
    bool GetFunctionDefinition(const ExpressionKey& key, CFunctionExpression& out) override;
    bool FindBuiltinUnit(std::u16string_view name, CVariableExpression& out) override;
    void GetDefinitionsOfFormula(std::int32_t formulaKey,
                                 std::vector<std::unique_ptr<ParserExpression>>& out) override;
    std::vector<ExpressionKey> ListKeysOf(const FormulaWindowRef& window) override;

    // One evaluation of the front of the runnable queue, under the
    // evaluation lock, with every failure stored as its error; false when
    // none is runnable. The body of one worker cycle.
    bool EvaluateFrontOfQueue();
    // Whether Real sums, products and integrals read their body once into a
    // compact form (on from the start). Off, the grammar reads every term:
    // the reference the compact form is held to. Not while an evaluation runs.
    void SetCompactLoopBodies(bool on);
    // Whether an Integer or Rational text of literals, operators and
    // brackets is computed from its compiled form after its first reading
    // (on from the start). Off, the grammar reads it every time: the
    // reference the form is held to. Not while an evaluation runs.
    void SetCompiledForms(bool on);
    // Whether a Real or Complex value is evaluated again at a higher
    // precision before it is stored (on from the start, and always on in the
    // program). Off only to time the first evaluation alone: a value may then
    // keep digits it does not hold. Not while an evaluation runs.
    void SetConfirmValues(bool on);
    // How many Real or Complex values so far were evaluated a second time,
    // their first evaluation's error bound not vouching for them.
    std::int64_t ConfirmingEvaluations() const;
    // How many evaluations at a higher precision the check ran so far, the
    // first evaluations not counted.
    std::int64_t CheckEvaluations() const;
    // The digits those evaluations ran at so far, summed: what the check
    // cost, told without a clock.
    std::int64_t CheckDigitsTaken() const;
    // Whether a simple result may take the computing pass alone (on from the
    // start; see Evaluation::Evaluate). Off, every result takes both passes:
    // the reference the shortcut is held to. Not while an evaluation runs.
    void SetComputingAlone(bool on);

    // --- Life cycle and work beside the worker (GUI thread).
    // As Acquire, but a newly made engine gets no worker: whoever holds it
    // runs EvaluateFrontOfQueue itself (tests and benchmarks of evaluation).
    static CCalcEngine* AcquireWithoutWorker(const FormulaWindowRef& owner);
    // CancelAll, then drops every temporary binding left in the table.
    void CancelAndClearBindings();

    // --- Messages.
    // WM_FORMULA_RESULT with the notice, when posting is on and the key is a
    // shown formula's (0 or above, not an include file's).
    void PostFormulaResult(const FormulaWindowRef& window, std::int32_t formulaKey,
                           FormulaResultNotice notice);
    // Started: WM_FORMULA_CALC_STARTED once per (window, key, node) until it
    // finishes. Finished: WM_FORMULA_CALC_FINISHED when posting is on and the
    // start was noted.
    void NoteCalcState(const FormulaWindowRef& window, std::int32_t formulaKey, std::int32_t nodeId,
                       bool started);
    void NotifyCalcStarted(std::int32_t formulaKey, std::int32_t nodeId,
                           const FormulaWindowRef& window);
    // The messages one step tells one window (at most four), posted in their
    // order under one check of the window.
    class WindowNotices {
    public:
        void Add(WindowMessageId message, std::int32_t formulaKey, std::int64_t lParam);
        void PostTo(const FormulaWindowRef& window) const;

    private:
        std::array<WindowMessage, 4> messages_{};
        std::size_t count_ = 0;
    };
    // NotifyCalcStarted's notices into `notices`, for a caller that holds the
    // table lock and posts them after it, or with NoteStored's.
    void AddStartedNotices(WindowNotices& notices, std::int32_t formulaKey, std::int32_t nodeId,
                           const FormulaWindowRef& window);
    // Where the finished notice of a stored value goes: left to
    // FinishCalcNotices, or posted with the stored notice, before or after it.
    enum class FinishedNotice { Left, Before, After };
    // A value of (window, key, node) was stored: WM_FORMULA_RESULT "stored"
    // with the finished notice where `finished` puts it (as NoteCalcState),
    // posted together, after those already in `notices` (for the same
    // window). The caller holds the table lock.
    void NoteStored(const FormulaWindowRef& window, std::int32_t formulaKey, std::int32_t nodeId,
                    FinishedNotice finished, WindowNotices& notices);
    void NoteStored(const FormulaWindowRef& window, std::int32_t formulaKey, std::int32_t nodeId,
                    FinishedNotice finished);
    // The finished notice of every start still open, whatever the posting flag.
    void FinishCalcNotices();

    // --- Error stores (see the worker protocol).
    // The error of the current expression, on its filed result.
    void StoreError(const ParserException& error);
    // The same for the result at `key`, at the position it already carries.
    void StoreErrorAt(const ExpressionKey& key, const ParserException& error);
    // On the definition that is the current expression.
    void StoreDefinitionError(const ParserException& error, std::int32_t position);
    // Error 297 on every started evaluation and on the current expression.
    void StoreCancelled(ParserException error);

    // --- Flags both threads use without a lock.
    void RequestBreak() { breakFlag_.store(1); }
    void ClearBreak() { breakFlag_.store(0); }
    bool IsBreakRequested() const { return breakFlag_.load() != 0; }
    bool IsCancellingAll() const { return cancelAll_.load() != 0; }
    void SetCancellingAll(bool on) { cancelAll_.store(on ? 1 : 0); }
    void SetPosting(bool on) { posting_.store(on ? 1 : 0); }
    // Off while a sum, product or integral runs.
    bool IsPosting() const { return posting_.load() != 0; }

    // --- Working precisions at which the user units have values, per
    // number type; under the table lock.
    bool IsUnitPrecisionMissing(NumberType numberType, std::int32_t precision) const;
    void NoteUnitPrecision(NumberType numberType, std::int32_t precision);
    // Counts the emptyings of the lists (a unit defined or removed), so that
    // a pass that overlapped one does not note its precision.
    std::uint64_t GetUnitGeneration() const { return unitGeneration_; }
    void ClearUnitPrecisions();

    // --- The current-expression slot.
    const ExpressionKey& GetCurrentKey() const { return currentKey_; }
    // Whether a submission asked the debounce to start over since the
    // worker last looked (a test reads it on an engine without a worker).
    bool TakeDelayRestart() {
        const bool asked =
            restartDelay_.Wait(std::chrono::milliseconds(0)) == WaitResult::Signalled;
        restartDelay_.Reset();
        return asked;
    }
    // A copy, under the table lock.
    ParserExpression GetCurrentExpression();
    // The slot itself, for the evaluation's thread, which alone replaces it.
    const ParserExpression& CurrentExpression() const { return current_; }
    // The formula position of the current expression, asked of its window
    // once per filling of the slot, at the first need: most expressions name
    // nothing whose visibility it decides. The evaluation's thread only.
    std::int32_t GetCurrentPosition() const {
        if (!currentPosition_)
            currentPosition_ = current_.GetFormulaPosition();
        return *currentPosition_;
    }
    // Replaces the slot under the table lock; the slot keeps no values.
    void SetCurrentExpression(const ParserExpression& expression);
    // Exchanges the slot with `expression`, under the table lock, and sets
    // the slot's position: a definition's evaluation enters and leaves it
    // without copies.
    void ExchangeCurrentExpression(ParserExpression& expression, std::int32_t position);
    // BreakException when a break was asked for. Inline: the grammar asks
    // at every token.
    void BreakTest() const {
        if (breakFlag_.load(std::memory_order_relaxed) != 0)
            throw BreakException();
    }

private:
    friend SharedInstance<CCalcEngine>;

    void Init(const FormulaWindowRef& owner);
    // Asks the windows of every formula that uses the definition at `key`
    // to calculate it again. The caller holds the table lock.
    void RequestDependentRecalculation(const ExpressionKey& key);
    void OnLastRelease() {}
    static CCalcEngine* AcquireEngine(const FormulaWindowRef& owner, bool startWorker);

    // The worker and the break protocol.
    class WorkerHold;
    void ThreadProc();
    // Waits until AutoCalcDelay passes without a submission.
    void Debounce();
    bool HasRunnableWork();
    // The asked valuation of the user units, under the evaluation lock; its
    // notice follows whether it ended or was broken.
    void ValueUserUnitsNow();
    void StopWorker();
    // Picks the front of the queue and evaluates it, storing its failures;
    // false when none is runnable.
    bool EvaluateQueued();
    // The failure being handled, when it is none of the engine's own:
    // lack of memory, or anything else as a failed calculation.
    static ParserException UnexpectedFailure();
    // Error 297 on a queued record, with lParam 0. The table lock is held.
    // By value: the key named may be the queue's own, which this takes out.
    void CancelQueued(ExpressionKey key);
    void RemoveDefinedName(const FormulaWindowRef& window, const std::u16string& name,
                           std::int32_t group);

    std::unique_ptr<UnitFormSource<Real>> MakeUnitFormSourceOf(std::type_identity<Real>) override;
    std::unique_ptr<UnitFormSource<Integer>> MakeUnitFormSourceOf(
        std::type_identity<Integer>) override;
    std::unique_ptr<UnitFormSource<Rational>> MakeUnitFormSourceOf(
        std::type_identity<Rational>) override;
    std::unique_ptr<UnitFormSource<Complex>> MakeUnitFormSourceOf(
        std::type_identity<Complex>) override;
    // The unit-precision list of the number type.
    std::vector<std::int32_t>& UnitPrecisions(NumberType numberType);
    const std::vector<std::int32_t>& UnitPrecisions(NumberType numberType) const;
    // The automatic number type: each enabled type in the order of the
    // settings until one succeeds; else the error that came furthest. The
    // record is the worker's own copy, which each attempt marks with its type.
    void EvaluateAutomatic(AutoExpression& automatic);
    // The failure on the current-expression slot at the tokenizer position;
    // a failed definition named by its key adds its own message.
    void NoteFailure(ParserException& error, bool math);

    void PostTo(const FormulaWindowRef& window, WindowMessageId message, std::int32_t formulaKey,
                std::int64_t lParam);
    // WM_FORMULA_RESULT when PostFormulaResult would post it.
    void AddFormulaResult(WindowNotices& notices, std::int32_t formulaKey,
                          FormulaResultNotice notice) const;
    // NoteCalcState's notice into `notices`; the table lock is held.
    void AddCalcState(WindowNotices& notices, const FormulaWindowRef& window,
                      std::int32_t formulaKey, std::int32_t nodeId, bool started);

    // Services and locks.
    SettingsRef settings_;
    NodeSymbolsRef catalogue_;
    FormulaWindowRef owner_;
    bool initialised_ = false;
    CriticalSection tableLock_;
    CriticalSection evaluationLock_;
    ManualResetEvent queueNotEmpty_{false};
    ManualResetEvent runPermission_{true};
    ManualResetEvent restartDelay_{true};
    // Set by the GUI thread around a document's filing: no restart then.
    std::atomic<bool> filingDocument_{false};
    void RestartDelay() {
        if (!filingDocument_.load())
            restartDelay_.Set();
    }
    std::atomic<std::int32_t> breakFlag_{0};
    std::atomic<std::int32_t> cancelAll_{0};
    std::atomic<std::int32_t> stop_{0};
    std::atomic<std::int32_t> posting_{1};
    // Set by ValueUserUnits until the worker takes it.
    std::atomic<std::int32_t> unitsWanted_{0};
    // While the worker values them; under the table lock, so that a cancel
    // breaks that valuation and nothing after it.
    bool valuingUnits_ = false;
    bool computingAlone_ = true;

    // The current-expression slot: written by the evaluation's thread under
    // the table lock, read by the GUI thread under it.
    ParserExpression current_;
    // Empty until asked (see GetCurrentPosition).
    mutable std::optional<std::int32_t> currentPosition_;
    ExpressionKey currentKey_;

    // Started notices, filed results and definitions: under the table lock.
    struct StartedNotice {
        FormulaWindowRef window;
        std::int32_t formulaKey;
        std::int32_t nodeId;
    };
    std::vector<StartedNotice> started_;
    CSymbolTable table_;
    std::vector<std::int32_t> unitPrecisions_[4];
    std::uint64_t unitGeneration_ = 0;
    // The one evaluation; its worker's, or EvaluateFrontOfQueue's caller's.
    std::unique_ptr<Evaluation> evaluation_;

    // ==== Definitions.
    // What a definition head declares.
    struct DefinitionHead {
        std::u16string name;
        // The parameters of a function; a unit's category.
        std::vector<std::u16string> parameters;
        std::u16string firstAlias;
        std::u16string secondAlias;
    };

    // Reads the head with a tokenizer of its own; false when the window no
    // longer knows the formula or the head is wrong (its error then stored on
    // the definition at `definitionKey`). The caller holds the table lock.
    bool ParseDefinitionHead(const ParserExpression& head, const ExpressionKey& definitionKey,
                             DefinitionHead& out, bool unit);

    // Formulas (window, key) to calculate again, each once, in the order
    // they were added.
    class AffectedFormulas {
    public:
        void Add(const FormulaWindowRef& window, std::int32_t formulaKey);
        auto begin() const { return list_.begin(); }
        auto end() const { return list_.end(); }

    private:
        std::vector<std::pair<FormulaWindowRef, std::int32_t>> list_;
        // Formula key -> its places in the list (one per window).
        std::unordered_map<std::int32_t, std::vector<std::size_t>> byKey_;
    };
    // The formulas whose results or definitions use the definition at
    // `key`, added to `affected` unless listed.
    void CollectDependentFormulas(const ExpressionKey& key, AffectedFormulas& affected);
    void NoteResultsUsing(std::u16string_view used, std::int32_t position,
                          AffectedFormulas& affected);
    void NoteDefinitionsUsing(const ExpressionKey& key, const std::u16string& name,
                              std::int32_t position, bool isFunction, AffectedFormulas& affected);
    void NoteResultsBelowUnit(const ExpressionKey& key, const FormulaWindowRef& window,
                              AffectedFormulas& affected);

    // The head's own store: the running evaluation's slot stays untouched.
    void StoreHeadError(const ParserExpression& head, const ExpressionKey& key,
                        const ParserException& error, std::int32_t position);
    // Files the user function, variable or unit a parsed head declares, with
    // its catalogue and suggestion entries.
    void FileDefinition(const CVariableExpression& definition, const DefinitionHead& head,
                        std::int32_t headNode);

    // Last, so that it is joined before anything it uses goes.
    Thread worker_;
};

}  // namespace tq
