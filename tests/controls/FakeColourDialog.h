#pragma once
// A colour dialog that gives a set answer and keeps every colour it was
// opened with.

#include <optional>
#include <vector>

#include "controls/ColourDialog.h"

namespace tq::test {

class FakeColourDialog final : public ColourDialog {
public:
    std::optional<ColorRef> AskColour(ColorRef initial, QWidget*) override {
        asked.push_back(initial);
        return answer;
    }
    std::optional<ColorRef> answer;
    std::vector<ColorRef> asked;
};

}  // namespace tq::test
