#pragma once
// The computed values of one expression in one number type, keyed by
// precision in significant decimal digits, so that a value computed once
// serves every nearby precision without a new evaluation.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tq {

// Real, Complex and lists of Complex values carry a precision; Integer and
// Rational are exact.
template <typename Value>
concept CarriesPrecision = requires(Value v, std::int32_t digits) {
    v.DecreasePrecisionDigit();
    v.LimitPrecisionDigits(digits);
    v.SetPrecisionDigits(digits);
};

// A range store files the value once: the keys below its top share it and
// make their own shorter value (the top's, a digit shorter per key, as the
// store defines it) only when they are read, so that a store costs no copy
// of the value per key and no memory that grows with the range times the
// value's size. Copies of a cache share the tops of ranges, which never
// change.
template <typename Value>
class ValueCache {
public:
    ValueCache() = default;
    // Copies take the values, not the spare node.
    ValueCache(const ValueCache& other) : values_(other.values_) {}
    ValueCache(ValueCache&&) noexcept = default;
    ValueCache& operator=(const ValueCache& other) {
        if (this != &other)
            values_ = other.values_;
        return *this;
    }
    ValueCache& operator=(ValueCache&&) noexcept = default;
    ~ValueCache() = default;

    // The value filed at exactly this precision, or null.
    const Value* Find(std::int32_t precision) const {
        auto it = values_.find(precision);
        return it == values_.end() ? nullptr : &it->second.Get();
    }

    // A copy of the value at this precision. A missing one is derived from
    // the nearest higher key (rounded down to `precision` digits), else from
    // the highest key (set to `precision` digits, gaining no accuracy), and
    // filed. std::out_of_range when the cache is empty.
    Value Get(std::int32_t precision) {
        if (const Value* exact = Find(precision))
            return *exact;
        Value derived = Derive(precision);
        Put(precision, derived);
        return derived;
    }

    // The value filed under the highest key when that key is `precision` or
    // more, else Get(precision): what a display rounds once to the digits it
    // shows, never a copy already cut to fewer.
    Value GetMostPrecise(std::int32_t precision) {
        if (!values_.empty() && values_.rbegin()->first >= precision)
            return values_.rbegin()->second.Get();
        return Get(precision);
    }

    // The value Get gives, without filing what it derives.
    Value Read(std::int32_t precision) const {
        if (const Value* exact = Find(precision))
            return *exact;
        return Derive(precision);
    }

    // Both stores take the value by reference: an exact value is moved once,
    // into its slot.
    void Set(std::int32_t precision, Value&& value) { Put(precision, std::move(value)); }
    void Set(std::int32_t precision, const Value& value) { Put(precision, value); }

    // Only `value` at `precision` is left; a cache that holds just its own
    // value at that key keeps its entry and takes the value into it.
    void Replace(std::int32_t precision, const Value& value) {
        if (values_.size() == 1 && values_.begin()->first == precision &&
            values_.begin()->second.TakeInPlace(value))
            return;
        values_.clear();
        Put(precision, value);
    }

    // Files `value` under `upper` and, a digit shorter at each step, under
    // every key down to `lower`. Exact values are filed unchanged under every
    // key between the two ends, in either order, so that an inverted range
    // still files the value.
    void StoreRange(std::int32_t lower, std::int32_t upper, Value&& value) {
        if (lower == upper) {
            Set(upper, std::move(value));
            return;
        }
        auto top = std::make_shared<const Value>(std::move(value));
        if constexpr (CarriesPrecision<Value>) {
            Put(upper, top, 0);
            for (std::int64_t k = std::int64_t{upper} - 1; k >= lower; --k)
                Put(static_cast<std::int32_t>(k), top, static_cast<std::int32_t>(upper - k));
        } else {
            const std::int64_t low = std::min(lower, upper);
            const std::int64_t high = std::max(lower, upper);
            for (std::int64_t k = low; k <= high; ++k)
                Put(static_cast<std::int32_t>(k), top, 0);
        }
    }

    // Whether StoreRange(lower, upper, value) would file nothing new: the
    // value at `upper` is `same` as `value`, and every key below down to
    // `lower` takes its value off the same range's top, a digit further
    // below it per key (a replayed definition's value, filed there before
    // by this store or by one of a more precise value).
    template <typename Same>
    bool HoldsRange(std::int32_t lower, std::int32_t upper, const Value& value,
                    Same same) const requires CarriesPrecision<Value> {
        if (lower >= upper)
            return false;
        auto it = values_.find(upper);
        if (it == values_.end())
            return false;
        const auto [top, steps] = it->second.Top();
        if (top == nullptr || !same(it->second.Get(), value))
            return false;
        for (std::int32_t k = upper - 1; k >= lower; --k) {
            if (it == values_.begin())
                return false;
            --it;
            const auto [below, belowSteps] = it->second.Top();
            if (it->first != k || below != top || belowSteps != steps + (upper - k))
                return false;
        }
        return true;
    }

