#include "formula/window/QueuedResultNotices.h"

#include "engine/EngineMessages.h"
#include "formula/nodes/FormulaWindowsMessenger.h"

namespace tq {

namespace {

// Result notices, and restyles, which carry nothing but what to restyle.
bool Coalesced(const WindowMessage& message) {
    return message.id == WM_FORMULA_RESULT || message.id == WM_FORMULA_RESTYLE;
}

}  // namespace

bool QueuedResultNotices::Queue(const WindowMessage& message) {
    if (!Coalesced(message))
        return true;
    std::lock_guard guard(lock_);
    Waiting& waiting = waiting_[{message.id, message.wParam}];
    // Messages of one window arrive in the order queued, so while any notice
    // of the formula waits, the last one queued does.
    if (waiting.count > 0 && waiting.last == message.lParam)
        return false;
    waiting.last = message.lParam;
    ++waiting.count;
    return true;
}

void QueuedResultNotices::Taken(const WindowMessage& message) {
    if (!Coalesced(message))
        return;
    std::lock_guard guard(lock_);
    const auto found = waiting_.find({message.id, message.wParam});
    if (found != waiting_.end() && --found->second.count <= 0)
        waiting_.erase(found);
}

}  // namespace tq
