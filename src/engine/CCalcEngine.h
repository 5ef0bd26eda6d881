#pragma once
// The calculation engine: the one process-wide evaluator of every formula
// window's expressions. It owns the symbol table, the state of the one
// evaluation that may run (tokenizer, number type, working and storage
// precision, current expression), the two locks and the three events of the
// worker protocol, and it tells the windows what happened by posted messages.
//
// Lock order: a window's lock, then the evaluation lock, then the table lock.
// Whoever holds the table lock never waits for the evaluation lock. The
// evaluation state belongs to the holder of the evaluation lock; the
// current-expression slot is also read by the GUI thread and is replaced only
// under the table lock.
//
// The formula model and the windows see it only as its CalcService.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/CNodeSymbols.h"
#include "engine/AutoExpression.h"
#include "engine/CFunctionExpression.h"
#include "engine/CSymbolTable.h"
#include "engine/CVariableExpression.h"
#include "engine/CalcService.h"
#include "engine/ParserExpression.h"
#include "engine/Tokenizer.h"
#include "numbers/ComplexFunctions.h"
#include "numbers/ComplexList.h"
#include "numbers/GaussKronrod.h"
#include "platform/CriticalSection.h"
#include "platform/InstanceRef.h"
#include "platform/ManualResetEvent.h"
#include "platform/SharedInstance.h"
#include "platform/Thread.h"
#include "settings/CSettings.h"
#include "settings/ResultTypeParams.h"

namespace tq {

class BindingScope;

class CCalcEngine final : public SharedInstance<CCalcEngine>, public CalcService {
public:
    // Brackets, signs and calls nested deeper than this fail with
    // kNestingTooDeep instead of exhausting the stack.
    static constexpr std::int32_t kMaxNestingDepth = 256;
    // A result far smaller than the terms that made it is evaluated again at
    // twice the working precision, at most this many times.
    static constexpr std::int32_t kMaxCancellationRounds = 4;
    // The Complex branch counter is run through at most this many values.
    static constexpr std::int32_t kMaxBranchPasses = 1024;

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
    void AnnounceFormulas(const std::vector<std::int32_t>& formulaKeys) override;
    void RemoveExpression(const ExpressionKey& key) override;
    void CancelAll() override;
    void Reset() override;
    void DefineSymbol(const ParserExpression& head, const CVariableExpression& definition) override;
    void RemoveDefinition(const ExpressionKey& key, bool recalculate) override;
    void RecomputeBuiltinUnits() override;
    bool IsFunctionName(std::u16string_view name, std::int32_t position) override;
    bool IsVariableName(std::u16string_view name, std::int32_t position) override;
    bool IsUnitName(std::u16string_view name, std::int32_t position) override;
    std::int32_t GetPendingCount() override;
    bool GetResult(const ExpressionKey& key, ParserExpression& out) override;
    bool GetAutoResult(const ExpressionKey& key, AutoExpression& out) override;
    bool GetLastResult(const ExpressionKey& key, ParserExpression& out) override;
    bool GetVariableDefinition(const ExpressionKey& key, CVariableExpression& out) override;
    bool GetUnitDefinition(const ExpressionKey& key, CVariableExpression& out) override;
    bool GetFunctionDefinition(const ExpressionKey& key, CFunctionExpression& out) override;
    bool FindBuiltinUnit(std::u16string_view name, CVariableExpression& out) override;
    void GetDefinitionsOfFormula(std::int32_t formulaKey,
                                 std::vector<std::unique_ptr<ParserExpression>>& out) override;

    // One evaluation of the front of the runnable queue, under the
    // evaluation lock, with every failure stored as its error; false when
    // none is runnable. The body of one worker cycle.
    bool EvaluateFrontOfQueue();

    // --- Life cycle and work beside the worker (GUI thread).
    // As Acquire, but a newly made engine gets no worker: whoever holds it
    // runs EvaluateFrontOfQueue itself (tests and benchmarks of evaluation).
    static CCalcEngine* AcquireWithoutWorker(const FormulaWindowRef& owner);
    // CancelAll, then drops every temporary binding left in the table.
    void CancelAndClearBindings();

