/*
 * Stores posted messages in order under a mutex and wakes waiting threads, which search the whole
 * store again.
 */
#include "platform/RecordingMessageTarget.h"

#include <algorithm>
#include <utility>

namespace tq {

void RecordingMessageTarget::Post(const WindowMessage& message) {
    {
        std::lock_guard lock(mutex_);
        messages_.push_back(message);
    }
    // Notified after unlocking, so a woken thread need not wait for this one.
    posted_.notify_all();
}

std::vector<WindowMessage> RecordingMessageTarget::Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<WindowMessage> RecordingMessageTarget::Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(messages_, {});
}

std::optional<WindowMessage> RecordingMessageTarget::WaitFor(
    const std::function<bool(const WindowMessage&)>& match, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    std::optional<WindowMessage> found;
    // The predicate runs before the first wait, so an earlier message counts too. It holds the
    // mutex: `match` must not call back into this object.
    posted_.wait_for(lock, limit, [&] {
        auto it = std::find_if(messages_.begin(), messages_.end(), match);
        if (it == messages_.end())
            return false;
        found = *it;
        return true;
    });
    return found;
}

}  // namespace tq
