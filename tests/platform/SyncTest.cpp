#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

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
    EXPECT_EQ(ManualResetEvent(true).Wait(0ms), WaitResult::Signalled);
}

TEST(ManualResetEvent, SetWakesEveryWaiter) {
    ManualResetEvent go;
    ManualResetEvent firstWaiting, secondWaiting;
    std::atomic<int> woken{0};
    {
        Thread a([&] {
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

TEST(CriticalSection, IsReentrantAndExcludesOtherThreads) {
    CriticalSection section;
    section.Enter();
    EXPECT_TRUE(section.TryEnter());  // the owner may enter again

    bool otherGotIt = true;
    Thread([&] { otherGotIt = section.TryEnter(); }).Join();
    EXPECT_FALSE(otherGotIt);

    section.Leave();
    Thread([&] { otherGotIt = section.TryEnter(); }).Join();
    EXPECT_FALSE(otherGotIt) << "still held once";

    section.Leave();
    Thread([&] {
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

}  // namespace
}  // namespace tq
