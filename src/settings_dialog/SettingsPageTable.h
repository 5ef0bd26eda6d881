#pragma once
// The rows of the settings dialog's tree, in their order: three groups and
// their pages, each with its caption's string, its class and its template.

#include <cstdint>
#include <span>

#include "settings_dialog/CDialogPropertyPage.h"

namespace tq {

struct SettingsPageRow {
    std::int32_t captionId;
    PropertyPageFactory make;  // null for a group
    std::int32_t templateId;   // -1 for a group
    std::int32_t itemId;
    std::int32_t parentId;  // -1: a top-level row
};

std::span<const SettingsPageRow> SettingsPageTable();

}  // namespace tq
