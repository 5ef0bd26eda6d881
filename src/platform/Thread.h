#pragma once
// A joinable worker thread that is always joined before it is destroyed, so a
// thread can never outlive the object whose state it uses.

#include <functional>
#include <thread>

namespace tq {

class Thread {
public:
    Thread() = default;
    explicit Thread(std::function<void()> body);
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    Thread(Thread&&) = default;
    Thread& operator=(Thread&& other);

    bool IsRunning() const { return thread_.joinable(); }
    // True when called on this thread.
    bool IsCurrent() const { return thread_.get_id() == std::this_thread::get_id(); }
    void Join();

private:
    std::thread thread_;
};

}  // namespace tq
