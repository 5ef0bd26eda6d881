// CSymbolTable: the unit converter. It finds the unit forms of a measure in
// one category (direct units per base unit, or one compound unit and direct
// units for the rest), keeps them in the unit-form caches, and tells whether
// a value is the coefficient of one of them.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <type_traits>

#include "engine/CSymbolTable.h"
#include "numbers/Complex.h"
#include "numbers/ErrorCodes.h"
#include "numbers/Integer.h"
#include "numbers/Precision.h"
#include "numbers/Rational.h"
#include "numbers/Real.h"
#include "numbers/RealFunctions.h"
#include "numbers/Tolerance.h"

namespace tq {
namespace {

// What the four number types share for the converter: the record's cache of
// the type, and the units of a value.
template <typename Number>
struct UnitNumberBase {
    // The lookup takes a const record and answers with a pointer, which FindUnitDefinition tests
    // against null. Get below needs a writable record, because reading a value may file it there.
    static const Number* Find(const ParserExpression& r, std::int32_t d) {
        return r.FindValue<Number>(d);
    }
    static Number Get(ParserExpression& r, std::int32_t d) { return r.GetValue<Number>(d); }
    static const CompoundNumberMeasure& Measure(const Number& x) { return x.GetMeasure(); }
};

// The exact types: 1 at every precision, any value but 0 usable.
template <typename Number>
struct ExactUnitNumber : UnitNumberBase<Number> {
    static Number One(std::int32_t) { return Number(1); }
    static bool Usable(const Number& x) { return !(x == 0); }
};

// Where the four number types differ for the converter.
template <typename Number>
struct UnitNumber;

template <>
struct UnitNumber<Real> : UnitNumberBase<Real> {
    static constexpr std::int32_t kType = NUMBER_TYPE_REAL;
    // The precision is held at one digit or more, so a request for 0 or negative digits still
    // builds a valid number.
    static Real One(std::int32_t digits) { return Real(DigitsToBits(std::max(digits, 1)), 1); }
    static bool Usable(const Real& x) { return !x.IsZero() && !x.IsNaN() && !x.IsInf(); }
    static Real Power(const Real& x, std::int32_t n) { return Pow(x, n); }
};

template <>
struct UnitNumber<Complex> : UnitNumberBase<Complex> {
    static constexpr std::int32_t kType = NUMBER_TYPE_COMPLEX;
    static Complex One(std::int32_t digits) {
        return Complex(DigitsToBits(std::max(digits, 1)), 1);
    }
    // Hides the base version: the units of a complex value are read from its real part alone.
    static const CompoundNumberMeasure& Measure(const Complex& z) {
        return z.RealPart().GetMeasure();
    }
    // The real part may be 0 as long as the imaginary part is usable, so 0 + 2i converts while 0 +
    // 0i does not. A real part that is NaN or infinite fails both branches.
    static bool Usable(const Complex& z) {
        return UnitNumber<Real>::Usable(z.RealPart()) ||
               (UnitNumber<Real>::Usable(z.ImagPart()) && !z.RealPart().IsNaN() &&
                !z.RealPart().IsInf());
    }
    static Complex Power(const Complex& z, std::int32_t n) { return Pow(z, n); }
};

template <>
struct UnitNumber<Rational> : ExactUnitNumber<Rational> {
    static constexpr std::int32_t kType = NUMBER_TYPE_RATIONAL;
    static Rational Power(const Rational& x, std::int32_t n) { return Pow(x, n); }
};

template <>
struct UnitNumber<Integer> : ExactUnitNumber<Integer> {
    static constexpr std::int32_t kType = NUMBER_TYPE_INTEGER;
    // Integer values carry no units, so no Integer unit is ever raised to a
    // negative power.
    static Integer Power(const Integer& x, std::int32_t n) {
        // UsablePower catches this and reports that there is no form. GetMeasureFactor calls Power
        // without a catch, so there the exception travels on to its caller.
        if (n < 0)
            throw MathException(err::kUnitsMismatch);
        return Pow(x, static_cast<std::uint32_t>(n));
    }
};

// Works on its own copy, so the caller's number keeps its units. Coefficients go through here
// because the units of a form stand in its measure and must not be carried a second time by the
// number.
template <typename Number>
Number Plain(Number x) {
    if constexpr (std::is_same_v<Number, Complex>) {
        return x.WithoutMeasure();
    } else {
        x.SetMeasure(CompoundNumberMeasure());
        return x;
    }
}

bool IsUnitKind(std::int32_t kind) {
    return kind == EXPRESSION_BUILTIN_UNIT || kind == EXPRESSION_USER_UNIT;
}

// A unit the converter may use: its cache of the number type holds a value.
// A unit valued 0 (or not finite) converts nothing and is passed over.
template <typename Number>
bool ValueOfCandidate(CVariableExpression& w, std::int32_t precision, Number& value) {
    // The kind and the cache are tested before the value is read, so a unit without values of this
    // type is never asked for one.
    if (!IsUnitKind(w.GetKind()) || !w.HasValuesOfType(UnitNumber<Number>::kType))
        return false;
    // `value` is overwritten even when the usability test then fails, so callers must go by the
    // returned flag and not by the contents of `value`.
    value = UnitNumber<Number>::Get(w, precision);
    return UnitNumber<Number>::Usable(value);
}

// The unit's value to the power n, without units. A power beyond the range
// of numbers (km to the power 10^9) makes no form: false, rather than a
// failure of the whole listing or a coefficient of 0 to divide by.
template <typename Number>
bool UsablePower(const Number& v, std::int32_t n, Number& out) {
    // When the power throws, `out` keeps what it held before. The caller must skip the unit on
    // false.
    try {
        out = Plain(UnitNumber<Number>::Power(v, n));
    } catch (const MathException&) {
        return false;
    }
    // Not each failure has to arrive as an exception: a power that comes back as 0, NaN or
    // infinity is refused here.
    return UnitNumber<Number>::Usable(out);
}

// Splits the units between the two listings. A unit measured in m is direct and belongs to
// ListUnitForms; one measured in m^2 or m·s^-1 is compound and belongs to ListUnitFormsFor.
bool IsOneUnitToThePowerOne(const CompoundNumberMeasure& m) {
    return m.GetCount() == 1 && m[0].power == 1;
}

// How often the compound unit's measure `unit` comes out of `measure`, and
// what is left (measure - k * unit, unit by unit). Each unit of `unit` must
// be present in `measure`; one that has the same sign goes out as often as
// its power allows, one that cannot go out whole (too small, or of the other
// sign, which the fit test lets one unit be) once. False when it does not
// come out at all or a power of the rest leaves the range of powers.
bool DivideOut(const CompoundNumberMeasure& measure, const CompoundNumberMeasure& unit, bool once,
               std::int64_t& k, CompoundNumberMeasure& rest) {
    // Starts at the maximum so that the first unit sets it and each further unit can only lower
    // it. For m^3·s^-2 and the unit m·s^-1, m allows 3 times and s allows 2, so k is 2 and the
    // rest is m.
    k = std::numeric_limits<std::int64_t>::max();
    for (const NumberMeasure& x : unit) {
        const std::int32_t i = measure.FindUnit(x.name);
        if (i < 0)
            return false;
        // Both powers are widened to 64 bits before any arithmetic. The division below relies on
        // measures that hold no unit with power 0, a rule the rest built further down keeps by
        // leaving such units out.
        const std::int64_t p = measure[static_cast<std::size_t>(i)].power;
        const std::int64_t q = x.power;
        std::int64_t times = 1;
        // The signs must agree for a repeated division. With p = 1 and q = 2 the quotient is 0,
        // which is raised to 1, and the rest gets the power 1 - 2 = -1.
        if ((p > 0) == (q > 0))
            times = std::max<std::int64_t>(1, std::llabs(p) / std::llabs(q));
        k = std::min(k, times);
    }
    // An empty unit leaves k at the 64-bit maximum, which must not reach the multiplication below.
    if (unit.IsEmpty())
        return false;
    // Set when the caller named a target: that compound unit is then taken out a single time, even
    // where it would go in more often.
    if (once)
        k = 1;
    // `rest` is first touched here, so an earlier false leaves it alone, while a false from the
    // range test leaves it half built. It may be read only after a true.
    rest = CompoundNumberMeasure();
    for (const NumberMeasure& u : measure) {
        const std::int32_t j = unit.FindUnit(u.name);
        std::int64_t power = u.power;
        // A unit of the opposite sign makes the rest grow: taking m·s^-1 once out of m·s leaves s
        // to the power 1 + 1 = 2, and m cancels.
        if (j >= 0)
            power -= k * std::int64_t{unit[static_cast<std::size_t>(j)].power};
        if (power == 0)
            continue;
        // The accepted range is lopsided: -kMaxUnitPower itself passes, +kMaxUnitPower does not.
        // The test also makes the narrowing cast below lossless.
        if (power >= kMaxUnitPower || power < -std::int64_t{kMaxUnitPower})
            return false;
        rest.InsertSorted(u.name, static_cast<std::int32_t>(power));
    }
    return true;
}

}  // namespace

// Each number type has a cache of its own, and the template code below reaches it through these
// specialisations. A new number type needs one here, besides its UnitNumber traits and its lines
// among the instantiations at the end.
template <>
UnitFormCache<Real>& CSymbolTable::UnitForms<Real>() {
    return realUnitForms_;
}
template <>
UnitFormCache<Integer>& CSymbolTable::UnitForms<Integer>() {
    return integerUnitForms_;
}
template <>
UnitFormCache<Rational>& CSymbolTable::UnitForms<Rational>() {
    return rationalUnitForms_;
}
template <>
UnitFormCache<Complex>& CSymbolTable::UnitForms<Complex>() {
    return complexUnitForms_;
}

// --- Direct units

template <typename Number>
void CSymbolTable::ListUnitForms(std::int32_t position, std::int32_t precision,
                                 const CompoundNumberMeasure& measure,
                                 const std::u16string& category,
                                 std::vector<UnitFormRecord<Number>>& out, bool useCache,
                                 std::int32_t factorLimit) {
    using Traits = UnitNumber<Number>;
    // Records from the cache are already filtered by `position`. A fresh listing below is not: it
    // takes each usable unit of the category, wherever it was defined.
    if (useCache && GetCachedUnitFormRecords<Number>(position, precision, measure, category, out))
        return;
    std::vector<CVariableExpression>& units = units_[category];
    // -1 means no limit. Each unit of the measure becomes one factor of the form, so a measure
    // with three units is dropped under a limit of 2. Limits below -1 count as 0 and let only an
    // empty measure through.
    if (factorLimit != -1 &&
        measure.GetCount() > static_cast<std::size_t>(std::max(factorLimit, 0)))
        return;

    // One choice list per base unit, ordered by the unit's value (ties keep
    // the category's order), with the value already raised to |power|.
    struct Choice {
        // Points into the category's list and is copied into the record's unitsUsed. Cached
        // records are read through these pointers later, in VisibleAt, so they must not outlive a
        // change that moves the units of that list.
        CVariableExpression* unit;
        Number value;
        Number coefficient;
        // Keeps its sign, while `coefficient` is raised to the absolute power. The sign decides
        // later between multiplying and dividing.
        std::int32_t power;
    };
    // The outer index follows the units of `measure`: choices[i] holds the units that can replace
    // its i-th unit.
    std::vector<std::vector<Choice>> choices;
    choices.reserve(measure.GetCount());
    for (const NumberMeasure& base : measure) {
        std::vector<Choice> list;
        for (CVariableExpression& w : units) {
            Number v;
            if (!ValueOfCandidate(w, precision, v))
                continue;
            // Only direct units of this very base count. For the base m, a unit worth 1000 m or
            // 0.01 m is taken, while one worth 3600 s or 1 m^2 is passed over.
            const CompoundNumberMeasure& vm = Traits::Measure(v);
            if (!IsOneUnitToThePowerOne(vm) || vm[0].name != base.name)
                continue;
            Number coefficient;
            // Raising to the absolute power keeps negative exponents away from Power, which for
            // Integer would throw.
            if (!UsablePower(v, std::abs(base.power), coefficient))
                continue;
            Choice c{&w, v, std::move(coefficient), base.power};
            // Inserting before the first larger value keeps the list sorted as it grows, and a
            // unit of equal value lands behind those already there.
            auto at = std::find_if(list.begin(), list.end(),
                                   [&](const Choice& e) { return e.value > c.value; });
            list.insert(at, std::move(c));
        }
        // Each base unit needs a replacement, so a single base without one means that there is no
        // direct form at all.
        if (list.empty())
            return;
        choices.push_back(std::move(list));
    }

    // Every combination, the last index fastest, up to the cut-off.
    std::vector<std::size_t> k(choices.size(), 0);
    // Counts the combinations tried, including those whose coefficient turns out unusable. An
    // empty measure has no choice lists and gives exactly one record: coefficient 1 and no units.
    for (std::size_t listed = 0; listed < kMaxUnitForms; ++listed) {
        UnitFormRecord<Number> record;
        record.form.coefficient = Traits::One(precision);
        for (std::size_t i = 0; i < choices.size(); ++i) {
            const Choice& r = choices[i][k[i]];
            // The coefficient tells how many base units one converted unit holds. For m·s^-1 with
            // units worth 1000 m and 3600 s it is 1 * 1000 / 3600, about 0.278.
            if (r.power > 0)
                record.form.coefficient = record.form.coefficient * r.coefficient;
            else
                record.form.coefficient = record.form.coefficient / r.coefficient;
            // unitsUsed follows the order of the base units, while the form's measure is sorted on
            // insertion, so the two need not run in parallel.
            record.unitsUsed.push_back(r.unit);
            record.form.measure.InsertSorted(r.unit->GetNameText(), r.power);
        }
        // Each factor was usable by itself, but their product or quotient can still leave the
        // range, so the finished coefficient is tested again.
        if (Traits::Usable(record.form.coefficient))
            out.push_back(std::move(record));
        // Looks for the rightmost index that can still advance. With lists of 2 and 3 units, k =
        // (0, 2) gives i = 1, and the step makes it (1, 0). At (1, 2) no index can advance, i
        // reaches 0 and the listing ends.
        std::size_t i = choices.size();
        while (i > 0 && k[i - 1] + 1 >= choices[i - 1].size())
            --i;
        if (i == 0)
            return;
        ++k[i - 1];
        // The indices to the right of the advanced one start over. Without this the combinations
        // that pair it with their earlier choices would be missed.
        std::fill(k.begin() + static_cast<std::ptrdiff_t>(i), k.end(), 0);
    }
}

// --- Compound units

template <typename Number>
void CSymbolTable::ListUnitFormsFor(std::int32_t position, std::int32_t precision,
                                    const CompoundNumberMeasure& measure,
                                    const std::u16string& category,
                                    const CompoundNumberMeasure& target,
                                    std::vector<UnitFormRecord<Number>>& out,
                                    std::int32_t factorLimit, bool fewestFactors) {
    using Traits = UnitNumber<Number>;
    // `best` is the smallest number of factors met so far and is used only with fewestFactors.
    // `listed` counts the records of this call alone; what `out` held before does not use up the
    // cut-off.
    std::size_t best = std::numeric_limits<std::size_t>::max();
    std::size_t listed = 0;
    std::vector<CVariableExpression>& units = units_[category];
    // Indices, not references: reading a value may file it, never the list.
    for (std::size_t index = 0; index < units.size() && listed < kMaxUnitForms; ++index) {
        CVariableExpression& w = units[index];
        Number v;
        if (!ValueOfCandidate(w, precision, v))
            continue;
        // A copy, because its powers may be negated below while `v` must keep its own units.
        CompoundNumberMeasure vm = Traits::Measure(v);
        // Direct units are left to ListUnitForms, so no form is listed twice when both listings
        // fill one vector. A target is compared with the unit's measure as defined, before any
        // change of sign.
        if (vm.IsEmpty() || IsOneUnitToThePowerOne(vm) || (!target.IsEmpty() && target != vm))
            continue;
        std::int32_t sign = 1;
        // When the unit does not fit as it is, its reciprocal is tried. A unit worth 1 m·s^-1 can
        // enter m^-2·s^2 only with its powers negated; it then comes out twice, and the power in
        // the form becomes -2.
        if (!vm.FitsInto(measure)) {
            vm.NegatePowers();
            if (!vm.FitsInto(measure))
                continue;
            sign = -1;
        }
        std::int64_t k = 0;
        CompoundNumberMeasure rest;
        // The bound on k keeps the unit's own power inside the range of powers and makes the cast
        // below lossless.
        if (!DivideOut(measure, vm, !target.IsEmpty(), k, rest) || k >= kMaxUnitPower)
            continue;
        const auto q = static_cast<std::int32_t>(sign * k);
        Number lead;
        // For Integer a negative q always ends here, because Power throws for it and UsablePower
        // turns that into false.
        if (!UsablePower(v, q, lead))
            continue;
        // The compound unit covers the whole measure by itself. Such a form is listed whatever
        // factorLimit and fewestFactors say, and it does not lower `best`.
        if (rest.IsEmpty()) {
            UnitFormRecord<Number> record;
            record.unitsUsed.push_back(&w);
            record.form.coefficient = lead;
            record.form.measure = CompoundNumberMeasure(w.GetNameText(), q);
            out.push_back(std::move(record));
            ++listed;
            continue;
        }
        if (fewestFactors) {
            // The compound unit counts as one factor, and each unit of the rest as another.
            const std::size_t f = rest.GetCount() + 1;
            // The comparison runs in list order: after a form with 3 factors, one with 2 is added
            // and lowers `best`, and later ones with 3 are skipped. The earlier, longer form stays
            // in `out`.
            if (best < f)
                continue;
            best = f;
        }
        // One place of the limit is taken by the compound unit itself. With a limit of 2, a rest
        // of one unit passes and a rest of two does not.
        if (factorLimit != -1 && rest.GetCount() >= static_cast<std::size_t>(factorLimit))
            continue;
        std::vector<UnitFormRecord<Number>> sub;
        // The rest is expressed in direct units only, so a form holds at most one compound unit,
        // though perhaps to a higher power.
        ListUnitForms<Number>(position, precision, rest, category, sub, false,
                              factorLimit == -1 ? -1 : factorLimit - 1);
        for (UnitFormRecord<Number>& r : sub) {
            if (listed >= kMaxUnitForms)
                break;
            UnitFormRecord<Number> record;
            record.unitsUsed.reserve(r.unitsUsed.size() + 1);
            // The compound unit leads the direct ones here, as it does in the form's measure
            // below.
            record.unitsUsed.push_back(&w);
            record.unitsUsed.insert(record.unitsUsed.end(), r.unitsUsed.begin(), r.unitsUsed.end());
            record.form.coefficient = Plain(lead * r.form.coefficient);
            // Two usable numbers can multiply to something unusable. The test comes before the
            // measure is moved out of the sub-record and before the record is counted.
            if (!Traits::Usable(record.form.coefficient))
                continue;
            record.form.measure = std::move(r.form.measure);
            // Put in front instead of sorted in, so the compound unit is shown first, followed by
            // the sorted direct units of the rest.
            record.form.measure.InsertAtFront(NumberMeasure(w.GetNameText(), q));
            out.push_back(std::move(record));
            ++listed;
        }
    }
}

// Lists direct forms first, then the compound forms with the fewest factors. It neither reads nor
// fills the cache, whose entries hold the compound forms of every length within the cut-off.
template <typename Number>
void CSymbolTable::ListAllUnitForms(std::int32_t position, std::int32_t precision,
                                    const CompoundNumberMeasure& measure,
                                    const std::u16string& category,
                                    std::vector<CoeffMeasure<Number>>& out) {
    std::vector<UnitFormRecord<Number>> records;
    ListUnitForms<Number>(position, precision, measure, category, records, false, -1);
    ListUnitFormsFor<Number>(position, precision, measure, category, CompoundNumberMeasure(),
                             records, -1, true);
    for (UnitFormRecord<Number>& r : records)
        out.push_back(std::move(r.form));
}

// Lists the forms that contain a compound unit whose measure equals `target`, or any compound unit
// when the target is empty. Unlike ListAllUnitForms, it adds no direct forms and keeps the longer
// ones.
template <typename Number>
void CSymbolTable::CollectUnitFormsFor(std::int32_t position, std::int32_t precision,
                                       const CompoundNumberMeasure& measure,
                                       const std::u16string& category,
                                       const CompoundNumberMeasure& target,
                                       std::vector<CoeffMeasure<Number>>& out,
                                       std::int32_t factorLimit) {
    std::vector<UnitFormRecord<Number>> records;
    ListUnitFormsFor<Number>(position, precision, measure, category, target, records, factorLimit,
                             false);
    for (UnitFormRecord<Number>& r : records)
        out.push_back(std::move(r.form));
}

// --- The cache

namespace {

template <typename Number>
const std::vector<UnitFormRecord<Number>>* CachedEntry(UnitFormCache<Number>& cache,
                                                       std::int32_t precision,
                                                       const CompoundNumberMeasure& measure,
                                                       const std::u16string& category) {
    // Each level is searched with find, so a miss adds nothing to the cache. The pointer returned
    // is good only until the entry is replaced or dropped.
    const auto c = cache.find(category);
    if (c == cache.end())
        return nullptr;
    const auto m = c->second.find(measure);
    if (m == c->second.end())
        return nullptr;
    const auto p = m->second.find(precision);
    return p == m->second.end() ? nullptr : &p->second;
}

template <typename Number>
bool VisibleAt(const UnitFormRecord<Number>& record, std::int32_t position) {
    // A user unit counts only for formulas below its definition: one defined at position 5 is
    // visible from position 6 on, not at 5 itself. Units of any other kind never hide a record.
    return std::none_of(record.unitsUsed.begin(), record.unitsUsed.end(),
                        [&](const CVariableExpression* unit) {
                            return unit->GetKind() == EXPRESSION_USER_UNIT &&
                                   unit->GetFormulaPosition() >= position;
                        });
}

// Appends each record of a cache entry that the formula at `position` sees,
// as `as` gives it: false when there is no entry or `out` stays empty.
template <typename Number, typename Out, typename As>
bool AppendVisible(const std::vector<UnitFormRecord<Number>>* entry, std::int32_t position,
                   std::vector<Out>& out, As as) {
    // A missing entry and an entry without visible records give the same answer, false, and in
    // both cases EnsureUnitForms lists the forms afresh.
    if (entry == nullptr)
        return false;
    for (const UnitFormRecord<Number>& record : *entry) {
        if (VisibleAt(record, position))
            out.push_back(std::invoke(as, record));
    }
    // The test looks at the whole vector, so forms the caller had already put there count as well.
    // For an answer about this entry alone, `out` must come in empty.
    return !out.empty();
}

}  // namespace

template <typename Number>
bool CSymbolTable::GetCachedUnitFormRecords(std::int32_t position, std::int32_t precision,
                                            const CompoundNumberMeasure& measure,
                                            const std::u16string& category,
                                            std::vector<UnitFormRecord<Number>>& out) {
    // Hands out copies of the whole records, units used included; the version below takes only the
    // form of each.
    return AppendVisible(CachedEntry(UnitForms<Number>(), precision, measure, category), position,
                         out, std::identity{});
}

template <typename Number>
bool CSymbolTable::GetCachedUnitForms(std::int32_t position, std::int32_t precision,
                                      const CompoundNumberMeasure& measure,
                                      const std::u16string& category,
                                      std::vector<CoeffMeasure<Number>>& out) {
    return AppendVisible(CachedEntry(UnitForms<Number>(), precision, measure, category), position,
                         out, &UnitFormRecord<Number>::form);
}

template <typename Number>
void CSymbolTable::EnsureUnitForms(std::int32_t position, std::int32_t precision,
                                   const CompoundNumberMeasure& measure,
                                   const std::u16string& category,
                                   std::vector<CoeffMeasure<Number>>& out,
                                   CompoundNumberMeasure target) {
    // The cache is keyed by category, measure and precision, with no place for a target. Such a
    // listing is therefore made each time and not stored.
    if (!target.IsEmpty()) {
        CollectUnitFormsFor<Number>(position, precision, measure, category, target, out, -1);
        return;
    }
    if (GetCachedUnitForms<Number>(position, precision, measure, category, out))
        return;
    std::vector<UnitFormRecord<Number>> found;
    ListUnitForms<Number>(position, precision, measure, category, found, false, -1);
    ListUnitFormsFor<Number>(position, precision, measure, category, CompoundNumberMeasure(), found,
                             -1, false);
    // The complete listing is stored, with user units from any position, so that one entry can
    // serve formulas at different places. That is why the result is then read back through the
    // cache, which applies the filter for `position`.
    UnitForms<Number>()[category][measure][precision] = std::move(found);
    GetCachedUnitForms<Number>(position, precision, measure, category, out);
}

// Drops the forms of one number type at one precision, whatever the measure. The measure's key
// stays with its other precisions, and CachedEntry reads the missing precision as a miss.
template <typename Number>
void CSymbolTable::DropUnitForms(std::int32_t precision, const std::u16string& category) {
    auto c = UnitForms<Number>().find(category);
    if (c == UnitForms<Number>().end())
        return;
    for (auto& [measure, byPrecision] : c->second)
        byPrecision.erase(precision);
}

// --- Units by name

template <typename Number>
void CSymbolTable::GetMeasureFactor(std::int32_t, std::int32_t precision,
                                    const CompoundNumberMeasure& units,
                                    const std::u16string& category, CoeffMeasure<Number>& out) {
    using Traits = UnitNumber<Number>;
    // Starts from 1 and multiplies in one unit after another. Powers are not stripped of units
    // here: for units worth 1000 m and 3600 s with powers 1 and -1, the result is about 0.278
    // m·s^-1.
    out.coefficient = Traits::One(precision);
    std::vector<CVariableExpression>& list = units_[category];
    for (const NumberMeasure& u : units) {
        for (CVariableExpression& w : list) {
            Number v;
            // The name is compared first, so values are read only for units that bear it. A name
            // without a usable unit leaves the factor as it was, and the caller is not told.
            if (w.GetNameText() != u.name || !ValueOfCandidate(w, precision, v))
                continue;
            out.coefficient = out.coefficient * Traits::Power(v, u.power);
            // The first usable unit of that name wins; a second one would multiply the factor
            // again.
            break;
        }
    }
    out.measure = units;
}

template <typename Number>
CVariableExpression* CSymbolTable::FindUnitDefinition(std::int32_t position, std::int32_t precision,
                                                      const std::u16string& category,
                                                      std::u16string_view name) {
    for (CVariableExpression& w : units_[category]) {
        // Only asks whether a value is there at this precision. Unlike ValueOfCandidate it does
        // not test the value, so a unit worth 0 is found too.
        if (UnitNumber<Number>::Find(w, precision) == nullptr)
            continue;
        if (w.GetKind() != EXPRESSION_BUILTIN_UNIT &&
            (w.GetKind() != EXPRESSION_USER_UNIT || w.GetFormulaPosition() >= position))
            continue;
        const std::u16string& own = w.GetCategory();
        // An empty category stands for units without a category and for those of the built-in one.
        // Otherwise the unit's own category must match exactly.
        const bool inCategory =
            category.empty() ? own.empty() || own == builtinCategory_ : own == category;
        // The pointer leads into the category's list and is good only as long as that list is not
        // changed.
        if (inCategory && w.GetNameText() == name)
            return &w;
    }
    return nullptr;
}

// --- The unit-coefficient test

namespace {

// |a - b| <= t for the floating types; exact equality for the others.
template <typename Number>
bool Near(const Number& a, const Number& b, const Real& t) {
    // The branches are chosen at compile time, so each type compiles only its own comparison. For
    // the exact one the tolerance plays no part.
    if constexpr (std::is_same_v<Number, Real>)
        return Abs(a - b) <= t;
    else if constexpr (std::is_same_v<Number, Complex>)
        return Abs(a - b) <= t;
    else
        return mpq_equal(a.Get(), b.Get()) != 0;
}

// The decimal exponent of the leading digit, and the value scaled so that
// its leading digit stands at 10^0.
template <typename Number>
std::int64_t ScaledToUnit(Number& x) {
    // Changes x in place and returns the exponent taken out: 2500 becomes 2.5 with result 3, and
    // 0.025 becomes 2.5 with result -2.
    if constexpr (std::is_same_v<Number, Real>) {
        return x.ScaleToDecimalExponent(0);
    } else if constexpr (std::is_same_v<Number, Complex>) {
        // By the modulus: both parts move by the same power of ten.
        const Real modulus = Abs(x);
        Real scaled = modulus;
        const std::int64_t e = scaled.ScaleToDecimalExponent(0);
        // For 0 the factor would be 0 / 0, so x is left as it is.
        if (!modulus.IsZero()) {
            const Real factor = scaled / modulus;
            x = x * Complex(factor);
        }
        return e;
    } else {
        // Exact: the power of ten is a fraction of whole numbers.
        if (x == 0)
            return 0;
        const Rational magnitude = Abs(x);
        Real estimate(64);
        // Rounding to 64 bits can cross a power of ten: 10^25 - 1 becomes 10^25 and suggests the
        // exponent 25. The exact comparison below brings it back to 24, and x ends just under 10.
        mpfr_set_q(estimate.Mpfr(), magnitude.Get(), MPFR_RNDN);
        std::int64_t e = estimate.ScaleToDecimalExponent(0);
        auto tenTo = [](std::int64_t n) { return Pow(Rational(10), static_cast<std::int32_t>(n)); };
        // The estimate may sit one decade off next to a power of ten.
        if (magnitude < tenTo(e))
            --e;
        else if (!(magnitude < tenTo(e + 1)))
            ++e;
        x = x / tenTo(e);
        return e;
    }
}

}  // namespace

// The units of the value itself select the measure; its forms are then compared with the bare
// number. The answer is true as soon as one coefficient matches.
template <typename Number>
bool CSymbolTable::MatchesUnitCoefficient(std::int32_t position, std::int32_t precision,
                                          const std::u16string& category, const Number& value) {
    constexpr bool kFloating = std::is_same_v<Number, Real> || std::is_same_v<Number, Complex>;
    std::vector<CoeffMeasure<Number>> forms;
    EnsureUnitForms<Number>(position, precision, UnitNumber<Number>::Measure(value), category,
                            forms);
    Number g = Plain(value);
    // A placeholder for the exact types, whose comparison ignores it. The floating types replace
    // it below.
    Real t(DigitsToBits(1));
    if constexpr (kFloating) {
        // Compares at half the digits, so a 30-digit value is held to 15 and rounding gathered in
        // a calculation does not spoil a match. The tolerance is taken after this cut, to suit the
        // shortened precision.
        g.LimitPrecisionDigits(g.GetPrecisionDigits() / 2);
        if constexpr (std::is_same_v<Number, Real>)
            t = Epsilon(g);
        else
            t = EpsilonAt(g.GetPrecisionBits(), g.GetPrecisionDigits());
    }
    // The scaling changes its argument, so it gets a copy. The unscaled g is still needed for the
    // direct comparisons below.
    Number g1 = g;
    const std::int64_t e = ScaledToUnit(g1);
    // Below 10 the tolerance follows the value's size: an absolute one
    // would let every value under 1e-13 match every coefficient as small.
    Real small = t;
    if constexpr (kFloating) {
        if (e <= 0)
            small = t * Abs(g);
    }
    for (const CoeffMeasure<Number>& form : forms) {
        const Number& c = form.coefficient;
        if (e <= 0) {
            if (Near(c, g, small))
                return true;
            continue;
        }
        Number c1 = c;
        const std::int64_t ec = ScaledToUnit(c1);
        if (ec <= 0) {
            // The value is 10 or more and the coefficient below 10, so they can agree only next to
            // 10 itself, as 10 and 9.999... do. There the two are compared unscaled.
            if (Near(c, g, t))
                return true;
        } else if (std::llabs(e - ec) <= 1 && Near(c1, g1, t)) {
            return true;
        }
    }
    return false;
}

// --- Copies for the recomputation of unit values

void CSymbolTable::CollectBuiltinUnits(std::vector<CVariableExpression>& out) const {
    // Appends copies from all categories, so later changes to the table do not reach them.
    for (const auto& [category, list] : units_) {
        for (const CVariableExpression& unit : list) {
            if (unit.GetKind() == EXPRESSION_BUILTIN_UNIT)
                out.push_back(unit);
        }
    }
}

void CSymbolTable::CollectUserUnits(std::vector<CVariableExpression>& out) const {
    for (const auto& [category, list] : units_) {
        for (const CVariableExpression& unit : list) {
            // Tests for anything that is not built in, which makes this the exact complement of
            // CollectBuiltinUnits: together the two copy each unit once.
            if (unit.GetKind() != EXPRESSION_BUILTIN_UNIT)
                out.push_back(unit);
        }
    }
}

// --- Order of forms

template <typename Number>
bool CoeffMeasureLess(const CoeffMeasure<Number>& a, const CoeffMeasure<Number>& b) {
    // Single units are ordered by size even when their names differ, so a unit worth 0.01 comes
    // before one worth 1000. In other cases the measures decide, and the coefficient only settles
    // equal ones.
    if (a.measure == b.measure ||
        (IsOneUnitToThePowerOne(a.measure) && IsOneUnitToThePowerOne(b.measure)))
        return a.coefficient < b.coefficient;
    return a.measure < b.measure;
}

// The template bodies stand in this source file alone, so other files can link only to the
// instantiations listed here. A changed signature must be changed in these lists too.
#define TQ_INSTANTIATE_UNIT_FORMS(Number)                                                        \
    template void CSymbolTable::ListUnitForms<Number>(                                           \
        std::int32_t, std::int32_t, const CompoundNumberMeasure&, const std::u16string&,         \
        std::vector<UnitFormRecord<Number>>&, bool, std::int32_t);                               \
    template void CSymbolTable::ListUnitFormsFor<Number>(                                        \
        std::int32_t, std::int32_t, const CompoundNumberMeasure&, const std::u16string&,         \
        const CompoundNumberMeasure&, std::vector<UnitFormRecord<Number>>&, std::int32_t, bool); \
    template void CSymbolTable::CollectUnitFormsFor<Number>(                                     \
        std::int32_t, std::int32_t, const CompoundNumberMeasure&, const std::u16string&,         \
        const CompoundNumberMeasure&, std::vector<CoeffMeasure<Number>>&, std::int32_t);         \
    template bool CSymbolTable::GetCachedUnitForms<Number>(                                      \
        std::int32_t, std::int32_t, const CompoundNumberMeasure&, const std::u16string&,         \
        std::vector<CoeffMeasure<Number>>&);                                                     \
    template bool CSymbolTable::GetCachedUnitFormRecords<Number>(                                \
        std::int32_t, std::int32_t, const CompoundNumberMeasure&, const std::u16string&,         \
        std::vector<UnitFormRecord<Number>>&);                                                   \
    template void CSymbolTable::EnsureUnitForms<Number>(                                         \
        std::int32_t, std::int32_t, const CompoundNumberMeasure&, const std::u16string&,         \
        std::vector<CoeffMeasure<Number>>&, CompoundNumberMeasure);                              \
    template void CSymbolTable::DropUnitForms<Number>(std::int32_t, const std::u16string&);

TQ_INSTANTIATE_UNIT_FORMS(Real)
TQ_INSTANTIATE_UNIT_FORMS(Integer)
TQ_INSTANTIATE_UNIT_FORMS(Rational)
TQ_INSTANTIATE_UNIT_FORMS(Complex)

#define TQ_INSTANTIATE_UNIT_CONVERSIONS(Number)                                          \
    template void CSymbolTable::ListAllUnitForms<Number>(                                \
        std::int32_t, std::int32_t, const CompoundNumberMeasure&, const std::u16string&, \
        std::vector<CoeffMeasure<Number>>&);                                             \
    template void CSymbolTable::GetMeasureFactor<Number>(                                \
        std::int32_t, std::int32_t, const CompoundNumberMeasure&, const std::u16string&, \
        CoeffMeasure<Number>&);                                                          \
    template CVariableExpression* CSymbolTable::FindUnitDefinition<Number>(              \
        std::int32_t, std::int32_t, const std::u16string&, std::u16string_view);         \
    template bool CSymbolTable::MatchesUnitCoefficient<Number>(                          \
        std::int32_t, std::int32_t, const std::u16string&, const Number&);               \
    template bool CoeffMeasureLess<Number>(const CoeffMeasure<Number>&,                  \
                                           const CoeffMeasure<Number>&);

TQ_INSTANTIATE_UNIT_CONVERSIONS(Real)
TQ_INSTANTIATE_UNIT_CONVERSIONS(Rational)
TQ_INSTANTIATE_UNIT_CONVERSIONS(Complex)

// Integer results list and show their unit forms too; the coefficient test
// is for the other types only.
template void CSymbolTable::ListAllUnitForms<Integer>(std::int32_t, std::int32_t,
                                                      const CompoundNumberMeasure&,
                                                      const std::u16string&,
                                                      std::vector<CoeffMeasure<Integer>>&);
template void CSymbolTable::GetMeasureFactor<Integer>(std::int32_t, std::int32_t,
                                                      const CompoundNumberMeasure&,
                                                      const std::u16string&,
                                                      CoeffMeasure<Integer>&);
template CVariableExpression* CSymbolTable::FindUnitDefinition<Integer>(std::int32_t, std::int32_t,
                                                                        const std::u16string&,
                                                                        std::u16string_view);

}  // namespace tq
