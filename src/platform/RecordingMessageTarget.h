#pragma once
// A message target that keeps what was posted to it, for tests and for code
// that drains messages itself. Waiting on it is event-driven, never timed.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/WindowMessages.h"

namespace tq {

class RecordingMessageTarget : public MessageTarget {
public:
    RecordingMessageTarget() : registration_(*this) {}

    WindowHandle Handle() const { return registration_.Handle(); }
    void Post(const WindowMessage& message) override;

    std::vector<WindowMessage> Messages() const;
    // Removes and returns everything posted so far.
    std::vector<WindowMessage> Take();
    // Blocks until a message matching `match` has been posted, or `limit`
    // passes (a safety net against a hung test, not a synchronisation tool).
    std::optional<WindowMessage> WaitFor(const std::function<bool(const WindowMessage&)>& match,
                                         std::chrono::milliseconds limit = std::chrono::minutes(2));

private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::vector<WindowMessage> messages_;
    MessageTargetRegistration registration_;
};

}  // namespace tq
