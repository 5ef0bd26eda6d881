#pragma once
// A thread that breaks work which runs past its deadline: Run hands it the
// deadline, runs the work on the caller's thread and tells whether the break
// was asked for. The break is asked for only while the work runs, never after
// Run has returned.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

namespace tq::fuzz {

class BreakWatchdog {
public:
    BreakWatchdog(std::chrono::milliseconds limit, std::function<void()> requestBreak)
        : limit_(limit),
          requestBreak_(std::move(requestBreak)),
          thread_([this](std::stop_token stop) { Watch(stop); }) {}
    ~BreakWatchdog() {
        thread_.request_stop();
        wake_.notify_all();
    }
    BreakWatchdog(const BreakWatchdog&) = delete;
    BreakWatchdog& operator=(const BreakWatchdog&) = delete;

    // Runs the work; true when the deadline passed and the break was asked.
    template <typename Work>
    bool Run(Work&& work) {
        {
            std::lock_guard lock(mutex_);
            deadline_ = std::chrono::steady_clock::now() + limit_;
            armed_ = true;
            fired_ = false;
            ++generation_;
        }
        wake_.notify_all();
        // Disarms on every way out, so that no break reaches later work.
        struct Disarm {
            BreakWatchdog& dog;
            ~Disarm() {
                std::lock_guard lock(dog.mutex_);
                dog.armed_ = false;
            }
        } disarm{*this};
        std::forward<Work>(work)();
        std::lock_guard lock(mutex_);
        armed_ = false;
        return fired_;
    }

private:
    void Watch(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        while (!stop.stop_requested()) {
            if (!armed_ || fired_) {
                wake_.wait(lock, stop, [&] { return armed_ && !fired_; });
                continue;
            }
            const std::uint64_t generation = generation_;
            const auto deadline = deadline_;
            // Ends early when the work finishes (or new work starts).
            if (wake_.wait_until(lock, stop, deadline,
                                 [&] { return !armed_ || generation_ != generation; }))
                continue;
            if (armed_ && generation_ == generation && !stop.stop_requested()) {
                fired_ = true;
                requestBreak_();
            }
        }
    }

    const std::chrono::milliseconds limit_;
    const std::function<void()> requestBreak_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::chrono::steady_clock::time_point deadline_;
    bool armed_ = false;
    bool fired_ = false;
    std::uint64_t generation_ = 0;
    // Last, so that it stops before anything it uses goes.
    std::jthread thread_;
};

}  // namespace tq::fuzz
