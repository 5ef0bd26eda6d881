#pragma once
// A worker thread that its object joins before the object is destroyed or
// replaced, so that the thread cannot outlive the state its owner gave it.
// The thread has a stack of its own for the crash handlers, so that an
// overflow of its stack is reported.
//
// The one exception is a thread that destroys or replaces its own Thread (a
// worker dropping the last reference to the object that owns it): a thread
// cannot wait for itself, so the object lets it go instead of deadlocking. The
// thread then runs on to the end of its body and must touch nothing of what
// it destroyed; the caller, being that thread, is the one who knows.

#include <functional>
#include <thread>

namespace tq {

class Thread {
public:
    Thread() = default;
    explicit Thread(std::function<void()> body);
    // Joins, or lets go when called on the thread itself.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    Thread(Thread&&) = default;
    // Joins (or lets go of) the thread held so far, then takes the other's.
    Thread& operator=(Thread&& other);

    bool IsRunning() const { return thread_.joinable(); }
    // True when called on this thread.
    bool IsCurrent() const { return thread_.get_id() == std::this_thread::get_id(); }
    // Waits until the thread has ended. On the thread itself it returns at
    // once and the thread stays joinable: waiting there would never end.
    void Join();

private:
    // Joins from any other thread, lets go on the thread itself.
    void Finish();

    std::thread thread_;
};

}  // namespace tq
