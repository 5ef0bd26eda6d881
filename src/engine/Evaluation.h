#pragma once
// One evaluation of the engine's current expression: the tokenizer, number
// type, notation, precisions, branch counter and unit texts of the running
// evaluation, and the recursive-descent grammar that computes a value as it
// reads. The engine keeps one, used by its worker only under the evaluation
// lock; it reaches the engine for the table and its lock, the break flag,
// the messages and the current-expression slot.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "engine/CCalcEngine.h"
#include "engine/CompiledForm.h"
#include "engine/DefinitionMemo.h"
#include "engine/DigitsCheck.h"
#include "engine/FunctionBodies.h"
#include "engine/PartBounds.h"
#include "engine/Tokenizer.h"
#include "numbers/ComplexFunctions.h"
#include "numbers/ComplexList.h"
#include "numbers/Condition.h"
#include "numbers/FastChange.h"
#include "numbers/GaussKronrod.h"
#include "numbers/Integer.h"
#include "numbers/Notation.h"
#include "numbers/ParserException.h"
#include "numbers/Rational.h"
#include "settings/CSettings.h"

namespace tq {

class BindingScope;
class CompactBody;
struct LoopBody;

class Evaluation {
public:
    // Brackets, signs and calls nested deeper than this fail with
    // kNestingTooDeep instead of exhausting the stack.
    static constexpr std::int32_t kMaxNestingDepth = 256;
    // A Real or Complex value is evaluated again at a higher precision before
    // it is shown: first this many digits higher, then
    // doubling, at most this many rounds more and never beyond
    // kMaxCheckDigits, while the two last evaluations differ in a digit shown.
    static constexpr std::int32_t kFirstCheckDigits = 8;
    static constexpr std::int32_t kMaxCheckRounds = 6;
    // Also the most digits one call of a function runs at, and literals keep:
    // one MPFR call cannot be broken off, and at this precision the slowest
    // elementary function takes a few milliseconds.
    static constexpr std::int32_t kMaxCheckDigits =
        CalcService::kMaxResultPrecision + CalcService::kMaxResultPrecision / 5;
    // A value that never settled is 0 when it shrank at least at this many
    // last rounds.
    static constexpr std::int32_t kShrinkingRounds = 3;
    // Rounds at most, with those that a value needs past kMaxCheckRounds to
    // resolve a function near where it changes fast.
    static constexpr std::int32_t kMaxBlockedRounds = 24;
    // The Complex branch counter is run through at most this many values.
    static constexpr std::int32_t kMaxBranchPasses = 1024;
    // Definitions that use each other (or user calls) nested deeper than this
    // fail: formulas moved mid-evaluation can make a definition reach itself.
    static constexpr std::int32_t kMaxDefinitionDepth = 100;
    // The digits that calls, sums, products and integrals add to the working
    // precision of one evaluation, at most.
    static constexpr std::int32_t kMaxCallGuardDigits = 12;

    explicit Evaluation(CCalcEngine& engine) : engine_(engine) {}
    Evaluation(const Evaluation&) = delete;
    Evaluation& operator=(const Evaluation&) = delete;

    CCalcEngine& Engine() { return engine_; }

    // --- Evaluation of the engine's current expression: a checking pass and
    // a computing pass; the value is stored in its filed result. A result of
    // the Real, Integer or Rational type may first try the computing pass
    // alone: where its text uses only literals, operators, built-in
    // constants and built-in functions of plain arguments, the checking pass
    // could change nothing in it. On anything else (a definition, a
    // binding, a unit, a loop, a bracketed quotient, a precision new to the
    // units) and on every error or break, the two passes run from the start,
    // so every value, precision, error and position stays theirs.
    enum class FirstPass { Checking, ComputingWhereSimple };
    void Evaluate(FirstPass first = FirstPass::Checking);
    // Values the user units as a Real result of `precision` digits would
    // before its computing pass, with no expression of its own.
    // BreakException passes.
    void ValueUserUnits(std::int32_t precision);

    // Whether Real loops may read their body in compact form (see
    // CCalcEngine::SetCompactLoopBodies).
    void SetCompactBodies(bool on) { compactBodies_ = on; }
    // Whether exact texts may be computed from their compiled form (see
    // CCalcEngine::SetCompiledForms).
    void SetCompiledForms(bool on) { compiledForms_ = on; }
    // Whether Real and Complex values are confirmed at a higher precision
    // (see CCalcEngine::SetConfirmValues).
    void SetConfirmValues(bool on) { confirmValues_ = on; }
    // How many values took a second evaluation (see
    // CCalcEngine::ConfirmingEvaluations).
    std::int64_t ConfirmingEvaluations() const { return confirmingEvaluations_; }
    std::int64_t CheckEvaluations() const { return checkEvaluations_; }
    std::int64_t CheckDigitsTaken() const { return checkDigitsTaken_; }

    // --- The state of the running evaluation.
    Tokenizer& Tokens() { return tokens_; }
    std::u16string_view GetTokenText() const { return tokens_.GetTokenText(); }
    std::int32_t GetPosition() const { return tokens_.GetPosition(); }
    // Decimal digits at which the numbers of the evaluation are made, and
    // the same in bits.
    std::int32_t GetWorkingPrecision() const { return working_; }
    std::int32_t GetWorkingBits() const { return workingBits_; }
    // The lowest key under which computed values are filed.
    std::int32_t GetStoragePrecision() const { return storage_; }
    void SetLastUnitMeasure(CompoundNumberMeasure measure) {
        passUnits_.lastUnitMeasure = std::move(measure);
    }

    // --- Tag-1 built-ins: each reads its argument list from the current
    // token on and leaves its closing ")" current.
    template <typename Number>
    Number SumOrProduct(bool product);
    Real Integral();
    Real Derivative();
    template <typename Number>
    Number UnitOfCategory();

    // The error bound of one computing pass: the roundings it counts (-1
    // where none holds), and whether nothing in the pass was rounded; and
    // what its own calls left unresolved.
    struct PassBound {
        std::int64_t roundings = -1;
        std::int64_t roundingsShift = 0;  // the count is of 2^shift roundings
        bool exact = false;
        ResolvingBits resolving;
        // Each part's own count (PartBounds), -1 where none holds.
        std::array<long double, 2> partRoundings{-1, -1};
    };
    // A Complex value a list left out as a lookalike of one before it: it
    // shows that one's digits only where its own bound vouches for them, and
    // never where it was alike only once a part was taken for a residue.
    struct DroppedValue {
        Complex value;
        PassBound bound;
        std::array<bool, 2> heldZeros{false, false};
        bool residue = false;
    };
    // One evaluation at `digits`: its values, or the math failure it ended in.
    template <typename Values>
    struct Attempt {
        std::optional<Values> values;
        std::optional<MathException> error;
        bool cancelled = false;        // a part came from a cancellation
        std::int32_t literalBits = 0;  // the widest literal it read
        bool absorbed = false;         // a function result may have absorbed digits
        std::int32_t digits = 0;       // the working precision it ran at
        std::int32_t bits = 0;         // and in bits
        // The worst of its function calls near where they change fast.
        ResolvingBits resolving;
        // The roundings its error bound counts, -1 where none holds, in
        // units of 2^roundingsShift.
        std::int64_t roundings = -1;
        std::int64_t roundingsShift = 0;
        // A Real pass in which nothing was rounded.
        bool exact = false;
        // Per listed Complex value, the error bound of its pass.
        std::vector<PassBound> passBounds;
        std::vector<DroppedValue> dropped;
        // Part by part as PartsVerdict's shrinking: which lay at the
        // roundings of a sum that cancelled, and which lost digits to one.
        std::vector<bool> atFloor;
        std::vector<bool> lostParts;
        // Which were 0 by symmetry or exact arithmetic (pass_.zerosHeld).
        std::vector<bool> heldZeros;
        // A sum took a term wholly below its rounding: a residue may hide it.
        bool termAbsorbed = false;
        // How far below its sum the deepest such term lay, in bits.
        std::int64_t absorbedTermBits = 0;
    };
    // Whether two evaluations show the same digits, and, part by part (the
    // real and imaginary parts of each listed value in turn), whether the
    // later is a residue clearly smaller than the earlier.
    struct PartsVerdict {
        bool alike = false;
        bool bothZero = false;
        std::vector<bool> shrinking;
        // Part by part: alike on its own, and shrunk by at least half the
        // bits the precision gained (a residue falls with the precision).
        std::vector<bool> partAlike;
        std::vector<bool> withPrecision;  // or 0 at both
        std::vector<bool> partZero;       // 0 at both
    };
    // What a call of a built-in function needs of its record, and what a
    // built-in constant or unit needs: copied under the table lock, in place
    // of the whole record.
    struct BuiltinCall {
        FunctionCallback callback;
        std::int32_t tag = SIGNATURE_USER;
        std::u16string name;
        FastChange fastChange = FastChange::None;
        Condition condition = Condition::Unknown;
        PartsRule partsRule = PartsRule::None;
    };
    struct BuiltinValue {
        ValueGetter getter;
        bool unit = false;
        std::u16string category;
        std::u16string name;
    };
    // A user variable or unit whose value the definitions' memo holds: what
    // its replay needs, in place of a copy of the record.
    struct FiledDefinition {
        const DefinitionMemo::Outcome* outcome = nullptr;
        ExpressionKey key;
        FormulaWindowRef window;
        bool unit = false;
        std::u16string category;
        std::u16string name;
    };

private:
    class NestingGuard;
    class WorkingPrecisionGuard;
    class NotationGuard;
    class CheckingGuard;
    class StateGuard;
    class PostingHold;
    class DefinitionDepthGuard;
    class LoopVariableScope;
    class BodyCompiler;
    class ArgumentMagnitudes;

