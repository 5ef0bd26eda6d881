// The liveness-checked handle of a formula window (see FormulaWindow.h).

#include "engine/FormulaWindow.h"

#include "platform/CriticalSection.h"

namespace tq {
namespace detail {

struct FormulaWindowLink {
    CriticalSection lock;  // held for every call into the window
    FormulaWindow* window = nullptr;
    WindowHandle messages;

    // Runs `call` on the window while it is registered.
    template <typename Call>
    bool With(Call&& call) {
        CriticalSectionGuard guard(lock);
        if (window == nullptr)
            return false;
        return call(*window);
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
    return link_ && link_->With([&](FormulaWindow&) {
        return PostWindowMessage(link_->messages, message, wParam, lParam);
    });
}

bool FormulaWindowRef::Post(std::span<const WindowMessage> messages) const {
    return link_ && link_->With([&](FormulaWindow&) {
        return PostWindowMessages(link_->messages, messages);
    });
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
    link_->window = &window;
    link_->messages = messages;
}

FormulaWindowRegistration::~FormulaWindowRegistration() {
    Close();
}

void FormulaWindowRegistration::Close() {
    CriticalSectionGuard guard(link_->lock);
    link_->window = nullptr;
}

}  // namespace tq
