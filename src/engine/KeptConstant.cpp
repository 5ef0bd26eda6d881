// The values of a costly built-in constant kept at the last precisions
// asked (see KeptConstant.h).

#include "engine/KeptConstant.h"

#include <memory>

#include "numbers/Complex.h"
#include "numbers/Real.h"

namespace tq {

// The lock is taken twice, for the look-up and for the filing. Two threads that miss the same
// precision at once both compute it and may fill two slots with it; later look-ups take the first.
template <typename Number>
void KeptConstant<Number>::Get(Number& out, std::int32_t bits) {
    {
        std::lock_guard lock(mutex_);
        for (const Kept& kept : kept_)
            if (kept.value && kept.bits == bits) {
                // Copied while the lock is held, since another thread may overwrite this slot as
                // soon as it is released.
                out = *kept.value;
                return;
            }
    }
    compute_(out, bits);
    std::lock_guard lock(mutex_);
    // Slots are reused in turn, 0, 1, 2, 3, then 0 again: the fifth value filed replaces the
    // first, however recently that one was read.
    Kept& slot = kept_[next_];
    next_ = (next_ + 1) % kKept;
    slot.bits = bits;
    slot.value = out;
}

template <typename Number>
ConstantGetter<Number> KeptConstantGetter(void (*compute)(Number&, std::int32_t)) {
    // The store cannot be copied, so the getter holds it by shared pointer and it lives as long as
    // the last copy of the getter.
    auto kept = std::make_shared<KeptConstant<Number>>(compute);
    return [kept](Number& out, std::int32_t bits) { kept->Get(out, bits); };
}

// The template bodies are in this source file, so another number type needs its own instantiations
// here to link.
template class KeptConstant<Real>;
template class KeptConstant<Complex>;
template ConstantGetter<Real> KeptConstantGetter(void (*)(Real&, std::int32_t));
template ConstantGetter<Complex> KeptConstantGetter(void (*)(Complex&, std::int32_t));

}  // namespace tq
