#include "settings_dialog/CCalcPropertyPage.h"

#include "controls/CSpinButtonCtrl.h"

namespace tq {

namespace {

std::u16string Seconds(std::int32_t milliseconds) {
    return QString::number(milliseconds / CCalcPropertyPage::kMillisecondsPerSecond)
        .toStdU16String();
}

}  // namespace

void CCalcPropertyPage::OnInitDialog() {
    UpdateData(false);
    const struct {
        std::int32_t edit;
        std::int32_t spin;
        int chars;
        std::int32_t max;
    } fields[] = {{kDelayId, kDelaySpinId, kDelayChars, kDelayMax},
                  {kTipDelayId, kTipDelaySpinId, kTipDelayChars, kTipDelayMax}};
    for (const auto& field : fields) {
        auto& edit = GetControl<QLineEdit>(field.edit);
        auto& spin = GetControl<CSpinButtonCtrl>(field.spin);
        edit.setMaxLength(field.chars);
        spin.SetRange(1, field.max);
        spin.SetBuddy(&edit);
    }
}

void CCalcPropertyPage::DoDataExchange(DataExchange& exchange) {
    SettingsValues& values = Values();
    if (!exchange.Saving()) {
        delay_ = Seconds(values.AutoCalcDelay);
        tipDelay_ = Seconds(values.CalcResultToolTipDelay);
    }
    // The manual choice is shown from the snapshot's own field; the settings
    // take only AutoCalc back.
    exchange.Check(kManualId, values.ManualCalc);
    exchange.Check(kAutomaticId, values.AutoCalc);
    exchange.Text(kDelayId, delay_);
    exchange.Text(kTipDelayId, tipDelay_);
    exchange.Check(kUseTipId, values.CalcUseResultToolTip);
    exchange.Check(kShowErrorId, values.ShowError);
}

bool CCalcPropertyPage::ValidatePage() {
    if (!UpdateData(true))
        return false;
    return CheckRange(DecimalValue(delay_), 1, kDelayMax, kDelayText,
                      GetControl<QLineEdit>(kDelayId)) &&
           CheckRange(DecimalValue(tipDelay_), 1, kTipDelayMax, kDelayText,
                      GetControl<QLineEdit>(kTipDelayId));
}

void CCalcPropertyPage::OnOK() {
    Values().AutoCalcDelay = DecimalValue(delay_) * kMillisecondsPerSecond;
    Values().CalcResultToolTipDelay = DecimalValue(tipDelay_) * kMillisecondsPerSecond;
}

}  // namespace tq
