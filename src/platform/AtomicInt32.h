#pragma once
// A 32-bit integer that one thread may read while another writes it, each
// access whole, and that copies by value (std::atomic does not copy). For a
// field of a copyable record that another thread reads.

#include <atomic>
#include <cstdint>

namespace tq {

class AtomicInt32 {
public:
    explicit AtomicInt32(std::int32_t value = 0) : value_(value) {}
    AtomicInt32(const AtomicInt32& other) : value_(other) {}
    AtomicInt32& operator=(const AtomicInt32& other) {
        return *this = static_cast<std::int32_t>(other);
    }
    AtomicInt32& operator=(std::int32_t value) {
        value_.store(value);
        return *this;
    }

    operator std::int32_t() const { return value_.load(); }

private:
    std::atomic<std::int32_t> value_;
};

}  // namespace tq