    // --- Messages.
    // WM_FORMULA_RESULT with lParam (second << 8) | low, when posting is on
    // and the key is a shown formula's (0 or above, not an include file's).
    void PostFormulaResult(const FormulaWindowRef& window, std::int32_t formulaKey,
                           std::int32_t low, std::int32_t second);
    // Started: WM_FORMULA_CALC_STARTED once per (window, key, node) until it
    // finishes. Finished: WM_FORMULA_CALC_FINISHED when posting is on and the
    // start was noted.
    void NoteCalcState(const FormulaWindowRef& window, std::int32_t formulaKey, std::int32_t nodeId,
                       bool started);
    void NotifyCalcStarted(std::int32_t formulaKey, std::int32_t nodeId,
                           const FormulaWindowRef& window);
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

    // --- Working precisions at which unit values exist, per number type.
    void ClearUnitPrecisions();

    // --- The state of the running evaluation (holder of the evaluation lock).
    Tokenizer& Tokens() { return tokens_; }
    void NextToken() { tokens_.NextToken(); }
    TokenKind GetTokenKind() const { return tokens_.GetKind(); }
    const std::u16string& GetTokenText() const { return tokens_.GetTokenText(); }
    std::int32_t GetPosition() const { return tokens_.GetPosition(); }
    void SetPosition(std::int32_t position) { tokens_.SetPosition(position); }
    std::int32_t FindNameStart(std::u16string_view name) const {
        return tokens_.FindNameStart(name);
    }
    std::int32_t GetNumberType() const { return numberType_; }
    std::int32_t GetNotation() const { return notation_; }
    AngleMeasure GetAngleMeasure() const { return static_cast<AngleMeasure>(angleMeasure_); }
    // Decimal digits at which the numbers of the evaluation are made, and
    // the same in bits.
    std::int32_t GetWorkingPrecision() const { return working_; }
    std::int32_t GetWorkingBits() const { return workingBits_; }
    void SetWorkingPrecision(std::int32_t digits);
    // The lowest key under which computed values are filed.
    std::int32_t GetStoragePrecision() const { return storage_; }
    void SetStoragePrecision(std::int32_t digits) { storage_ = digits; }
    // False in the checking pass, which only reads the text.
    bool IsComputing() const { return computing_; }
    void SetComputing(bool computing) { computing_ = computing; }
    // The branch counter of the Complex operations that have several values.
    BranchSelector& Branch() { return branch_; }
    const CompoundNumberMeasure& GetLastUnitMeasure() const { return lastUnitMeasure_; }
    void SetLastUnitMeasure(CompoundNumberMeasure measure) {
        lastUnitMeasure_ = std::move(measure);
    }
    const CompoundNumberMeasure& GetWrittenMeasure() const { return writtenMeasure_; }
    const std::u16string& GetUnitCategoryText() const { return unitCategoryText_; }
    void SetUnitCategoryText(std::u16string text) { unitCategoryText_ = std::move(text); }
    const std::u16string& GetUnitNameText() const { return unitNameText_; }
    void SetUnitNameText(std::u16string text) { unitNameText_ = std::move(text); }
    const ExpressionKey& GetCurrentKey() const { return currentKey_; }
    // A copy, under the table lock.
    ParserExpression GetCurrentExpression();
    // The key of the current-expression slot; the evaluation's thread only.
    const ExpressionKey& GetCurrentExpressionKey() const { return current_.GetKey(); }
    // The formula position of the current expression, asked once when the
    // slot was filled.
    std::int32_t GetCurrentPosition() const { return currentPosition_; }
    // Replaces the slot under the table lock.
    void SetCurrentExpression(const ParserExpression& expression);
    // BreakException when a break was asked for.
    void BreakTest() const;

    // --- The grammar, one instance per number type (Real, Integer, Rational,
    // Complex). Each reads from the current token on and leaves the first
    // token it did not use as the current one; the factor reads its first
    // token itself.
    template <typename Number>
    Number ParseExpression();
    template <typename Number>
    Number ParseTerm();
    template <typename Number>
    Number ParseFactor();
    // The factor of the limits of sums, products and integrals: "," and a
    // number run on with letters give 0 and stay current.
    template <typename Number>
    Number ParseLimitFactor();
    // The value of the name (the current token): SyntaxError 155 when nothing
    // of that name is visible.
    template <typename Number>
    Number ResolveName(const std::u16string& name);
    // False when nothing of that name is visible from the current expression.
    template <typename Number>
    bool LookUpName(const std::u16string& name, Number& value);
    // The argument list of a built-in: "(" or "[" with its own closer, which
    // stays current. One argument is computed one digit above the working
    // precision and rounded back.
    template <typename Number>
    Number ReadOneArgument();
    template <typename Number>
    std::pair<Number, Number> ReadTwoArguments();

