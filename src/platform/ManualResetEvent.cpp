#include "platform/ManualResetEvent.h"

namespace tq {

// A Set that finds the event set needs no wake-up: no waiter sleeps while
// it is set, and the Set that set it woke every one that slept before.
void ManualResetEvent::Set() {
    if (signalled_.load())
        return;
    {
        std::lock_guard lock(mutex_);
        signalled_.store(true);
    }
    changed_.notify_all();
}

void ManualResetEvent::Reset() {
    if (!signalled_.load())
        return;
    std::lock_guard lock(mutex_);
    signalled_.store(false);
}

bool ManualResetEvent::IsSet() const {
    return signalled_.load();
}

void ManualResetEvent::Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return signalled_.load(); });
}

WaitResult ManualResetEvent::Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return signalled_.load(); })
               ? WaitResult::Signalled
               : WaitResult::TimedOut;
}

}  // namespace tq
