/*
 * Runs a body on a std::thread and settles that thread through one routine, whether its holder is
 * destroyed or assigned to.
 */
#include "platform/Thread.h"

#include "platform/CrashReports.h"

namespace tq {

Thread::Thread(std::function<void()> body)
    : thread_([body = std::move(body)] {
          // The crash handlers need a stack of the thread's own.
          const ThreadSignalStack signalStack;
          body();
      }) {}

Thread::~Thread() {
    Finish();
}

Thread& Thread::operator=(Thread&& other) {
    if (this != &other) {
        // Moving into a std::thread that is still joinable ends the program, so the old thread is
        // settled first.
        Finish();
        thread_ = std::move(other.thread_);
    }
    return *this;
}

void Thread::Join() {
    if (thread_.joinable() && !IsCurrent())
        thread_.join();
}

void Thread::Finish() {
    if (!thread_.joinable())
        return;
    if (IsCurrent())
        thread_.detach();
    else
        thread_.join();
}

}  // namespace tq
