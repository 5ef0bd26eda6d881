/*
 * Asks for a colour through Qt's modal dialog, converting between ColorRef and QColor channel by
 * channel.
 */
#include "controls/ColourDialog.h"

#include <QColorDialog>

namespace tq {

std::optional<ColorRef> QtColourDialog::AskColour(ColorRef initial, QWidget* owner) {
    const QColor chosen =
        QColorDialog::getColor(QColor(RedOf(initial), GreenOf(initial), BlueOf(initial)), owner);
    // Cancelling gives an invalid QColor, which keeps it apart from choosing black.
    if (!chosen.isValid())
        return std::nullopt;
    return Rgb(static_cast<std::uint8_t>(chosen.red()), static_cast<std::uint8_t>(chosen.green()),
               static_cast<std::uint8_t>(chosen.blue()));
}

}  // namespace tq
