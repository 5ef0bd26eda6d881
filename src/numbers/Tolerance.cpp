#include "numbers/Tolerance.h"

#include <map>
#include <mutex>
#include <utility>

#include "numbers/RealFunctions.h"

namespace tq {

namespace {

// The tolerances met so far, by precision and digit count. The engine worker
// and the GUI thread both ask for them, so every lookup and insertion holds
// the lock.
struct EpsilonCache {
    std::mutex lock;
    std::map<std::pair<std::int32_t, std::int32_t>, Real> tolerances;
};

}  // namespace

Real EpsilonAt(std::int32_t bits, std::int32_t digits) {
    static EpsilonCache cache;
    const std::lock_guard guard(cache.lock);
    const std::pair key(bits, digits);
    auto it = cache.tolerances.find(key);
    if (it == cache.tolerances.end()) {
        const Real tenth(bits, 0.1);
        const Real power(bits, digits - 2);
        it = cache.tolerances.emplace(key, Pow(tenth, power)).first;
    }
    return it->second;
}

Real Epsilon(const Real& x) {
    return EpsilonAt(x.GetPrecisionBits(), x.GetPrecisionDigits());
}

}  // namespace tq
