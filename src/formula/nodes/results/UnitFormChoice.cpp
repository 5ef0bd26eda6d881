/*
 * Picks the unit form in which a value with units is shown, such as a thousandfold unit for a
 * large value. ChooseUnitForm first tries the display unit kept in the state; when that no longer
 * yields the value's units, it collects candidate forms from the UnitFormSource and hands them to
 * a Choice made for this one call. Filter cuts the candidates to the simplest and sorts them by
 * ascending coefficient, an order Pick depends on when it compares the value's magnitude with
 * neighbouring coefficients. ChoiceNumber supplies what differs between Real, Rational and
 * Complex, so that the selection itself is written once. The state is shared with the result node:
 * its unit category and unit type may change here, even when no form is chosen in the end.
 */
#include "formula/nodes/results/UnitFormChoice.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "engine/UnitFormRecord.h"
#include "formula/nodes/results/ResultDisplay.h"
#include "numbers/Complex.h"
#include "numbers/Rational.h"
#include "numbers/Real.h"
#include "numbers/RealFunctions.h"
#include "numbers/Tolerance.h"

namespace tq {

namespace {

// Where the three number types differ. Every value handed to a comparison
// is without units: comparisons of values with different units are false.
template <typename Number>
struct ChoiceNumber;

// Epsilon of the magnitude is the slack in range tests, so a value that misses a coefficient only
// by rounding still counts as equal to it.
template <>
struct ChoiceNumber<Real> {
    static constexpr std::int32_t kUnitType = RESULT_TYPE_REAL;
    static CoeffMeasure<Real>& Stored(ResultDisplayState& s) { return s.realUnit; }
    static Real Plain(const Real& x) { return x.WithoutMeasure(); }
    static Real Magnitude(const Real& x) { return Abs(x.WithoutMeasure()); }
    static Real Tolerance(const Real& h) { return Epsilon(h); }
    // The tolerance of the value at half its digits.
    static Real ExactTolerance(const Real& x) {
        // The copy is cut to half its digits before Epsilon is taken, 20 digits becoming 10. That
        // makes the test for "exactly one unit" coarser than the range tests, and the caller's
        // value keeps its precision.
        Real half = x.WithoutMeasure();
        half.LimitPrecisionDigits(half.GetPrecisionDigits() / 2);
        return Epsilon(half);
    }
    static const CompoundNumberMeasure& UnitsOf(const Real& x) { return x.GetMeasure(); }
    static Real Power(const Real& x, std::int32_t n) { return Pow(x, n); }
};

// With a zero tolerance the range tests become plain comparisons, and a value counts as exactly
// one unit only when its magnitude equals the coefficient.
template <>
struct ChoiceNumber<Rational> {
    static constexpr std::int32_t kUnitType = RESULT_TYPE_RATIONAL;
    static CoeffMeasure<Rational>& Stored(ResultDisplayState& s) { return s.rationalUnit; }
    static Rational Plain(const Rational& x) { return x.WithoutMeasure(); }
    static Rational Magnitude(const Rational& x) { return Abs(x.WithoutMeasure()); }
    // Exact: no tolerance.
    static Rational Tolerance(const Rational& h) { return MakeZero(h); }
    static Rational ExactTolerance(const Rational& x) { return MakeZero(x); }
    static const CompoundNumberMeasure& UnitsOf(const Rational& x) { return x.GetMeasure(); }
    static Rational Power(const Rational& x, std::int32_t n) { return Pow(x, n); }
};

// Magnitudes stay Complex, through AbsAsComplex, so that Choice can compare and divide them with
// coefficients of the same type.
template <>
struct ChoiceNumber<Complex> {
    static constexpr std::int32_t kUnitType = RESULT_TYPE_COMPLEX;
    static CoeffMeasure<Complex>& Stored(ResultDisplayState& s) { return s.complexUnit; }
    static Complex Plain(const Complex& z) { return z.WithoutMeasure(); }
    static Complex Magnitude(const Complex& z) { return AbsAsComplex(z.WithoutMeasure()); }
    static Complex Tolerance(const Complex& h) { return Epsilon(h); }
    static Complex ExactTolerance(const Complex& z) {
        Complex half = z.WithoutMeasure();
        half.LimitPrecisionDigits(half.GetPrecisionDigits() / 2);
        return Epsilon(half);
    }
    static const CompoundNumberMeasure& UnitsOf(const Complex& z) {
        // The units are read from the real part alone; the imaginary part's measure is not
        // consulted.
        return z.RealPart().GetMeasure();
    }
    static Complex Power(const Complex& z, std::int32_t n) { return Pow(z, n); }
};

// How complicated a form is. For m·s^-2 units is 2, total is 1 + 2 = 3 and signedSum is 1 - 2 =
// -1. signedSum equals total when no power is negative, and -total when no power is positive.
struct FormShape {
    std::int32_t units = 0;
    std::int64_t total = 0;  // sum of |power|
    std::int64_t signedSum = 0;
};

FormShape ShapeOf(const CompoundNumberMeasure& m) {
    FormShape shape;
    shape.units = static_cast<std::int32_t>(m.GetCount());
    for (const NumberMeasure& u : m) {
        // The power is widened before std::abs, because the lowest 32-bit value has no positive
        // counterpart in 32 bits.
        shape.total += std::abs(static_cast<std::int64_t>(u.power));
        shape.signedSum += u.power;
    }
    return shape;
}

// Removes every candidate the test holds for: the last one takes its place,
// which is examined again, so the order of the survivors is not kept.
template <typename Form, typename Test>
void RemoveWhere(std::vector<Form>& list, Test test) {
    std::size_t i = 0;
    while (i < list.size()) {
        if (test(list[i])) {
            // The guard avoids moving the last element onto itself; in that case it is only
            // popped.
            if (i + 1 < list.size())
                list[i] = std::move(list.back());
            list.pop_back();
        } else {
            ++i;
        }
    }
}

template <typename Form>
bool HoldsMeasure(const std::vector<Form>& list, const CompoundNumberMeasure& m) {
    return std::any_of(list.begin(), list.end(), [&](const Form& f) { return f.measure == m; });
}

// One choice: the source's answers, with the built-in test asked once per
// name.
template <typename Number>
class Choice {
public:
    using N = ChoiceNumber<Number>;
    using Form = CoeffMeasure<Number>;