    Real ParseExpressionReal() { return ParseExpression<Real>(); }
    Integer ParseExpressionInteger() { return ParseExpression<Integer>(); }
    Rational ParseExpressionRational() { return ParseExpression<Rational>(); }
    Complex ParseExpressionComplex() { return ParseExpression<Complex>(); }
    Real ParseLimitFactorReal() { return ParseLimitFactor<Real>(); }
    Integer ParseLimitFactorInteger() { return ParseLimitFactor<Integer>(); }
    Rational ParseLimitFactorRational() { return ParseLimitFactor<Rational>(); }
    Complex ParseLimitFactorComplex() { return ParseLimitFactor<Complex>(); }

    // --- Evaluation of the current expression: a checking pass and a
    // computing pass; the value is stored in its filed result.
    void Evaluate();
    // The automatic number type: each enabled type in the order of the
    // settings until one succeeds; else the error that came furthest.
    void EvaluateAutomatic(const AutoExpression& queued);

    // --- Result stores: on the filed result of the current expression's key
    // (Real and Complex under the keys S - 1 .. W, Integer and Rational
    // S .. W), which then leaves the pending list.
    void StoreResultReal(Real value);
    void StoreResultInteger(Integer value);
    void StoreResultRational(Rational value);
    void StoreResultComplexList(ComplexList values);
    // On the user variable (else unit) that is the current expression.
    template <typename Number>
    void StoreVariableValue(Number value);

    // The value of a user variable or unit when its name is used: its text
    // evaluated in its own context. MathException 230 when it fails, keyed
    // by the innermost definition that failed.
    template <typename Number>
    Number EvaluateDefinition(const CVariableExpression& definition);
    Real EvaluateDefinitionReal(const CVariableExpression& d) {
        return EvaluateDefinition<Real>(d);
    }
    Integer EvaluateDefinitionInteger(const CVariableExpression& d) {
        return EvaluateDefinition<Integer>(d);
    }
    Rational EvaluateDefinitionRational(const CVariableExpression& d) {
        return EvaluateDefinition<Rational>(d);
    }
    Complex EvaluateDefinitionComplex(const CVariableExpression& d) {
        return EvaluateDefinition<Complex>(d);
    }

    // The value of a built-in constant or unit through its getter.
    template <typename Number>
    Number GetBuiltinConstant(const CVariableExpression& record);

    // --- Unit values. RecomputeBuiltinUnits files the built-in units under
    // the keys of the default precision d (BitsToDigits of MPFR's default)
    // and d + 1, where no value is filed yet; GUI thread, table lock only.
    // Nothing is evaluated, so nothing a document defines can stand in for a
    // built-in unit and no break can leave one without a value. The user
    // units are valued by the worker's evaluations (RecomputeUserUnits),
    // where a changed document can break them.
    // Values every user unit one digit above the working precision w, once
    // per w and number type until a unit is defined or removed; the
    // evaluation's thread (evaluation lock held). BreakException passes.
    template <typename Number>
    void RecomputeUserUnits();
    void RecomputeUserUnitsReal() { RecomputeUserUnits<Real>(); }
    void RecomputeUserUnitsRational() { RecomputeUserUnits<Rational>(); }
    void RecomputeUserUnitsComplex() { RecomputeUserUnits<Complex>(); }
    // Brings the unit's cache up to the working precision (computing pass
    // only; nothing when a value is filed there). A failure is stored on the
    // unit's definition and goes no further; BreakException passes.
    template <typename Number>
    void EvaluateUnitDefinition(const CVariableExpression& definition);
    void EvaluateUnitDefinitionReal(const CVariableExpression& d) {
        EvaluateUnitDefinition<Real>(d);
    }
    void EvaluateUnitDefinitionRational(const CVariableExpression& d) {
        EvaluateUnitDefinition<Rational>(d);
    }
    void EvaluateUnitDefinitionComplex(const CVariableExpression& d) {
        EvaluateUnitDefinition<Complex>(d);
    }
    // Files a unit's value under the storage precision up to the working
    // precision (Rational: + 2): a built-in unit by its name and number type,
    // a user unit by its key.
    template <typename Number>
    void StoreUnitValue(const CVariableExpression& definition, Number value);
    // The same placeholder the grammar starts an operand from.
    template <typename Number>
    Number Placeholder() const;

private:
    friend SharedInstance<CCalcEngine>;
    class NestingGuard;
    class WorkingPrecisionGuard;
    class StateGuard;

