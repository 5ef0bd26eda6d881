/*
 * Exercises the event, thread and lock wrappers, mostly by running short lambdas on a second
 * thread. Events put the threads in a known order, and joining a Thread, by Join or by its
 * destructor, comes before the plain variables it wrote are read. The lock tests probe from
 * another thread, because the lock is re-entrant and its owner would always get in.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>

#include "platform/CriticalSection.h"
#include "platform/ManualResetEvent.h"
#include "platform/Thread.h"

namespace tq {
namespace {

using namespace std::chrono_literals;

TEST(ManualResetEvent, TimedWaitTellsSignalFromTimeout) {
    ManualResetEvent event;
    EXPECT_EQ(event.Wait(1ms), WaitResult::TimedOut);
    event.Set();
    EXPECT_EQ(event.Wait(0ms), WaitResult::Signalled);
    // Stays set for every later waiter until reset.
    EXPECT_EQ(event.Wait(0ms), WaitResult::Signalled);
    event.Reset();
    EXPECT_EQ(event.Wait(1ms), WaitResult::TimedOut);
    // An event can also start out set, so a wait on it returns without any Set.
    EXPECT_EQ(ManualResetEvent(true).Wait(0ms), WaitResult::Signalled);
    // A Set of a set event and a Reset of a reset one change nothing.
    event.Set();
    event.Set();
    EXPECT_TRUE(event.IsSet());
    event.Reset();
    EXPECT_EQ(event.Wait(1ms), WaitResult::TimedOut);
    event.Reset();
    EXPECT_FALSE(event.IsSet());
    event.Set();
    EXPECT_EQ(event.Wait(0ms), WaitResult::Signalled);
}

TEST(ManualResetEvent, SetWakesEveryWaiter) {
    ManualResetEvent go;
    ManualResetEvent firstWaiting, secondWaiting;
    std::atomic<int> woken{0};
    {
        Thread a([&] {
            // This tells only that the thread is about to wait. If go is set before the wait
            // begins, the wait still returns, because the event stays set.
            firstWaiting.Set();
            go.Wait();
            ++woken;
        });
        Thread b([&] {
            secondWaiting.Set();
            go.Wait();
            ++woken;
        });
        firstWaiting.Wait();
        secondWaiting.Wait();
        go.Set();
    }  // joins both
    EXPECT_EQ(woken.load(), 2);
}

// Two threads hand the turn to each other through two events, each
// resetting its incoming one twice (the second finds it reset): a wake-up
// lost on the way would leave both waiting.
TEST(ManualResetEvent, RepeatedResetsLoseNoWakeUp) {
    ManualResetEvent ping, pong;
    constexpr int kRounds = 2000;
    int answered = 0;
    {
        Thread partner([&] {
            for (int i = 0; i < kRounds; ++i) {
                ping.Wait();
                // The reset has to come before pong is set. Once pong is set the other side may
                // set ping again, and a later reset would wipe out that signal and block both
                // threads.
                ping.Reset();
                ping.Reset();
                pong.Set();
            }
        });
        for (int i = 0; i < kRounds; ++i) {
            ping.Set();
            pong.Wait();
            // The same order holds on this side: pong is cleared before the next round sets ping,
            // which is what allows the partner to answer.
            pong.Reset();
            pong.Reset();
            ++answered;
        }
    }
    EXPECT_EQ(answered, kRounds);
}

TEST(Thread, DestructionAndReplacementWaitForTheThread) {
    ManualResetEvent go;
    bool finished = false;
    {
        Thread worker([&] {
            go.Wait();
            finished = true;
        });
        go.Set();
    }
    EXPECT_TRUE(finished) << "the destructor joined";

    // The event is still set from the first part; without this reset the second worker would not
    // wait at all.
    go.Reset();
    bool first = false;
    Thread worker([&] {
        go.Wait();
        first = true;
    });
    go.Set();
    // The assignment has to join the old thread before taking over the new one, so first is
    // already written when the next line reads it.
    worker = Thread([] {});
    EXPECT_TRUE(first) << "the replaced thread was joined first";
    worker.Join();
    EXPECT_FALSE(worker.IsRunning());
}

// A thread that destroys its own Thread must neither wait for itself forever
// nor end the program; it runs on to the end of its body.
TEST(Thread, AThreadMayDestroyItsOwnObject) {
    std::optional<Thread> holder;
    ManualResetEvent ready, done;
    holder.emplace([&] {
        // The body may start before emplace has returned. Waiting here makes sure the optional
        // holds the Thread before it is reset from inside.
        ready.Wait();
        holder.reset();
        done.Set();
    });
    ready.Set();
    done.Wait();
    EXPECT_FALSE(holder.has_value());
}

TEST(Thread, JoinOnTheThreadItselfReturnsAndLeavesItJoinable) {
    Thread* self = nullptr;
    ManualResetEvent ready;
    bool joinableAfterSelfJoin = false;
    Thread worker([&] {
        // The pointer is filled in after the thread has started, so the body must not touch it
        // before this wait returns.
        ready.Wait();
        self->Join();
        // A self-join that detached or cleared the thread would make this false, and the outer
        // Join would then have nothing to wait for.
        joinableAfterSelfJoin = self->IsRunning();
    });
    self = &worker;
    ready.Set();
    worker.Join();
    EXPECT_TRUE(joinableAfterSelfJoin);
    EXPECT_FALSE(worker.IsRunning());
}

TEST(CriticalSection, IsReentrantAndExcludesOtherThreads) {
    CriticalSection section;
    section.Enter();
    EXPECT_TRUE(section.TryEnter());  // the owner may enter again

    bool otherGotIt = true;
    // The temporary Thread is joined within the statement, so the result is ready on the next
    // line. A failed attempt takes no entry and needs no Leave.
    Thread([&] { otherGotIt = section.TryEnter(); }).Join();
    EXPECT_FALSE(otherGotIt);

    // Two entries were made, so this first Leave brings the count from 2 to 1 and the section
    // stays closed to others.
    section.Leave();
    Thread([&] { otherGotIt = section.TryEnter(); }).Join();
    EXPECT_FALSE(otherGotIt) << "still held once";

    section.Leave();
    Thread([&] {
        // This attempt succeeds, so a guard is used to give the section back before the thread
        // ends.
        CriticalSectionTryGuard guard(section);
        otherGotIt = guard.Owns();
    }).Join();
    EXPECT_TRUE(otherGotIt);
}

TEST(CriticalSection, GuardReleasesOnException) {
    CriticalSection section;
    try {
        CriticalSectionGuard guard(section);
        throw 1;
    } catch (int) {
    }
    bool free = false;
    Thread([&] {
        CriticalSectionTryGuard guard(section);
        free = guard.Owns();
    }).Join();
    EXPECT_TRUE(free);
}

TEST(CriticalSection, OptionalGuardHoldsAGivenLockAndToleratesNone) {
    CriticalSection section;
    // Tells whether some thread other than the prober holds the section. If the prober does get
    // in, its guard leaves again, so asking changes nothing.
    const auto heldElsewhere = [&] {
        bool taken = false;
        Thread([&] {
            CriticalSectionTryGuard guard(section);
            taken = guard.Owns();
        }).Join();
        return !taken;
    };
    {
        OptionalCriticalSectionGuard guard(&section);
        EXPECT_TRUE(heldElsewhere());
        {
            OptionalCriticalSectionGuard again(&section);  // re-entrant
        }
        EXPECT_TRUE(heldElsewhere()) << "the inner guard leaves its own entry only";
    }
    EXPECT_FALSE(heldElsewhere());
    {
        OptionalCriticalSectionGuard none(nullptr);
        EXPECT_FALSE(heldElsewhere());
    }
    EXPECT_FALSE(heldElsewhere());
}

}  // namespace
}  // namespace tq
