#pragma once
// The settings page of automatic calculation and its delay, the result
// tooltip and its delay, and the error marks. The delays are kept in
// milliseconds and shown in whole seconds.

#include "settings_dialog/CDialogPropertyPage.h"

namespace tq {

class CCalcPropertyPage : public CDialogPropertyPage {
public:
    static constexpr std::int32_t kManualId = 1103;
    static constexpr std::int32_t kAutomaticId = 1104;
    static constexpr std::int32_t kDelayId = 1030;
    static constexpr std::int32_t kDelaySpinId = 1118;
    static constexpr std::int32_t kTipDelayId = 1031;
    static constexpr std::int32_t kTipDelaySpinId = 1119;
    static constexpr std::int32_t kUseTipId = 1158;
    static constexpr std::int32_t kShowErrorId = 1060;
    static constexpr std::int32_t kDelayMax = 60;
    static constexpr std::int32_t kTipDelayMax = 100;
    // The message of a delay out of range, with its upper limit.
    static constexpr std::int32_t kDelayText = 247;

    explicit CCalcPropertyPage(std::int32_t templateId);

protected:
    void DoDataExchange(DataExchange& exchange) override;
};

}  // namespace tq
