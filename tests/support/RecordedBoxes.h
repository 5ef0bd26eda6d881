#pragma once
// A window's message boxes faked: each shown box kept in order, as its
// string id or whole.

#include <cstdint>
#include <type_traits>
#include <vector>

#include "formula/window/WindowCompanions.h"

namespace tq::test {

template <typename Kept>
class KeptBoxes final : public MessageBoxes {
    static_assert(std::is_same_v<Kept, std::int32_t> || std::is_same_v<Kept, WindowMessageBox>);

public:
    explicit KeptBoxes(std::vector<Kept>& shown) : shown_(shown) {}
    void Show(const WindowMessageBox& box) override {
        if constexpr (std::is_same_v<Kept, WindowMessageBox>)
            shown_.push_back(box);
        else
            shown_.push_back(box.stringId);
    }

private:
    std::vector<Kept>& shown_;
};

using RecordedBoxes = KeptBoxes<std::int32_t>;
using RecordedWholeBoxes = KeptBoxes<WindowMessageBox>;

}  // namespace tq::test
