#pragma once
// One run of the settings dialog as the frame's settings command uses it:
// modal, and telling what the frame must do with the confirmed settings.

#include <QWidget>
#include <cstdint>

#include "settings/SettingsValues.h"
#include "settings_dialog/SettingsDialogServices.h"

namespace tq {

enum class SettingsChange : std::uint8_t {
    kNone,            // cancelled: nothing changed
    kRelayout,        // styles re-applied and the formulas laid out again
    kRecalculate,     // the result types changed: every formula calculated again
    kReloadIncludes,  // the engine reset, include files loaded again, all recalculated
};

// What confirmed settings ask of the windows, from the values before and after.
SettingsChange SettingsChangeBetween(const SettingsValues& before, const SettingsValues& after);

// Runs the dialog over `parent`; by the time it returns, the settings hold
// what the user confirmed. Call it with no lock held.
SettingsChange RunSettingsDialog(QWidget* parent, const SettingsDialogServices& services);

}  // namespace tq
