#pragma once
// Test doubles for the engine's view of a formula window: a key -> position
// map, the suggestions it was given, the messages posted to it and the
// number of positions it was asked for.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/NodeSymbol.h"
#include "engine/FormulaWindow.h"
#include "platform/RecordingMessageTarget.h"

namespace tq::test {

class FakeFormulaWindow : public FormulaWindow {
public:
    FakeFormulaWindow() : registration_(*this, messages_.Handle()) {}

    FormulaWindowRef Ref() const { return registration_.Ref(); }
    void Place(std::int32_t formulaKey, std::int32_t position) {
        positions_[formulaKey] = position;
    }
    void Forget(std::int32_t formulaKey) { positions_.erase(formulaKey); }

    bool GetFormulaIndex(std::int32_t formulaKey, std::int32_t& position) override {
        // A walk that should visit each definition once fails loudly
        // instead of running for ever.
        if (++queries_ > queryLimit_)
            throw std::runtime_error("too many position queries");
        auto it = positions_.find(formulaKey);
        if (it == positions_.end())
            return false;
        position = it->second;
        return true;
    }
    void AddSuggestion(const NodeSymbol& symbol) override {
        suggestions_.emplace_back(symbol.Name(), symbol.Group());
    }
    void RemoveSuggestion(std::u16string_view name, std::int32_t group) override {
        removed_.emplace_back(std::u16string(name), group);
    }

    std::int64_t Queries() const { return queries_; }
    void SetQueryLimit(std::int64_t limit) {
        queries_ = 0;
        queryLimit_ = limit;
    }
    const std::vector<std::pair<std::u16string, std::int32_t>>& Suggestions() const {
        return suggestions_;
    }
    const std::vector<std::pair<std::u16string, std::int32_t>>& Removed() const { return removed_; }
    RecordingMessageTarget& Messages() { return messages_; }

private:
    std::map<std::int32_t, std::int32_t> positions_;
    std::int64_t queries_ = 0;
    std::int64_t queryLimit_ = INT64_MAX;
    std::vector<std::pair<std::u16string, std::int32_t>> suggestions_;
    std::vector<std::pair<std::u16string, std::int32_t>> removed_;
    RecordingMessageTarget messages_;
    // Last, so that it closes before anything the window's calls use goes.
    FormulaWindowRegistration registration_;
};

}  // namespace tq::test
