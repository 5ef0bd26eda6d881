#include "platform/Thread.h"

namespace tq {

Thread::Thread(std::function<void()> body) : thread_(std::move(body)) {}

Thread::~Thread() {
    Join();
}

Thread& Thread::operator=(Thread&& other) {
    if (this != &other) {
        Join();
        thread_ = std::move(other.thread_);
    }
    return *this;
}

void Thread::Join() {
    if (!thread_.joinable())
        return;
    // A thread cannot join itself; it lets go and finishes on its own.
    if (IsCurrent())
        thread_.detach();
    else
        thread_.join();
}

}  // namespace tq
