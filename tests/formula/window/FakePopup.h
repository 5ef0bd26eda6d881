#pragma once
// Stands for the suggestion popup: shows while it has entries, offers one
// choice and keeps what the window asked of it; and the choices it offers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formula/window/WindowCommands.h"
#include "formula/window/WindowCompanions.h"

namespace tq::test {

class FakePopup final : public SuggestionPopup {
public:
    struct Request {
        gfx::Point at;
        std::int32_t lineHeight;
        std::u16string typed;
        std::u16string word;
    };

    bool IsShown() const override { return shown; }
    void Hide() override {
        shown = false;
        ++hidden;
    }
    bool UpdateAndShow(gfx::Point at, std::int32_t lineHeight, std::u16string_view typed,
                       std::u16string_view word) override {
        requests.push_back({at, lineHeight, std::u16string(typed), std::u16string(word)});
        shown = entries > 0;
        return shown;
    }
    std::int32_t GetItemCount() const override { return entries; }
    void MoveSelection(std::int32_t step) override { selected += step; }
    std::optional<SuggestionChoice> GetChoice() const override { return choice; }

    bool shown = false;
    std::int32_t entries = 0;
    std::int32_t hidden = 0;
    std::int32_t selected = 0;
    std::optional<SuggestionChoice> choice;
    std::vector<Request> requests;
};

// A name of the built-in group, or a structure of the catalogue with the
// command that inserts it.
inline SuggestionChoice Name(std::u16string_view name, std::u16string_view matched) {
    return {NodeSymbol(name, 7), std::u16string(matched)};
}
inline SuggestionChoice Structure(WindowCommand command, std::u16string_view matched) {
    return {NodeSymbol(0, static_cast<std::int32_t>(command), 0, nullptr, -1, u"structure"),
            std::u16string(matched)};
}

}  // namespace tq::test
