#pragma once
// A built-in constant whose value costs a series at every precision (e, by
// its exponential) keeps its values at the last few precisions asked: a
// document asks the same few again and again (each result's working
// precision and the one its digits are confirmed at). A kept value is the
// constant's own at that precision, bit for bit.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include "engine/BuiltinCallbacks.h"

namespace tq {

template <typename Number>
class KeptConstant {
public:
    using Compute = void (*)(Number&, std::int32_t bits);

    explicit KeptConstant(Compute compute) : compute_(compute) {}
    KeptConstant(const KeptConstant&) = delete;
    KeptConstant& operator=(const KeptConstant&) = delete;

    // The value at `bits`, computed only when no kept value has them.
    void Get(Number& out, std::int32_t bits);

private:
    struct Kept {
        std::int32_t bits = 0;
        std::optional<Number> value;
    };
    static constexpr std::size_t kKept = 4;

    const Compute compute_;
    // The worker and a thread asking a value for the window may meet here;
    // the computation itself runs outside the lock.
    std::mutex mutex_;
    std::array<Kept, kKept> kept_;
    std::size_t next_ = 0;
};

// The getter of a kept constant, for the built-in table: every copy of it
// shares one store.
template <typename Number>
ConstantGetter<Number> KeptConstantGetter(void (*compute)(Number&, std::int32_t));

}  // namespace tq