    // Source and query are held by reference and must outlive the Choice. The built-in answers are
    // remembered for the life of this object only.
    Choice(UnitFormSource<Number>& source, const UnitFormQuery& query)
        : source_(source), query_(query) {}

    bool IsBuiltin(const std::u16string& name) {
        auto found = builtin_.find(name);
        if (found == builtin_.end())
            found = builtin_.emplace(name, source_.IsBuiltinUnit(name)).first;
        return found->second;
    }
    bool AllBuiltin(const Form& f) {
        return std::all_of(f.measure.begin(), f.measure.end(),
                           [&](const NumberMeasure& u) { return IsBuiltin(u.name); });
    }
    // Counts units, not powers: a built-in unit with power -2 adds 1, and a negative unit that is
    // not built-in adds nothing.
    std::int32_t NegativeBuiltins(const Form& f) {
        std::int32_t w = 0;
        for (const NumberMeasure& u : f.measure)
            w += u.power < 0 && IsBuiltin(u.name) ? 1 : 0;
        return w;
    }

    // Steps 5 to 9: the simplest forms, by coefficient.
    void Filter(std::vector<Form>& list) {
        if (list.empty())
            return;
        std::int32_t fewest = ShapeOf(list.front().measure).units;
        for (const Form& f : list)
            fewest = std::min(fewest, ShapeOf(f.measure).units);
        // A form that has the minimum never meets the test, so the list cannot become empty here,
        // and list.front() stays valid below. With forms of 1 and 3 units, only those of 1 unit
        // remain.
        RemoveWhere(list, [&](const Form& f) { return ShapeOf(f.measure).units > fewest; });

        std::int64_t t = ShapeOf(list.front().measure).total;
        for (const Form& f : list)
            t = std::min(t, ShapeOf(f.measure).total);
        // One more than the least total is tolerated: with a least total of 2, forms of total 3
        // stay and those of total 4 go.
        RemoveWhere(list, [&](const Form& f) { return ShapeOf(f.measure).total > t + 1; });

        // When a form with only positive powers reaches the least total, its purely inverse rivals
        // are dropped: with t = 1, s (sum 1) stays and Hz^-1 (sum -1) goes. The t > 0 test matters
        // because at t = 0 the sums t and -t coincide, and the removal would take the positive
        // form as well.
        const bool positive = t > 0 && std::any_of(list.begin(), list.end(), [&](const Form& f) {
                                  return ShapeOf(f.measure).signedSum == t;
                              });
        if (positive)
            RemoveWhere(list, [&](const Form& f) { return ShapeOf(f.measure).signedSum == -t; });

        // Forms that divide by the query's divisor units displace all others, whatever their
        // coefficient. If there is no such form, nothing has been erased and the list goes on as
        // it was.
        if (!query_.divisorUnits.IsEmpty()) {
            std::vector<Form> divided;
            for (std::size_t i = 0; i < list.size();) {
                if (DividesByDivisor(list[i].measure)) {
                    divided.push_back(std::move(list[i]));
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                } else {
                    ++i;
                }
            }
            if (!divided.empty()) {
                for (std::size_t i = 0; i < divided.size(); ++i)
                    for (std::size_t j = i + 1; j < divided.size(); ++j)
                        if (N::Plain(divided[i].coefficient) > N::Plain(divided[j].coefficient))
                            std::swap(divided[i], divided[j]);
                list = std::move(divided);
            }
        }

        // Insertion by coefficient: equal coefficients keep their order.
        for (std::size_t i = 1; i < list.size(); ++i) {
            std::size_t j = i;
            const Number c = N::Plain(list[i].coefficient);
            while (j > 0 && N::Plain(list[j - 1].coefficient) > c)
                --j;
            if (j != i)
                std::rotate(list.begin() + static_cast<std::ptrdiff_t>(j),
                            list.begin() + static_cast<std::ptrdiff_t>(i),
                            list.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        }
    }

    // Steps 11 to 13 on a non-empty list.
    Form Pick(const std::vector<Form>& list, const Number& value, const std::u16string& category) {
        const Number h = N::Magnitude(value);
        // A value no larger than the smallest coefficient, zero included, has no smaller form to
        // go to, so the first is taken whether or not it is built-in.
        if (h <= N::Magnitude(list.front().coefficient))
            return list.front();
        const Number e = N::Tolerance(h);
        const std::size_t n = list.size();
        const auto c = [&](std::size_t i) { return N::Plain(list[i].coefficient); };
        const auto near = [&](std::size_t i) { return c(i) - e <= h && c(i) + e >= h; };

        std::vector<Form> shortlist;
        for (std::size_t i = 0; i < n; ++i) {
            if (!AllBuiltin(list[i]))
                continue;
            // A built-in form qualifies when the value equals its coefficient within e, lies
            // between a tenth and a hundred times it, or falls between the coefficients of its two
            // neighbours. The first and last forms have only one neighbour and cannot use the
            // third test.
            const bool take = near(i) || (c(i) / 10 <= h && c(i) * 100 >= h) ||
                              (i > 0 && i + 1 < n && h >= c(i - 1) - e && h <= c(i + 1) + e);
            if (take)
                shortlist.push_back(list[i]);
        }
        // Adds the two forms whose coefficients enclose the value, built-in or not. The lower is
        // left out when the value exceeds a hundred times its coefficient. These go behind the
        // forms found above, so they lead only if that pass found none.
        for (std::size_t i = 1; i < n; ++i) {
            if (!(h >= c(i - 1) - e && h <= c(i) + e))
                continue;
            if (h <= (c(i - 1) + e) * 100 && !HoldsMeasure(shortlist, list[i - 1].measure))
                shortlist.push_back(list[i - 1]);
            if (!HoldsMeasure(shortlist, list[i].measure))
                shortlist.push_back(list[i]);
        }

        // Entries of which the value is exactly one unit come right after
        // the first, in their order.
        std::size_t k = 1;
        if (shortlist.size() > 1) {
            const Number e2 = N::ExactTolerance(value);
            const Number plain = N::Plain(value);
            const auto exact = [&](const Form& f) {
                const Number r = plain / N::Plain(f.coefficient);
                return N::Magnitude(1 - N::Magnitude(r)) <= e2;
            };
            const auto front = std::stable_partition(shortlist.begin() + 1, shortlist.end(), exact);
            k += static_cast<std::size_t>(front - (shortlist.begin() + 1));
        }
        // Among the first entry and the exact ones, the form with the most built-in divisor units
        // moves to the front. On a tie the later wins: counts 0, 1, 1 end with the third entry
        // first. The rotation shifts only entries up to i, so those still to be visited keep their
        // places.
        std::int32_t best = 0;
        for (std::size_t i = 0; i < k && i < shortlist.size(); ++i) {
            const std::int32_t w = NegativeBuiltins(shortlist[i]);
            if (w >= best && w > 0) {
                std::rotate(shortlist.begin(), shortlist.begin() + static_cast<std::ptrdiff_t>(i),
                            shortlist.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                best = w;
            }
        }
        // Forms with a unit that is not built-in are appended last, so they win here only when the
        // shortlist was still empty.
        for (std::size_t i = 0; i < n; ++i) {
            if (AllBuiltin(list[i]) || HoldsMeasure(shortlist, list[i].measure))
                continue;
            if (near(i) || ((c(i) - e) / 10 <= h && (c(i) + e) * 100 >= h))
                shortlist.push_back(list[i]);
        }
        // The shortlist can be empty when the value is far above every coefficient, for example
        // 1000000 against 1 and 1000; the largest form is then the answer.
        const Form picked = shortlist.empty() ? list.back() : shortlist.front();
        if (picked.measure.GetCount() < 2)
            return picked;
        // A compound form must also pass NamesSmallestUnit. The shortlist is searched in order of
        // preference, and the earlier pick stands if no entry passes.
        for (const Form& f : shortlist)
            if (NamesSmallestUnit(f, category))
                return f;
        return picked;
    }

private:
    // True only if there is a negative power and each unit with one is among the divisor units.
    // With h as divisor unit, km·h^-1 passes, while km·s^-1 and plain km do not.
    bool DividesByDivisor(const CompoundNumberMeasure& m) const {
        bool any = false;
        for (const NumberMeasure& u : m) {
            if (u.power >= 0)
                continue;
            if (query_.divisorUnits.FindUnit(u.name) < 0)
                return false;
            any = true;
        }
        return any;
    }

    // A compound form is shown when none of its divisor units is below 1
    // and one of its units is a base of the category: undefined or worth 1.
    bool NamesSmallestUnit(const Form& f, const std::u16string& category) {
        bool base = false;
        for (const NumberMeasure& u : f.measure) {
            Number v;
            const auto found =
                source_.FindUnitValue(query_.resultPosition, query_.digits, category, u.name, v);
            using D = typename UnitFormSource<Number>::Definition;
            // A single divisor unit worth less than 1, say 0.001, rejects the form at once, even
            // if a base unit was already seen.
            if (u.power < 0 && found == D::kValued && N::Plain(v) < 1)
                return false;
            if (found == D::kNone || (found == D::kValued && N::Plain(v) == 1))
                base = true;
        }
        return base;
    }

    UnitFormSource<Number>& source_;
    const UnitFormQuery& query_;
    std::map<std::u16string, bool> builtin_;
};

}  // namespace

template <typename Number>
void ChooseUnitForm(UnitFormSource<Number>& source, ResultDisplayState& state,
                    const UnitFormQuery& query, const CompoundNumberMeasure& measure,
                    const Number& value, CoeffMeasure<Number>& chosen) {
    using N = ChoiceNumber<Number>;
    // A value without units leaves both `chosen` and the state untouched.
    if (measure.IsEmpty())
        return;
    const std::int32_t g = std::abs(measure.GetPowerGcd());
    std::u16string category = !state.unitText.empty() ? state.unitText : query.resultCategory;

    // The user's display unit, while its units still make the value's.
    CoeffMeasure<Number>& stored = N::Stored(state);
    if (!stored.measure.IsEmpty()) {
        CoeffMeasure<Number> factor;
        source.GetMeasureFactor(query.position, query.digits, stored.measure, category, factor);
        // The factor's coefficient carries the units that the stored form amounts to. If the
        // result has since changed from a length to a time, they differ from `measure` and the
        // search below runs instead; the stored unit is kept.
        if (N::UnitsOf(factor.coefficient) == measure) {
            chosen = std::move(factor);
            state.unitType = N::kUnitType;
            return;
        }
    }

    std::vector<CoeffMeasure<Number>> list;
    source.ListAllForms(query.position, query.digits, measure, category, list);
    if (list.empty()) {
        // The change of category is written to the state too, so later builds with this state
        // start from the built-in category.
        state.unitText = query.builtinCategory;
        category = query.builtinCategory;
        source.EnsureForms(query.position, query.digits, measure, category, list);
    }

    // A measure whose powers share a divisor also takes the forms of its
    // root, raised back (an area in square kilometres).
    if (g > 1) {
        // For an area, g is 2 and the root is a length: a form with coefficient 1000 comes back
        // squared, with coefficient 1000000. Measure and coefficient must be raised by the same
        // power, or the form would no longer describe the value.
        const CompoundNumberMeasure root = measure.DividePowers(g);
        const std::size_t first = list.size();
        source.EnsureForms(query.position, query.digits, root, category, list);
        const std::int32_t g2 = g / std::max(1, std::abs(root.GetPowerGcd()));
        for (std::size_t i = first; i < list.size(); ++i) {
            list[i].measure = MeasurePower(list[i].measure, g2);
            list[i].coefficient = N::Power(list[i].coefficient, g2);
        }
        // std::unique drops only adjacent duplicates, so equal measures have to be brought
        // together by the sort first. The stable sort leaves a directly listed form ahead of a
        // raised one that compares equal, and the first of a run is the one kept.
        std::stable_sort(list.begin(), list.end(), CoeffMeasureLess<Number>);
        list.erase(std::unique(list.begin(), list.end(),
                               [](const CoeffMeasure<Number>& a, const CoeffMeasure<Number>& b) {
                                   return a.measure == b.measure;
                               }),
                   list.end());
    }

    Choice<Number> choice(source, query);
    choice.Filter(list);
    if (list.empty())
        return;
    chosen = choice.Pick(list, value, category);
}

// The template is defined in this source file, so other files can link only against the types
// instantiated here. A further number type needs a ChoiceNumber specialisation and a line below.
#define TQ_INSTANTIATE_CHOICE(Number)                                                        \
    template void ChooseUnitForm<Number>(UnitFormSource<Number>&, ResultDisplayState&,       \
                                         const UnitFormQuery&, const CompoundNumberMeasure&, \
                                         const Number&, CoeffMeasure<Number>&);

TQ_INSTANTIATE_CHOICE(Real)
TQ_INSTANTIATE_CHOICE(Rational)
TQ_INSTANTIATE_CHOICE(Complex)

}  // namespace tq
