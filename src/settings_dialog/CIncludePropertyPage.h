#pragma once
// The settings page of the include files: their paths in order and whether
// each is used, edited in the files list; Add asks the open-file dialog.

#include "settings_dialog/CDialogPropertyPage.h"

namespace tq {

class CIncludePropertyPage : public CDialogPropertyPage {
public:
    static constexpr std::int32_t kListId = 1109;
    static constexpr std::int32_t kAddId = 1024;
    static constexpr std::int32_t kRemoveId = 1107;
    static constexpr std::int32_t kUpId = 1111;
    static constexpr std::int32_t kDownId = 1112;

    using CDialogPropertyPage::CDialogPropertyPage;

    void OnOK() override;

protected:
    void OnInitDialog() override;

private:
    void Add();
};

}  // namespace tq
