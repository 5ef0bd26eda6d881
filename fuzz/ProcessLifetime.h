#pragma once
// An object made on first use and never destroyed: the widget targets'
// application and windows. Destroyed among the exit handlers, a window
// would reach Qt's thread storage of GL contexts, which, made later than the
// window (at a first paint), is gone by then. What it holds stays reachable
// from here, so the leak check does not report it.

#include <new>
#include <utility>

namespace tq::fuzz {

template <typename T>
class ProcessLifetime {
public:
    template <typename... Args>
    explicit ProcessLifetime(Args&&... args) {
        ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
    }
    ProcessLifetime(const ProcessLifetime&) = delete;
    ProcessLifetime& operator=(const ProcessLifetime&) = delete;
    // No destructor of T runs: see above.
    ~ProcessLifetime() = default;

    T& Get() { return *std::launder(reinterpret_cast<T*>(storage_)); }

private:
    alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace tq::fuzz
