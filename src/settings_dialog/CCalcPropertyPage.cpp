/*
 * Ties two delay edits and four check boxes to the settings snapshot. The check boxes pass through
 * DoDataExchange in both directions, the delays through the base page's number fields.
 */
#include "settings_dialog/CCalcPropertyPage.h"

namespace tq {

namespace {

constexpr std::int32_t kMillisecondsPerSecond = 1000;

// The base page keeps a span of these rows, not a copy, so they need static storage. With the
// scale of 1000 a stored 5000 shows as 5 and a typed 7 is kept as 7000; the limits apply to the
// seconds.
const CDialogPropertyPage::NumberField kDelays[] = {
    {CCalcPropertyPage::kDelayId, CCalcPropertyPage::kDelaySpinId, 1, CCalcPropertyPage::kDelayMax,
     2, CCalcPropertyPage::kDelayText,
     [](SettingsValues& v) -> NumberSlot { return v.AutoCalcDelay; }, kMillisecondsPerSecond},
    {CCalcPropertyPage::kTipDelayId, CCalcPropertyPage::kTipDelaySpinId, 1,
     CCalcPropertyPage::kTipDelayMax, 3, CCalcPropertyPage::kDelayText,
     [](SettingsValues& v) -> NumberSlot { return v.CalcResultToolTipDelay; },
     kMillisecondsPerSecond},
};

}  // namespace

CCalcPropertyPage::CCalcPropertyPage(std::int32_t templateId)
    : CDialogPropertyPage(templateId, kDelays) {}

void CCalcPropertyPage::DoDataExchange(DataExchange& exchange) {
    SettingsValues& values = Values();
    // The manual choice is shown from the snapshot's own field; the settings
    // take only AutoCalc back.
    exchange.Check(kManualId, values.ManualCalc);
    exchange.Check(kAutomaticId, values.AutoCalc);
    exchange.Check(kUseTipId, values.CalcUseResultToolTip);
    exchange.Check(kShowErrorId, values.ShowError);
}

}  // namespace tq