    // Whether every key between the two ends, in either order, holds a value
    // `same` as `value`: StoreRange of an exact value would file nothing new.
    // The keys of one range share its top, which is compared once.
    template <typename Same>
    bool HoldsExactRange(std::int32_t lower, std::int32_t upper, const Value& value,
                         Same same) const requires(!CarriesPrecision<Value>) {
        const std::int32_t low = std::min(lower, upper);
        const std::int32_t high = std::max(lower, upper);
        auto it = values_.find(low);
        const Value* compared = nullptr;
        for (std::int64_t k = low; k <= high; ++k, ++it) {
            if (it == values_.end() || it->first != k)
                return false;
            const Value& filed = it->second.Get();
            if (&filed == compared)
                continue;
            if (!same(filed, value))
                return false;
            compared = &filed;
        }
        return true;
    }

    // A copy of `other`; empty, keeping a node, when it is.
    void AssignFrom(const ValueCache& other) {
        if (other.values_.empty())
            Clear();
        else
            *this = other;
    }
    // Keeps one node, its value dropped, for the next value filed.
    void Clear() {
        if (values_.empty())
            return;
        if (spare_.empty()) {
            spare_ = values_.extract(values_.begin());
            spare_.mapped().Drop();
        }
        values_.clear();
    }
    bool IsEmpty() const { return values_.empty(); }

private:
    // Values as small as an exact number lie in their slot, the others apart,
    // so that the many keys of a range stay small.
    static constexpr bool kInline = sizeof(Value) <= 80;
    using OwnValue = std::conditional_t<kInline, std::optional<Value>, std::unique_ptr<Value>>;

    // One key's value: its own, or `steps` digits taken one at a time off a
    // range's shared top (0: the top itself), made at the first reading. A
    // dropped slot (the spare's) holds neither.
    class Slot {
    public:
        explicit Slot(const Value& value) { Assign(value); }
        explicit Slot(Value&& value) { Assign(std::move(value)); }
        Slot(std::shared_ptr<const Value> top, std::int32_t steps) {
            Assign(std::move(top), steps);
        }
        Slot(const Slot& other) {
            if (other.own_)
                Assign(*other.own_);
            top_ = other.top_;
            steps_ = other.steps_;
            if (other.made_)
                made_ = std::make_unique<Value>(*other.made_);
        }
        Slot(Slot&&) noexcept = default;
        Slot& operator=(const Slot& other) {
            if (this != &other)
                *this = Slot(other);
            return *this;
        }
        Slot& operator=(Slot&&) noexcept = default;

        // A value of its own, made as a copy or move of `value` would be
        // (copied first: `value` may be the one this slot drops).
        void Assign(const Value& value) { Assign(Value(value)); }
        void Assign(Value&& value) {
            Drop();
            if constexpr (kInline)
                own_.emplace(std::move(value));
            else
                own_ = std::make_unique<Value>(std::move(value));
        }
        void Assign(std::shared_ptr<const Value> top, std::int32_t steps) {
            Drop();
            top_ = std::move(top);
            steps_ = steps;
        }
        void Drop() {
            own_.reset();
            top_.reset();
            made_.reset();
            steps_ = 0;
        }

        const Value& Get() const {
            if (top_ == nullptr)
                return *own_;
            if (steps_ == 0)
                return *top_;
            if (made_ == nullptr) {
                auto made = std::make_unique<Value>(*top_);
                if constexpr (CarriesPrecision<Value>) {
                    for (std::int32_t i = 0; i < steps_; ++i)
                        made->DecreasePrecisionDigit();
                }
                made_ = std::move(made);
            }
            return *made_;
        }
        // The range's top this slot takes its value off and how many digits
        // below it; null for a value of its own.
        std::pair<const Value*, std::int32_t> Top() const {
            return top_ != nullptr ? std::pair{top_.get(), steps_}
                                   : std::pair{static_cast<const Value*>(nullptr), 0};
        }
        // False for a value taken from a range's top.
        bool TakeInPlace(const Value& value) {
            if (top_ != nullptr || !own_)
                return false;
            *own_ = value;
            return true;
        }

    private:
        OwnValue own_;
        std::shared_ptr<const Value> top_;
        std::int32_t steps_ = 0;
        mutable std::unique_ptr<Value> made_;
    };
    using Map = std::map<std::int32_t, Slot>;

    // Files a slot made of `args` under the key, in place of what it held; a
    // new key takes the spare node when there is one.
    template <typename... Args>
    void Put(std::int32_t key, Args&&... args) {
        const auto it = values_.lower_bound(key);
        if (it != values_.end() && it->first == key) {
            it->second.Assign(std::forward<Args>(args)...);
        } else if (!spare_.empty()) {
            spare_.key() = key;
            spare_.mapped().Assign(std::forward<Args>(args)...);
            values_.insert(it, std::move(spare_));
        } else {
            values_.emplace_hint(it, std::piecewise_construct, std::forward_as_tuple(key),
                                 std::forward_as_tuple(std::forward<Args>(args)...));
        }
    }

    Value Derive(std::int32_t precision) const {
        if (values_.empty())
            throw std::out_of_range("no value filed");
        const auto above = values_.upper_bound(precision);
        const bool fromAbove = above != values_.end();
        Value derived = fromAbove ? above->second.Get() : values_.rbegin()->second.Get();
        if constexpr (CarriesPrecision<Value>) {
            if (fromAbove)
                derived.LimitPrecisionDigits(precision);
            else
                derived.SetPrecisionDigits(precision);
        }
        return derived;
    }

    Map values_;
    // A node of a cleared cache, its value dropped, for the next key filed:
    // a record evaluated again files its value without a new node.
    typename Map::node_type spare_;
};

}  // namespace tq