    void NextToken() { tokens_.NextToken(); }
    TokenKind GetTokenKind() const { return tokens_.GetKind(); }
    // SyntaxError 'unexpected symbol' unless the current token is of that kind.
    void ExpectToken(TokenKind kind) const;
    // What opens a sum, a product, an integral, a derivative or a unit of a
    // category: "(" and a name (else SyntaxError 'name expected'), the
    // name's token current.
    std::u16string OpeningName();
    void SetPosition(std::int32_t position) { tokens_.SetPosition(position); }
    std::int32_t FindNameStart(std::u16string_view name) const {
        return tokens_.FindNameStart(name);
    }
    AngleMeasure GetAngleMeasure() const { return angleMeasure_; }
    void SetWorkingPrecision(std::int32_t digits);
    // BreakException when a break was asked for.
    void BreakTest() const { engine_.BreakTest(); }
    // The engine's current expression and its formula position; the slot is
    // replaced only by this evaluation's thread.
    const ParserExpression& Current() const { return engine_.CurrentExpression(); }
    std::int32_t CurrentPosition() const { return engine_.GetCurrentPosition(); }

    // --- The grammar, one instance per number type (Real, Integer, Rational,
    // Complex). Each reads from the current token on and leaves the first
    // token it did not use as the current one; the factor reads its first
    // token itself.
    template <typename Number>
    Number ParseExpression();
    template <typename Number>
    Number ParseTerm();
    // A product or quotient in the term with the error bound's and the
    // units' notes; `parts` tells, of a Complex value, which parts are exact.
    template <typename Number>
    void MultiplyNoted(Number& value, const Number& factor, bool divide,
                       std::array<bool, 2>& parts);
    // The Integer operators written as names between operands ("a and b").
    void ApplyIntegerOperators(Integer& value);
    template <typename Number>
    Number ParseFactor();
    // The factor's number or name, its token current: of Integer, a visible
    // symbol of the name wins over digits of the notation.
    Integer ReadIntegerOperand();
    template <typename Number>
    Number ReadOperand();
    // The factor of the limits of sums, products and integrals: "," and a
    // number run on with letters give 0 and stay current.
    template <typename Number>
    Number ParseLimitFactor();
    // The value of the name (the current token): SyntaxError 155 when nothing
    // of that name is visible.
    template <typename Number>
    Number ResolveName(std::u16string_view name);
    // False when nothing of that name is visible from the current expression.
    template <typename Number>
    bool LookUpName(std::u16string_view name, Number& value);
    struct LoopVariable;
    // The innermost loop variable of this name and the current expression
    // in the computing pass; null otherwise.
    LoopVariable* FindLoopVariable(std::u16string_view name);
    // The argument list of a built-in: "(" or "[" with its own closer, which
    // stays current. One argument is computed one digit above the working
    // precision and rounded back, never below the digits of its literals;
    // for a `smooth` function never above ArgumentBitsEnough either, with
    // `cut` telling whether that dropped digits of a literal.
    template <typename Number>
    Number ReadOneArgument(bool smooth, bool& cut);
    // The bits of an argument of a smooth function that give its value at
    // `workingBits`: the working bits, its size, and a margin for its slope.
    static constexpr std::int32_t kArgumentMarginBits = 64;
    static std::int32_t ArgumentBitsEnough(const Real& part, std::int32_t workingBits);
    // Two arguments, each as computed; for a `smooth` function each part is
    // cut to ArgumentBitsEnough at the working bits and both arguments'
    // sizes, `cut` telling whether that dropped digits of a literal;
    // `exact` tells which of them held no rounding.
    template <typename Number>
    std::pair<Number, Number> ReadTwoArguments(bool smooth, bool& cut, std::array<bool, 2>& exact);
    // The same placeholder the grammar starts an operand from.
    template <typename Number>
    Number Placeholder() const;

