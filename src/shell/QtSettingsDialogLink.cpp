/*
 * Runs the settings dialog, asking afresh about the tray, and reports any change.
 */
#include "shell/QtSettingsDialogLink.h"

#include "settings_dialog/SettingsDialogRun.h"

namespace tq {

bool QtSettingsDialogLink::Run() {
    return RunSettingsDialog(&parent_, {boxes_, folders_, files_, colours_, trayAvailable_()}) !=
           SettingsChange::kNone;
}

}  // namespace tq
