#pragma once
// An event that stays signalled until reset, waking every waiter: the worker
// thread's queue, run-permission and restart-delay signals are of this kind.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tq {

enum class WaitResult { Signalled, TimedOut };

class ManualResetEvent {
public:
    explicit ManualResetEvent(bool initiallySignalled = false) : signalled_(initiallySignalled) {}
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    // Each does nothing, without the lock, when the event is already so.
    void Set();
    void Reset();
    bool IsSet() const;
    void Wait();
    // Waits at most `timeout`; tells whether the event was signalled in time.
    WaitResult Wait(std::chrono::milliseconds timeout);

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // Written under the mutex; read without it only to skip a Set or Reset
    // that would change nothing.
    std::atomic<bool> signalled_;
};

}  // namespace tq
