#pragma once
// A side bar's dialog template, its caption combo boxes made as BarComboBox.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "bars/SideBarOwner.h"
#include "bars_ui/BarComboBox.h"

namespace tq {

// Loads the template into `bar`, which it fills.
void LoadBarTemplate(std::int32_t templateId, QWidget& bar);

// The box of that id; throws DialogTemplateError when there is none.
BarComboBox& FindBarBox(QWidget& bar, std::int32_t templateId, std::int32_t ctrlId);

// That box, empty under its caption: `chosen` runs on a choice, `closed`
// once its list closes, with or without one.
BarComboBox& SetUpBarBox(QWidget& bar, std::int32_t templateId, std::int32_t ctrlId,
                         const std::u16string& caption, std::function<void()> chosen,
                         std::function<void()> closed);

// That box of Bar's template: a choice calls the bar's `chosen`, and the list
// closing, with or without one, gives the focus back to the owner's view.
template <typename Bar>
BarComboBox* SetUpChoiceBox(Bar& bar, SideBarOwner& owner, std::int32_t ctrlId,
                            const std::u16string& caption, void (Bar::*chosen)()) {
    return &SetUpBarBox(
        bar, Bar::kTemplate, ctrlId, caption, [&bar, chosen] { (bar.*chosen)(); },
        [&owner] { owner.FocusView(); });
}

}  // namespace tq
