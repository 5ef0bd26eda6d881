/*
 * Keeps the units of a number as a list of named powers and works out the units that arithmetic
 * gives. Sums and differences demand matching units, products and quotients merge two lists by
 * name, and powers and roots scale every entry. Powers are computed in 64 bits and narrowed
 * through one check, which throws on overflow. Merged lists are built in name order, but a list
 * may also be in another order, so the merge tests for order before it takes a short cut.
 */
#include "numbers/NumberMeasure.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <numeric>

#include "numbers/ErrorCodes.h"
#include "numbers/ParserException.h"

namespace tq {

namespace {

// Every power that arithmetic produces must stay negatable and must not be
// the largest 32-bit value; anything else is an overflow of the unit power.
std::int32_t CheckedPower(std::int64_t power) {
    // Accepts -kMaxUnitPower up to kMaxUnitPower - 1. The 64-bit argument lets callers add,
    // multiply or negate two 32-bit powers first and have the true result judged here.
    if (power >= kMaxUnitPower || power < -static_cast<std::int64_t>(kMaxUnitPower))
        throw MathException(err::kUnitPowerOverflow);
    return static_cast<std::int32_t>(power);
}

}  // namespace

CompoundNumberMeasure::CompoundNumberMeasure(std::u16string name, std::int32_t power) {
    units_.emplace_back(std::move(name), power);
}

// Expects the list to be in name order already, as the binary search relies on it. A unit of a
// name already present goes behind it as an entry of its own; powers are not merged.
void CompoundNumberMeasure::InsertSorted(NumberMeasure factor) {
    auto at = std::upper_bound(
        units_.begin(), units_.end(), factor.name,
        [](const std::u16string& name, const NumberMeasure& unit) { return name < unit.name; });
    units_.insert(at, std::move(factor));
}

void CompoundNumberMeasure::InsertSorted(std::u16string name, std::int32_t power) {
    InsertSorted(NumberMeasure(std::move(name), power));
}

// Ignores name order, so the list may no longer suit InsertSorted afterwards.
void CompoundNumberMeasure::InsertAtFront(NumberMeasure factor) {
    units_.insert(units_.begin(), std::move(factor));
}

void CompoundNumberMeasure::EraseAt(std::size_t index) {
    // An index past the end is ignored.
    if (index < units_.size())
        units_.erase(units_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Moves the power n steps toward zero, for the first unit of that name: with n = 2, a power of 3
// becomes 1 and -3 becomes -1. A name that is not in the list changes nothing.
void CompoundNumberMeasure::ReducePower(const std::u16string& name, std::int32_t n) {
    const std::int32_t index = FindUnit(name);
    if (index < 0)
        return;
    NumberMeasure& unit = units_[static_cast<std::size_t>(index)];
    const std::int64_t p = unit.power;
    // A power used up exactly removes the unit instead of leaving it with power 0. The return
    // matters: the erasure invalidates the reference to the unit.
    if (p >= 1 ? p == n : p == -static_cast<std::int64_t>(n)) {
        EraseAt(static_cast<std::size_t>(index));
        return;
    }
    unit.power = CheckedPower(p >= 1 ? p - n : p + n);
}

// A positive n multiplies the powers and a negative one divides them by its size: 2 turns m^3 into
// m^6, -2 turns m^4 into m^2. Division drops the remainder, so a caller who needs an exact root
// checks divisibility first, as MeasureSquareRoot does.
void CompoundNumberMeasure::ScalePowers(std::int32_t n) {
    if (n == 0)
        throw MathException(err::kOutOfRange);
    for (NumberMeasure& unit : units_) {
        const std::int64_t p = unit.power;
        unit.power = CheckedPower(n >= 1 ? p * n : p / -static_cast<std::int64_t>(n));
    }
}

void CompoundNumberMeasure::NegatePowers() {
    for (NumberMeasure& unit : units_)
        unit.power = CheckedPower(-static_cast<std::int64_t>(unit.power));
}

// Works on a copy. Powers are cut toward zero, 5 / 2 giving 2, and a unit whose power becomes 0
// stays in the list.
CompoundNumberMeasure CompoundNumberMeasure::DividePowers(std::int32_t n) const {
    if (n == 0)
        throw MathException(err::kOutOfRange);
    CompoundNumberMeasure result = *this;
    for (NumberMeasure& unit : result.units_)
        unit.power = CheckedPower(static_cast<std::int64_t>(unit.power) / n);
    return result;
}

// The first match wins where a name occurs twice; -1 means none.
std::int32_t CompoundNumberMeasure::FindUnit(const std::u16string& name) const {
    for (std::size_t i = 0; i < units_.size(); ++i) {
        if (units_[i].name == name)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t CompoundNumberMeasure::FindFactor(const NumberMeasure& factor) const {
    for (std::size_t i = 0; i < units_.size(); ++i) {
        if (units_[i] == factor)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Signs do not count: powers 4 and -6 give 2. An empty list gives 0.
std::int32_t CompoundNumberMeasure::GetPowerGcd() const {
    std::int64_t gcd = 0;
    for (const NumberMeasure& unit : units_)
        gcd = std::gcd(gcd, static_cast<std::int64_t>(unit.power));
    // The divisor can exceed the 32-bit range only through a power of -2^31, whose magnitude is
    // 2^31.
    if (gcd > kMaxUnitPower)
        throw MathException(err::kUnitPowerOverflow);
    return static_cast<std::int32_t>(gcd);
}

// Counts the units here that have no counterpart in the other list, where a counterpart has the
// same name and a power at least as far from zero on the same side. One missing unit is tolerated
// if both lists have two or more: m s^-1 fits into m^2 s, although s has the wrong sign there.
bool CompoundNumberMeasure::FitsInto(const CompoundNumberMeasure& other) const {
    int missing = 0;
    for (const NumberMeasure& u : units_) {
        const bool found =
            std::any_of(other.units_.begin(), other.units_.end(), [&](const auto& v) {
                if (v.name != u.name)
                    return false;
                if (u.power > 0)
                    return v.power >= u.power;
                if (u.power < 0)
                    return v.power <= u.power;
                return v.power == 0;
            });
        if (!found && ++missing == 2)
            return false;
    }
    return missing == 0 || (units_.size() >= 2 && other.units_.size() >= 2);
}

// Looks in one direction only: each factor of the other list must be found here, while extra units
// here do not matter.
bool CompoundNumberMeasure::SameUnits(const CompoundNumberMeasure& other) const {
    return std::all_of(other.units_.begin(), other.units_.end(),
                       [this](const NumberMeasure& unit) { return FindFactor(unit) >= 0; });
}

// Orders by number of units first, then entry by entry: the higher power comes first, and the name
// decides between equal powers. Entries are compared by position, so the order within the lists
// counts.
bool CompoundNumberMeasure::operator<(const CompoundNumberMeasure& other) const {
    if (units_.size() != other.units_.size())
        return units_.size() < other.units_.size();
    for (std::size_t i = 0; i < units_.size(); ++i) {
        const NumberMeasure& a = units_[i];
        const NumberMeasure& b = other.units_[i];
        if (a.power != b.power)
            return a.power > b.power;
        if (a.name != b.name)
            return a.name < b.name;
    }
    return false;
}

CompoundNumberMeasure MeasureSum(const CompoundNumberMeasure& a, const CompoundNumberMeasure& b) {
    if (a != b)
        throw MathException(err::kUnitsMismatch);
    return a;
}

// A plain number has no units, so it can only be added to a value without any.
CompoundNumberMeasure MeasureSum(const CompoundNumberMeasure& a, PlainNumber) {
    if (!IsDimensionless(a))
        throw MathException(err::kUnitsMismatch);
    return {};
}

CompoundNumberMeasure MeasureSum(PlainNumber n, const CompoundNumberMeasure& b) {
    // The check is symmetric, so the operands may change places; the differences below rely on the
    // same.
    return MeasureSum(b, n);
}

CompoundNumberMeasure MeasureDifference(const CompoundNumberMeasure& a,
                                        const CompoundNumberMeasure& b) {
    return MeasureSum(a, b);
}

CompoundNumberMeasure MeasureDifference(const CompoundNumberMeasure& a, PlainNumber n) {
    return MeasureSum(a, n);
}

CompoundNumberMeasure MeasureDifference(PlainNumber n, const CompoundNumberMeasure& b) {
    return MeasureSum(b, n);
}

namespace {

// a times b raised to `sign` (+1 for a product, -1 for a quotient), unit by
// unit; units whose powers cancel drop out.
CompoundNumberMeasure CombineMeasures(const CompoundNumberMeasure& a,
                                      const CompoundNumberMeasure& b, int sign) {
    if (a.IsEmpty() && b.IsEmpty())
        return {};
    // A number times a unit, the commonest product: a side without units
    // leaves the other as it is where it is sorted, as the insertions below
    // would leave it.
    auto sorted = [](const CompoundNumberMeasure& m) {
        return std::is_sorted(
            m.begin(), m.end(),
            [](const NumberMeasure& x, const NumberMeasure& y) { return x.name < y.name; });
    };
    // An unsorted list must take the long way, which sorts it; otherwise the order of the result
    // would depend on whether the other side had units.
    if (b.IsEmpty() && sorted(a))
        return a;
    if (a.IsEmpty() && sorted(b)) {
        CompoundNumberMeasure result = b;
        if (sign < 0)
            result.NegatePowers();
        return result;
    }
    CompoundNumberMeasure result;
    result.Reserve(a.GetCount() + b.GetCount());
    // Which of b's units a unit of a took, the first of its name not yet
    // taken: b is read in place, not copied to erase them from.
    const std::size_t count = b.GetCount();
    boost::container::small_vector<bool, 8> taken(count, false);
    // For m s^-1 divided by s, m has no partner and is kept, while s gets -1 + (-1) * 1 = -2,
    // giving m s^-2.
    for (const NumberMeasure& u : a) {
        std::size_t i = 0;
        while (i < count && (taken[i] || b[i].name != u.name))
            ++i;
        if (i == count) {
            result.InsertSorted(u);
            continue;
        }
        const std::int32_t power = CheckedPower(static_cast<std::int64_t>(u.power) +
                                                static_cast<std::int64_t>(sign) * b[i].power);
        if (power != 0)
            result.InsertSorted(u.name, power);
        // Marked even when the powers cancel, or the loop below would add b's unit back.
        taken[i] = true;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (taken[i])
            continue;
        // What is left of b enters with its power as it is in a product and negated in a quotient;
        // the 64-bit copy makes the negation free of overflow.
        const std::int64_t power = b[i].power;
        result.InsertSorted(b[i].name, sign < 0 ? CheckedPower(-power) : b[i].power);
    }
    return result;
}

}  // namespace

CompoundNumberMeasure MeasureProduct(const CompoundNumberMeasure& a,
                                     const CompoundNumberMeasure& b) {
    return CombineMeasures(a, b, +1);
}

CompoundNumberMeasure MeasureProduct(const CompoundNumberMeasure& a, PlainNumber) {
    return a;
}

CompoundNumberMeasure MeasureProduct(PlainNumber, const CompoundNumberMeasure& b) {
    return b;
}

CompoundNumberMeasure MeasureQuotient(const CompoundNumberMeasure& a,
                                      const CompoundNumberMeasure& b) {
    return CombineMeasures(a, b, -1);
}

CompoundNumberMeasure MeasureQuotient(const CompoundNumberMeasure& a, PlainNumber) {
    return a;
}

CompoundNumberMeasure MeasureQuotient(PlainNumber, const CompoundNumberMeasure& b) {
    // Dividing by units with an empty numerator negates each power: 1 / s becomes s^-1.
    return MeasureQuotient(CompoundNumberMeasure(), b);
}

// Multiplies the powers for either sign of n, unlike ScalePowers, where a negative n divides.
// Power 0 gives a value without units.
CompoundNumberMeasure MeasurePower(const CompoundNumberMeasure& m, std::int32_t n) {
    if (n == 0)
        return {};
    CompoundNumberMeasure result = m;
    for (NumberMeasure& unit : result.units_)
        unit.power = CheckedPower(static_cast<std::int64_t>(unit.power) * n);
    return result;
}

CompoundNumberMeasure MeasureSquareRoot(const CompoundNumberMeasure& m) {
    if (m.IsEmpty())
        return {};
    // The common divisor is even exactly when every power is: m^2 s^-4 has 2 and yields m s^-2,
    // while m^2 s has 1 and is refused.
    if (m.GetPowerGcd() % 2 != 0)
        throw MathException(err::kUnitsMismatch);
    CompoundNumberMeasure result = m;
    result.ScalePowers(-2);
    return result;
}

}  // namespace tq
