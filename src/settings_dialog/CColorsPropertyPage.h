#pragma once
// The settings page of the eleven colours of formulas and the caret, each in
// a colour picker; the default cell's 0xFF000000 is stored as it is.

#include "platform/ColorRef.h"
#include "settings_dialog/CDialogPropertyPage.h"

namespace tq {

class CColorsPropertyPage : public CDialogPropertyPage {
public:
    struct Picker {
        std::int32_t id;
        ColorRef& (*field)(SettingsValues&);
    };
    static const Picker kPickers[11];

    using CDialogPropertyPage::CDialogPropertyPage;

protected:
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& exchange) override;
};

}  // namespace tq