    // Steps of the grammar.
    template <typename Number>
    Number ReadNumberToken(std::u16string_view text, bool* exact = nullptr);
    template <typename Number>
    Number ParseBracketed(TokenKind closer);
    // Whether the factor just read was a whole-number literal, bare or alone
    // in brackets.
    bool WholeLiteralRead() const { return literalSign_ == 1 || bracketedWhole_; }
    // Whether the text from `begin` to `end` holds only digits and spaces.
    bool OnlyDigits(std::int32_t begin, std::int32_t end) const;
    template <typename Number>
    void ParseBracketedQuotient(Number& value, Number* prefix, bool divide, std::int32_t sign);
    // Whether a quotient with units names unit coefficients: its two
    // factors, else the quotient, pass the unit-coefficient test.
    template <typename Number>
    bool NamesUnitQuotient(const Number& x, const Number& y, const Number& z);
    template <typename Number>
    Number CallBuiltin(const BuiltinCall& function);
    template <typename Number>
    Number ApplyBuiltin(const BuiltinCall& function);
    // The steps of ApplyBuiltin: the calls of two arguments and of one, each
    // reading its arguments, then computing with the error bound's notes.
    template <typename Number>
    Number ApplyTwoArguments(const BuiltinCall& function);
    Complex ComplexOfTwo(const BuiltinCall& function, const Complex& a, const Complex& b,
                         const std::array<bool, 2>& exact, bool cut,
                         ArgumentMagnitudes& magnitudes);
    Real RealOfTwo(const BuiltinCall& function, const Real& a, const Real& b,
                   const std::array<bool, 2>& exact, bool cut, ArgumentMagnitudes& magnitudes);
    // What a call of one argument learnt of it, and of the function's bound.
    struct OneArgument {
        bool exact = false;  // nothing in it was rounded
        bool cut = false;    // digits of a literal were cut for the call
        std::array<bool, 2> exactParts{false, false};
        // Exact also for the error bound: no kept constant's copy in it.
        bool boundExact = false;
        bool plain = false;  // of one argument, with or without angle measure
        bool readsAngle = false;
        // A Real function of a rounded argument whose condition is known.
        bool conditioned = false;
        // It gives an angle in degrees or grads.
        bool anglesOut = false;
    };
    template <typename Number>
    Number ApplyOneArgument(const BuiltinCall& function);
    // The resolving and the error bound's notes of the call before its value.
    template <typename Number>
    void NoteOneArgumentCall(const BuiltinCall& function, const Number& a, OneArgument& arg);
    Complex ComplexOfOne(const BuiltinCall& function, const Complex& a, const OneArgument& arg,
                         ArgumentMagnitudes& magnitudes);
    Real RealOfOne(const BuiltinCall& function, const Real& a, const OneArgument& arg,
                   ArgumentMagnitudes& magnitudes);
    template <typename Number>
    Number CallUserFunction(const CFunctionExpression& function);
    // Its steps: the argument list, each computed in the caller's context
    // (ArgumentFailure for one that fails, or for a count other than `n`);
    // then the body read with the parameters bound.
    template <typename Number>
    std::vector<Number> ReadCallArguments(std::size_t n, std::int32_t entry);
    template <typename Number>
    Number ReadFunctionBody(const CFunctionExpression& function, StateGuard& restore,
                            const FormulaWindowRef& callerWindow, std::vector<Number>& arguments);
    template <typename Number>
    Number ValueOf(const CVariableExpression& record);
    // The value of a temporary binding at the working precision; under the
    // table lock.
    template <typename Number>
    Number BindingValue(CVariableExpression& binding);
    // The same of a sum's or product's variable, whose 0 parts are those of
    // its limits, which the pass computed: they hold as the limits' do, and
    // so does its error bound where it steps exactly.
    template <typename Number>
    Number LoopVariableValue(const LoopVariable& loop, CVariableExpression& binding);
    // The value of a built-in constant or unit through its getter.
    template <typename Number>
    Number GetBuiltinConstant(const ValueGetter& getter);
    // The result of a one-argument built-in, noting in pass_.absorbed a result
    // that may have dropped its argument's digits.
    Real Absorbing(const Real& argument, Real result);
    // `exactZeros`: a 0 part of the result is exact, not what it absorbed.
    Complex Absorbing(const Complex& argument, Complex result, bool exactZeros);
    // Records that a value is another, v, times 1 + d with d = small / other
    // (or small ln other): v holds d only at the precision d's size asks.
    void NoteDeviation(const Real& small, const Real& other, bool timesLn);
    // The fraction of a rounded x holds digits only where the working bits
    // reach past x's whole part by the digits shown: below that precision
    // it is Unresolved (the fraction of a power of 10^306 at 15 digits).
    // Noted inside loops too, where no other resolving is: every round below
    // that precision agrees on the 0 it gives.
    void NoteWholeDigits(const Real& x);
    static bool IsFraction(const BuiltinCall& function);
    static bool IsFraction(const UnaryFunction<Real>& callback);
    // A value a smooth function gave exactly (0) or a failure, from an
    // argument whose literal digits were cut, may be what the cut made: the
    // check then raises the precision until no digit is cut or the value
    // holds, as for a saturated function.
    void NoteCutArgument();
    // Past the widest literal cut in this attempt: twice its precision,
    // where nothing is cut and a cancellation of as many digits still holds.
    ResolvingBits PastCutResolving() const;
    Real CutChecked(bool cut, Real result);
    Complex CutChecked(bool cut, const Complex& argument, Complex result);
    // Records what a call of f at `argument` holds (see ResolvingBitsOf); an
    // exact argument is never unresolved.
    void NoteResolving(FastChange f, const Real& argument, bool exactArgument);
    void NoteResolving(FastChange f, const Complex& argument, bool exactArgument);
    // A saturation as NoteResolving records it, also one of a compact body.
    void NoteSaturation(const ResolvingBits& r);
    // Whether an attempt's values or failure must not be believed: an
    // argument it could not resolve, or a saturated function whose value then
    // cancelled, vanished or failed.
    template <typename Values>
    bool Blocked(const Attempt<Values>& attempt, std::int32_t ceiling) const;
    // Blocked by what a precision within the check's reach resolves.
    template <typename Values>
    bool BlockedWithinReach(const Attempt<Values>& attempt, std::int32_t ceiling) const;
    // The digits that resolve a term a sum absorbed `absorbedTermBits` below
    // itself, with the digits shown; 0 for none.
    std::int64_t AbsorbedTermDigits(std::int64_t absorbedTermBits) const;
    // Whether the error bound of the first evaluation already vouches for
    // every digit shown, so that no second evaluation is needed.
    template <typename Values>
    bool VouchedFor(const Attempt<Values>& attempt, std::int32_t precision);
    bool ComplexListVouchedFor(const Attempt<ComplexList>& attempt, std::int32_t precision);
    // The reach of a Real pass's value under its bound.
    static Reach RealReach(const Attempt<Real>& attempt);
    // The reach of each part of a value under its pass's bound: the shorter
    // of the modulus's and the part's own.
    static std::array<Reach, 2> PartReaches(const Complex& z, const PassBound& bound,
                                            std::int32_t bits);
    // The digits at which the same counts of roundings would vouch for every
    // part shown; 0 where they cannot tell (no bound, a residue at a sum's
    // floor, an argument not resolved).
    template <typename Values>
    static std::int32_t DigitsTheBoundAsks(const Attempt<Values>& attempt, std::int32_t precision);
    bool ComplexVouchedFor(const Complex& z, const PassBound& bound,
                           const std::array<bool, 2>& heldZeros, std::int32_t bits,
                           std::int32_t precision);
    // A step the error bound does not cover.
    void Unbounded() { pass_.bounded = false; }
    // Adds roundings counted apart (a definition's own) to the count: the
    // values of each part of the pass err by no more than the sum.
    void AddRoundings(std::int64_t count, std::int64_t shift);
    // A definition's value joins the pass with its own count: the count and
    // 0 parts held before it, and what its evaluation or its filed outcome
    // (`outcome`) counted; a part's own count no longer holds.
    struct OwnBound {
        std::int64_t roundings = -1;
        std::int64_t roundingsShift = 0;
        bool zerosHeld = false;
        bool rounded = true;
    };
    struct BoundBefore {
        bool bounded;
        OwnBound own;
        bool unflagged;
    };
    BoundBefore StartOwnBound();
    // The bound counted since StartOwnBound.
    OwnBound OwnBoundSoFar() const;
    void JoinOwnBound(const BoundBefore& before, const OwnBound& own);
    // An operation with several values took its branch: `count` of them, 0
    // where that is not known.
    void NoteBranchCall(std::uint64_t count) {
        branched_ = true;
        ++branchCalls_;
        branchCount_ = count;
    }
    // A value made elsewhere (a definition, a binding, a unit, a loop): no
    // bound, and its 0 parts may be any rounding's.
    void OpaqueValue() {
        pass_.bounded = false;
        pass_.zerosHeld = false;
    }
    // The error bound's note of a + b, or a - b; `rounded`: either operand
    // holds a rounding.
    void NoteSum(const Real& a, const Real& b, bool plus, bool rounded);
    // Whether anything in the pass was rounded so far.
    bool RoundedSoFar() const { return mpfr_inexflag_p() != 0 || pass_.unflaggedRounding; }
    // A term of a sum, and whether it holds a rounding: a sum of exact
    // terms that cancels is exact, whatever was rounded beside it.
    template <typename Number>
    Number ParseTermNotingRounding(bool& rounded);
    // The computing pass's sum of Real or Complex terms with the error
    // bound's notes.
    template <typename Number>
    Number ParseNotedSum();
    // What a Complex product and quotient add to the count beside the
    // rounding every operation counts: each part of a product errs by two
    // roundings of the product's modulus, of a quotient by five.
    static constexpr std::int32_t kComplexProductRoundings = 2;
    static constexpr std::int32_t kComplexQuotientRoundings = 5;
    static constexpr std::int32_t kComplexRootRoundings = 64;
    // A Complex function with a bound: each part is a product or quotient of
    // a few correctly rounded Real functions of the argument's parts, with
    // sums only of squares or of exact terms, within ten roundings of
    // itself.
    static constexpr std::int32_t kComplexFunctionRoundings = 16;
    // The reciprocal an inverse function takes first: 1/z = conj z / |z|^2.
    static constexpr std::int32_t kComplexReciprocalRoundings = 4;
    // An angle a function gives in degrees or grads errs up to 200/pi times
    // as much as in radians, and the condition's formula divides by the
    // value in them, at most that much larger: this many times the bound
    // covers both.
    static constexpr long double kAngleOutScale = 64;
    // a + b or a - b of Complex with the bound's note: the errors of the
    // terms grow by as much as their moduli exceed the sum's.
    Complex NotedSum(Complex a, const Complex& b, bool plus, bool rounded);
    // The count's note of sum = a + b (or a - b) once made (NotedSum's, and
    // a loop's); `rounded` as NotedSum's.
    void NoteSumOfModuli(const Complex& a, const Complex& b, const Complex& sum, bool rounded);
    // The Complex root, noted where its bound is known; see CallBuiltin.
    Complex CallComplexRoot(const BuiltinCall& function);
    static bool IsComplexRoot(const BuiltinCall& function);
    // The count of roundings (plus `before`) magnified by a condition of at
    // most `factor`, plus `after`; unbounded past kMaxCondition.
    void ScaleRoundings(long double factor, std::int32_t before, std::int32_t after);
    // The error bound's note of a Complex function of `a` that gave
    // `value`: its own roundings, and its condition's scaling of an inexact
    // argument's (of a logarithm or an inverse in radians only); none for a
    // kind without a Complex bound or a part snapped to a quarter turn.
    // Each returns the condition it carried (see ArgumentMagnitudes).
    long double NoteComplexFunction(Condition condition, FastChange f, const Complex& a,
                                    const Complex& value, bool exact,
                                    const std::array<bool, 2>& exactParts);
    // The roundings of an exact whole index's root of z (exact or not) that
    // gave `root`, false (and the pass unbounded) where a 0 part may be a
    // snap of a rounded angle.
    bool NoteRootRoundings(const Complex& z, const Complex& root, bool exactZ);
    // The same of a Complex two-argument built-in of a and b that gave
    // `value`: a power or logarithm is bounded as the Real one where it is
    // that, a power by the exact reciprocal of a whole number as that root,
    // and by the Complex condition elsewhere unless a 0 part may be a snap;
    // a whole power that rounded nothing (`exactPower`) adds nothing.
    long double NoteComplexPowerOrLog(Condition condition, const Complex& a, const Complex& b,
                                      const Complex& value, const std::array<bool, 2>& exact,
                                      bool exactPower);
    // The error bound's note of a Real two-argument built-in of a and b;
    // `exact` tells which of them held no rounding.
    long double NoteConditioned(Condition condition, const Real& a, const Real& b,
                                const std::array<bool, 2>& exact);
    // The most the count holds before it counts in larger units.
    static constexpr std::int64_t kMaxRoundings = std::int64_t{1} << 60;
    // The condition of a step whose error bound is not known.
    static constexpr long double kNoCondition = std::numeric_limits<long double>::infinity();
    [[noreturn]] void ThrowBadNumber(std::u16string_view text, std::size_t offending);
    void NoteMagnitude(const Real& x);
    void NoteMagnitude(const Complex& z);
    // What a sum's note needs of its operands, taken before it: their larger
    // binary exponent and whether anything was rounded yet.
    struct SumOperands {
        std::int64_t top = 0;
        std::int64_t bottom = 0;  // the smaller operand's, if neither is 0
        // Of Complex operands, the same part by part: a term is absorbed
        // only below the same part of the sum.
        std::array<std::int64_t, 2> partBottoms{0, 0};
        bool rounded = false;
    };
    template <typename Number>
    SumOperands SumOperandsOf(const Number& a, const Number& b, bool rounded) const;
    // a times b, or a over b; of Complex numbers, noting a part that came
    // out 0 from products of nonzero parts (their roundings may cancel).
    template <typename Number>
    Number Multiplied(Number a, const Number& b, bool divide);
    // pass_.zerosHeld is lost where a part `made` of nonzero terms is 0, or where
    // a value not made from arguments on the axes has a 0 part.
    void NoteVanishedParts(const Complex& value, const std::array<bool, 2>& made);
    // Which parts of a + b (a times b, or over it: a quotient's as a
    // product's by the conjugate) are made of nonzero parts.
    static std::array<bool, 2> PartsMade(const Complex& a, const Complex& b, bool product);
    // Of a Complex operand, taken before the step: which parts are exact,
    // and which are an exact 0.
    struct PartsExactness {
        std::array<bool, 2> exact{false, false};
        std::array<bool, 2> zero{false, false};
    };
    static PartsExactness ExactnessOf(const Complex& z, const std::array<bool, 2>& exact);
    // Which parts of a + b, or of a times or over b, are exact; `flagFree`:
    // the step raised no inexact flag.
    static std::array<bool, 2> ExactSumParts(const PartsExactness& a, const PartsExactness& b,
                                             bool flagFree);
    static std::array<bool, 2> ExactProductParts(const PartsExactness& a, const PartsExactness& b,
                                                 bool divide, bool flagFree);
    void NoteZeroParts(const Complex& value, bool onAxes);
    // Whether z lies on the real or the imaginary axis.
    static bool OnAxis(const Complex& z);
    // Whether the function of that condition (arccos, arccot) is pi/2 less a
    // tiny argument, which pi/2 holds only at the precision its size asks.
    static bool HalfPiLessTiny(Condition c);
    // Whether the Complex function of that kind makes each part of Real
    // functions of the argument's parts: of an exact argument, a 0 part is
    // exact.
    static bool PartsOfRealFunctions(FastChange f);
    // Which part of its argument such a function turns by, its sines and
    // cosines taken of it: 0 (real) for a circular one, 1 (imaginary) for
    // exp and a hyperbolic one.
    static std::size_t TurningPart(FastChange f);
    // Whether such a function of an exact argument on the axis of the part
    // it turns by snapped to a right angle of degrees or grads, which gives
    // an exact value.
    static bool SnapsExactly(FastChange f, const Complex& a, AngleMeasure measure);
    // Whether a circular function's exact argument is a real angle of
    // degrees or grads on a whole twenty-fourth of a turn, where its value
    // is that angle's own (cos 60 degrees is 1/2), with nothing beside it.
    static bool OnWholeTwentyFourth(FastChange f, const Complex& a, AngleMeasure measure);
    // After the sum: sets attemptNotes_.cutCancelled where a literal was cut and `sum`
    // lies more than the cut's margin below the operands, and raises
    // pass_.noiseTop where a rounded sum cancelled past the digits shown.
    template <typename Number>
    void NoteSumResult(const Number& sum, const SumOperands& operands);
    // The same of a sum whose binary exponent is `top` (kNoExponent for 0);
    // `absorbed`: of the whole sum, not part by part.
    void NoteSumTops(std::int64_t top, const SumOperands& operands, bool absorbed = true);
    // A term whose binary exponent is `bottom` absorbed into a sum whose
    // exponent is `top` (either kNoExponent for 0).
    void NoteAbsorbedTerm(std::int64_t bottom, std::int64_t top);
    // A value far below the roundings of a sum that cancelled (cosh(x)^2 -
    // sinh(x)^2 - 1 with the squares rounded alike) is whatever was added
    // after it, at every precision that cannot hold those terms: Unresolved
    // up to the bits that can, else Resolved.
    template <typename Number>
    ResolvingBits NoiseResolving(const Number& value) const;
    // Whether a part lies at the roundings of a rounded sum that cancelled
    // (or is 0): a residue there at the check's last two rounds that shrank
    // between them is 0.
    bool AtNoiseFloor(const Real& part) const;
    // The bits of the digits a result shows.
    std::int32_t ShownBits() const;
    template <typename Number>
    void NoteMagnitude(const Number&) {}

