#pragma once
// A side bar's dialog template, its caption combo boxes made as BarComboBox.

#include <QWidget>
#include <cstdint>

#include "bars_ui/BarComboBox.h"

namespace tq {

// Loads the template into `bar`, which it fills.
void LoadBarTemplate(std::int32_t templateId, QWidget& bar);

// The box of that id; throws DialogTemplateError when there is none.
BarComboBox& FindBarBox(QWidget& bar, std::int32_t templateId, std::int32_t ctrlId);

}  // namespace tq
