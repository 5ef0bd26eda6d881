#pragma once
// The settings page of the bars and windows shown: check boxes only.

#include "settings_dialog/CDialogPropertyPage.h"

namespace tq {

class CInterfacePropertyPage : public CDialogPropertyPage {
public:
    using CDialogPropertyPage::CDialogPropertyPage;

protected:
    void DoDataExchange(DataExchange& exchange) override;
};

}  // namespace tq
