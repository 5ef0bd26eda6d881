#pragma once
// Dialog templates of the resource library: "dialogs/<id>.ui", Qt Designer
// layouts whose controls carry their ids as an int property "ctrlId". The
// controls of this folder are made under their own class names.

#include <QWidget>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace tq {

class DialogTemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The template's top widget, a child of `parent`. Throws DialogTemplateError
// when the template is missing or does not load.
QWidget* LoadDialogTemplate(std::int32_t templateId, QWidget& parent);

// The control `controlId` of a loaded template; throws DialogTemplateError
// naming the template and the id when no control of class T has that id.
template <typename T>
T& FindDialogControl(QWidget& dialog, std::int32_t templateId, std::int32_t controlId);

// The first child with that control id; null when none.
QWidget* FindControlById(QWidget& dialog, std::int32_t controlId);
[[noreturn]] void ThrowMissingControl(std::int32_t templateId, std::int32_t controlId);

template <typename T>
T& FindDialogControl(QWidget& dialog, std::int32_t templateId, std::int32_t controlId) {
    T* control = dynamic_cast<T*>(FindControlById(dialog, controlId));
    if (!control)
        ThrowMissingControl(templateId, controlId);
    return *control;
}

}  // namespace tq