    void Init(const FormulaWindowRef& owner);
    // Asks the windows of every formula that uses the definition at `key`
    // to calculate it again. The caller holds the table lock.
    void RequestDependentRecalculation(const ExpressionKey& key);
    bool IsPosting() const { return posting_.load() != 0; }
    void OnLastRelease() {}
    static CCalcEngine* AcquireEngine(const FormulaWindowRef& owner, bool startWorker);

    // The worker and the break protocol.
    class WorkerHold;
    void ThreadProc();
    // Waits until AutoCalcDelay passes without a submission.
    void Debounce();
    bool HasRunnableWork();
    void StopWorker();
    // Picks the front of the queue and evaluates it, storing its failures;
    // false when none is runnable.
    bool EvaluateQueued();
    // The failure being handled, when it is none of the engine's own:
    // lack of memory, or anything else as a failed calculation.
    static ParserException UnexpectedFailure();
    // Error 297 on a queued record, with lParam 0. The table lock is held.
    void CancelQueued(const ExpressionKey& key);
    void RemoveDefinedName(const FormulaWindowRef& window, const std::u16string& name,
                           std::int32_t group);

    void NoteUnitPrecision(std::vector<std::int32_t>& list, bool clear);
    bool IsUnitPrecisionMissing(const std::vector<std::int32_t>& list) const;
    std::unique_ptr<UnitFormSource<Real>> MakeUnitFormSourceOf(std::type_identity<Real>) override;
    std::unique_ptr<UnitFormSource<Rational>> MakeUnitFormSourceOf(
        std::type_identity<Rational>) override;
    std::unique_ptr<UnitFormSource<Complex>> MakeUnitFormSourceOf(
        std::type_identity<Complex>) override;

    // Steps of the grammar.
    template <typename Number>
    Number ReadNumberToken(const std::u16string& text);
    template <typename Number>
    Number ParseBracketed(TokenKind closer);
    template <typename Number>
    void ParseBracketedQuotient(Number& value, Number* prefix, bool divide, std::int32_t sign);
    // Whether a quotient with units names unit coefficients: its two
    // factors, else the quotient, pass the unit-coefficient test.
    template <typename Number>
    bool NamesUnitQuotient(const Number& x, const Number& y, const Number& z);
    // The unit-precision list of the number type.
    template <typename Number>
    std::vector<std::int32_t>& UnitPrecisions();
    template <typename Number>
    Number CallBuiltin(const CFunctionExpression& function);
    template <typename Number>
    Number CallUserFunction(const CFunctionExpression& function);
    template <typename Number>
    Number ValueOf(const CVariableExpression& record);
    // The value of a temporary binding at the working precision; under the
    // table lock.
    template <typename Number>
    Number BindingValue(CVariableExpression& binding);
    [[noreturn]] void ThrowBadNumber(const std::u16string& text, std::size_t offending);
    void NoteMagnitude(const Real& x);
    void NoteMagnitude(const Complex& z);
    template <typename Number>
    void NoteMagnitude(const Number&) {}

    // Steps of the evaluation.
    void CheckPass();
    void StartComputingPass();
    // BreakException on a break; SyntaxError 154 for text left over.
    void CheckEnd() const;
    void FileMeasure();
    Real ComputeRealOnce();
    Real ComputeReal();
    ComplexList ComputeComplex();
    // Every distinct value over the branch counter, with which parts of
    // each lost digits to cancellation.
    ComplexList CollectBranches(std::vector<std::array<bool, 2>>& lost);
    // Whether a result part (axis 0 real, 1 imaginary) is so far below the
    // terms added on its axis that fewer than `precision` digits are sure.
    bool LostDigits(const Real& part, std::size_t axis, std::int32_t precision) const;
    // The failure on the current-expression slot at the tokenizer position;
    // a failed definition named by its key adds its own message.
    void NoteFailure(ParserException& error, bool math);

    void PostTo(const FormulaWindowRef& window, std::uint32_t message, std::int32_t formulaKey,
                std::int64_t lParam);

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
    std::atomic<std::int32_t> breakFlag_{0};
    std::atomic<std::int32_t> cancelAll_{0};
    std::atomic<std::int32_t> stop_{0};
    std::atomic<std::int32_t> posting_{1};