    // Steps of the evaluation.
    // The state of a new reading of the current expression's text.
    void Begin();
    // The working and storage precisions of the passes; MathException 165
    // for a precision beyond the largest.
    void SetPassPrecision();
    void SetPassPrecision(std::int32_t precision);
    void CheckPass();
    // The computing pass alone with its stores (see Evaluate).
    enum class Alone : std::uint8_t {
        Done,
        NotTried,  // stored nothing: the two passes must run
        GivenUp,   // stored nothing: met what the checking pass could change
    };
    Alone ComputeAlone();
    // An Integer or Rational computing pass's value: from the text's compiled
    // form where it has one (made at its first evaluation), else read by
    // the grammar. A failure of either is thrown for the two passes to
    // report.
    template <typename Number>
    Number ComputeExact();
    template <typename Number>
    class FormCompiler;
    template <typename Number>
    CompiledForms<Number>& FormsOf();
    CompiledForms<Integer> integerForms_;
    CompiledForms<Rational> rationalForms_;
    bool compiledForms_ = true;
    // The results the computing pass alone gave up on, by key and text: they
    // take both passes at once from then on, for the pass's unwinding costs
    // more than the checking pass it would spare. A mark that wrongly
    // matches only costs the shortcut.
    std::uint64_t BothPassesMark() const;
    // Whether the current result is marked so; the text is not read for a
    // mark while none is.
    bool MarkedForBothPasses() const {
        return !bothPasses_.empty() && bothPasses_.contains(BothPassesMark());
    }
    static constexpr std::size_t kMaxBothPasses = 4096;
    std::unordered_set<std::uint64_t> bothPasses_;
    // An exact result may read a user value alone where the memo holds its
    // outcome; the pass that found none gave up at that definition
    // generation. Such a text is tried alone again in a later generation,
    // and marked for both passes only at a second miss in the same one.
    std::optional<std::uint64_t> aloneMemoMiss_;
    std::unordered_map<std::uint64_t, std::uint64_t> memoMisses_;
    bool TakesBothPassesAfterMemoMiss(std::uint64_t mark, std::uint64_t generation);
    // Thrown where the computing pass alone meets what the checking pass
    // could change; caught by ComputeAlone only.
    struct NotAlone {};
    void LeaveIfAlone() const {
        if (computingAlone_)
            throw NotAlone{};
    }
    void StartComputingPass();
    // BreakException on a break; SyntaxError 154 for text left over.
    void CheckEnd() const;
    Real ComputeRealOnce();
    Real ComputeReal();
    ComplexList ComputeComplex();
    // Every distinct value over the branch counter; branchLost_ says which
    // parts of each lost digits to cancellation. Where branchesToReplay_ is
    // set, only the passes it names, else it is set to those that gave a
    // value.
    ComplexList CollectBranches();

