#pragma once
// Held for the life of a thread that computes with numbers other than the
// main one: MPFR and the ball library keep constants and scratch per thread,
// and they would outlive the thread unless freed on its way out.

namespace tq {

class ThreadNumberCaches {
public:
    ThreadNumberCaches() = default;
    ~ThreadNumberCaches();
    ThreadNumberCaches(const ThreadNumberCaches&) = delete;
    ThreadNumberCaches& operator=(const ThreadNumberCaches&) = delete;
};

}  // namespace tq
