#pragma once
// Window handles and posted messages between threads. A handle stays a valid
// id after its window is gone; posting to a dead window quietly does nothing,
// so a worker may post without knowing whether its window still lives.

#include <cstdint>
#include <memory>
#include <span>

#include "platform/WindowMessageTable.h"

namespace tq {

// An opaque window id; 0 is no window.
struct WindowHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(WindowHandle, WindowHandle) = default;
};

struct WindowMessage {
    WindowMessageId id{};
    WParam wParam = 0;
    LParam lParam = 0;
    friend bool operator==(const WindowMessage&, const WindowMessage&) = default;
};

// Receives posted messages. Post runs on the posting thread, must not block
// and must only queue the message for the target's own thread.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual void Post(const WindowMessage& message) = 0;
};

// Registers a target for its own lifetime: while it lives, its handle reaches
// the target; after it is destroyed, posts to the handle return false. The
// registration must be destroyed before the target it names.
class MessageTargetRegistration {
public:
    explicit MessageTargetRegistration(MessageTarget& target);
    ~MessageTargetRegistration();
    MessageTargetRegistration(const MessageTargetRegistration&) = delete;
    MessageTargetRegistration& operator=(const MessageTargetRegistration&) = delete;

    WindowHandle Handle() const { return handle_; }

private:
    WindowHandle handle_;
};

// Non-blocking and thread-safe; false when the window no longer exists.
bool PostWindowMessage(WindowHandle window, WindowMessageId message, WParam wParam, LParam lParam);
// The messages in their order, as one post each, with one look-up of the
// window: none is posted when it no longer exists.
bool PostWindowMessages(WindowHandle window, std::span<const WindowMessage> messages);

// True while a target is registered under the handle.
bool IsWindowAlive(WindowHandle window);

}  // namespace tq
