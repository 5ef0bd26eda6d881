#pragma once
// The computed values of one expression in one number type, keyed by
// precision in significant decimal digits, so that a value computed once
// serves every nearby precision without a new evaluation.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <map>
#include <stdexcept>

namespace tq {

// Real, Complex and lists of Complex values carry a precision; Integer and
// Rational are exact.
template <typename Value>
concept CarriesPrecision = requires(Value v, std::int32_t digits) {
    v.DecreasePrecisionDigit();
    v.LimitPrecisionDigits(digits);
    v.SetPrecisionDigits(digits);
};

template <typename Value>
class ValueCache {
public:
    // The value filed at exactly this precision, or null.
    const Value* Find(std::int32_t precision) const {
        auto it = values_.find(precision);
        return it == values_.end() ? nullptr : &it->second;
    }

    // A copy of the value at this precision. A missing one is derived from
    // the nearest higher key (rounded down to `precision` digits), else from
    // the highest key (set to `precision` digits, gaining no accuracy), and
    // filed. std::out_of_range when the cache is empty.
    Value Get(std::int32_t precision) {
        if (const Value* exact = Find(precision))
            return *exact;
        Value derived = Derive(precision);
        values_.insert_or_assign(precision, derived);
        return derived;
    }

    // The value Get gives, without filing what it derives.
    Value Read(std::int32_t precision) const {
        if (const Value* exact = Find(precision))
            return *exact;
        return Derive(precision);
    }

    void Set(std::int32_t precision, Value value) {
        values_.insert_or_assign(precision, std::move(value));
    }

    // Only `value` at `precision` is left; a cache that holds just that key
    // keeps its entry and takes the value into it.
    void Replace(std::int32_t precision, const Value& value) {
        if (values_.size() == 1 && values_.begin()->first == precision) {
            values_.begin()->second = value;
            return;
        }
        values_.clear();
        values_.emplace(precision, value);
    }

    // Files `value` under `upper` and, a digit shorter at each step, under
    // every key down to `lower`. Exact values are filed unchanged under every
    // key between the two ends, in either order, so that an inverted range
    // still files the value.
    void StoreRange(std::int32_t lower, std::int32_t upper, Value value) {
        if constexpr (CarriesPrecision<Value>) {
            values_.insert_or_assign(upper, value);
            for (std::int64_t k = std::int64_t{upper} - 1; k >= lower; --k) {
                value.DecreasePrecisionDigit();
                values_.insert_or_assign(static_cast<std::int32_t>(k), value);
            }
        } else {
            const std::int64_t low = std::min(lower, upper);
            const std::int64_t high = std::max(lower, upper);
            for (std::int64_t k = low; k <= high; ++k)
                values_.insert_or_assign(static_cast<std::int32_t>(k), value);
        }
    }

    void Clear() { values_.clear(); }
    bool IsEmpty() const { return values_.empty(); }
    const std::map<std::int32_t, Value>& Entries() const { return values_; }

private:
    Value Derive(std::int32_t precision) const {
        if (values_.empty())
            throw std::out_of_range("no value filed");
        const auto above = values_.upper_bound(precision);
        const bool fromAbove = above != values_.end();
        Value derived = fromAbove ? above->second : values_.rbegin()->second;
        if constexpr (CarriesPrecision<Value>) {
            if (fromAbove)
                derived.LimitPrecisionDigits(precision);
            else
                derived.SetPrecisionDigits(precision);
        }
        return derived;
    }

    std::map<std::int32_t, Value> values_;
};

}  // namespace tq