    template <typename Values>
    using PartsAlike = std::function<PartsVerdict(const Values& earlier, const Values& later,
                                                  std::int32_t precision, bool zeroBelieved,
                                                  std::int64_t gainedBits)>;
    // `shrinking` tells, part by part as the verdicts do, which shrank at
    // the last rounds; it is empty when the last rounds did not compare.
    template <typename Values>
    using SettleUnconfirmed =
        std::function<Values(Values last, const Values* before, const std::vector<bool>& shrinking,
                             std::int32_t precision)>;
    template <typename Values>
    Attempt<Values> TryAt(std::int32_t digits, Values (Evaluation::*once)());
    // Confirm's rounds: the bounds they set out with, the last two attempts
    // and how far the next goes.
    template <typename Values>
    struct ConfirmRounds {
        std::int32_t precision = 0;
        std::int32_t working = 0;
        // Zeros and failures are believed from here up, residues that fell
        // with the precision settle from residueFloor.
        std::int32_t zeroFloor = 0;
        std::int32_t residueFloor = 0;
        std::int32_t ceiling = 0;
        Attempt<Values> last;
        std::optional<Attempt<Values>> before;
        std::int32_t digits = 0;
        // Per part: the rounds in a row at which it shrank, and at which it
        // fell with the precision while no sum took a term below its
        // rounding.
        std::vector<std::int32_t> shrinks;
        std::vector<std::int32_t> falling;
        // Where a blocked attempt's rounds are confirmed up to.
        std::int32_t confirmTo = 0;
        // The digits the first attempt's bound asked for; 0 where it could
        // not tell.
        std::int32_t asked = 0;
        // Every part not yet alike fell at all but one of the rounds a
        // residue needs: the next round is a step of a few digits.
        bool oneFallShort = false;
    };
    // Evaluates at the working precision and higher until two evaluations
    // agree on the digits shown (see kMaxCheckRounds).
    template <typename Values>
    Values Confirm(Values (Evaluation::*once)(), const PartsAlike<Values>& alike,
                   const SettleUnconfirmed<Values>& unconfirmed);
    template <typename Values>
    std::int32_t NextCheckDigits(ConfirmRounds<Values>& s, std::int32_t round);
    template <typename Values>
    std::int32_t BlockedCheckDigits(ConfirmRounds<Values>& s, std::int32_t next) const;
    template <typename Values>
    std::int32_t BelievedFrom(const ConfirmRounds<Values>& s, const Attempt<Values>& attempt) const;
    template <typename Values>
    std::optional<Values> JudgeRound(ConfirmRounds<Values>& s, Attempt<Values>& attempt,
                                     const PartsAlike<Values>& alike,
                                     const SettleUnconfirmed<Values>& unconfirmed);
    template <typename Values>
    std::optional<Values> SettledResidues(ConfirmRounds<Values>& s, Attempt<Values>& attempt,
                                          const PartsVerdict& verdict,
                                          const SettleUnconfirmed<Values>& unconfirmed);
    template <typename Values>
    Values AfterTheRounds(ConfirmRounds<Values>& s, Values (Evaluation::*once)(),
                          const PartsAlike<Values>& alike,
                          const SettleUnconfirmed<Values>& unconfirmed);
    static std::int32_t CheckCeilingDigits(std::int32_t working);
    // Whether every part is a residue that fell with the precision, or a 0,
    // at the last kShrinkingRounds rounds (`falling`) or alike without a
    // loss, and one at least the former.
    template <typename Values>
    static bool ResiduesSettle(const PartsVerdict& verdict,
                               const std::vector<std::int32_t>& falling,
                               const Attempt<Values>& attempt, const Attempt<Values>& last);
    // Whether a result part (axis 0 real, 1 imaginary) is so far below the
    // terms added on its axis that fewer than `precision` digits are sure.
    bool LostDigits(const Real& part, std::size_t axis, std::int32_t precision) const;

    // Result stores: on the filed result of the current expression's key
    // (Real and Complex under the keys S - 1 .. W, Integer and Rational
    // S .. W), with the unit category and measure the pass wrote, under one
    // taking of the table lock; the result then leaves the pending list.
    void FileMeasureOn(ParserExpression& result);
    void StoreResultReal(Real value);
    void StoreResultInteger(Integer value);
    void StoreResultRational(Rational value);
    void StoreResultComplexList(ComplexList values);
    // On the user variable (else unit) at the key. A replayed value's start
    // (NotifyCalcStarted's notices, to `started`) is told with its store,
    // under the same taking of the table lock; `held` is the caller's where
    // it holds the lock already.
    template <typename Number>
    void StoreVariableValue(const ExpressionKey& key, const Number& value,
                            const FormulaWindowRef* started = nullptr,
                            const CriticalSectionGuard* held = nullptr);
    // The last value of the user function at `key`.
    template <typename Number>
    void StoreFunctionValue(const ExpressionKey& key, Number value);

