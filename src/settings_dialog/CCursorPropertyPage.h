#pragma once
// The settings page of the caret: the mouse pointer's mark in formulas and
// the caret's round ends.

#include "settings_dialog/CDialogPropertyPage.h"

namespace tq {

class CCursorPropertyPage : public CDialogPropertyPage {
public:
    static constexpr std::int32_t kShowMouseId = 1057;
    static constexpr std::int32_t kFullRoundId = 1170;

    using CDialogPropertyPage::CDialogPropertyPage;

protected:
    void DoDataExchange(DataExchange& exchange) override {
        exchange.Check(kShowMouseId, Values().ShowMouseCursor);
        exchange.Check(kFullRoundId, Values().FullRound);
    }
};

}  // namespace tq
