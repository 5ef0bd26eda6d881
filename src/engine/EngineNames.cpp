// Evaluation: what a name means where it is used (a built-in or user
// function, a binding, a constant, a variable or a unit, by number type and
// formula position) and the calls of built-in functions by signature tag.

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include <mpfr.h>

#include "engine/EngineCallGuards.h"
#include "engine/EngineGuards.h"
#include "engine/EngineNumberTraits.h"
#include "engine/Evaluation.h"
#include "numbers/ComplexFunctions.h"
#include "numbers/ErrorCodes.h"
#include "numbers/Precision.h"
#include "numbers/RealFunctions.h"

namespace tq {

template <typename Number>
Number Evaluation::ResolveName(std::u16string_view name) {
    BreakTest();
    if (const LoopVariable* loop = FindLoopVariable(name); loop != nullptr && loop->resolved) {
        // A loop variable's value goes straight from its binding to the
        // caller: the body reads it for every term.
        CriticalSectionGuard lock(engine_.TableLock());
        if (CVariableExpression* v = engine_.Table().FindBinding(loop->key, name)) {
            literalSign_ = 0;
            return LoopVariableValue<Number>(*loop, *v);
        }
    }
    Number value = Placeholder<Number>();
    if (!LookUpName<Number>(name, value))
        throw SyntaxError(err::kUnknownName);
    literalSign_ = 0;
    return value;
}

const Evaluation::ResolvedName* Evaluation::FindResolved(std::u16string_view name,
                                                         std::int32_t numberType,
                                                         const ExpressionKey& key,
                                                         std::int32_t position) const {
    for (const ResolvedName& r : resolved_) {
        if (r.numberType == numberType && r.position == position && r.key == key && r.name == name)
            return &r;
    }
    return nullptr;
}

Evaluation::LoopVariable* Evaluation::FindLoopVariable(std::u16string_view name) {
    if (!pass_.computing || loopVariables_.empty())
        return nullptr;
    const ExpressionKey& key = Current().GetKey();
    for (auto it = loopVariables_.rbegin(); it != loopVariables_.rend(); ++it) {
        if (it->key == key && it->name == name)
            return &*it;
    }
    return nullptr;
}

namespace {

// The name and its first alias are one symbol for the recalculation
// requests: a use of either is noted under both.
template <typename Record>
std::u16string AddUsedAlias(CSymbolTable& table, const Record& record, std::u16string_view name,
                            const ExpressionKey& key) {
    const std::u16string& other =
        record.GetNameText() == name ? record.GetFirstAlias() : record.GetNameText();
    if (!other.empty())
        table.AddUsedName(other, key);
    return other;
}

// A replayed value into the caller's: a Rational's assignment copies it in
// place; the other types take a copy as their moves always did.
template <typename Number>
void TakeReplayed(Number& value, const Number& filed) {
    if constexpr (std::is_same_v<Number, Rational>)
        value = filed;
    else
        value = Number(filed);
}

}  // namespace

template <typename Number>
bool Evaluation::LookUpName(std::u16string_view name, Number& value) {
    constexpr std::int32_t kType = EngineNumber<Number>::kType;
    const std::int32_t position = CurrentPosition();
    const ExpressionKey key = Current().GetKey();
    LoopVariable* loop = FindLoopVariable(name);
    if (loop != nullptr && loop->resolved) {
        CriticalSectionGuard lock(engine_.TableLock());
        if (CVariableExpression* v = engine_.Table().FindBinding(key, name)) {
            value = LoopVariableValue<Number>(*loop, *v);
            return true;
        }
    }
    if (const ResolvedName* known = FindResolved(name, kType, key, position)) {
        if (LookUpResolved<Number>(*known, name, loop, value))
            return true;
    }
    FoundName found;
    switch (SearchName<Number>(name, loop, found, value)) {
        case Search::Unknown:
            return false;
        case Search::Bound:
            return true;
        case Search::Found:
            break;
    }
    FileResolved(name, kType, key, position, found);
    ValueOfFound<Number>(found, value);
    return true;
}

void Evaluation::ReuseResolved(const ResolvedName& known, bool note) {
    if (computingAlone_) {
        // Where the search that filed it would have left.
        const bool floating =
            known.numberType == NUMBER_TYPE_REAL || known.numberType == NUMBER_TYPE_COMPLEX;
        if (const auto* call = std::get_if<BuiltinCall>(&known.meaning)) {
            if (call->tag == SIGNATURE_USER || call->tag == SIGNATURE_READS_OWN_ARGUMENTS)
                LeaveIfAlone();
        } else if (const auto* builtin = std::get_if<BuiltinValue>(&known.meaning)) {
            if (builtin->unit && floating)
                LeaveIfAlone();
        } else if (std::holds_alternative<UserValue>(known.meaning)) {
            if (floating)
                LeaveIfAlone();
        } else {
            LeaveIfAlone();
        }
    }
    if (!note || known.noted == evaluationSerial_)
        return;
    CriticalSectionGuard lock(engine_.TableLock());
    NoteReused(known);
}

void Evaluation::NoteReused(const ResolvedName& known) {
    if (known.noted == evaluationSerial_)
        return;
    // Filed by an earlier evaluation: this one's record has not noted it.
    CSymbolTable& table = engine_.Table();
    table.AddUsedName(known.name, known.key);
    if (!known.alsoUsed.empty())
        table.AddUsedName(known.alsoUsed, known.key);
    known.noted = evaluationSerial_;
}

template <typename Number>
bool Evaluation::LookUpResolved(const ResolvedName& known, std::u16string_view name,
                                LoopVariable* loop, Number& value) {
    // A value, a binding or a built-in constant notes its uses under the
    // taking of the lock that looks for a binding below.
    const bool looksForBinding = !std::holds_alternative<UserCall>(known.meaning) &&
                                 !std::holds_alternative<BuiltinCall>(known.meaning);
    ReuseResolved(known, !looksForBinding);
    // A function comes before every binding; a constant, variable or unit
    // only where no binding of the name hides it; a binding only while it is
    // there.
    if (const auto* function = std::get_if<UserCall>(&known.meaning)) {
        const UserCall call = *function;
        value = CallUserFunction<Number>(*call);
        return true;
    }
    const ExpressionKey& key = known.key;
    const auto* user = std::get_if<UserValue>(&known.meaning);
    // A user value is replayed under the taking of the lock that looks for
    // a binding: its store would take the table again at once.
    std::optional<CriticalSectionGuard> lock;
    bool hidden = false;
    std::uint64_t generation = 0;
    if (looksForBinding) {
        lock.emplace(engine_.TableLock());
        NoteReused(known);
        generation = engine_.Table().GetDefinitionGeneration();
        CVariableExpression* v = engine_.Table().FindBinding(key, name);
        if (std::holds_alternative<Bound>(known.meaning)) {
            if (v != nullptr) {
                if (pass_.computing)
                    value = loop != nullptr ? LoopVariableValue<Number>(*loop, *v)
                                            : BindingValue<Number>(*v);
                if (loop != nullptr)
                    loop->resolved = true;
                return true;
            }
            hidden = true;
        } else {
            hidden = v != nullptr;
        }
        if (user == nullptr || !pass_.computing)
            lock.reset();
    }
    if (hidden)
        return false;
    if (user != nullptr) {
        if (!pass_.computing)
            return true;
        // As the search does where the memo holds the value; else the search
        // finds the record.
        const DefinitionMemo::Outcome* filed =
            FiledOutcome<Number>(user->key, user->kind, generation);
        if (filed == nullptr)
            return false;
        // Read in place: a replay neither files names nor clears them.
        const UserValue& found = *user;
        const UnitNames names{found.category, found.name};
        TakeReplayed(
            value, ReplayDefinition<Number>(found.key, found.window, *filed, &*lock,
                                            found.kind == EXPRESSION_USER_UNIT ? &names : nullptr));
        return true;
    }
    if (const auto* call = std::get_if<BuiltinCall>(&known.meaning)) {
        value = CallBuiltin<Number>(*call);
    } else if (pass_.computing) {
        const BuiltinValue& builtin = std::get<BuiltinValue>(known.meaning);
        value = GetBuiltinConstant<Number>(builtin.getter);
        if (builtin.unit) {
            passUnits_.unitCategoryText = builtin.category;
            passUnits_.unitNameText = builtin.name;
        }
    }
    return true;
}

template <typename Number>
Evaluation::Search Evaluation::SearchName(std::u16string_view name, LoopVariable* loop,
                                          FoundName& found, Number& value) {
    constexpr std::int32_t kType = EngineNumber<Number>::kType;
    const std::int32_t position = CurrentPosition();
    const ExpressionKey key = Current().GetKey();
    CriticalSectionGuard lock(engine_.TableLock());
    CSymbolTable& table = engine_.Table();
    // What is filed from here on holds for the definitions as they are now.
    if (resolved_.empty())
        resolvedGeneration_ = table.GetDefinitionGeneration();
    table.AddUsedName(name, key);
    if (CFunctionExpression* f = table.FindCalledFunction(name, kType, position)) {
        if constexpr (std::is_same_v<Number, Real>)
            found.alsoUsed = AddUsedAlias(table, *f, name, key);
        found.meaning = MeaningOfFunction(*f);
        return Search::Found;
    }
    if (CVariableExpression* v = table.FindBinding(key, name)) {
        LeaveIfAlone();
        // The bound value is read in place: loops read it for every term.
        if (resolved_.size() < kMaxResolvedNames)
            resolved_.push_back(
                {kType, position, key, std::u16string(name), Bound{}, {}, evaluationSerial_});
        if (pass_.computing)
            value = BindingValue<Number>(*v);
        if (loop != nullptr)
            loop->resolved = true;
        return Search::Bound;
    }
    CVariableExpression* v = FindValueNamed<Number>(name, position);
    if (v == nullptr)
        return Search::Unknown;
    if constexpr (std::is_same_v<Number, Real>)
        found.alsoUsed = AddUsedAlias(table, *v, name, key);
    MeaningOfValue<Number>(*v, found);
    return Search::Found;
}

Evaluation::FoundMeaning Evaluation::MeaningOfFunction(const CFunctionExpression& f) const {
    if (f.GetSignatureTag() == SIGNATURE_USER ||
        f.GetSignatureTag() == SIGNATURE_READS_OWN_ARGUMENTS)
        LeaveIfAlone();
    if (f.GetSignatureTag() != SIGNATURE_USER)
        return BuiltinCall{f.GetCallback(),   f.GetSignatureTag(), f.GetNameText(),
                           f.GetFastChange(), f.GetCondition(),    f.GetPartsRule()};
    return std::make_shared<const CFunctionExpression>(f.WithoutValues());
}

template <typename Number>
CVariableExpression* Evaluation::FindValueNamed(std::u16string_view name, std::int32_t position) {
    constexpr std::int32_t kType = EngineNumber<Number>::kType;
    CSymbolTable& table = engine_.Table();
    const std::u16string& builtinCategory = table.GetBuiltinCategory();
    auto inBuiltinCategory = [&](const CVariableExpression* v) {
        return v->GetKind() == EXPRESSION_USER_UNIT && !v->GetCategory().empty() &&
               v->GetCategory() == builtinCategory;
    };
    CVariableExpression* v = table.FindVariableOrUnit(name, kType, position);
    if constexpr (!std::is_same_v<Number, Integer>) {
        if (v != nullptr && inBuiltinCategory(v)) {
            if (CVariableExpression* w = table.FindUnit(name, builtinCategory, position, kType))
                v = w;
            else if (table.FindUnitInOtherCategory(*v) != nullptr)
                throw SyntaxError(err::kAmbiguousUnit);
        }
    }
    if (v != nullptr)
        return v;
    v = table.FindNearestUserValue(name, position);
    if (v == nullptr)
        return nullptr;
    if constexpr (!std::is_same_v<Number, Integer>) {
        if (inBuiltinCategory(v)) {
            CVariableExpression* w = nullptr;
            if constexpr (std::is_same_v<Number, Complex>)
                w = table.FindUnit(name, builtinCategory, position, kType);
            if (w != nullptr)
                v = w;
            else if (table.FindUnitInOtherCategory(*v) != nullptr)
                throw SyntaxError(err::kAmbiguousUnit);
        }
    }
    return v;
}

template <typename Number>
void Evaluation::MeaningOfValue(const CVariableExpression& v, FoundName& found) {
    const std::int32_t kind = v.GetKind();
    const bool user = kind == EXPRESSION_USER_VARIABLE || kind == EXPRESSION_USER_UNIT;
    // An exact value takes nothing from the checking pass: a built-in unit's
    // is made in the computing pass, and a user value is replayed there from
    // the memo (below) in both ways of evaluating.
    constexpr bool kExact = !EngineNumber<Number>::kFloating;
    if (kind != EXPRESSION_BUILTIN_CONSTANT &&
        !(kExact && (user || kind == EXPRESSION_BUILTIN_UNIT)))
        LeaveIfAlone();
    if (user) {
        found.user = UserValue{v.GetKey(), v.GetKind(), v.GetWindow(), {}, {}};
        if (kind == EXPRESSION_USER_UNIT) {
            found.user->category = v.GetCategory();
            found.user->name = v.GetNameText();
        }
    }
    if (kind == EXPRESSION_BUILTIN_CONSTANT || kind == EXPRESSION_BUILTIN_UNIT) {
        BuiltinValue builtin{v.GetGetter(), kind == EXPRESSION_BUILTIN_UNIT, {}, {}};
        if (builtin.unit) {
            builtin.category = v.GetCategory();
            builtin.name = v.GetNameText();
        }
        found.meaning = std::move(builtin);
        return;
    }
    if (!pass_.computing)
        return;
    // A value the memo holds is replayed without a copy of the record.
    const std::uint64_t generation = engine_.Table().GetDefinitionGeneration();
    const DefinitionMemo::Outcome* filed =
        found.user ? FiledOutcome<Number>(found.user->key, found.user->kind, generation) : nullptr;
    if (filed == nullptr) {
        if (computingAlone_ && user) {
            aloneMemoMiss_ = generation;
            LeaveIfAlone();
        }
        found.meaning = v.WithoutValues();
        return;
    }
    FiledDefinition hit{filed, v.GetKey(), v.GetWindow(), false, {}, {}};
    if (kind == EXPRESSION_USER_UNIT) {
        hit.unit = true;
        hit.category = v.GetCategory();
        hit.name = v.GetNameText();
    }
    found.meaning = std::move(hit);
}

void Evaluation::FileResolved(std::u16string_view name, std::int32_t numberType,
                              const ExpressionKey& key, std::int32_t position, FoundName& found) {
    if (resolved_.size() >= kMaxResolvedNames)
        return;
    std::deque<ResolvedName>& resolved = resolved_;
    const std::uint64_t serial = evaluationSerial_;
    if (const auto* call = std::get_if<BuiltinCall>(&found.meaning))
        resolved.push_back(
            {numberType, position, key, std::u16string(name), *call, found.alsoUsed, serial});
    else if (const auto* builtin = std::get_if<BuiltinValue>(&found.meaning))
        resolved.push_back(
            {numberType, position, key, std::u16string(name), *builtin, found.alsoUsed, serial});
    else if (const auto* function = std::get_if<UserCall>(&found.meaning))
        resolved.push_back(
            {numberType, position, key, std::u16string(name), *function, found.alsoUsed, serial});
    else if (found.user && FindResolved(name, numberType, key, position) == nullptr)
        resolved.push_back({numberType, position, key, std::u16string(name), std::move(*found.user),
                            found.alsoUsed, serial});
}

template <typename Number>
void Evaluation::ValueOfFound(FoundName& found, Number& value) {
    if (const auto* call = std::get_if<BuiltinCall>(&found.meaning)) {
        value = CallBuiltin<Number>(*call);
    } else if (const auto* function = std::get_if<UserCall>(&found.meaning)) {
        value = CallUserFunction<Number>(**function);
    } else if (auto* builtin = std::get_if<BuiltinValue>(&found.meaning)) {
        if (!pass_.computing)
            return;
        value = GetBuiltinConstant<Number>(builtin->getter);
        if (builtin->unit) {
            passUnits_.unitCategoryText = std::move(builtin->category);
            passUnits_.unitNameText = std::move(builtin->name);
        }
    } else if (auto* variable = std::get_if<CVariableExpression>(&found.meaning)) {
        value = ValueOf<Number>(*variable);
    } else if (auto* filed = std::get_if<FiledDefinition>(&found.meaning)) {
        // As ValueOf does for a user variable or unit.
        TakeReplayed(value, ReplayDefinition<Number>(filed->key, filed->window, *filed->outcome));
        if (filed->unit) {
            passUnits_.unitCategoryText = std::move(filed->category);
            passUnits_.unitNameText = std::move(filed->name);
        }
    }
}

template <typename Number>
Number Evaluation::BindingValue(CVariableExpression& binding) {
    OpaqueValue();
    return binding.ReadValue<Number>(working_);
}

template <typename Number>
Number Evaluation::LoopVariableValue(const LoopVariable& loop, CVariableExpression& binding) {
    if (!loop.exactSteps)
        Unbounded();
    return binding.ReadValue<Number>(working_);
}

template <typename Number>
Number Evaluation::ValueOf(const CVariableExpression& record) {
    switch (record.GetKind()) {
        case EXPRESSION_BUILTIN_CONSTANT:
            return GetBuiltinConstant<Number>(record.GetGetter());
        case EXPRESSION_BUILTIN_UNIT: {
            Number value = GetBuiltinConstant<Number>(record.GetGetter());
            passUnits_.unitCategoryText = record.GetCategory();
            passUnits_.unitNameText = record.GetNameText();
            return value;
        }
        case EXPRESSION_BINDING: {
            CVariableExpression binding = record;
            return BindingValue<Number>(binding);
        }
        case EXPRESSION_USER_VARIABLE:
            return EvaluateDefinition<Number>(record);
        case EXPRESSION_USER_UNIT: {
            Number value = EvaluateDefinition<Number>(record);
            passUnits_.unitCategoryText = record.GetCategory();
            passUnits_.unitNameText = record.GetNameText();
            return value;
        }
        default:
            return Placeholder<Number>();
    }
}

template <typename Number>
Number Evaluation::GetBuiltinConstant(const ValueGetter& getter) {
    if constexpr (std::is_same_v<Number, Real> || std::is_same_v<Number, Complex>) {
        if (const auto* constant = std::get_if<ConstantGetter<Number>>(&getter);
            constant != nullptr && *constant) {
            Number value = Placeholder<Number>();
            (*constant)(value, workingBits_);
            ++pass_.roundings;
            if constexpr (std::is_same_v<Number, Complex>)
                pass_.partBounds.Rounded(true, true);
            // A kept constant is a copy: no MPFR flag tells it was rounded.
            if constexpr (std::is_same_v<Number, Real>) {
                if (!mpfr_integer_p(value.Mpfr()))
                    mpfr_set_inexflag();
            } else {
                const std::array<bool, 2> exact{mpfr_integer_p(value.RealPart().Mpfr()) != 0,
                                                mpfr_integer_p(value.ImagPart().Mpfr()) != 0};
                pass_.unflaggedRounding = pass_.unflaggedRounding || !exact[0] || !exact[1];
                ++constantsRead_;
                constantDepth_ = pass_.depth;
                constantParts_ = exact;
            }
            return value;
        }
    }
    if constexpr (!std::is_same_v<Number, Integer>) {
        if (const auto* unit = std::get_if<UnitGetter<Number>>(&getter); unit != nullptr && *unit) {
            OpaqueValue();
            return (*unit)(*this);
        }
    }
    return Placeholder<Number>();
}

namespace {

// The callback of the shape the tag and number type call for; a record that
// holds another shape has no operation for this type.
template <typename Callback>
const Callback& CallbackOf(const Evaluation::BuiltinCall& function) {
    const auto* callback = std::get_if<Callback>(&function.callback);
    if (callback == nullptr || !*callback)
        throw SyntaxError(err::kUnknownName);
    return *callback;
}

// Whether a call's own steps rounded: MPFR's inexact flag, cleared for the
// call and raised again after it where it was up before.
class InexactFlagOfCall {
public:
    InexactFlagOfCall() : before_(mpfr_inexflag_p() != 0) { mpfr_clear_inexflag(); }
    ~InexactFlagOfCall() {
        if (before_)
            mpfr_set_inexflag();
    }
    InexactFlagOfCall(const InexactFlagOfCall&) = delete;
    InexactFlagOfCall& operator=(const InexactFlagOfCall&) = delete;
    bool Rounded() const { return mpfr_inexflag_p() != 0; }

private:
    bool before_;
};

}  // namespace

namespace {

// How many bits below the working precision a result may lie from a power
// of two before it is taken for one that absorbed its argument.
constexpr std::int32_t kAbsorbedMarginBits = 8;

// A function of a nonzero argument that gives 0, or a value within a few
// bits of the working precision of a power of two (cos of a tiny angle
// rounded to 1, or grown just past it; a sine snapped to 0), may have dropped
// most of what its argument held.
bool MayHaveAbsorbed(const Real& argument, const Real& result, std::int32_t workingBits) {
    if (argument.IsZero() || !mpfr_number_p(result.Mpfr()))
        return false;
    if (result.IsZero())
        return true;
    // Most results are far from every power of two: a double says so.
    if (workingBits > 56) {
        long exponent = 0;
        const double m = std::fabs(mpfr_get_d_2exp(&exponent, result.Mpfr(), MPFR_RNDN));
        if (std::min(m - 0.5, 1 - m) > 0x1p-40)
            return false;
    }
    // |result| = t * 2^(e - 1) with t in [1, 2): its distance to 1 or 2.
    Real t(result.GetPrecisionBits());
    mpfr_abs(t.Mpfr(), result.Mpfr(), MPFR_RNDN);
    mpfr_mul_2si(t.Mpfr(), t.Mpfr(), 1 - mpfr_get_exp(result.Mpfr()), MPFR_RNDN);
    Real distance(result.GetPrecisionBits() + 2);
    mpfr_sub_ui(distance.Mpfr(), t.Mpfr(), 1, MPFR_RNDN);
    Real below(result.GetPrecisionBits() + 2);
    mpfr_ui_sub(below.Mpfr(), 2, t.Mpfr(), MPFR_RNDN);
    if (mpfr_cmp(below.Mpfr(), distance.Mpfr()) < 0)
        distance = std::move(below);
    return distance.IsZero() || mpfr_get_exp(distance.Mpfr()) < kAbsorbedMarginBits - workingBits;
}

}  // namespace

// Inside a sum, product or integral a body is evaluated at many points,
// some of them where a function rounds to 1 harmlessly (exp(-t*t) near 0):
// there only a cancellation of the whole raises the precision.
Real Evaluation::Absorbing(const Real& argument, Real result) {
    pass_.absorbed = pass_.absorbed || (reading_.postingHolds == 0 &&
                                        MayHaveAbsorbed(argument, result, workingBits_));
    return result;
}

Complex Evaluation::Absorbing(const Complex& argument, Complex result, bool exactZeros) {
    // Each part of the result against the larger part of the argument.
    const Real& x = argument.RealPart();
    const Real& y = argument.ImagPart();
    const Real& larger = x.IsZero() || (!y.IsZero() && mpfr_cmpabs(y.Mpfr(), x.Mpfr()) > 0) ? y : x;
    // A 0 part beside another is exact's (the square root of 2, the arcoth
    // of j, a cosine at a right angle of grads), not a rounding's.
    const auto absorbedPart = [&](const Real& part, const Real& other) {
        return !(exactZeros && part.IsZero() && !other.IsZero()) &&
               MayHaveAbsorbed(larger, part, workingBits_);
    };
    pass_.absorbed = pass_.absorbed || (reading_.postingHolds == 0 &&
                                        (absorbedPart(result.RealPart(), result.ImagPart()) ||
                                         absorbedPart(result.ImagPart(), result.RealPart())));
    return result;
}

long double Evaluation::NoteConditioned(Condition condition, const Real& a, const Real& b,
                                        const std::array<bool, 2>& exact) {
    if (condition == Condition::Unknown) {
        Unbounded();
        return kNoCondition;
    }
    // Whole-number roots and powers of exact arguments are rounded once or
    // twice; a root taken as a power rounds its index's reciprocal first.
    if (exact[0] && exact[1] && condition != Condition::RootIndex) {
        pass_.roundings += 4;
        return 1;
    }
    const long double bound = ConditionBound(condition, a, b, exact[1]);
    ScaleRoundings(bound, 1, 4);
    return bound;
}

long double Evaluation::NoteComplexFunction(Condition condition, FastChange f, const Complex& a,
                                            const Complex& value, bool exact,
                                            const std::array<bool, 2>& exactParts) {
    // exp, the circular and hyperbolic functions' parts are sines and
    // cosines of the part of the argument they turn by (the real part of a
    // circular function's, the imaginary part of exp's and a hyperbolic
    // one's), which may have snapped; not an exact part on a multiple of
    // half a right angle in degrees or grads, whose sines and cosines (and
    // those of twice it) are exact where they are 0 or 1.
    const bool turns = condition == Condition::Argument ||
                       condition == Condition::ArgumentRootOverValue ||
                       condition == Condition::TanCot || condition == Condition::ArgumentRoot;
    const std::size_t turningPart = TurningPart(f);
    const Real& turning = turningPart == 0 ? a.RealPart() : a.ImagPart();
    const auto onRightAngle = [&] {
        if (GetAngleMeasure() == ANGLE_RADIANS || !(exact || exactParts[turningPart]))
            return false;
        Real rest(turning.GetPrecisionBits());
        mpfr_fmod_ui(rest.Mpfr(), turning.Mpfr(), GetAngleMeasure() == ANGLE_DEGREES ? 45 : 50,
                     MPFR_RNDN);
        return rest.IsZero();
    };
    if (!HasComplexBound(condition) ||
        (turns && MaySnapToTurn(turning, GetAngleMeasure(), a.GetPrecisionBits()) &&
         !onRightAngle())) {
        Unbounded();
        return kNoCondition;
    }
    // An inverse of another function taken of 1/z carries the reciprocal's
    // roundings through its condition.
    const bool ofReciprocal = OfReciprocal(condition);
    if (exact && !ofReciprocal) {
        pass_.roundings += kComplexFunctionRoundings;
        return 1;
    }
    // A part read in degrees or grads is scaled down on the way, which only
    // shrinks its error; an angle a logarithm or an inverse gives in them is
    // scaled up.
    const bool anglesOut = !turns && condition != Condition::Half &&
                           condition != Condition::AtMostOne && GetAngleMeasure() != ANGLE_RADIANS;
    const long double bound =
        ConditionBound(condition, a, value) * (anglesOut ? kAngleOutScale : 1);
    ScaleRoundings(bound, ofReciprocal ? kComplexReciprocalRoundings : 1,
                   kComplexFunctionRoundings);
    return bound;
}

long double Evaluation::NoteComplexPowerOrLog(Condition condition, const Complex& a,
                                              const Complex& b, const Complex& value,
                                              const std::array<bool, 2>& exact, bool exactPower) {
    if (exactPower)
        return 1;
    const bool power = condition == Condition::Power;
    // An argument cut to what the call needs was rounded once more, as the
    // count's first rounding below holds: the exact flags of its parts are
    // down.
    if (!power && condition != Condition::LogBase) {
        Unbounded();
        return kNoCondition;
    }
    const bool realArguments = a.ImagPart().IsZero() && b.ImagPart().IsZero();
    // The Real power (a base of no sign or a whole exponent), the principal
    // root of a positive base, and a logarithm of positive arguments are
    // bounded as the Real ones.
    const bool positive = realArguments && a.RealPart() > 0 && b.RealPart() > 0;
    const bool realValue =
        realArguments && value.ImagPart().IsZero() &&
        (power ? !a.RealPart().IsNegative() || b.RealPart().IsInteger() : positive);
    if (realValue) {
        if (exact[0] && exact[1]) {
            pass_.roundings += kComplexFunctionRoundings;
            return 1;
        }
        const long double bound = ConditionBound(condition, a.RealPart(), b.RealPart(), exact[1]);
        ScaleRoundings(bound, 1, kComplexFunctionRoundings);
        return bound;
    }
    // A power by the exact reciprocal of a whole number is that root, and
    // carries the bound as a root does.
    if (power && exact[1] && PowTakesRoot(b))
        return NoteRootRoundings(a, value, exact[0]) ? 1 : kNoCondition;
    // Otherwise exp(b ln a) at guard bits or a quotient of logarithms; a
    // root lists branches of its own, and a 0 part there may be a quarter
    // turn's snap, but for an exact whole power of a value on an axis,
    // which turns by whole quarter turns (j^2 is -1).
    const bool axisPower = power && exact[1] && b.ImagPart().IsZero() && b.RealPart().IsInteger() &&
                           OnAxis(a) && !(a.RealPart().IsZero() && a.ImagPart().IsZero());
    if ((power && PowTakesRoot(b)) ||
        (!axisPower && (value.RealPart().IsZero() || value.ImagPart().IsZero()))) {
        Unbounded();
        return kNoCondition;
    }
    if (exact[0] && exact[1]) {
        pass_.roundings += kComplexFunctionRoundings;
        return 1;
    }
    const long double bound = ConditionBound(condition, a, b, exact[1]);
    ScaleRoundings(bound, 1, kComplexFunctionRoundings);
    return bound;
}

void Evaluation::NoteResolving(FastChange f, const Real& argument, bool exactArgument) {
    if (f == FastChange::None || reading_.integralHolds != 0)
        return;
    const ResolvingBits r = ResolvingBitsOf(f, argument, GetAngleMeasure(), ShownBits());
    if (r.resolution == Resolution::Saturated) {
        NoteSaturation(r);
        return;
    }
    // A loop's terms note only what saturates: a term rounded onto 1 that
    // its sum takes away again (tanh(-30000n) + 1) holds nothing.
    if (r.resolution == Resolution::Unresolved && !exactArgument && reading_.postingHolds == 0)
        pass_.resolving = WorseResolving(pass_.resolving, r);
}

void Evaluation::NoteSaturation(const ResolvingBits& r) {
    if (r.resolution != Resolution::Saturated)
        return;
    if (r.bits > DigitsToBits(kMaxCheckDigits))
        pass_.resolving.saturatedBeyondReach = true;
    else
        pass_.resolving = WorseResolving(pass_.resolving, r);
}

void Evaluation::NoteResolving(FastChange f, const Complex& argument, bool exactArgument) {
    // Along the real axis, where the Real function's points lie.
    if (argument.ImagPart().IsZero()) {
        NoteResolving(f, argument.RealPart(), exactArgument);
        return;
    }
    // Off it, the part a function turns by (the imaginary part of exp and
    // the hyperbolic functions, the real part of the circular ones, read in
    // the angle measure) is an angle: a huge one rounded by more than a turn
    // holds no value, and a tiny one leaves a cosine at 1 (exp(jt) - 1).
    switch (f) {
        case FastChange::Exp:
        case FastChange::Hyperbolic:
            NoteResolving(FastChange::Circular, argument.ImagPart(), exactArgument);
            break;
        case FastChange::Saturating:
            // Far out along the real axis tanh and coth saturate as on the
            // axis itself: within the check's reach the difference from +-1
            // is resolved (ln of tanh(360 - j) is all of it), beyond it a
            // pole met there (arcoth) is no pole of the value.
            if (reading_.integralHolds == 0) {
                const ResolvingBits r =
                    ResolvingBitsOf(f, argument.RealPart(), GetAngleMeasure(), ShownBits());
                NoteSaturation(r);
            }
            NoteResolving(FastChange::Periodic, argument.ImagPart(), exactArgument);
            break;
        case FastChange::OddHyperbolic:
            NoteResolving(FastChange::Periodic, argument.ImagPart(), exactArgument);
            break;
        case FastChange::Circular:
        case FastChange::Periodic:
            NoteResolving(f, argument.RealPart(), exactArgument);
            break;
        case FastChange::BranchAtOne: {
            // After a saturation beyond the check's reach, an argument within
            // a few units of a branch point both along and off the axis
            // (arcosh of coth(-2e8 + 7e-10 j)) lost its distance from it:
            // what the value makes of that distance lies beyond reach too,
            // as on the axis.
            const Real& y = argument.ImagPart();
            if (pass_.resolving.saturatedBeyondReach && reading_.postingHolds == 0 &&
                mpfr_regular_p(y.Mpfr()) &&
                mpfr_get_exp(y.Mpfr()) <= kBranchPointUnitsBits - y.GetPrecisionBits() &&
                ResolvingBitsOf(f, argument.RealPart(), GetAngleMeasure(), ShownBits())
                        .resolution == Resolution::Unresolved)
                throw MathException(err::kDigitsUnconfirmed);
            break;
        }
        default:
            break;
    }
}

namespace {

// A lower bound of log2 |ln x| for a regular positive x, from its exponent
// and leading bits alone; far below every bound where x may lie near 1.
std::int64_t LowerLog2OfLn(const Real& x) {
    constexpr std::int64_t kUnknown = -(std::int64_t{1} << 40);
    const mpfr_exp_t exponent = mpfr_get_exp(x.Mpfr());
    // Below 1/2 or from 2 up, |ln x| > ln 2 > 1/2.
    if (exponent <= -1 || exponent >= 2)
        return -1;
    // Within [1/2, 2): |ln x| >= |x - 1| / 2, which a double holds to
    // 2^-52 of 1; nearer 1 the logarithm tells.
    const double distance = std::fabs(mpfr_get_d(x.Mpfr(), MPFR_RNDN) - 1);
    if (distance < 0x1p-30)
        return kUnknown;
    return static_cast<std::int64_t>(std::floor(std::log2(distance))) - 2;
}

}  // namespace

void Evaluation::NoteDeviation(const Real& small, const Real& other, bool timesLn) {
    if (reading_.postingHolds != 0 || !mpfr_regular_p(small.Mpfr()) ||
        !mpfr_regular_p(other.Mpfr()))
        return;
    // The value is v (1 + d), d = small / other, or small ln other: v holds d
    // as exp(d) holds it, which it does wherever the working bits reach d's
    // size past the digits shown. The exponents tell that of most powers
    // (x^2) without the logarithm.
    if (timesLn &&
        std::int64_t{mpfr_get_exp(small.Mpfr())} - 2 + LowerLog2OfLn(other) + workingBits_ >=
            ShownBits())
        return;
    Real d(workingBits_);
    Real rough(32);
    if (timesLn) {
        mpfr_log(rough.Mpfr(), other.Mpfr(), MPFR_RNDN);
        // A base within a few roundings of 1 (ln of a rounded e) holds no
        // deviation of its own: the precision it asked for would only move
        // it closer, round after round. A sum that cancels it climbs itself.
        constexpr std::int64_t kRoundingsOfOneBits = 16;
        if (!mpfr_regular_p(rough.Mpfr()) ||
            mpfr_get_exp(rough.Mpfr()) <= kRoundingsOfOneBits - std::int64_t{workingBits_})
            return;
        mpfr_mul(d.Mpfr(), small.Mpfr(), rough.Mpfr(), MPFR_RNDN);
    } else {
        mpfr_div(d.Mpfr(), small.Mpfr(), other.Mpfr(), MPFR_RNDN);
    }
    NoteResolving(FastChange::Exp, d, false);
}

void Evaluation::NoteWholeDigits(const Real& x) {
    if (!mpfr_regular_p(x.Mpfr()) || mpfr_get_exp(x.Mpfr()) <= 0)
        return;
    const std::int64_t needed =
        std::int64_t{mpfr_get_exp(x.Mpfr())} + ShownBits() + kArgumentMarginBits;
    if (needed > workingBits_)
        pass_.resolving = WorseResolving(
            pass_.resolving,
            {Resolution::Unresolved, std::min<std::int64_t>(needed, kPrecisionLimitBits)});
}

bool Evaluation::IsFraction(const BuiltinCall& function) {
    const auto* callback = std::get_if<UnaryFunction<Real>>(&function.callback);
    return callback != nullptr && IsFraction(*callback);
}

bool Evaluation::IsFraction(const UnaryFunction<Real>& callback) {
    using Plain = Real (*)(const Real&);
    const Plain* target = callback.target<Plain>();
    return target != nullptr && *target == static_cast<Plain>(&Frac);
}

void Evaluation::NoteCutArgument() {
    pass_.resolving =
        WorseResolving(pass_.resolving, attemptNotes_.cutLiteralBits > 0
                                            ? PastCutResolving()
                                            : ResolvingBits{Resolution::Saturated, 0});
}

Real Evaluation::CutChecked(bool cut, Real result) {
    if (cut && result.IsZero())
        NoteCutArgument();
    return result;
}

Complex Evaluation::CutChecked(bool cut, const Complex& argument, Complex result) {
    // An argument on an axis gives a value on one (arccot of 1.6j, the
    // fourth roots of 2.6): that part's 0 is no cut's, the whole value's is.
    const bool onAxis = OnAxis(argument);
    const bool reZero = result.RealPart().IsZero();
    const bool imZero = result.ImagPart().IsZero();
    if (cut && ((reZero && imZero) || (!onAxis && (reZero || imZero))))
        NoteCutArgument();
    return result;
}

bool Evaluation::PartsOfRealFunctions(FastChange f) {
    // exp and the circular and hyperbolic functions: each part a product or
    // quotient of Real functions of the argument's parts, 0 only where one
    // of them is exactly (a right angle in degrees or grads).
    switch (f) {
        case FastChange::Exp:
        case FastChange::Circular:
        case FastChange::Periodic:
        case FastChange::Hyperbolic:
        case FastChange::OddHyperbolic:
        case FastChange::Saturating:
            return true;
        default:
            return false;
    }
}

std::size_t Evaluation::TurningPart(FastChange f) {
    return f == FastChange::Circular || f == FastChange::Periodic ? 0 : 1;
}

bool Evaluation::SnapsExactly(FastChange f, const Complex& a, AngleMeasure measure) {
    // A right angle is exact only in degrees and grads, and only the part a
    // function turns by snaps: the real part of a circular function's, the
    // imaginary part of exp's and a hyperbolic one's. With the other part
    // 0, the value is 0 or a unit exactly (tanh of a real right angle is a
    // saturation, not a snap).
    if (measure == ANGLE_RADIANS)
        return false;
    const bool circular = TurningPart(f) == 0;
    const bool turnsByImaginary = PartsOfRealFunctions(f) && !circular;
    const bool onItsAxis =
        (circular && a.ImagPart().IsZero()) || (turnsByImaginary && a.RealPart().IsZero());
    return onItsAxis && MaySnapToTurn(a, measure);
}

bool Evaluation::OnWholeTwentyFourth(FastChange f, const Complex& a, AngleMeasure measure) {
    if (measure == ANGLE_RADIANS || TurningPart(f) != 0 || !a.ImagPart().IsZero())
        return false;
    const Real& x = a.RealPart();
    // In grads a twenty-fourth is 50/3: of the exact binary angles only the
    // multiples of 50 lie on one.
    const long step = measure == ANGLE_DEGREES ? 15 : 50;
    return mpfr_integer_p(x.Mpfr()) != 0 && mpfr_fits_slong_p(x.Mpfr(), MPFR_RNDN) != 0 &&
           mpfr_get_si(x.Mpfr(), MPFR_RNDN) % step == 0;
}

bool Evaluation::HalfPiLessTiny(Condition c) {
    return c == Condition::ArcSinCos || c == Condition::ArcCot;
}

bool Evaluation::OnAxis(const Complex& z) {
    return z.RealPart().IsZero() || z.ImagPart().IsZero();
}

bool Evaluation::IsComplexRoot(const BuiltinCall& function) {
    using Plain = Complex (*)(const Complex&, const Complex&, AngleMeasure, BranchSelector*);
    const auto* callback = std::get_if<ComplexBinaryBranchFunction>(&function.callback);
    const Plain* target = callback != nullptr ? callback->target<Plain>() : nullptr;
    return target != nullptr && *target == static_cast<Plain>(&Root);
}

// A nonzero z on an axis turns by an exact multiple of a quarter turn: each
// root turns by an exact fraction of a half turn, and snaps to a quarter
// turn only where it lies on one (the roots of 16 are 2, 2j, -2 and -2j
// exactly); elsewhere a 0 part is a snap of a rounded angle. Of a rounded z
// and an exact whole index, z's relative error comes through over |n|.
bool Evaluation::NoteRootRoundings(const Complex& z, const Complex& root, bool exactZ) {
    const bool zero = z.RealPart().IsZero() && z.ImagPart().IsZero();
    const bool bothParts =
        (!root.RealPart().IsZero() && !root.ImagPart().IsZero()) || (!zero && OnAxis(z));
    if (zero || !bothParts) {
        Unbounded();
        return false;
    }
    if (exactZ)
        pass_.roundings += kComplexRootRoundings;
    else
        ScaleRoundings(1, 1, kComplexRootRoundings);
    return true;
}

// An n-th root of exact arguments is a modulus and an angle: each part errs
// by the modulus times the angle's error, and the angle's roundings (the
// argument of z, the turns added, the division by n) stay within
// kComplexRootRoundings of a radian however large n is. Of a rounded z and
// an exact index, z's relative error comes through divided by |n|. A part
// snapped to 0 at a quarter turn of a rounded angle moved the other by up to
// 2^7 roundings: it carries no bound.
Complex Evaluation::CallComplexRoot(const BuiltinCall& function) {
    bool exact = false;
    bool cut = false;
    std::array<bool, 2> each{};
    const bool outerConstant = std::exchange(pass_.unflaggedRounding, false);
    ArgumentMagnitudes magnitudes(*this);
    const std::pair<Complex, Complex> read = [&] {
        ArgumentExactness exactness;
        auto both = ReadTwoArguments<Complex>(function.fastChange != FastChange::None, cut, each);
        exact = exactness.Exact() && !pass_.unflaggedRounding && !cut;
        return both;
    }();
    const Complex& z = read.first;
    const Complex& n = read.second;
    pass_.unflaggedRounding = pass_.unflaggedRounding || outerConstant;
    if (!pass_.computing)
        return Placeholder<Complex>();
    // A whole index of a nonzero z takes one of |n| branches; otherwise the
    // root is taken without a choice, or with one of many.
    const bool countable = !(z.RealPart().IsZero() && z.ImagPart().IsZero()) &&
                           n.ImagPart().IsZero() && n.RealPart().IsInteger() &&
                           mpfr_fits_sint_p(n.RealPart().Mpfr(), MPFR_RNDN) != 0 &&
                           !n.RealPart().IsZero();
    NoteBranchCall(countable ? static_cast<std::uint64_t>(
                                   std::llabs(mpfr_get_si(n.RealPart().Mpfr(), MPFR_RNDN)))
                             : 0);
    // The callback is Root: the memo gives its values.
    Complex root = [&] {
        try {
            return rootMemo_.Root(z, n, GetAngleMeasure(), &branch_);
        } catch (const ParserException&) {
            if (cut)
                NoteCutArgument();
            throw;
        }
    }();
    const bool zero = z.RealPart().IsZero() && z.ImagPart().IsZero();
    const bool wholeIndex = n.ImagPart().IsZero() && n.RealPart().IsInteger() &&
                            mpfr_fits_sint_p(n.RealPart().Mpfr(), MPFR_RNDN) != 0;
    if (exact && zero)
        return root;
    if (wholeIndex && (exact || (each[1] && !cut)) && NoteRootRoundings(z, root, exact))
        magnitudes.Carry(z, n, root, 1);
    else
        Unbounded();
    NoteZeroParts(root, OnAxis(z) && OnAxis(n));
    return CutChecked(cut, z.ImagPart().IsZero() ? n : z, std::move(root));
}

template <typename Number>
Number Evaluation::CallBuiltin(const BuiltinCall& function) {
    if constexpr (std::is_same_v<Number, Complex>)
        pass_.partBounds.ClearProposal();
    Number value = ApplyBuiltin<Number>(function);
    // A function's value has only the modulus's bound: each part's is as
    // much larger as the part is smaller.
    if constexpr (std::is_same_v<Number, Complex>) {
        if (pass_.computing) {
            if (pass_.bounded)
                pass_.partBounds.Bounded(value,
                                         std::ldexp(static_cast<long double>(pass_.roundings),
                                                    static_cast<int>(pass_.roundingsShift)),
                                         pass_.zerosHeld);
            else
                pass_.partBounds.Lose();
        }
    }
    return value;
}

template <typename Number>
Number Evaluation::ApplyBuiltin(const BuiltinCall& function) {
    const std::int32_t tag = function.tag;
    if (tag == SIGNATURE_READS_OWN_ARGUMENTS) {
        // A sum or product notes the 0 parts it makes itself, and a Complex
        // one its error bound; the other readers' values are opaque.
        return CallbackOf<ArgumentReader<Number>>(function)(*this);
    }
    if (tag == SIGNATURE_TWO_ARGUMENTS || tag == SIGNATURE_TWO_ARGUMENTS_BRANCHED)
        return ApplyTwoArguments<Number>(function);
    return ApplyOneArgument<Number>(function);
}

template <typename Number>
Number Evaluation::ApplyTwoArguments(const BuiltinCall& function) {
    if constexpr (std::is_same_v<Number, Complex>) {
        if (IsComplexRoot(function))
            return CallComplexRoot(function);
    }
    bool cut = false;
    std::array<bool, 2> exact{};
    const bool outerUnflagged = std::exchange(pass_.unflaggedRounding, false);
    ArgumentMagnitudes magnitudes(*this);
    auto [a, b] = ReadTwoArguments<Number>(function.fastChange != FastChange::None, cut, exact);
    pass_.unflaggedRounding = pass_.unflaggedRounding || outerUnflagged;
    if (!pass_.computing)
        return Placeholder<Number>();
    try {
        if constexpr (std::is_same_v<Number, Complex>) {
            return ComplexOfTwo(function, a, b, exact, cut, magnitudes);
        } else if constexpr (std::is_same_v<Number, Real>) {
            return RealOfTwo(function, a, b, exact, cut, magnitudes);
        } else {
            if (function.tag != SIGNATURE_TWO_ARGUMENTS)
                throw SyntaxError(err::kUnknownName);
            Unbounded();
            return CallbackOf<BinaryFunction<Number>>(function)(a, b);
        }
    } catch (const ParserException&) {
        if (cut)
            NoteCutArgument();
        throw;
    }
}

Complex Evaluation::ComplexOfTwo(const BuiltinCall& function, const Complex& a, const Complex& b,
                                 const std::array<bool, 2>& exact, bool cut,
                                 ArgumentMagnitudes& magnitudes) {
    // Either argument off the real axis makes the value's.
    const Complex& offAxis = a.ImagPart().IsZero() ? b : a;
    Complex value = Placeholder<Complex>();
    // A whole power of exact arguments whose own steps rounded nothing is
    // exact arithmetic's value, its 0 parts included ((1+j)^2 is 2j). A
    // root's branches may come from its memo with no flag: only whole powers
    // are taken so.
    bool callRounded = true;
    {
        const InexactFlagOfCall flag;
        if (function.tag == SIGNATURE_TWO_ARGUMENTS_BRANCHED) {
            NoteBranchCall(0);
            value = CallbackOf<ComplexBinaryBranchFunction>(function)(a, b, GetAngleMeasure(),
                                                                      &branch_);
        } else {
            value = CallbackOf<ComplexBinaryFunction>(function)(a, b, GetAngleMeasure());
        }
        callRounded = flag.Rounded();
    }
    const bool exactPower = function.condition == Condition::Power && !callRounded && exact[0] &&
                            exact[1] && !cut && b.ImagPart().IsZero() && b.RealPart().IsInteger();
    magnitudes.Carry(a, b, value,
                     NoteComplexPowerOrLog(function.condition, a, b, value, exact, exactPower));
    NoteZeroParts(value, (OnAxis(a) && OnAxis(b)) || exactPower);
    // A power by an exact 0 is 1 whatever digits of the base a cut took.
    const bool byExactZero = function.condition == Condition::Power && exact[1] &&
                             b.RealPart().IsZero() && b.ImagPart().IsZero();
    return CutChecked(cut && !byExactZero, offAxis, std::move(value));
}

Real Evaluation::RealOfTwo(const BuiltinCall& function, const Real& a, const Real& b,
                           const std::array<bool, 2>& exact, bool cut,
                           ArgumentMagnitudes& magnitudes) {
    if (function.tag != SIGNATURE_TWO_ARGUMENTS)
        throw SyntaxError(err::kUnknownName);
    Real r = CutChecked(cut, CallbackOf<BinaryFunction<Real>>(function)(a, b));
    // A power of a tiny exponent is 1 and b ln a.
    if (function.condition == Condition::Power && mpfr_regular_p(a.Mpfr()) &&
        mpfr_sgn(a.Mpfr()) > 0)
        NoteDeviation(b, a, true);
    magnitudes.Carry(a, b, r, NoteConditioned(function.condition, a, b, exact));
    return r;
}

template <typename Number>
Number Evaluation::ApplyOneArgument(const BuiltinCall& function) {
    const std::int32_t tag = function.tag;
    // A failure of the Real angle functions is marked on their name.
    const bool markName = std::is_same_v<Number, Real> && tag == SIGNATURE_ONE_ARGUMENT_ANGLE;
    const std::int32_t nameStart = markName ? FindNameStart(function.name) : -1;
    OneArgument arg;
    // A kept constant's copy sets no flag: a Complex argument made of one is
    // exact only for the zero parts it keeps, not for the error bound.
    const bool outerUnflagged = std::exchange(pass_.unflaggedRounding, false);
    ArgumentMagnitudes magnitudes(*this);
    Number a = [&] {
        ArgumentExactness exactness;
        Number read = ReadOneArgument<Number>(function.fastChange != FastChange::None, arg.cut);
        arg.exact = exactness.Exact();
        return read;
    }();
    arg.exactParts = exactParts_;
    arg.boundExact = arg.exact && !pass_.unflaggedRounding && !arg.cut;
    pass_.unflaggedRounding = pass_.unflaggedRounding || outerUnflagged;
    if (!pass_.computing)
        return Placeholder<Number>();
    NoteOneArgumentCall<Number>(function, a, arg);
    try {
        if constexpr (std::is_same_v<Number, Complex>) {
            if (tag == SIGNATURE_ONE_ARGUMENT || tag == SIGNATURE_ONE_ARGUMENT_BRANCHED)
                return ComplexOfOne(function, a, arg, magnitudes);
        } else if constexpr (std::is_same_v<Number, Real>) {
            return RealOfOne(function, a, arg, magnitudes);
        } else {
            if (tag == SIGNATURE_ONE_ARGUMENT)
                return CallbackOf<UnaryFunction<Number>>(function)(a);
            if constexpr (std::is_same_v<Number, Integer>) {
                // Written as a function an operator has only its left operand.
                if (tag == SIGNATURE_INTEGER_OPERATOR)
                    return CallbackOf<IntegerOperator>(function)(a, nullptr);
            }
        }
    } catch (const ParserException&) {
        if (arg.cut)
            NoteCutArgument();
        if (markName && nameStart >= 0)
            SetPosition(nameStart);
        throw;
    }
    throw SyntaxError(err::kUnknownName);
}

template <typename Number>
void Evaluation::NoteOneArgumentCall(const BuiltinCall& function, const Number& a,
                                     OneArgument& arg) {
    const std::int32_t tag = function.tag;
    if constexpr (EngineNumber<Number>::kFloating)
        NoteResolving(function.fastChange, a, arg.exact);
    // On the imaginary axis tan and cot are j tanh and -j coth of the other
    // part, which saturate as those do.
    if constexpr (std::is_same_v<Number, Complex>) {
        if (function.fastChange == FastChange::Periodic &&
            function.condition == Condition::TanCot && a.RealPart().IsZero())
            NoteResolving(FastChange::Saturating, a.ImagPart(), arg.exact);
    }
    // A function of an exact argument errs by a rounding or two; of a
    // rounded one, by as much as its condition makes of the argument's error
    // (a literal cut to what the call needs is rounded once more, within
    // 2^-working as every argument is; an angle one reads in degrees or
    // grads is scaled down, which only shrinks its error, and one it gives
    // in them takes kAngleOutScale).
    arg.plain = tag == SIGNATURE_ONE_ARGUMENT || tag == SIGNATURE_ONE_ARGUMENT_ANGLE;
    arg.readsAngle = function.condition == Condition::ArgumentOverValue ||
                     function.condition == Condition::TanCot ||
                     function.condition == Condition::SecCsc;
    arg.conditioned = std::is_same_v<Number, Real> && arg.plain && !arg.exact &&
                      function.condition != Condition::Unknown;
    arg.anglesOut = tag == SIGNATURE_ONE_ARGUMENT_ANGLE && !arg.readsAngle &&
                    GetAngleMeasure() != ANGLE_RADIANS;
    if constexpr (!std::is_same_v<Number, Complex>) {
        if (arg.plain && arg.exact)
            pass_.roundings += 4;
        else if (!arg.conditioned)
            Unbounded();
    }
}

Complex Evaluation::ComplexOfOne(const BuiltinCall& function, const Complex& a,
                                 const OneArgument& arg, ArgumentMagnitudes& magnitudes) {
    Complex value = [&] {
        if (function.tag == SIGNATURE_ONE_ARGUMENT)
            return CallbackOf<AngleFunction<Complex>>(function)(a, GetAngleMeasure());
        NoteBranchCall(0);
        return CallbackOf<ComplexBranchFunction>(function)(a, GetAngleMeasure(), &branch_);
    }();
    const bool boundExact = arg.boundExact;
    magnitudes.Carry(a, value,
                     NoteComplexFunction(function.condition, function.fastChange, a, value,
                                         boundExact, arg.exactParts));
    pass_.partBounds.Propose(function.partsRule, a, value, GetAngleMeasure(),
                             {boundExact || arg.exactParts[0], boundExact || arg.exactParts[1]},
                             arg.cut, kComplexFunctionRoundings);
    // A rounded part may sit on a right angle at every precision below what
    // it lost (arccot of a tiny value, 90 degrees): only an exact one there
    // makes a 0 part exact.
    const bool snaps =
        GetAngleMeasure() != ANGLE_RADIANS && PartsOfRealFunctions(function.fastChange);
    // Of a real argument they give a real value: where its real part is not
    // 0, its 0 is symmetry's, snapped or not.
    const bool realOfReal = a.ImagPart().IsZero() && !value.RealPart().IsZero() &&
                            PartsOfRealFunctions(function.fastChange);
    // Of an argument whose part they turn by is exact, a 0 part is that
    // part's exact snap, whatever rounded the other (tan of 200 + 0.3j in
    // grads).
    const bool exactTurn = snaps && arg.exactParts[TurningPart(function.fastChange)];
    const bool exactZeros =
        realOfReal || exactTurn ||
        (arg.exact ? OnAxis(a) || PartsOfRealFunctions(function.fastChange) : OnAxis(a) && !snaps);
    NoteZeroParts(value, exactZeros);
    // Along the real axis, arccos and arccot of a tiny argument are pi/2
    // less it, as Real ones are.
    if (a.ImagPart().IsZero() && HalfPiLessTiny(function.condition))
        NoteDeviation(a.RealPart(), value.RealPart(), false);
    // A snap of an exact right angle absorbed nothing, nor did a circular
    // function of an exact angle on a whole twenty-fourth of a turn (cos 60
    // degrees is 1/2): no tiny part lies beside it.
    if (arg.exact && (SnapsExactly(function.fastChange, a, GetAngleMeasure()) ||
                      OnWholeTwentyFourth(function.fastChange, a, GetAngleMeasure())))
        return CutChecked(arg.cut, a, std::move(value));
    return CutChecked(arg.cut, a, Absorbing(a, std::move(value), exactZeros));
}

Real Evaluation::RealOfOne(const BuiltinCall& function, const Real& a, const OneArgument& arg,
                           ArgumentMagnitudes& magnitudes) {
    bool callRounded = true;
    Real r = [&] {
        const InexactFlagOfCall flag;
        Real v = function.tag == SIGNATURE_ONE_ARGUMENT
                     ? CallbackOf<UnaryFunction<Real>>(function)(a)
                     : CallbackOf<AngleFunction<Real>>(function)(a, GetAngleMeasure());
        callRounded = flag.Rounded();
        return v;
    }();
    // A circular function snapped to its value at a multiple of a quarter
    // turn, 0 or 1 in size, gives that value, not a rounding of its own (cos
    // of the exact 10^52 is no -1).
    const bool snapped = arg.readsAngle && (r.IsZero() || mpfr_cmpabs_ui(r.Mpfr(), 1) == 0) &&
                         SnapsToTurn(a, GetAngleMeasure());
    if (snapped)
        Unbounded();
    // The argument was rounded once more to the working precision.
    if (arg.conditioned) {
        const long double bound =
            ConditionBound(function.condition, a, r) * (arg.anglesOut ? kAngleOutScale : 1);
        ScaleRoundings(bound, 1, 4);
        magnitudes.Carry(a, r, bound);
    } else if (arg.plain && arg.exact && !arg.cut) {
        magnitudes.Carry(a, r, 1);
    }
    if (HalfPiLessTiny(function.condition))
        NoteDeviation(a, r, false);
    if (!arg.exact && IsFraction(function))
        NoteWholeDigits(a);
    // The exact value of an exact argument (cos of 60 degrees is 1/2)
    // absorbed nothing; a snap within a tolerance may have.
    if (arg.boundExact && !callRounded && !snapped)
        return CutChecked(arg.cut, std::move(r));
    return CutChecked(arg.cut, Absorbing(a, std::move(r)));
}

#define TQ_INSTANTIATE_NAMES(Number)                                             \
    template Number Evaluation::ResolveName<Number>(std::u16string_view);        \
    template bool Evaluation::LookUpName<Number>(std::u16string_view, Number&);  \
    template Number Evaluation::ValueOf<Number>(const CVariableExpression&);     \
    template Number Evaluation::BindingValue<Number>(CVariableExpression&);      \
    template Number Evaluation::LoopVariableValue<Number>(const LoopVariable&,   \
                                                          CVariableExpression&); \
    template Number Evaluation::GetBuiltinConstant<Number>(const ValueGetter&);  \
    template Number Evaluation::CallBuiltin<Number>(const BuiltinCall&);         \
    template Number Evaluation::ApplyBuiltin<Number>(const BuiltinCall&);

TQ_INSTANTIATE_NAMES(Real)
TQ_INSTANTIATE_NAMES(Integer)
TQ_INSTANTIATE_NAMES(Rational)
TQ_INSTANTIATE_NAMES(Complex)

}  // namespace tq
