#pragma once
// The formula window the engine benchmarks hand the engine: each formula's
// key is its position, and every message is dropped.

#include <cstdint>
#include <string_view>

#include "engine/FormulaWindow.h"
#include "platform/WindowMessages.h"

namespace tq {

class QuietWindow : public FormulaWindow, public MessageTarget {
public:
    QuietWindow() : messages_(*this), registration_(*this, messages_.Handle()) {}
    FormulaWindowRef Ref() const { return registration_.Ref(); }
    bool GetFormulaIndex(std::int32_t formulaKey, std::int32_t& position) override {
        position = formulaKey;
        return true;
    }
    void AddSuggestion(const NodeSymbol&) override {}
    void RemoveSuggestion(std::u16string_view, std::int32_t) override {}
    void Post(const WindowMessage&) override {}

private:
    MessageTargetRegistration messages_;
    FormulaWindowRegistration registration_;
};

}  // namespace tq
