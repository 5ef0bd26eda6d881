// Evaluation: the value of a user variable or unit when its name is used,
// its text evaluated in its own context, and the calls of user functions.

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/CompactBody.h"
#include "engine/EngineCallGuards.h"
#include "engine/EngineNumberTraits.h"
#include "engine/Evaluation.h"
#include "engine/TemporaryBindings.h"
#include "numbers/ErrorCodes.h"

namespace tq {

// Puts the evaluation that used a name back as it was: its expression, its
// text with the tokenizer's place in it, its notation and angle measure.
// Enter makes a definition's record and text the evaluation's own; the
// caller's are moved aside, not copied, and moved back.
class Evaluation::StateGuard {
public:
    // Remembers the place, kind and text of the current token at construction, not at Enter.
    // CallUserFunction builds the guard first and reads the arguments afterwards, so what comes
    // back is the place at the function's name even though the caller's text has been read on
    // since.
    explicit StateGuard(Evaluation& evaluation)
        : evaluation_(evaluation),
          position_(evaluation.CurrentPosition()),
          tokenPosition_(evaluation.tokens_.GetPosition()),
          tokenKind_(evaluation.tokens_.GetKind()),
          tokenText_(evaluation.tokens_.GetTokenText()) {}
    // Works with or without Enter. Without it only the token and the two settings are put back,
    // which is what a call needs when its arguments fail before the body is entered.
    ~StateGuard() {
        CCalcEngine& engine = evaluation_.engine_;
        Tokenizer& tokens = evaluation_.tokens_;
        // The exchange comes first: the lines below write through the reference to the
        // evaluation's tokenizer, which holds the caller's text again only after the swap. Done
        // earlier, they would change the definition's tokenizer instead.
        if (entered_) {
            engine.ExchangeCurrentExpression(slot_, position_);
            std::swap(tokens, tokens_);
        }
        tokens.SetPosition(tokenPosition_);
        tokens.SetKind(tokenKind_);
        tokens.SetTokenText(std::move(tokenText_));
        // Read from the current expression, so this must follow the exchange above; before it, the
        // definition's own notation and angle measure would be kept.
        evaluation_.notation_ = engine.CurrentExpression().GetNotation();
        evaluation_.angleMeasure_ = engine.CurrentExpression().GetAngleMeasure();
    }
    StateGuard(const StateGuard&) = delete;
    StateGuard& operator=(const StateGuard&) = delete;

