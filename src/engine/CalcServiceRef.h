#pragma once
// Holds one reference to the process-wide engine for the holder's lifetime
// and shows it as its CalcService, in the style of InstanceRef. The first
// reference makes and initialises the engine with its owner (the owner of
// every built-in); the last one stops its worker and destroys it.

#include <utility>

#include "engine/CalcService.h"
#include "engine/FormulaWindow.h"

namespace tq {

class CalcServiceRef {
public:
    // Whether an engine made by this reference starts its worker. Without
    // one, whoever holds the engine runs its evaluations (tests, benchmarks
    // and fuzz targets that must stay deterministic).
    enum class Worker { kStarted, kNone };

    // Holds nothing.
    CalcServiceRef() = default;
    explicit CalcServiceRef(const FormulaWindowRef& owner, Worker worker = Worker::kStarted);
    ~CalcServiceRef();
    CalcServiceRef(const CalcServiceRef&) = delete;
    CalcServiceRef& operator=(const CalcServiceRef&) = delete;
    CalcServiceRef(CalcServiceRef&& other) noexcept
        : service_(std::exchange(other.service_, nullptr)) {}
    CalcServiceRef& operator=(CalcServiceRef&& other) noexcept {
        std::swap(service_, other.service_);
        return *this;
    }

    // Another reference to the engine this one holds (none when it holds
    // none), taken without the engine's instance lock.
    CalcServiceRef Share() const;

    // Drops the reference, if any.
    void reset() { CalcServiceRef().swap(*this); }
    void swap(CalcServiceRef& other) noexcept { std::swap(service_, other.service_); }

    CalcService* operator->() const { return service_; }
    CalcService& operator*() const { return *service_; }
    CalcService* get() const { return service_; }
    explicit operator bool() const { return service_ != nullptr; }

private:
    struct Adopt {};
    CalcServiceRef(CalcService* held, Adopt) : service_(held) {}

    // Always the engine itself, or null.
    CalcService* service_ = nullptr;
};

}  // namespace tq
