// The liveness-checked handle of a formula window (see FormulaWindow.h).

#include "engine/FormulaWindow.h"

#include <atomic>

#include "platform/CriticalSection.h"

namespace tq {
namespace detail {

struct FormulaWindowLink {
    CriticalSection lock;  // held for every call into the window
    // Written under the lock; a post reads it without (see Post).
    std::atomic<FormulaWindow*> window = nullptr;
    WindowHandle messages;

    // Runs `call` on the window while it is registered.
    template <typename Call>
    bool With(Call&& call) {
        CriticalSectionGuard guard(lock);
        FormulaWindow* const registered = window.load(std::memory_order_relaxed);
        if (registered == nullptr)
            return false;
        return call(*registered);
    }
    // A post calls nothing of the window: it goes to the message target,
    // which the message registry keeps alive for the post, and a message
    // posted just before the close may reach the target after it anyway. So
    // a post needs only to see the registration, not to hold it.
    bool Post(std::span<const WindowMessage> list) const {
        return window.load(std::memory_order_acquire) != nullptr &&
               PostWindowMessages(messages, list);
    }
};

}  // namespace detail

bool FormulaWindowRef::IsOpen() const {
    return link_ && link_->With([](FormulaWindow&) { return true; });
}

WindowHandle FormulaWindowRef::GetHandle() const {
    return link_ ? link_->messages : WindowHandle{};
}

bool FormulaWindowRef::GetFormulaIndex(std::int32_t formulaKey, std::int32_t& position) const {
    return link_ && link_->With([&](FormulaWindow& window) {
        return window.GetFormulaIndex(formulaKey, position);
    });
}

bool FormulaWindowRef::Post(WindowMessageId message, WParam wParam, LParam lParam) const {
    const WindowMessage one{message, wParam, lParam};
    return link_ && link_->Post(std::span(&one, 1));
}

bool FormulaWindowRef::Post(std::span<const WindowMessage> messages) const {
    return link_ && link_->Post(messages);
}

bool FormulaWindowRef::AddSuggestion(const NodeSymbol& symbol) const {
    return link_ && link_->With([&](FormulaWindow& window) {
        window.AddSuggestion(symbol);
        return true;
    });
}

bool FormulaWindowRef::RemoveSuggestion(std::u16string_view name, std::int32_t group) const {
    return link_ && link_->With([&](FormulaWindow& window) {
        window.RemoveSuggestion(name, group);
        return true;
    });
}

FormulaWindowRegistration::FormulaWindowRegistration(FormulaWindow& window, WindowHandle messages)
    : link_(std::make_shared<detail::FormulaWindowLink>()) {
    link_->window.store(&window, std::memory_order_release);
    link_->messages = messages;
}

FormulaWindowRegistration::~FormulaWindowRegistration() {
    Close();
}

void FormulaWindowRegistration::Close() {
    CriticalSectionGuard guard(link_->lock);
    link_->window.store(nullptr, std::memory_order_release);
}

}  // namespace tq
