/*
 * Loads a bar's dialog template and hands out its combo boxes ready for use. LoadBarTemplate has
 * to run on the bar first, because it makes the boxes as BarComboBox, the type FindBarBox looks
 * for.
 */
#include "bars_ui/BarTemplate.h"

#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "controls/DialogTemplate.h"

namespace tq {

void LoadBarTemplate(std::int32_t templateId, QWidget& bar) {
    QWidget* body = LoadDialogTemplate(templateId, bar, [](const QString& name, QWidget* parent) {
        // The parent owns it, as for every control the loader makes.
        return name == QLatin1String("CCaptionComboBox")
                   ? std::make_unique<BarComboBox>(parent).release()
                   : nullptr;
    });
    // Giving the layout the bar as parent also installs it, so the body follows the bar's size.
    auto* layout = new QVBoxLayout(&bar);  // owned by the bar
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);
}

BarComboBox& FindBarBox(QWidget& bar, std::int32_t templateId, std::int32_t ctrlId) {
    return FindControl<BarComboBox>(bar, templateId, ctrlId);
}

BarComboBox& SetUpBarBox(QWidget& bar, std::int32_t templateId, std::int32_t ctrlId,
                         const std::u16string& caption, std::function<void()> chosen,
                         std::function<void()> closed) {
    BarComboBox& box = FindBarBox(bar, templateId, ctrlId);
    box.SetCaption(caption);
    box.ResetContent();
    // The handlers are set after the box is emptied, so the set-up itself cannot call them; a
    // second set-up replaces them.
    box.SetClosedHandler(std::move(closed));
    box.SetChosenHandler(std::move(chosen));
    return box;
}

}  // namespace tq