    // The value of a user variable or unit when its name is used: its text
    // evaluated in its own context. MathException 230 when it fails, keyed
    // by the innermost definition that failed. In the computing pass a
    // definition already evaluated from the same state is not evaluated
    // again: what it gave and did is replayed (see DefinitionMemo).
    template <typename Number>
    Number EvaluateDefinition(const CVariableExpression& definition);
    template <typename Number>
    Number EvaluateDefinitionText(const CVariableExpression& definition);
    // A unit's own category and name, which its use leaves for what follows
    // in place of those its text left.
    struct UnitNames {
        const std::u16string& category;
        const std::u16string& name;
    };
    // `held`: the table lock, where the caller holds it (the store takes it
    // otherwise). `unit`: the names a unit's use leaves. The value is the
    // memo's own, to be copied before the memo changes.
    template <typename Number>
    const Number& ReplayDefinition(const ExpressionKey& key, const FormulaWindowRef& window,
                                   const DefinitionMemo::Outcome& outcome,
                                   const CriticalSectionGuard* held = nullptr,
                                   const UnitNames* unit = nullptr);
    // What the memo holds for the definition in the present state, when a
    // use here may replay it; null otherwise.
    template <typename Number>
    const DefinitionMemo::Outcome* FiledOutcome(const ExpressionKey& definition,
                                                ExpressionKind kind, std::uint64_t generation);
    template <typename Number>
    DefinitionMemo::Key MemoKey(const ExpressionKey& definition, ExpressionKind kind) const;
    DefinitionMemo::UnitState GetUnitState() const;
    // Values every user unit one digit above the working precision w, once
    // per w and number type until a unit is defined or removed. BreakException
    // passes.
    template <typename Number>
    void RecomputeUserUnits();
    // Brings the unit's cache up to the working precision (computing pass
    // only; nothing when a value is filed there). A failure is stored on the
    // unit's definition and goes no further; BreakException passes.
    template <typename Number>
    void EvaluateUnitDefinition(const CVariableExpression& definition);
    // Files a unit's value under the storage precision up to the working
    // precision (Rational: + 2): a built-in unit by its name and number type,
    // a user unit by its key.
    template <typename Number>
    void StoreUnitValue(const CVariableExpression& definition, Number value);

    // One guard digit for a call, sum, product or integral read in the
    // checking pass, up to kMaxCallGuardDigits per evaluation.
    void AddGuardDigit();
    // Records a bound variable as used by the expression being evaluated;
    // with `userVariableClash`, SyntaxError 233 also for a visible user
    // variable of that name.
    void ClaimBoundName(const std::u16string& name, bool userVariableClash);
    // The rule of the integral at the given precision, made once. A break
    // stops the making (BreakException) and nothing is kept.
    const GaussKronrodRule& RuleAt(std::int32_t bits);
    // The body of a Real loop that starts at `start` in compact form, or null
    // where only the grammar can read it; the tokenizer is left as it was.
    std::unique_ptr<CompactBody> CompileBody(std::int32_t start, const std::u16string& variable,
                                             bool counted = false);
    // The body of the user function that is the current expression, its
    // parameter bound, in compact form; null where only the grammar can read
    // it or where its value could differ from the grammar's (a call of a
    // built-in, which may note an absorbed argument; another binding).
    std::unique_ptr<CompactBody> CompileFunctionBody(const std::u16string& parameter);
    // The body of a derivative at `start`, its variable bound, in compact
    // form for its series (see SeriesDerivative), the tokenizer left where
    // the grammar's reading of it would leave it, and the deepest nesting of
    // factors in it; null where a series cannot take it.
    std::unique_ptr<CompactBody> CompileDerivativeBody(std::int32_t start,
                                                       const std::u16string& variable,
                                                       std::int32_t& peakDepth);
    // The quotient's precision from which the series pays: below it MPFR's
    // functions take their ball path, and the quotient's two readings of the
    // body cost less than the series' compilation and proofs (at 15 and 50
    // digits 1.6 and 1.3 times less, at 100 as much); above it each call of
    // the quotient's costs several of the series'.
    static constexpr std::int32_t kSeriesFromBits = 2048;
    // Where the difference quotient stands: its point and both ends, the
    // binary exponent of its step, the bits of its result.
    struct QuotientPoints {
        const Real& c;
        const Real& left;
        const Real& right;
        std::int64_t stepExponent;
        std::int32_t resultBits;
    };
    // The derivative from the body's Taylor series at the point, where balls
    // prove that the quotient over the same points would be as near it as
    // the result's last bit tells apart and that the grammar's reading of the
    // body there notes nothing; nothing otherwise, the tokenizer as it was.
    std::optional<Real> SeriesDerivative(BindingScope& binding, const std::u16string& variable,
                                         std::int32_t bodyStart, const QuotientPoints& at);
    // Whether the series of a call at one end of the quotient shows that the
    // grammar's call there notes nothing (an absorbed argument, a precision
    // to resolve it, a power's deviation from 1) and, in `inexact`, whether
    // it surely rounds.
    bool SeriesCallNotesNothing(const CompactBody::SeriesCall& call, bool& inexact) const;
    // Whether the quotient over `at` lies as near the derivative as its last
    // bit's margin, the ends' values within 2^radius of the exact ones.
    bool QuotientAsNear(const CompactBody& body, const QuotientPoints& at,
                        std::optional<double> radius) const;
    // A compact body's value at `variable` as the grammar would compute it
    // here: at the working precision it was read at, noting its sums as the
    // grammar notes them (every sum while messages are held, as in loops).
    const Real& EvaluateCompact(CompactBody& body, const Real& variable, double* count = nullptr);
    // A Real call of a user function of one parameter in the computing pass,
    // from its compact body: the value, with every note and store the
    // grammar's reading makes; false, nothing done, where the grammar must
    // read it.
    bool CallCompactFunction(const CFunctionExpression& function, const Real& argument,
                             Real& value);
    // The same in the checking pass: a body that was made compact reads
    // without fault, so only the notes and notices of its reading are made;
    // false where the grammar must read it.
    bool CheckCompactFunction(const CFunctionExpression& function);
    // The terms of a sum or product from `lower` to `upper` added to `acc`,
    // the variable rebound through `binding` at each: a Real body's values
    // from its compact form where it has one, else every body read by the
    // grammar.
    // With `counted`, the loop's own error count is returned (-1 for
    // none; see LoopBound).
    // A Real loop's terms, counting its own error bound where its limits
    // are exact whole numbers; unbounded otherwise.
    void AddRealTerms(Real& acc, const Real& lower, const Real& upper, bool product,
                      BindingScope& binding, const std::u16string& variable, std::int32_t bodyStart,
                      bool exactLimits);
    std::int64_t AddCompactTerms(Real& acc, const Real& lower, const Real& upper, bool product,
                                 BindingScope& binding, const std::u16string& variable,
                                 std::int32_t bodyStart, bool counted);
    template <typename Number>
    void AddReadTerms(Number& acc, const Number& lower, const Number& upper, bool product,
                      BindingScope& binding, const std::u16string& variable,
                      std::int32_t bodyStart);
    // The body's value with its variable at `value`: from its compact form,
    // else read by the grammar with the variable bound (after which the
    // compact form is made, once). With `count`, the term's error count
    // (CompactBody::Evaluate), kGrammarReadTerm where the grammar read it
    // without one.
    const Real& LoopBodyValue(LoopBody& body, BindingScope& binding, const Real& value,
                              double* count = nullptr);
    static constexpr double kGrammarReadTerm = -1;
    // LoopBodyValue's reading by the grammar, out of the way of the compact
    // form's.
    const Real& ReadLoopBody(LoopBody& body, BindingScope& binding, const Real& value,
                             bool counted);
    // The magnitudes and unit measures of the compact body's last evaluation,
    // noted as the grammar notes them.
    void NoteCompactEvaluation(const CompactBody& body);
    // Its sums', where it noted any.
    void NoteCompactSums(const CompactBody& body);
    // Adaptive integration of the body that starts at `bodyStart` over
    // [a, b], rebinding the variable through `binding`.
    Real Integrate(BindingScope& binding, const std::u16string& variable, const Real& a,
                   const Real& b, std::int32_t bodyStart);

