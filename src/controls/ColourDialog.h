#pragma once
// The colour dialog the colour picker's custom cell runs: any colour, opened
// at the picker's colour. The program asks through Qt's dialog; tests answer
// with a fake.

#include <QWidget>
#include <optional>

#include "platform/ColorRef.h"

namespace tq {

class ColourDialog {
public:
    virtual ~ColourDialog() = default;

    // The chosen colour (0x00BBGGRR); nothing when the user cancelled.
    virtual std::optional<ColorRef> AskColour(ColorRef initial, QWidget* owner) = 0;
};

class QtColourDialog final : public ColourDialog {
public:
    std::optional<ColorRef> AskColour(ColorRef initial, QWidget* owner) override;
};

}  // namespace tq
