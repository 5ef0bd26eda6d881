/*
 * Checks the life of an instance held by counted references: it is made for the first holder,
 * shared by later ones, and destroyed after the last release. Counted records constructions, hook
 * calls and destructions in static counters, which all the tests share, so each test calls Reset
 * before taking a reference. The threaded tests churn references in a block whose end joins the
 * threads, and compare the counters only after that.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/InstanceRef.h"
#include "platform/SharedInstance.h"
#include "platform/Thread.h"

namespace tq {
namespace {

// Counts what happens to its instances.
class Counted : public SharedInstance<Counted> {
public:
    explicit Counted(Key) { ++made; }
    ~Counted() {
        alive = false;
        ++destroyed;
    }

    static void Reset() {
        made = 0;
        hooks = 0;
        destroyed = 0;
        hookSawALiveInstance = true;
    }

    bool alive = true;
    static inline std::atomic<int> made{0};
    static inline std::atomic<int> hooks{0};
    static inline std::atomic<int> destroyed{0};
    static inline bool hookSawALiveInstance = true;

private:
    // The hook is private, so the base needs friendship to call it.
    friend SharedInstance<Counted>;
    void OnLastRelease() {
        ++hooks;
        // The result latches: one hook call on a dead instance keeps it false until the next
        // Reset, however many good calls follow.
        hookSawALiveInstance = hookSawALiveInstance && alive;
    }
};

using CountedRef = InstanceRef<Counted>;

// Takes references and drops them, counting those that found a dead instance.
void TakeAndDropReferences(std::atomic<int>& deadSeen) {
    for (int i = 0; i < 2000; ++i) {
        // The reference lives for one pass. When no other thread holds one, each pass makes and
        // destroys an instance, which is the moment the race tests aim at.
        CountedRef ref;
        if (!ref->alive)
            ++deadSeen;
    }
}

TEST(SharedInstance, OnlyTheLastReleaseRunsTheHookAndDestroys) {
    Counted::Reset();
    {
        CountedRef first;
        {
            CountedRef second;
            EXPECT_EQ(second.get(), first.get());
        }
        EXPECT_EQ(Counted::hooks, 0) << "a reference is still held";
        EXPECT_EQ(Counted::destroyed, 0);
    }
    EXPECT_EQ(Counted::hooks, 1);
    EXPECT_EQ(Counted::destroyed, 1);
    EXPECT_TRUE(Counted::hookSawALiveInstance);

    // With no holder left, this reference has to construct again, which takes made from 1 to 2.
    CountedRef fresh;
    EXPECT_EQ(Counted::made, 2) << "the next holder gets a new instance";
    EXPECT_TRUE(fresh->alive);
}

TEST(SharedInstance, AShareHoldsTheInstanceAfterTheReferenceItCameFrom) {
    Counted::Reset();
    {
        CountedRef shared;
        {
            CountedRef first;
            // The assignment gives up the reference that shared already had. The instance survives
            // it because first holds one too, so made stays 1.
            shared = first.Share();
            EXPECT_EQ(shared.get(), first.get());
            // A share of no reference holds none.
            CountedRef moved = std::move(first);
            EXPECT_EQ(first.Share().get(), nullptr);
        }
        EXPECT_EQ(Counted::destroyed, 0) << "the share still holds it";
        EXPECT_TRUE(shared->alive);
    }
    EXPECT_EQ(Counted::made, 1);
    EXPECT_EQ(Counted::destroyed, 1);
}

TEST(SharedInstance, ThreadsTakingAndDroppingReferencesAlwaysHoldALiveInstance) {
    Counted::Reset();
    std::atomic<int> deadSeen{0};
    auto churn = [&] { TakeAndDropReferences(deadSeen); };
    {
        Thread a(churn);
        Thread b(churn);
        churn();
    }
    EXPECT_EQ(deadSeen, 0);
    // How many instances are made depends on how the threads overlap, from 1 up to 6000 for three
    // loops of 2000, so only a lower bound is checked.
    EXPECT_GE(Counted::made, 1);
    EXPECT_EQ(Counted::destroyed, Counted::made) << "every instance made was destroyed once";
    EXPECT_EQ(Counted::hooks, Counted::destroyed);
    EXPECT_TRUE(Counted::hookSawALiveInstance);
}

TEST(SharedInstance, ReferencesSharedFromAHeldOneKeepItAliveAndTheLastDropDestroysOnce) {
    Counted::Reset();
    std::atomic<int> deadSeen{0};
    // Shares its holder's instance and drops the shares, racing the
    // takers and droppers below; only its holder's own drop may be the last.
    auto share = [&] {
        // Held for the whole loop, this keeps the count above zero, so AddReference never starts
        // from an instance that is already going away.
        CountedRef held;
        for (int i = 0; i < 2000; ++i) {
            held->AddReference();
            if (!held->alive)
                ++deadSeen;
            held->Release();
        }
    };
    {
        Thread a(share);
        Thread b([&] { TakeAndDropReferences(deadSeen); });
        share();
    }
    EXPECT_EQ(deadSeen, 0);
    EXPECT_EQ(Counted::destroyed, Counted::made) << "every instance made was destroyed once";
    EXPECT_EQ(Counted::hooks, Counted::destroyed);
    EXPECT_TRUE(Counted::hookSawALiveInstance);

    Counted* kept = nullptr;
    {
        CountedRef first;
        kept = first.get();
        // A reference added by hand has no owner object, so it needs the matching Release below;
        // kept must not be used after that.
        kept->AddReference();
    }
    // Every earlier instance has gone through its hook, and the one behind kept has not, hence
    // exactly one fewer.
    EXPECT_EQ(Counted::hooks, Counted::made - 1) << "the shared reference still holds it";
    EXPECT_TRUE(kept->alive);
    kept->Release();
    EXPECT_EQ(Counted::hooks, Counted::made);
    EXPECT_EQ(Counted::destroyed, Counted::made);
}

}  // namespace
}  // namespace tq