    // The record becomes the current expression and its text the input, read
    // from the start with the record's notation and angle measure. Once.
    void Enter(const ParserExpression& record) {
        // From the exchange below on, the slot holds the caller's record. A second Enter would
        // overwrite it here and the caller could not be put back, hence the limit to one use.
        slot_.AssignWithoutValues(record);
        tokens_.SetInput(record.GetText());
        CCalcEngine& engine = evaluation_.engine_;
        engine.ExchangeCurrentExpression(slot_, slot_.GetFormulaPosition());
        std::swap(evaluation_.tokens_, tokens_);
        // Set only when both exchanges are done, since the destructor undoes the two together.
        entered_ = true;
        evaluation_.notation_ = record.GetNotation();
        evaluation_.angleMeasure_ = record.GetAngleMeasure();
    }

private:
    Evaluation& evaluation_;
    std::int32_t position_ = 0;
    std::int32_t tokenPosition_ = 0;
    TokenKind tokenKind_ = TokenKind::End;
    // A copy of its own, because the tokenizer's text changes as reading goes on; the destructor
    // moves it back.
    std::u16string tokenText_;
    bool entered_ = false;
    // The other side of each exchange: the entered record and text while
    // entered, the caller's after.
    ParserExpression slot_;
    Tokenizer tokens_;
};

namespace {

bool IsUnit(const CVariableExpression& definition) {
    const std::int32_t kind = definition.GetKind();
    return kind == EXPRESSION_BUILTIN_UNIT || kind == EXPRESSION_USER_UNIT;
}

// A unit is a divisor of every value shown in it: 0 (or a value that is not
// finite) would make every conversion fail later, so it fails here.
template <typename Number>
void CheckUnitValue(const Number& value) {
    // The test depends on the number type: only Real and Complex are asked whether they are
    // finite, the exact types only whether they are 0.
    bool usable = true;
    if constexpr (std::is_same_v<Number, Real>) {
        usable = !value.IsZero() && EngineNumber<Real>::IsFinite(value);
    } else if constexpr (std::is_same_v<Number, Complex>) {
        // A complex value counts as 0 only when both parts are: 0 + 2i is usable, 0 + 0i is not.
        usable = !(value.RealPart().IsZero() && value.ImagPart().IsZero()) &&
                 EngineNumber<Complex>::IsFinite(value);
    } else {
        usable = !(value == 0);
    }
    if (!usable)
        throw MathException(err::kZeroUnit);
}

// The last parameter is never read; its pointer type alone picks the overload, so that a template
// can ask for the value of its own number type. The result is meant for a test against null, its
// type being lost.
const void* CachedAtExactly(const CVariableExpression& d, std::int32_t precision, const Real*) {
    return d.FindRealValue(precision);
}
const void* CachedAtExactly(const CVariableExpression& d, std::int32_t precision, const Rational*) {
    return d.FindRationalValue(precision);
}
const void* CachedAtExactly(const CVariableExpression& d, std::int32_t precision, const Complex*) {
    return d.FindComplexValue(precision);
}

}  // namespace

// The four unit fields that a definition's text may both depend on and change. They are taken
// before an evaluation as the outcome's entry and after it as its exit.
DefinitionMemo::UnitState Evaluation::GetUnitState() const {
    return {passUnits_.lastUnitMeasure, passUnits_.writtenMeasure, passUnits_.unitCategoryText,
            passUnits_.unitNameText};
}

// Gathers the settings besides the unit state under which a filed outcome may be used again; a
// setting that starts to influence values or notes has to be added here. The count of posting
// holds enters only as held or not, so one hold and three give the same key.
template <typename Number>
DefinitionMemo::Key Evaluation::MemoKey(const ExpressionKey& definition,
                                        ExpressionKind kind) const {
    return {definition,
            kind,
            EngineNumber<Number>::kType,
            working_,
            workingBits_,
            storage_,
            reading_.checkDigits,
            reading_.postingHolds > 0,
            std::is_same_v<Number, Complex> ? branch_ : BranchSelector{0}};
}

// Returns null where the text has to be evaluated: nothing filed under the key, too little nesting
// left, or another unit state at entry. The result points into the memo.
template <typename Number>
const DefinitionMemo::Outcome* Evaluation::FiledOutcome(const ExpressionKey& definition,
                                                        ExpressionKind kind,
                                                        std::uint64_t generation) {
    definitionMemo_.Follow(generation);
    const DefinitionMemo::Outcome* filed = definitionMemo_.Find(MemoKey<Number>(definition, kind));
    // Filed depths are relative to the place of use. With 3 levels left below a limit, an outcome
    // that needs 4 is refused, so a filed value is not used where reading the text would go past
    // the limit.
    if (filed == nullptr || pass_.depth + filed->depth > kMaxNestingDepth ||
        reading_.definitionDepth + filed->definitionDepth > kMaxDefinitionDepth)
        return nullptr;
    // The unit state is compared here rather than held in the key, so an outcome found under the
    // right key can still be turned down.
    const DefinitionMemo::UnitState& entry = filed->entry;
    if (entry.lastUnitMeasure != passUnits_.lastUnitMeasure ||
        entry.writtenMeasure != passUnits_.writtenMeasure ||
        entry.unitCategoryText != passUnits_.unitCategoryText ||
        entry.unitNameText != passUnits_.unitNameText)
        return nullptr;
    return filed;
}

// Looks for a filed outcome and replays it, or else evaluates the text with the caller's notes set
// aside, so that what the text did can be filed apart from what came before it.
template <typename Number>
Number Evaluation::EvaluateDefinition(const CVariableExpression& definition) {
    // The checking pass neither looks in the memo nor files anything; it reads the text each time.
    if (!pass_.computing) {
        OpaqueValue();
        return EvaluateDefinitionText<Number>(definition);
    }
    // The generation is read before the text is evaluated and filed with the outcome. If the
    // definitions change meanwhile, the outcome carries the older number and does not pass for one
    // made after the change. The lock covers only this read and is released before the evaluation.
    std::uint64_t generation = 0;
    {
        CriticalSectionGuard lock(engine_.TableLock());
        generation = engine_.Table().GetDefinitionGeneration();
    }
    if (const DefinitionMemo::Outcome* filed =
            FiledOutcome<Number>(definition.GetKey(), definition.GetKind(), generation))
        return ReplayDefinition<Number>(definition.GetKey(), definition.GetWindow(), *filed);
    // The key and the entry state are taken before the evaluation, which can move the branch
    // counter and the unit fields; built afterwards they would describe the wrong starting point.
    const DefinitionMemo::Key key = MemoKey<Number>(definition.GetKey(), definition.GetKind());
    DefinitionMemo::Outcome outcome;
    outcome.entry = GetUnitState();
    const NotesAside aside = SetNotesAside(EngineNumber<Number>::kFloating);
    std::optional<Number> value;
    // Notes are joined on failure too, so the caller gets back those it had made; the outcome
    // itself is then dropped and a failure is never filed.
    try {
        value = EvaluateDefinitionText<Number>(definition);
    } catch (...) {
        JoinNotes(aside, outcome);
        throw;
    }
    JoinNotes(aside, outcome);
    // Copied, not moved, since the value is still to be returned below.
    outcome.value = *value;
    outcome.exit = GetUnitState();
    outcome.literalSign = literalSign_;
    outcome.branch = branch_;
    definitionMemo_.File(key, std::move(outcome), generation);
    return std::move(*value);
}

// Starts the notes and the nesting peaks afresh for one definition and returns the caller's. Each
// call is to be paired with one JoinNotes, on the failing way out as well.
Evaluation::NotesAside Evaluation::SetNotesAside(bool ownBound) {
    NotesAside aside;
    aside.notes = TakeCheckNotes();
    // The peak restarts at the present depth, not at 0, so that the later difference counts only
    // the levels the definition adds. At depth 3 with an earlier peak of 5, a text reaching 7 is
    // filed with 7 - 3 = 4, and the peak afterwards is max(5, 7) = 7.
    aside.peakDepth = std::exchange(peakDepth_, pass_.depth);
    aside.peakDefinitionDepth = std::exchange(peakDefinitionDepth_, reading_.definitionDepth);
    aside.depth = pass_.depth;
    aside.definitionDepth = reading_.definitionDepth;
    // Its own error bound, counted from none, so that a later use of the
    // filed value adds the same; exact types need none.
    if (ownBound)
        aside.bound = StartOwnBound();
    else
        OpaqueValue();
    return aside;
}

// Splits what has been noted since SetNotesAside into the outcome, then merges the caller's notes
// back in.
void Evaluation::JoinNotes(const NotesAside& aside, DefinitionMemo::Outcome& outcome) {
    if (aside.bound) {
        // The definition's own bound is read before it is joined to the caller's; after the join
        // the two could no longer be told apart.
        const OwnBound own = OwnBoundSoFar();
        outcome.roundings = own.roundings;
        outcome.roundingsShift = own.roundingsShift;
        outcome.zerosHeld = own.zerosHeld;
        outcome.rounded = own.rounded;
        JoinOwnBound(*aside.bound, own);
    }
    // The order matters: the notes are copied while they are the definition's alone. Joined first,
    // the caller's would be filed as part of the definition and added at each replay.
    outcome.notes = PassCheckNotes();
    JoinCheckNotes(aside.notes);
    outcome.depth = peakDepth_ - aside.depth;
    outcome.definitionDepth = peakDefinitionDepth_ - aside.definitionDepth;
    peakDepth_ = std::max(aside.peakDepth, peakDepth_);
    peakDefinitionDepth_ = std::max(aside.peakDefinitionDepth, peakDefinitionDepth_);
}

// Copies the notes without clearing them. The values are matched to the members of CheckNotes by
// position, so the order here has to follow that struct.
CheckNotes Evaluation::PassCheckNotes() const {
    return {pass_.literalBits, pass_.passLiteralBits, pass_.absorbed, pass_.resolving,
            branched_,         pass_.largest,         pass_.saw,      pass_.noiseTop,
            pass_.cancelTop};
}

// Returns the notes and resets them to those of a default CheckNotes. The largest value is left as
// it is; only its companion saw is reset, and JoinLargest is given the two together.
CheckNotes Evaluation::TakeCheckNotes() {
    const CheckNotes notes = PassCheckNotes();
    const CheckNotes none;
    pass_.literalBits = none.literalBits;
    pass_.passLiteralBits = none.passLiteralBits;
    pass_.absorbed = none.absorbed;
    pass_.resolving = none.resolving;
    branched_ = none.branched;
    pass_.saw = none.saw;
    pass_.noiseTop = none.noiseTop;
    pass_.cancelTop = none.cancelTop;
    return notes;
}

// Merges notes into the present ones instead of replacing them. The bit counts and tops keep the
// larger value and the flags stay set once set: 40 literal bits joined with 64 give 64, in either
// order.
void Evaluation::JoinCheckNotes(const CheckNotes& notes) {
    pass_.literalBits = std::max(pass_.literalBits, notes.literalBits);
    pass_.passLiteralBits = std::max(pass_.passLiteralBits, notes.passLiteralBits);
    pass_.absorbed = pass_.absorbed || notes.absorbed;
    pass_.resolving = WorseResolving(pass_.resolving, notes.resolving);
    branched_ = branched_ || notes.branched;
    JoinLargest(pass_.largest, pass_.saw, notes.largest, notes.saw);
    pass_.noiseTop = std::max(pass_.noiseTop, notes.noiseTop);
    pass_.cancelTop = std::max(pass_.cancelTop, notes.cancelTop);
}

// What the evaluation of the text did, done again without reading it: the
// notices, the notes and the state it left, and the store of its value.
template <typename Number>
const Number& Evaluation::ReplayDefinition(const ExpressionKey& key, const FormulaWindowRef& window,
                                           const DefinitionMemo::Outcome& outcome,
                                           const CriticalSectionGuard* held,
                                           const UnitNames* unit) {
    // The evaluation's bound is set aside and the filed counts are joined to it, so a replay adds
    // the same error as the evaluation that was filed.
    if constexpr (EngineNumber<Number>::kFloating)
        JoinOwnBound(StartOwnBound(), {outcome.roundings, outcome.roundingsShift, outcome.zerosHeld,
                                       outcome.rounded});
    else
        OpaqueValue();
    // The start is told with the store, in one post, or alone where the
    // replay ends before it.
    try {
        JoinCheckNotes(outcome.notes);
        if (outcome.notes.branched)
            NoteBranchCall(0);
        // The filed depth is added to the depth of this use: an outcome filed with 4 levels and
        // replayed at depth 6 raises the peak to at least 10.
        peakDepth_ = std::max(peakDepth_, pass_.depth + outcome.depth);
        peakDefinitionDepth_ =
            std::max(peakDefinitionDepth_, reading_.definitionDepth + outcome.definitionDepth);
        // The following steps read the unit state, so it has to be left as the text left it. Where
        // the caller passes names for the unit, they take the place of the filed category and
        // name.
        passUnits_.lastUnitMeasure = outcome.exit.lastUnitMeasure;
        passUnits_.writtenMeasure = outcome.exit.writtenMeasure;
        passUnits_.unitCategoryText = unit ? unit->category : outcome.exit.unitCategoryText;
        passUnits_.unitNameText = unit ? unit->name : outcome.exit.unitNameText;
        literalSign_ = outcome.literalSign;
        // Only Complex operations take branches; the key holds the counter
        // only for them.
        if constexpr (std::is_same_v<Number, Complex>)
            branch_ = outcome.branch;
        BreakTest();
    } catch (...) {
        engine_.NotifyCalcStarted(key.formulaKey, key.nodeId, window);
        throw;
    }
    // The number type is part of the key, so the filed value holds this type. The reference
    // returned points into the outcome and lasts no longer than it does; EvaluateDefinition
    // returns a copy.
    const Number& value = std::get<Number>(outcome.value);
    StoreVariableValue<Number>(key, value, &window, held);
    return value;
}

// Enters the definition, reads its text as one whole expression and stores the value. Either kind
// of failure is recorded on the definition and then reaches the caller as a MathException.
template <typename Number>
Number Evaluation::EvaluateDefinitionText(const CVariableExpression& definition) {
    // Kept outside the guard's block so that the throw at the end happens with the caller's state
    // already restored. If A uses B and B uses C, a failure in C arrives at B with C's key, and B
    // and A pass that key on; only a failure without a key gets this definition's.
    std::optional<ParserException> failure;
    {
        StateGuard restore(*this);
        restore.Enter(definition);
        // The handlers lie inside the guard's scope: GetPosition there still means the place in
        // the definition's text, not in the caller's.
        try {
            // Built inside the try, so that a parser error it raises is recorded on this
            // definition like one in its text.
            DefinitionDepthGuard depth(*this);
            if (definition.GetText().GetLength() == 0)
                throw SyntaxError(err::kEmptyDefinition);
            engine_.NotifyCalcStarted(definition.GetKey().formulaKey, definition.GetKey().nodeId,
                                      definition.GetWindow());
            Number value = ParseExpression<Number>();
            const std::int32_t kind = definition.GetKind();
            // A unit has the measure of its own name, counted once, whatever units its text was
            // written in; this replaces what reading the text left.
            if (kind == EXPRESSION_BUILTIN_UNIT || kind == EXPRESSION_USER_UNIT)
                passUnits_.lastUnitMeasure = CompoundNumberMeasure(definition.GetNameText(), 1);
            // ParseExpression may stop before the end of the text; this keeps a value from being
            // stored for a text only partly read.
            CheckEnd();
            // In the checking pass the value is only a placeholder, which says nothing about
            // whether the unit is 0.
            if (pass_.computing && IsUnit(definition))
                CheckUnitValue(value);
            tokens_.SetPosition(0);
            tokens_.SetKind(TokenKind::End);
            StoreVariableValue<Number>(definition.GetKey(), value);
            return value;
        } catch (const SyntaxError& e) {
            engine_.StoreDefinitionError(e, GetPosition());
            failure = e;
        } catch (const MathException& e) {
            engine_.StoreDefinitionError(e, GetPosition());
            failure = e;
        }
    }
    // The caller learns the innermost definition that failed.
    throw MathException(err::kErrorInDefinition,
                        failure->Key().IsNone() ? definition.GetKey() : failure->Key());
}

// Gives one unit its value ahead of use. It returns nothing and keeps parser errors to itself,
// recorded on the unit, unlike EvaluateDefinitionText, which throws them on to its caller.
template <typename Number>
void Evaluation::EvaluateUnitDefinition(const CVariableExpression& definition) {
    BreakTest();
    if (!pass_.computing)
        return;
    // A value held for exactly this working precision is enough; otherwise the text is evaluated
    // again.
    if (CachedAtExactly(definition, working_, static_cast<const Number*>(nullptr)) != nullptr)
        return;
    StateGuard restore(*this);
    restore.Enter(definition);
    try {
        DefinitionDepthGuard depth(*this);
        if (definition.GetText().GetLength() == 0)
            throw SyntaxError(err::kEmptyDefinition);
        engine_.NotifyCalcStarted(definition.GetKey().formulaKey, definition.GetKey().nodeId,
                                  definition.GetWindow());
        Number value = ParseExpression<Number>();
        CheckEnd();
        // No test of the pass is needed here, as the checking pass has already returned above.
        CheckUnitValue(value);
        tokens_.SetPosition(0);
        tokens_.SetKind(TokenKind::End);
        StoreUnitValue<Number>(definition, std::move(value));
    } catch (const SyntaxError& e) {
        // One faulty unit must not keep the others from their values.
        engine_.StoreDefinitionError(e, GetPosition());
    } catch (const MathException& e) {
        engine_.StoreDefinitionError(e, GetPosition());
    }
}

namespace {

// A failure in the argument list: the caller sees it as a syntax error of
// its own text.
struct ArgumentFailure {
    // Not derived from the parser's exceptions, so it goes past their handlers to the one for
    // arguments in CallUserFunction. That handler makes it a SyntaxError again, which an enclosing
    // call wraps anew if the failing call stood in one of its own arguments.
    ParserException error;
};

}  // namespace

// Raises the guard count and the working precision together, one digit at a time. At the limit
// both stay as they are, so a text with many calls cannot raise the precision without end.
void Evaluation::AddGuardDigit() {
    if (reading_.guardDigits >= kMaxCallGuardDigits)
        return;
    ++reading_.guardDigits;
    SetWorkingPrecision(working_ + 1);
}

// Arguments are evaluated first, all of them, in the caller's context; only
// then are they bound, for this call alone, so that a call of the same
// function inside an argument cannot disturb the outer call's bindings.
template <typename Number>
Number Evaluation::CallUserFunction(const CFunctionExpression& function) {
    OpaqueValue();
    const std::int32_t entry = GetPosition();
    BreakTest();
    const ExpressionKey functionKey = function.GetKey();
    std::optional<Number> result;
    std::optional<ParserException> failure;
    bool argumentFailed = false;
    bool math = false;
    // Stays -1 until the argument list has been read to its closing bracket, which tells a failure
    // in the body from one before it.
    std::int32_t after = -1;
    {
        // Stands before the arguments are read, although the body is entered much later, so that
        // an error leaves the tokenizer at the function's name.
        StateGuard restore(*this);
        // Taken now because after Enter the current expression is the function, and the bindings
        // are made for the caller's window.
        const FormulaWindowRef callerWindow = Current().GetWindow();
        try {
            std::vector<Number> arguments =
                ReadCallArguments<Number>(function.GetParameters().size(), entry);
            after = GetPosition();
            // The short way for a Real function of one argument. When it applies, the body is not
            // read and nothing is bound; when it declines, result stays empty and the body is read
            // below.
            if constexpr (std::is_same_v<Number, Real>) {
                Real value;
                if (arguments.size() == 1 &&
                    (pass_.computing ? CallCompactFunction(function, arguments[0], value)
                                     : CheckCompactFunction(function)))
                    result = pass_.computing ? std::move(value) : Placeholder<Real>();
            }
            if (!result)
                result = ReadFunctionBody<Number>(function, restore, callerWindow, arguments);
        } catch (const ArgumentFailure& f) {
            // Recorded on the caller when it is a definition, at the failing
            // place; the caller's own text is then marked after the name.
            engine_.StoreDefinitionError(f.error, GetPosition());
            // The key is cleared so that the definitions further out treat this as an error in the
            // caller's own text, not in a definition named by the argument.
            ParserException error = f.error;
            error.SetKey(ExpressionKey{});
            failure = error;
            argumentFailed = true;
        } catch (const SyntaxError& e) {
            engine_.StoreDefinitionError(e, GetPosition());
            failure = e;
        } catch (const MathException& e) {
            engine_.StoreDefinitionError(e, GetPosition());
            failure = e;
            math = true;
        }
    }
    // The guard has just put the tokenizer back at the name. A finished call moves on to its
    // closing bracket, and so does one whose body failed with a MathException; a syntax error or a
    // faulty argument stays marked at the name.
    if (result || (math && after >= 0)) {
        // The caller reads on after the closing bracket.
        tokens_.SetPosition(after);
        tokens_.SetKind(TokenKind::CloseBracket);
    }
    if (result)
        return std::move(*result);
    if (argumentFailed)
        throw SyntaxError(*failure);
    // 235 names this function; 230 passes on an inner definition that failed.
    if (failure->Key().IsNone())
        throw MathException(err::kErrorInFunction, functionKey);
    throw MathException(err::kErrorInDefinition, failure->Key());
}

// Expects the tokenizer at the function's name and leaves it on the closing bracket. Faulty
// arguments and a wrong count are thrown as ArgumentFailure, missing brackets as plain syntax
// errors.
template <typename Number>
std::vector<Number> Evaluation::ReadCallArguments(std::size_t n, std::int32_t entry) {
    if (tokens_.GetInput().GetLength() == 0)
        throw SyntaxError(err::kEmptyDefinition);
    NextToken();
    if (GetTokenKind() != TokenKind::OpenBracket)
        throw SyntaxError(err::kBracketMismatch);
    // Each call met in the checking pass asks for one more digit, up to the limit; the computing
    // pass adds none, so the precision does not move under its values.
    if (EngineNumber<Number>::kFloating && !pass_.computing)
        AddGuardDigit();
    std::vector<Number> arguments;
    for (std::size_t i = 0; i < n; ++i) {
        try {
            arguments.push_back(ParseExpression<Number>());
        } catch (const SyntaxError& e) {
            throw ArgumentFailure{e};
        } catch (const MathException& e) {
            throw ArgumentFailure{e};
        }
        const bool comma = GetTokenKind() == TokenKind::Comma;
        // A comma must follow each argument but the last. With n = 2, f(1) fails at i = 0, where a
        // comma is missing, and f(1, 2, 3) at i = 1, where there is one too many.
        if (comma != (i + 1 < n)) {
            // A wrong count belongs to the call as a whole, so the error is placed at the name and
            // not at the argument where it was noticed.
            SetPosition(entry);
            throw ArgumentFailure{SyntaxError(err::kWrongArgumentCount)};
        }
    }
    if (GetTokenKind() != TokenKind::CloseBracket)
        throw SyntaxError(err::kBracketMismatch);
    return arguments;
}

template <typename Number>
Number Evaluation::ReadFunctionBody(const CFunctionExpression& function, StateGuard& restore,
                                    const FormulaWindowRef& callerWindow,
                                    std::vector<Number>& arguments) {
    const ExpressionKey functionKey = function.GetKey();
    const std::vector<std::u16string>& parameters = function.GetParameters();
    const std::size_t n = parameters.size();
    // A body not yet read at this precision since the definitions last
    // changed is learnt: what its reading notes, and its compact form, for
    // the calls after.
    bool learn = false;
    // Learning is limited to a Real function of one argument without a unit, in the computing
    // pass, while there is room and no body is filed for it yet.
    if constexpr (std::is_same_v<Number, Real>)
        learn = n == 1 && pass_.computing && compactBodies_ &&
                arguments[0].GetMeasure().IsEmpty() && !functionBodies_.Full() &&
                FindFunctionBody(functionKey) == nullptr;
    // The scope ends with this method, on a throw as well, so the parameters do not stay bound
    // after the call. The arguments are already values here, and binding them evaluates nothing in
    // the caller's text.
    BindingScope bindings(engine_, callerWindow, functionKey);
    for (std::size_t i = 0; i < n; ++i)
        bindings.Bind(parameters[i], arguments[i]);
    restore.Enter(function);
    DefinitionDepthGuard depth(*this);
    engine_.NotifyCalcStarted(functionKey.formulaKey, functionKey.nodeId, function.GetWindow());
    // The body's own notes are taken apart from those already made, then
    // joined to them on every way out.
    const std::int32_t literalBits = learn ? std::exchange(pass_.literalBits, 0) : 0;
    const std::int32_t passLiteralBits = learn ? std::exchange(pass_.passLiteralBits, 0) : 0;
    const std::int32_t peakDepth = learn ? std::exchange(peakDepth_, pass_.depth) : 0;
    FunctionBodies::Body body{{functionKey, working_, workingBits_}, 0, 0, 0, nullptr};
    // Records the body's own notes before merging in the earlier ones. With 80 literal bits noted
    // before and 64 in the body, 64 is filed and 80 stands afterwards.
    auto join = [&] {
        if (!learn)
            return;
        body.literalBits = pass_.literalBits;
        body.passLiteralBits = pass_.passLiteralBits;
        body.depth = peakDepth_ - pass_.depth;
        pass_.literalBits = std::max(literalBits, pass_.literalBits);
        pass_.passLiteralBits = std::max(passLiteralBits, pass_.passLiteralBits);
        peakDepth_ = std::max(peakDepth, peakDepth_);
    };
    std::optional<Number> value;
    try {
        value = ParseExpression<Number>();
        CheckEnd();
    } catch (...) {
        join();
        throw;
    }
    join();
    // Reached only when the whole body was read without error, so a faulty body is not filed. The
    // function's text is still the entered one at this point.
    if (learn) {
        body.compact = CompileFunctionBody(parameters[0]);
        functionBodies_.File(std::move(body));
    }
    tokens_.SetPosition(0);
    tokens_.SetKind(TokenKind::End);
    // The checking pass's value is a placeholder: filed, it would stand as
    // the function's last value where the computing pass never reaches the
    // call.
    if (pass_.computing)
        StoreFunctionValue<Number>(functionKey, *value);
    else
        engine_.NoteCalcState(function.GetWindow(), functionKey.formulaKey, functionKey.nodeId,
                              false);
    return std::move(*value);
}

// Takes the value by copy: the rounding below touches only what is stored, and the call still
// returns its value with the working digits.
template <typename Number>
void Evaluation::StoreFunctionValue(const ExpressionKey& key, Number value) {
    CriticalSectionGuard lock(engine_.TableLock());
    // Looked up again by key under the lock, and used only while it is held. If the table has no
    // such function any more, the value is dropped without an error.
    CFunctionExpression* definition = engine_.Table().FindFunctionAt(key);
    if (definition == nullptr)
        return;
    // Cuts the guard digits down to the storage precision, but never below one digit; exact types
    // are stored whole.
    if constexpr (EngineNumber<Number>::kFloating)
        value.LimitPrecisionDigits(std::max(storage_, 1));
    if constexpr (std::is_same_v<Number, Real>)
        definition->SetRealValue(storage_, std::move(value));
    else if constexpr (std::is_same_v<Number, Integer>)
        definition->SetIntegerValue(storage_, std::move(value));
    else if constexpr (std::is_same_v<Number, Rational>)
        definition->SetRationalValue(storage_, std::move(value));
    else
        definition->SetComplexValue(storage_, std::move(value));
    engine_.NoteCalcState(definition->GetWindow(), key.formulaKey, key.nodeId, false);
}

// The template bodies are in this source file, so other source files can link only to the types
// instantiated here. A further template called from outside needs its line in this list.
#define TQ_INSTANTIATE_DEFINITIONS(Number)                                                  \
    template Number Evaluation::EvaluateDefinition<Number>(const CVariableExpression&);     \
    template Number Evaluation::EvaluateDefinitionText<Number>(const CVariableExpression&); \
    template const Number& Evaluation::ReplayDefinition<Number>(                            \
        const ExpressionKey&, const FormulaWindowRef&, const DefinitionMemo::Outcome&,      \
        const CriticalSectionGuard*, const UnitNames*);                                     \
    template const DefinitionMemo::Outcome* Evaluation::FiledOutcome<Number>(               \
        const ExpressionKey&, ExpressionKind, std::uint64_t);                               \
    template Number Evaluation::CallUserFunction<Number>(const CFunctionExpression&);       \
    template void Evaluation::StoreFunctionValue<Number>(const ExpressionKey&, Number);

TQ_INSTANTIATE_DEFINITIONS(Real)
TQ_INSTANTIATE_DEFINITIONS(Integer)
TQ_INSTANTIATE_DEFINITIONS(Rational)
TQ_INSTANTIATE_DEFINITIONS(Complex)

template void Evaluation::EvaluateUnitDefinition<Real>(const CVariableExpression&);
// There is no Integer form: CachedAtExactly has no overload for it, so instantiating one would not
// compile.
template void Evaluation::EvaluateUnitDefinition<Rational>(const CVariableExpression&);
template void Evaluation::EvaluateUnitDefinition<Complex>(const CVariableExpression&);

}  // namespace tq
