/*
 * Checks posting to window handles through a target that records what it receives. A handle is a
 * plain value that outlives its target, so the tests keep one past the target's destruction and
 * expect posts to it to fail by returning false. Take hands over the recorded messages and leaves
 * the target empty, while Messages only looks at them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/RecordingMessageTarget.h"
#include "platform/Thread.h"

namespace tq {
namespace {

// Any id will do: the transport reads none.
constexpr WindowMessageId kSomeMessage = MessageInRange(MessageRange::kControls, 0);

TEST(PostWindowMessage, ReachesALiveWindowAndFailsQuietlyForADeadOne) {
    WindowHandle handle;
    {
        RecordingMessageTarget target;
        handle = target.Handle();
        EXPECT_TRUE(IsWindowAlive(handle));
        EXPECT_TRUE(PostWindowMessage(handle, kSomeMessage, 7, 0x100));
        ASSERT_EQ(target.Messages().size(), 1u);
        EXPECT_EQ(target.Messages()[0], (WindowMessage{kSomeMessage, 7, 0x100}));
    }
    EXPECT_FALSE(IsWindowAlive(handle));
    EXPECT_FALSE(PostWindowMessage(handle, kSomeMessage, 7, 0x100));
    // A default handle names no window and fails like a dead one.
    EXPECT_FALSE(PostWindowMessage(WindowHandle{}, kSomeMessage, 0, 0));
}

TEST(PostWindowMessage, SeveralArriveInTheirOrderOrNoneAtAll) {
    // The middle message differs from its neighbours, so a changed order would not compare equal.
    const std::vector<WindowMessage> messages = {
        {MessageInRange(MessageRange::kControls, 1), 7, 1},
        {kSomeMessage, 7, 0},
        {MessageInRange(MessageRange::kControls, 2), 7, 1}};
    WindowHandle handle;
    {
        RecordingMessageTarget target;
        handle = target.Handle();
        EXPECT_TRUE(PostWindowMessages(handle, messages));
        EXPECT_EQ(target.Take(), messages);
        // An empty batch still succeeds when the window is alive.
        EXPECT_TRUE(PostWindowMessages(handle, {}));
        EXPECT_TRUE(target.Messages().empty());
    }
    EXPECT_FALSE(PostWindowMessages(handle, messages));
    EXPECT_FALSE(PostWindowMessages(WindowHandle{}, messages));
}

TEST(PostWindowMessage, HandlesAreNeverReused) {
    auto first = std::make_unique<RecordingMessageTarget>();
    WindowHandle old = first->Handle();
    // The first target is gone before the second is made, so a handle freed for reuse would be
    // handed out again here.
    first.reset();
    RecordingMessageTarget second;
    EXPECT_NE(second.Handle(), old);
    EXPECT_FALSE(PostWindowMessage(old, kSomeMessage, 0, 0));
    EXPECT_TRUE(second.Messages().empty());
}

TEST(PostWindowMessage, ConcurrentPostersAllArriveInPerThreadOrder) {
    RecordingMessageTarget target;
    constexpr int kPerThread = 2000;
    // Each poster's own message, so that its order can be told apart.
    constexpr WindowMessageId kIds[] = {
        MessageInRange(MessageRange::kControls, 0), MessageInRange(MessageRange::kControls, 1),
        MessageInRange(MessageRange::kControls, 2), MessageInRange(MessageRange::kControls, 3)};
    {
        // The end of this block destroys the vector and joins all four posters, so Take sees every
        // post.
        std::vector<Thread> posters;
        for (int t = 0; t < 4; ++t)
            posters.emplace_back([&, t] {
                for (int i = 0; i < kPerThread; ++i)
                    PostWindowMessage(target.Handle(), kIds[t], static_cast<WParam>(i), 0);
            });
    }
    auto messages = target.Take();
    ASSERT_EQ(messages.size(), 4u * kPerThread);
    std::vector<WParam> next(4, 0);
    for (const auto& m : messages) {
        // Each id has its own counter of the next expected value. A message with kIds[2] and
        // wParam 5 passes only if next[2] is 5, and then raises it to 6. Messages of different
        // threads may interleave freely.
        ASSERT_EQ(m.wParam, next[m.id - kIds[0]]++);
    }
    EXPECT_TRUE(target.Messages().empty());
}

}  // namespace
}  // namespace tq
