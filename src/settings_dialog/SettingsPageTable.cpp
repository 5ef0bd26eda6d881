/*
 * Lays out the settings dialog's tree as a constant table in which a page's row carries a function
 * that builds the page and a group's row carries null. SettingsPageTable hands out a view of the
 * array, which stays valid because the array has static storage.
 */
#include "settings_dialog/SettingsPageTable.h"

#include "settings_dialog/CAccordancePropertyPage.h"
#include "settings_dialog/CCalcPropertyPage.h"
#include "settings_dialog/CColorsPropertyPage.h"
#include "settings_dialog/CCursorPropertyPage.h"
#include "settings_dialog/CFontsPropertyPage.h"
#include "settings_dialog/CIncludePropertyPage.h"
#include "settings_dialog/CInterfacePropertyPage.h"
#include "settings_dialog/CResultTypesPropertyPage.h"
#include "settings_dialog/CSettingsDialog.h"
#include "settings_dialog/CSystemPropertyPage.h"

namespace tq {

namespace {

template <typename Page>
std::unique_ptr<CDialogPropertyPage> Make(std::int32_t templateId) {
    return std::make_unique<Page>(templateId);
}

constexpr std::int32_t kGroup = CSettingsDialog::kGroupTemplate;

// Parents are named by item id, not by index: caption 317 has parent 4, the group with caption
// 316. Each parent stands before its children.
constexpr SettingsPageRow kRows[] = {
    {313, nullptr, kGroup, 1, -1},
    {314, &Make<CSystemPropertyPage>, 187, 2, 1},
    {315, &Make<CInterfacePropertyPage>, 173, 3, 1},
    {316, nullptr, kGroup, 4, -1},
    {317, &Make<CFontsPropertyPage>, 169, 5, 4},
    {318, &Make<CColorsPropertyPage>, 296, 6, 4},
    {319, &Make<CCursorPropertyPage>, 179, 7, 4},
    {320, &Make<CAccordancePropertyPage>, 178, 8, 4},
    {321, nullptr, kGroup, 9, -1},
    {322, &Make<CCalcPropertyPage>, 174, 10, 9},
    {323, &Make<CResultTypesPropertyPage>, 210, 11, 9},
    {324, &Make<CIncludePropertyPage>, 198, 12, 9},
};

}  // namespace

std::span<const SettingsPageRow> SettingsPageTable() {
    return kRows;
}

}  // namespace tq
