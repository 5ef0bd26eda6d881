#pragma once
// The process-wide, reference-counted instance of a service. The first
// GetInstance makes it, each GetInstance adds a reference, and the Release that
// drops the count to zero destroys it, so that a later GetInstance makes a
// fresh one. One lock guards making and destroying; a service may guard its
// own state with it too (InstanceLock).
//
// A service derives from SharedInstance<Service>, has a public constructor
// taking a Key (which only this template can make) and may define a private
// OnLastRelease, with this template as a friend: the last Release runs it
// under the lock, then destroys the instance outside it. An instance still held
// when the process ends is destroyed without it.

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/CriticalSection.h"

namespace tq {

template <typename Service>
class SharedInstance {
public:
    // The instance, made on first use; adds a reference.
    static Service* GetInstance() {
        Slot& slot = TheSlot();
        CriticalSectionGuard guard(slot.lock);
        if (!slot.instance)
            slot.instance = std::make_unique<Service>(Key{});
        ++slot.instance->refCount_;
        return slot.instance.get();
    }

    // One more reference for a caller that already holds one: the count
    // cannot reach zero meanwhile, so the lock is not needed.
    void AddReference() { refCount_.fetch_add(1); }

    // Drops a reference; the last one destroys the instance, after leaving
    // the lock: a service's teardown may take locks of its own under which
    // others take references (the engine's table lock), and holding both
    // would give them two orders. A reference that is not the last leaves
    // without the lock; only the locked path takes the count to zero, so a
    // GetInstance under the lock never sees an instance on its way out.
    void Release() {
        std::int32_t count = refCount_.load();
        while (count > 1)
            if (refCount_.compare_exchange_weak(count, count - 1))
                return;
        Slot& slot = TheSlot();
        std::unique_ptr<Service> last;
        {
            CriticalSectionGuard guard(slot.lock);
            if (--refCount_ > 0)
                return;
            Service* self = static_cast<Service*>(this);
            if (slot.instance.get() != self)
                return;
            self->OnLastRelease();
            last = std::move(slot.instance);
        }
    }

    SharedInstance(const SharedInstance&) = delete;
    SharedInstance& operator=(const SharedInstance&) = delete;

protected:
    class Key {
        friend class SharedInstance;
        explicit Key() = default;
    };

    SharedInstance() = default;
    ~SharedInstance() = default;

    static CriticalSection& InstanceLock() { return TheSlot().lock; }

    void OnLastRelease() {}

private:
    struct Slot {
        CriticalSection lock;
        std::unique_ptr<Service> instance;
    };

    static Slot& TheSlot() {
        static Slot slot;
        return slot;
    }

    std::atomic<std::int32_t> refCount_{0};
};

}  // namespace tq
