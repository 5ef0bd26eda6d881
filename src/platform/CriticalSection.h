#pragma once
// Re-entrant lock shared by the GUI thread and the engine worker, with RAII
// guards so that no path can leave it held.

#include <mutex>

namespace tq {

class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { mutex_.lock(); }
    bool TryEnter() { return mutex_.try_lock(); }
    void Leave() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// Holds the lock for its whole scope.
class CriticalSectionGuard {
public:
    explicit CriticalSectionGuard(CriticalSection& section) : section_(section) {
        section_.Enter();
    }
    ~CriticalSectionGuard() { section_.Leave(); }
    CriticalSectionGuard(const CriticalSectionGuard&) = delete;
    CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

private:
    CriticalSection& section_;
};

// Holds the lock for its whole scope when there is one: for code that runs
// both under a lock and where there is none (a formula outside a window).
// (A pointer rather than an optional guard: GCC's optimiser reports the
// optional's reference as maybe uninitialised.)
class OptionalCriticalSectionGuard {
public:
    explicit OptionalCriticalSectionGuard(CriticalSection* section) : section_(section) {
        if (section_)
            section_->Enter();
    }
    ~OptionalCriticalSectionGuard() {
        if (section_)
            section_->Leave();
    }
    OptionalCriticalSectionGuard(const OptionalCriticalSectionGuard&) = delete;
    OptionalCriticalSectionGuard& operator=(const OptionalCriticalSectionGuard&) = delete;

private:
    CriticalSection* section_;
};

// Tries the lock once; Owns() tells whether it was taken. Used where a thread
// must never wait for a lock (a holder of an inner lock trying an outer one).
class CriticalSectionTryGuard {
public:
    explicit CriticalSectionTryGuard(CriticalSection& section)
        : section_(section), owns_(section.TryEnter()) {}
    ~CriticalSectionTryGuard() {
        if (owns_)
            section_.Leave();
    }
    CriticalSectionTryGuard(const CriticalSectionTryGuard&) = delete;
    CriticalSectionTryGuard& operator=(const CriticalSectionTryGuard&) = delete;

    bool Owns() const { return owns_; }

private:
    CriticalSection& section_;
    bool owns_;
};

}  // namespace tq