    // The evaluation that runs.
    Tokenizer tokens_;
    std::int32_t notation_ = -1;
    std::int32_t angleMeasure_ = -1;
    std::int32_t numberType_ = 0;
    RealResultTypeParams realParams_;
    IntegerResultTypeParams integerParams_;
    RationalResultTypeParams rationalParams_;
    ComplexResultTypeParams complexParams_;
    std::int32_t working_ = 0;
    std::int32_t workingBits_ = 4;
    std::int32_t storage_ = 0;
    bool computing_ = false;
    BranchSelector branch_ = 0;
    // Whether an operation with several values took its branch in this pass.
    bool branched_ = false;
    std::u16string unitCategoryText_;
    std::u16string unitNameText_;
    CompoundNumberMeasure lastUnitMeasure_;
    CompoundNumberMeasure writtenMeasure_;
    ParserExpression current_;
    std::int32_t currentPosition_ = 0;
    ExpressionKey currentKey_;
    std::int32_t depth_ = 0;
    // Set by each factor: +1 or -1 when it was a number literal (with the
    // parity of the signs before it), 0 otherwise. A bracketed quotient
    // right after a literal makes a mixed number.
    std::int32_t literalSign_ = 0;
    // The largest binary exponent of the terms added in the computing pass,
    // per axis (real, imaginary), to tell a result that cancelled from one
    // that did not.
    std::array<std::int64_t, 2> largest_{0, 0};
    std::array<bool, 2> saw_{false, false};

    // Started notices, filed results and definitions: under the table lock.
    struct StartedNotice {
        FormulaWindowRef window;
        std::int32_t formulaKey;
        std::int32_t nodeId;
    };
    std::vector<StartedNotice> started_;
    CSymbolTable table_;
    std::vector<std::int32_t> unitPrecisions_[4];
    // Counts the emptyings of the unit-precision lists (a unit defined or
    // removed), so that a pass that overlapped one does not note its
    // precision.
    std::uint64_t unitGeneration_ = 0;

    // ==== Definitions, calls of user functions and the built-ins that bind
    // a variable of their own (sums, products, integral, derivative).
public:
    // Definitions that use each other (or user calls) nested deeper than this
    // fail: formulas moved mid-evaluation can make a definition reach itself.
    static constexpr std::int32_t kMaxDefinitionDepth = 100;
    // The digits that calls, sums, products and integrals add to the working
    // precision of one evaluation, at most.
    static constexpr std::int32_t kMaxCallGuardDigits = 12;

    // Tag-1 built-ins: each reads its argument list from the current token on
    // and leaves its closing ")" current.
    template <typename Number>
    Number SumOrProduct(bool product);
    Real Integral();
    Real Derivative();
    template <typename Number>
    Number UnitOfCategory();

    // The last value of the user function that is the current expression.
    template <typename Number>
    void StoreFunctionValue(Number value);
    // One guard digit for a call, sum, product or integral read in the
    // checking pass, up to kMaxCallGuardDigits per evaluation.
    void AddGuardDigit();

private:
    class PostingHold;
    class DefinitionDepthGuard;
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

    // The formulas (window, key) whose results or definitions use the
    // definition at `key`, each once, added to `affected` unless listed.
    using AffectedFormulas = std::vector<std::pair<FormulaWindowRef, std::int32_t>>;
    void CollectDependentFormulas(const ExpressionKey& key, AffectedFormulas& affected);

    // The head's own store: the running evaluation's slot stays untouched.
    void StoreHeadError(const ParserExpression& head, const ExpressionKey& key,
                        const ParserException& error, std::int32_t position);
    // Files the user function, variable or unit a parsed head declares, with
    // its catalogue and suggestion entries.
    void FileDefinition(const CVariableExpression& definition, const DefinitionHead& head,
                        std::int32_t headNode);
    // Records a bound variable as used by the expression being evaluated;
    // with `userVariableClash`, SyntaxError 233 also for a visible user
    // variable of that name.
    void ClaimBoundName(const std::u16string& name, bool userVariableClash);
    // The rule of the integral at the given precision, made once.
    const GaussKronrodRule& RuleAt(std::int32_t bits);
    // Adaptive integration of the body that starts at `bodyStart` over
    // [a, b], rebinding the variable through `binding`.
    Real Integrate(BindingScope& binding, const std::u16string& variable, const Real& a,
                   const Real& b, std::int32_t bodyStart);

    // Sums, products and integrals under way; posting is on only at 0.
    std::int32_t postingHolds_ = 0;
    std::int32_t definitionDepth_ = 0;
    std::int32_t guardDigits_ = 0;
    std::map<std::int32_t, std::shared_ptr<const GaussKronrodRule>> rules_;

private:
    // Last, so that it is joined before anything it uses goes.
    Thread worker_;
};

}  // namespace tq