    CCalcEngine& engine_;
    SettingsRef settings_;
    Tokenizer tokens_;
    Notation notation_ = kNotationDecimal;
    AngleMeasure angleMeasure_ = ANGLE_RADIANS;
    NumberType numberType_ = NUMBER_TYPE_NONE;
    std::int32_t working_ = 0;
    std::int32_t workingBits_ = 4;
    std::int32_t storage_ = 0;
    // The largest binary exponent of the operands of a rounded sum in the
    // computing pass that cancelled past the digits shown; its roundings
    // lie near it less the working bits. kNoNoise where none did.
    static constexpr std::int64_t kNoNoise = tq::kNoNoise;
    // A rounded sum that lost this many bits or more cancelled (cancelTop).
    static constexpr std::int64_t kCancelledBits = 8;
    // The state of one pass over the text, checking or computing: reset by
    // assignment as each begins (Begin, StartComputingPass). What the
    // computing pass notes for the check is read only in that pass, after
    // its own reset.
    struct Pass {
        // False in the checking pass, which only reads the text.
        bool computing = false;
        std::int32_t depth = 0;
        // The most bits a number literal was read with in the function
        // argument being read, which keeps them (literals read whole carry
        // all their digits).
        std::int32_t literalBits = 0;
        // The same over the whole computing pass.
        std::int32_t passLiteralBits = 0;
        // The worst resolution of a function call in the computing pass.
        ResolvingBits resolving;
        // A Real computing pass's error bound: while it holds (only
        // correctly rounded steps on operands that cannot cancel, functions
        // of exact arguments), the value lies within 2^-working of itself
        // times the roundings counted.
        bool bounded = true;
        std::int64_t roundings = 0;
        // The count is of 2^roundingsShift roundings: past what 64 bits
        // count, a condition's scaling keeps its leading bits only, rounded
        // up.
        std::int64_t roundingsShift = 0;
        // A Complex pass's counts of each part's own roundings.
        PartBounds partBounds;
        // A Complex pass read a value rounded where no MPFR flag tells so: a
        // kept constant's copy (pi, e), a literal shortened as text. What
        // MPFR's flag tells is cleared as each pass starts; so is this.
        bool unflaggedRounding = false;
        // A built-in in this pass gave a result that may have absorbed its
        // argument's digits; its value holds only where it holds at a
        // precision several times higher.
        bool absorbed = false;
        // No part of this pass's values came out 0 but by symmetry or exact
        // arithmetic: a 0 part of its result holds at every precision.
        bool zerosHeld = true;
        // The largest binary exponent of the terms added in the computing
        // pass, per axis (real, imaginary), to tell a result that cancelled
        // from one that did not; `largest` holds only where `saw` is set.
        std::array<std::int64_t, 2> largest{0, 0};
        std::array<bool, 2> saw{false, false};
        // See kNoNoise.
        std::int64_t noiseTop = kNoNoise;
        // The same of a rounded sum that lost any bits worth telling
        // (kCancelledBits): a residue lies at its roundings.
        std::int64_t cancelTop = kNoNoise;
    };
    Pass pass_;
    // Its assignment stays a few stores.
    static_assert(std::is_trivially_copyable_v<Pass>);
    // The unit texts and measures of the pass, emptied where the pass is
    // reset (ClearPassUnits) rather than assigned, so that their buffers are
    // kept from one evaluation to the next.
    struct PassUnits {
        std::u16string unitCategoryText;
        std::u16string unitNameText;
        CompoundNumberMeasure lastUnitMeasure;
        CompoundNumberMeasure writtenMeasure;
    };
    PassUnits passUnits_;
    void ClearPassUnits();
    // The notes of the pass a definition's evaluation set aside, to count
    // its own from none; joined again on every way out, they also make
    // what the memo files of it. Where `bound` is set, so is the error
    // bound's (floating types).
    struct NotesAside {
        CheckNotes notes;
        std::int32_t peakDepth = 0;
        std::int32_t peakDefinitionDepth = 0;
        // Where the definition's reading began.
        std::int32_t depth = 0;
        std::int32_t definitionDepth = 0;
        std::optional<BoundBefore> bound;
    };
    NotesAside SetNotesAside(bool ownBound);
    void JoinNotes(const NotesAside& aside, DefinitionMemo::Outcome& outcome);
    // The pass's notes for the check; taken, they start again from none.
    CheckNotes PassCheckNotes() const;
    CheckNotes TakeCheckNotes();
    // Notes of another reading joined to the pass's, as if read in it.
    void JoinCheckNotes(const CheckNotes& notes);
    // The branch counter of the Complex operations that have several values.
    BranchSelector branch_ = 0;
    // Whether an operation with several values took its branch in this pass.
    bool branched_ = false;
    // How many operations with several values took a branch in this pass,
    // and how many branches the last has where that is known (else 0).
    std::int32_t branchCalls_ = 0;
    std::uint64_t branchCount_ = 0;
    // The deepest pass_.depth and reading_.definitionDepth reached since a definition's
    // evaluation began (see DefinitionMemo::Outcome).
    std::int32_t peakDepth_ = 0;
    std::int32_t peakDefinitionDepth_ = 0;
    // Set by each factor: +1 or -1 when it was a whole-number literal (with
    // the parity of the signs before it), 0 otherwise. A bracketed quotient
    // of two more right after one makes a mixed number.
    std::int32_t literalSign_ = 0;
    // Set by each factor: it was a bracket round one whole-number literal.
    bool bracketedWhole_ = false;
    // Set by each Complex factor, term and sum of the computing pass: which
    // parts of its value nothing rounded (the 200 of 200 + 0.3j, made of
    // exact literals by exact steps or times an exact 0). A function of an
    // argument whose part it turns by is exact has that part's snaps exact.
    std::array<bool, 2> exactParts_{false, false};
    // The last built-in constant read: how many were read so far, at which
    // nesting depth, and which of its parts are exact.
    std::int64_t constantsRead_ = 0;
    std::int32_t constantDepth_ = -1;
    std::array<bool, 2> constantParts_{false, false};
    DigitsCheck digitsCheck_;
    // The state of one attempt of the check (TryAt), reset as it starts.
    struct AttemptNotes {
        // The widest literal the attempt cut for a smooth built-in; 0 for
        // none.
        std::int32_t cutLiteralBits = 0;
        // A sum after such a cut lost more bits than the cut kept beyond the
        // working precision (1/(exp(x) - e) with x cut to 1 fails or shows a
        // rounding's residue at every precision).
        bool cutCancelled = false;
        // A sum took a term wholly below its rounding, and how far below the
        // sum the deepest lay.
        bool termAbsorbed = false;
        std::int64_t absorbedTermBits = 0;
    };
    AttemptNotes attemptNotes_;
    // Per value of the last CollectBranches, which parts lay at that floor.
    std::vector<std::array<bool, 2>> branchAtFloor_;
    // Per listed value, which parts were 0 while pass_.zerosHeld held.
    std::vector<std::array<bool, 2>> branchHeldZeros_;
    // Per value of the last CollectBranches, which parts lost digits.
    std::vector<std::array<bool, 2>> branchLost_;
    // The roots of the last arguments of the Complex root, kept for the
    // passes of a list.
    RootMemo rootMemo_;
    // Per value of the last CollectBranches, its pass's error bound.
    std::vector<PassBound> branchBounds_;
    // The values the last CollectBranches left out as lookalikes.
    std::vector<DroppedValue> branchDropped_;
    // The passes of the first CollectBranches of a check that gave its
    // values or ended it: their counter, what they left of it, whether they
    // met a choice. Its later rounds run only these. Empty outside a check
    // or before its first list.
    struct ReplayedPass {
        BranchSelector selector = 0;
        BranchSelector left = 0;
        bool branched = false;
        bool listed = false;      // gave a value, else ended the passes
        bool lastChoice = false;  // took the last choice: no pass after it
    };
    std::vector<ReplayedPass> branchesToReplay_;
    bool replayBranches_ = false;
    // What CollectBranches keeps from one pass to the next: the values
    // listed, what every pass read and met (not only the last's), the
    // passes to replay, and the first pass's branched operations.
    struct BranchCollection {
        ComplexList values;
        bool absorbed = false;
        std::int32_t literalBits = 0;
        ResolvingBits resolving;
        std::vector<ReplayedPass> taken;
        // A value may part from a lookalike at a higher precision: the
        // passes are not replayed.
        bool doubtful = false;
        bool residueListed = false;
        std::int32_t firstCalls = 0;
        std::uint64_t firstCount = 0;
        // The last choice was taken: no pass after it.
        bool allTaken = false;
    };
    // One computing pass at the branch counter's `selector`, its notes
    // added to `c`; the pass's bound in `bound`.
    Complex RunBranchPass(BranchSelector selector, BranchCollection& c, PassBound& bound);
    // Whether this pass took the last choice of the only operation with
    // several values.
    void NoteLastChoice(BranchSelector selector, BranchCollection& c) const;
    // Lists the pass's value (taking it), or drops it as a residue or a
    // lookalike of one listed; true when listed.
    bool ListBranchValue(Complex& value, const PassBound& bound, BranchSelector selector,
                         BranchCollection& c);
    std::map<std::int32_t, std::shared_ptr<const GaussKronrodRule>> rules_;
    // The variables bound by the sums, products and integrals under way, by
    // the key of the expression whose text binds them. Once a look-up found
    // that the name means its binding there, the body's later readings take
    // the binding without looking the name up again.
    struct LoopVariable {
        ExpressionKey key;
        std::u16string name;
        bool resolved = false;
        // Each step adds 1 exactly to a whole lower limit.
        bool exactSteps = false;
    };
    std::vector<LoopVariable> loopVariables_;
    FunctionBodies functionBodies_;
    // The body of the function read at the working precision; null for none.
    const FunctionBodies::Body* FindFunctionBody(const ExpressionKey& key) const;
    // The bodies follow the definitions (see FunctionBodies::Follow).
    void FollowFunctionBodies();
    DefinitionMemo definitionMemo_;
    bool compactBodies_ = true;
    // The computing pass runs alone (see ComputeAlone).
    bool computingAlone_ = false;
    bool confirmValues_ = true;
    std::int64_t confirmingEvaluations_ = 0;
    std::int64_t checkEvaluations_ = 0;
    std::int64_t checkDigitsTaken_ = 0;
    // Names found to mean a built-in, a user function, variable or unit or a
    // binding, for the number type, expression and formula position they were
    // read in: the later readings (the computing passes, a loop's terms, a
    // function's calls, the evaluations after it while no definition changes)
    // take the built-in or the function,
    // replay the variable's memoized value, or look for the binding alone,
    // without a search of the table. The table cannot change under a running
    // evaluation in a way that concerns it without breaking it first. A
    // deque, so that a built-in called from its entry may add entries.
    struct Bound {};
    // A user function's record without its values, shared by its calls.
    using UserCall = std::shared_ptr<const CFunctionExpression>;
    // A user variable or unit: in the computing pass its value is replayed
    // when the definitions' memo holds it, else its record is looked up.
    struct UserValue {
        ExpressionKey key;
        ExpressionKind kind = EXPRESSION_USER_VARIABLE;
        FormulaWindowRef window;
        std::u16string category;
        std::u16string name;
    };
    struct ResolvedName {
        std::int32_t numberType = NUMBER_TYPE_NONE;
        std::int32_t position = 0;
        ExpressionKey key;
        std::u16string name;
        std::variant<BuiltinCall, BuiltinValue, Bound, UserCall, UserValue> meaning;
        // The alias (or name) whose use is noted beside the name's.
        std::u16string alsoUsed;
        // The evaluation (evaluationSerial_) that last noted the name as
        // used by its key's record.
        mutable std::uint64_t noted = 0;
    };
    static constexpr std::size_t kMaxResolvedNames = 64;
    // The names stay resolved from one evaluation to the next while the
    // definitions stay as they are: their generation when the first name
    // was filed, compared as each evaluation begins. Each evaluation notes
    // the uses again.
    std::uint64_t resolvedGeneration_ = 0;
    std::uint64_t evaluationSerial_ = 0;
    // Notes the uses a search of the name would note (unless `note` is
    // false, for a caller that calls NoteReused under its own taking of the
    // table lock); in the computing pass alone, leaves where the search would.
    void ReuseResolved(const ResolvedName& known, bool note);
    // ReuseResolved's uses; the table lock is held.
    void NoteReused(const ResolvedName& known);
    const ResolvedName* FindResolved(std::u16string_view name, std::int32_t numberType,
                                     const ExpressionKey& key, std::int32_t position) const;
    // The steps of LookUpName. A name read before takes its meaning again
    // without a search: false where the search must run (its binding gone, a
    // binding now hiding it, a variable the memo does not hold).
    template <typename Number>
    bool LookUpResolved(const ResolvedName& known, std::u16string_view name, LoopVariable* loop,
                        Number& value);
    // What the table's search found, copied under its lock, of a built-in
    // only what its call needs: the records may move once the lock is left.
    using FoundMeaning = std::variant<std::monostate, BuiltinCall, BuiltinValue, UserCall,
                                      CVariableExpression, FiledDefinition>;
    struct FoundName {
        FoundMeaning meaning;
        std::optional<UserValue> user;
        std::u16string alsoUsed;
    };
    enum class Search : std::uint8_t {
        Found,
        Bound,    // a binding, whose value (computing pass) is already taken
        Unknown,  // nothing of that name is visible
    };
    // Searches the table under its lock, noting the name as used.
    template <typename Number>
    Search SearchName(std::u16string_view name, LoopVariable* loop, FoundName& found,
                      Number& value);
    FoundMeaning MeaningOfFunction(const CFunctionExpression& f) const;
    // The user or built-in variable or unit visible under that name; one
    // of a user unit in the built-ins' category is that category's unit
    // (SyntaxError 289 where another category holds the name too).
    template <typename Number>
    CVariableExpression* FindValueNamed(std::u16string_view name, std::int32_t position);
    template <typename Number>
    void MeaningOfValue(const CVariableExpression& v, FoundName& found);
    // Keeps what the search found for the later readings.
    void FileResolved(std::u16string_view name, std::int32_t numberType, const ExpressionKey& key,
                      std::int32_t position, FoundName& found);
    template <typename Number>
    void ValueOfFound(FoundName& found, Number& value);

    // The state of one evaluation of the current expression (both passes and
    // the check), reset by Begin.
    struct Reading {
        std::int32_t guardDigits = 0;
        // How many digits the first check of a value adds to the working
        // precision; 0 otherwise.
        std::int32_t checkDigits = 0;
        // The attempt under way is one of the check's later ones: values
        // alike but for a part below the other's last bit count once there.
        // At the first such a part may be a value's own, vouched for.
        bool checkRound = false;
        std::int32_t definitionDepth = 0;
        // Sums, products and integrals under way; posting is on only at 0.
        std::int32_t postingHolds = 0;
        // Integrals under way: their nodes may round a function onto 1
        // harmlessly (exp(-t*t) near 0), so they note no saturation.
        std::int32_t integralHolds = 0;
    };
    Reading reading_;
    // Kept apart from Reading, whose assignment would make a new deque for
    // every evaluation; emptied by Begin when the definitions changed.
    std::deque<ResolvedName> resolved_;
};

}  // namespace tq
