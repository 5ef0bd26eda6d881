#pragma once
// TEMPORARY: a minimal loader of the resource library's dialog layouts
// ("dialogs/<id>.ui", controls named by an int `ctrlId` property), private to
// this folder until the shared loader of the controls folder replaces it.
// Classes the layout names that Qt does not know are made by `factory`.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

namespace tq {

using DialogWidgetFactory = std::function<QWidget*(const QString& className, QWidget* parent)>;

// The layout's top widget, or null when the library lacks it or it does not
// read (with the reason in `error`).
std::unique_ptr<QWidget> LoadDialogTemplate(std::int32_t id, const DialogWidgetFactory& factory,
                                            QString* error = nullptr);

// The control of the layout carrying that id, of type T; null when none.
template <typename T>
T* FindControl(QWidget& form, std::int32_t ctrlId) {
    for (T* child : form.findChildren<T*>())
        if (child->property("ctrlId").toInt() == ctrlId)
            return child;
    return nullptr;
}

}  // namespace tq
