#pragma once
// What the engine needs of a formula window, and the liveness-checked handle
// through which records reach it. A record may outlive its window (the worker
// holds copies while the user closes a document window), so records never
// hold the window itself: every call through a FormulaWindowRef first checks
// that the window is still registered, and is a no-op returning false once it
// is not. Closing waits for a call into the window under way to return; a
// post, which only hands messages to the window's message target, does not
// hold the window.
//
// Locks: the engine never takes a window's own lock or its second lock. The
// window's GetFormulaIndex takes only its second (leaf) lock and never calls
// back into the engine, so the engine may call it with its table lock held,
// from the worker or the GUI thread.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/WindowMessages.h"

namespace tq {

class NodeSymbol;

class FormulaWindow {
public:
    virtual ~FormulaWindow() = default;

    // The position of a formula among the window's formulas: document
    // formulas 0, 1, 2 ... from the top, those of loaded include and
    // user-symbol documents negative. False, with `position` unchanged, when
    // the window does not hold the key.
    virtual bool GetFormulaIndex(std::int32_t formulaKey, std::int32_t& position) = 0;
    // The window's suggestion list (GUI thread).
    virtual void AddSuggestion(const NodeSymbol& symbol) = 0;
    virtual void RemoveSuggestion(std::u16string_view name, std::int32_t group) = 0;
};

namespace detail {
struct FormulaWindowLink;
}

// A copyable handle that names a window, or none. Two handles are equal when
// they name the same registration.
class FormulaWindowRef {
public:
    FormulaWindowRef() = default;

    bool IsOpen() const;
    // The window's message handle, kept after the window closes (as an id).
    WindowHandle GetHandle() const;

    // Each returns false, doing nothing, for no window or a closed one.
    bool GetFormulaIndex(std::int32_t formulaKey, std::int32_t& position) const;
    bool Post(WindowMessageId message, WParam wParam, LParam lParam) const;
    // The messages in their order, under one check of the window.
    bool Post(std::span<const WindowMessage> messages) const;
    bool AddSuggestion(const NodeSymbol& symbol) const;
    bool RemoveSuggestion(std::u16string_view name, std::int32_t group) const;

    explicit operator bool() const { return link_ != nullptr; }
    friend bool operator==(const FormulaWindowRef& a, const FormulaWindowRef& b) {
        return a.link_ == b.link_;
    }

private:
    friend class FormulaWindowRegistration;
    explicit FormulaWindowRef(std::shared_ptr<detail::FormulaWindowLink> link)
        : link_(std::move(link)) {}

    std::shared_ptr<detail::FormulaWindowLink> link_;
};

// Held by a formula window for its lifetime: while it lives, handles reach
// the window. It must be destroyed (or closed) before the window's state
// goes, and not while the closing thread holds the window's leaf lock.
class FormulaWindowRegistration {
public:
    FormulaWindowRegistration(FormulaWindow& window, WindowHandle messages);
    ~FormulaWindowRegistration();
    FormulaWindowRegistration(const FormulaWindowRegistration&) = delete;
    FormulaWindowRegistration& operator=(const FormulaWindowRegistration&) = delete;

    FormulaWindowRef Ref() const { return FormulaWindowRef(link_); }
    // From here on every handle finds the window closed.
    void Close();

private:
    std::shared_ptr<detail::FormulaWindowLink> link_;
};

}  // namespace tq
