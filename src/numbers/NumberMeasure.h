#pragma once
// The units of measure a value carries: NumberMeasure is one unit with its
// power, CompoundNumberMeasure the sorted list of them (empty = dimensionless),
// and the free Measure* functions give the units of sums, products, quotients,
// powers and roots.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace tq {

// One unit factor, known only by its name (compared code unit by code unit).
struct NumberMeasure {
    NumberMeasure() = default;
    NumberMeasure(std::u16string unitName, std::int32_t unitPower)
        : name(std::move(unitName)), power(unitPower) {}

    friend bool operator==(const NumberMeasure&, const NumberMeasure&) = default;

    std::u16string name;
    std::int32_t power = 0;
};

class CompoundNumberMeasure {
public:
    CompoundNumberMeasure() = default;
    // One unit; the power is taken as it is, also 0.
    CompoundNumberMeasure(std::u16string name, std::int32_t power);

    // Before the first unit whose name compares greater (after equal names).
    void InsertSorted(NumberMeasure factor);
    void InsertSorted(std::u16string name, std::int32_t power);
    // First, whatever the order; trial measures of the unit-form search.
    void InsertAtFront(NumberMeasure factor);
    void EraseAt(std::size_t index);
    // Room for `count` units, where a result's are inserted one by one.
    void Reserve(std::size_t count) { units_.reserve(count); }
    // No units, the room kept: a measure emptied and filled again at every
    // name allocates once.
    void Clear() { units_.clear(); }

    // Moves the power of a unit that is present toward 0 by n, removing the
    // unit when it reaches 0.
    void ReducePower(const std::u16string& name, std::int32_t n);
    // n >= 1 multiplies every power by n; n <= -1 divides it by |n| toward
    // zero. Zero powers that result stay.
    void ScalePowers(std::int32_t n);
    // The units of the reciprocal.
    void NegatePowers();
    // A copy with every power divided by n, toward zero.
    CompoundNumberMeasure DividePowers(std::int32_t n) const;

    // Index of the first unit of that name, or -1.
    std::int32_t FindUnit(const std::u16string& name) const;
    // Index of the first unit equal in name and power, or -1.
    std::int32_t FindFactor(const NumberMeasure& factor) const;
    // gcd of |power| over all units; 0 for no units.
    std::int32_t GetPowerGcd() const;
    // Whether this measure can be part of a unit form for `other`.
    bool FitsInto(const CompoundNumberMeasure& other) const;

    bool IsEmpty() const { return units_.empty(); }
    std::size_t GetCount() const { return units_.size(); }
    const NumberMeasure& GetAt(std::size_t index) const { return units_.at(index); }
    const NumberMeasure& operator[](std::size_t index) const { return units_.at(index); }
    auto begin() const { return units_.begin(); }
    auto end() const { return units_.end(); }

    // The same units with the same powers, in any order. Two plain numbers'
    // empty measures, the most frequent comparison, are told apart inline.
    bool operator==(const CompoundNumberMeasure& other) const {
        return units_.size() == other.units_.size() && (units_.empty() || SameUnits(other));
    }
    bool operator!=(const CompoundNumberMeasure& other) const { return !(*this == other); }
    // Fewer units first; then, position by position, the greater power and
    // then the smaller name sort first.
    bool operator<(const CompoundNumberMeasure& other) const;

private:
    // operator== for measures of as many units, one at least.
    bool SameUnits(const CompoundNumberMeasure& other) const;

    friend CompoundNumberMeasure MeasurePower(const CompoundNumberMeasure& m, std::int32_t n);

    std::vector<NumberMeasure> units_;
};

inline bool IsDimensionless(const CompoundNumberMeasure& measure) {
    return measure.IsEmpty();
}

// The operand of a mixed operation that is a plain number (an int, a float,
// a double); it plays no part in the units.
struct PlainNumber {
    template <typename T>
    requires std::is_arithmetic_v<T> PlainNumber(T) {}
};

// Units of a sum or difference: both must be equal (MathException 389).
CompoundNumberMeasure MeasureSum(const CompoundNumberMeasure& a, const CompoundNumberMeasure& b);
CompoundNumberMeasure MeasureSum(const CompoundNumberMeasure& a, PlainNumber);
CompoundNumberMeasure MeasureSum(PlainNumber, const CompoundNumberMeasure& b);
CompoundNumberMeasure MeasureDifference(const CompoundNumberMeasure& a,
                                        const CompoundNumberMeasure& b);
CompoundNumberMeasure MeasureDifference(const CompoundNumberMeasure& a, PlainNumber);
CompoundNumberMeasure MeasureDifference(PlainNumber, const CompoundNumberMeasure& b);

// Units of a product or quotient: powers of equal units add or subtract
// (MathException 292 when a power leaves the range that negates safely).
CompoundNumberMeasure MeasureProduct(const CompoundNumberMeasure& a,
                                     const CompoundNumberMeasure& b);
CompoundNumberMeasure MeasureProduct(const CompoundNumberMeasure& a, PlainNumber);
CompoundNumberMeasure MeasureProduct(PlainNumber, const CompoundNumberMeasure& b);
CompoundNumberMeasure MeasureQuotient(const CompoundNumberMeasure& a,
                                      const CompoundNumberMeasure& b);
CompoundNumberMeasure MeasureQuotient(const CompoundNumberMeasure& a, PlainNumber);
CompoundNumberMeasure MeasureQuotient(PlainNumber, const CompoundNumberMeasure& b);

// Every power times n; n = 0 gives no units (292 on overflow).
CompoundNumberMeasure MeasurePower(const CompoundNumberMeasure& m, std::int32_t n);
// Every power halved; 389 unless all powers are even.
CompoundNumberMeasure MeasureSquareRoot(const CompoundNumberMeasure& m);

// Powers of a unit stay within [-kMaxUnitPower, kMaxUnitPower - 1]: the
// largest 32-bit value is refused, as is any power whose negation overflows.
inline constexpr std::int32_t kMaxUnitPower = 2147483647;

}  // namespace tq
