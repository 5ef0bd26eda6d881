#pragma once
// The engine's result notices a window has queued and not yet handled, so
// that a notice equal to the last one queued for its formula is not queued
// again: a formula of many results, evaluated while the window is busy, is
// then laid out once for all of them, not once for each. Restyles are kept
// the same way: every definition laid out asks for one of all formulas, and
// a document opening would otherwise restyle all of them once for each.

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "platform/WindowMessages.h"

namespace tq {

class QueuedResultNotices {
public:
    // Any thread, as the message is posted: false when it is a result notice
    // (or restyle) equal to the last one queued for its formula and still waiting, which
    // then tells the window all this one would (the handler reads the
    // engine's records when it runs, not the notice's moment).
    bool Queue(const WindowMessage& message);
    // The window's thread, as a queued message is taken and before it is
    // handled, so that a result stored while it is handled queues anew.
    void Taken(const WindowMessage& message);

private:
    struct Waiting {
        LParam last = 0;
        std::int32_t count = 0;
    };
    std::mutex lock_;
    std::map<std::pair<WindowMessageId, WParam>, Waiting> waiting_;
};

}  // namespace tq
