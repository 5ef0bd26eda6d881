/*
 * Moves each colour between its picker and the settings snapshot. One table drives both the set-up
 * and the exchange, so the two cover the same controls.
 */
#include "settings_dialog/CColorsPropertyPage.h"

#include "controls/CColourPicker.h"

namespace tq {

// Each function returns a reference into the snapshot it is given, so one row serves reading and
// writing. The bound 11 stands here and in the class; a further row needs both changed.
const CColorsPropertyPage::Picker CColorsPropertyPage::kPickers[11] = {
    {1010, [](SettingsValues& v) -> ColorRef& { return v.Format.TextColor; }},
    {1066, [](SettingsValues& v) -> ColorRef& { return v.VariablesColor; }},
    {1067, [](SettingsValues& v) -> ColorRef& { return v.FunctionsColor; }},
    {1068, [](SettingsValues& v) -> ColorRef& { return v.MeasuresColor; }},
    {1024, [](SettingsValues& v) -> ColorRef& { return v.NodeColor; }},
    {1061, [](SettingsValues& v) -> ColorRef& { return v.ErrorColor; }},
    {1063, [](SettingsValues& v) -> ColorRef& { return v.SolvingColor; }},
    {1064, [](SettingsValues& v) -> ColorRef& { return v.BackgroundColor; }},
    {1065, [](SettingsValues& v) -> ColorRef& { return v.TextNodeColor; }},
    {1025, [](SettingsValues& v) -> ColorRef& { return v.CursorColor; }},
    {1026, [](SettingsValues& v) -> ColorRef& { return v.MouseCursorColor; }},
};

void CColorsPropertyPage::OnInitDialog() {
    for (const Picker& picker : kPickers)
        GetControl<CColourPicker>(picker.id).SetColourDialog(Services().colours);
    UpdateData(false);
}

void CColorsPropertyPage::DoDataExchange(DataExchange& exchange) {
    for (const Picker& picker : kPickers) {
        auto& control = GetControl<CColourPicker>(picker.id);
        ColorRef& field = picker.field(Values());
        // The direction decides which side is overwritten: saving copies the picker's colour into
        // the snapshot, otherwise the snapshot's colour goes to the picker.
        if (exchange.Saving())
            field = control.GetColour();
        else
            control.SetColour(field);
    }
}

}  // namespace tq
