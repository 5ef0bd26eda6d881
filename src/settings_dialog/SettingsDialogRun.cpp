/*
 * Runs the settings dialog and reduces the difference between the old and new settings to the
 * single strongest action needed.
 */
#include "settings_dialog/SettingsDialogRun.h"

#include "settings/CSettings.h"
#include "settings_dialog/CSettingsDialog.h"

namespace tq {

// Tests the widest effect first: if include files and result types both changed, the reload wins,
// as it recalculates too. The casts narrow the second comparison to the result-type records.
SettingsChange SettingsChangeBetween(const SettingsValues& before, const SettingsValues& after) {
    if (before.IncludeFiles != after.IncludeFiles ||
        before.UseIncludeFiles != after.UseIncludeFiles)
        return SettingsChange::kReloadIncludes;
    // The engine picks a result's type as it calculates.
    if (static_cast<const ResultTypeRecords&>(before) !=
        static_cast<const ResultTypeRecords&>(after))
        return SettingsChange::kRecalculate;
    // Also the answer when the dialog was accepted with nothing changed.
    return SettingsChange::kRelayout;
}

SettingsChange RunSettingsDialog(QWidget* parent, const SettingsDialogServices& services) {
    // Copied before the dialog runs, since accepting it changes the shared settings.
    const SettingsValues before = SettingsRef()->GetValues();
    CSettingsDialog dialog(services, parent);
    if (dialog.exec() != QDialog::Accepted)
        return SettingsChange::kNone;
    return SettingsChangeBetween(before, SettingsRef()->GetValues());
}

}  // namespace tq
