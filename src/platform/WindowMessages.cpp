/*
 * Delivers messages to windows by handle instead of by pointer. A registration enters its target
 * in one process-wide table and takes it out again when it ends; posting looks the handle up and
 * passes the messages on under the table's lock, so a handle whose target has gone yields false.
 */
#include "platform/WindowMessages.h"

#include <mutex>
#include <unordered_map>

namespace tq {
namespace {

// The process's table of live windows, as the window system keeps one.
class TargetRegistry {
public:
    WindowHandle Add(MessageTarget& target) {
        std::lock_guard lock(mutex_);
        // Ids count up from 1 and are not given out again, so an old handle cannot reach a newer
        // target.
        WindowHandle handle{++lastId_};
        targets_.emplace(handle.id, &target);
        return handle;
    }
    void Remove(WindowHandle handle) {
        std::lock_guard lock(mutex_);
        targets_.erase(handle.id);
    }
    bool Post(WindowHandle handle, std::span<const WindowMessage> messages) {
        // Held while posting so that a target cannot be unregistered and
        // destroyed half-way through a post.
        std::lock_guard lock(mutex_);
        auto it = targets_.find(handle.id);
        if (it == targets_.end())
            return false;
        // The mutex is not recursive: a target's Post must not register, remove, post or query
        // through this table, or it would deadlock.
        for (const WindowMessage& message : messages)
            it->second->Post(message);
        return true;
    }
    bool Contains(WindowHandle handle) {
        std::lock_guard lock(mutex_);
        return targets_.contains(handle.id);
    }

private:
    std::mutex mutex_;
    std::uint64_t lastId_ = 0;
    std::unordered_map<std::uint64_t, MessageTarget*> targets_;
};

TargetRegistry& Registry() {
    // Built on first use, within the first registration's constructor, so it outlives even a
    // registration with static lifetime.
    static TargetRegistry registry;
    return registry;
}

}  // namespace

MessageTargetRegistration::MessageTargetRegistration(MessageTarget& target)
    : handle_(Registry().Add(target)) {}

MessageTargetRegistration::~MessageTargetRegistration() {
    Registry().Remove(handle_);
}

bool PostWindowMessage(WindowHandle window, WindowMessageId message, WParam wParam, LParam lParam) {
    if (!window)
        return false;
    const WindowMessage one{message, wParam, lParam};
    return Registry().Post(window, std::span(&one, 1));
}

bool PostWindowMessages(WindowHandle window, std::span<const WindowMessage> messages) {
    if (!window)
        return false;
    return Registry().Post(window, messages);
}

bool IsWindowAlive(WindowHandle window) {
    return window && Registry().Contains(window);
}

}  // namespace tq
