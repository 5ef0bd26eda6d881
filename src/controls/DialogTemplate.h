#pragma once
// Dialog layouts of the resource library: each template id names a Qt
// Designer file "dialogs/<id>.ui", whose controls carry their ids as the
// int property "ctrlId". A loader of our own makes our own control classes
// where a layout names them; one look-up finds a control by id and class.

#include <QUiLoader>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace tq {

// A template that is missing or does not load, or a control it lacks.
class DialogTemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// QUiLoader that makes our own controls by their class names.
class CDialogLoader final : public QUiLoader {
public:
    using QUiLoader::QUiLoader;
    QWidget* createWidget(const QString& className, QWidget* parent = nullptr,
                          const QString& name = QString()) override;
};

// The property that holds a control's id.
inline constexpr char kCtrlIdProperty[] = "ctrlId";

// The template's top widget, made a child of `parent` (its layout and
// controls inside); throws DialogTemplateError naming the template when it
// is missing or malformed.
QWidget* LoadDialogTemplate(std::int32_t templateId, QWidget& parent);

// The first control below `root` with that id, whatever its class; null
// when there is none.
QWidget* FindControlById(const QWidget& root, std::int32_t ctrlId);

// The control of that id and class; throws DialogTemplateError naming the
// template and the id when there is none.
template <typename Control>
Control& FindControl(const QWidget& root, std::int32_t templateId, std::int32_t ctrlId) {
    // Our own controls have no meta-object of their own.
    if (auto* control = dynamic_cast<Control*>(FindControlById(root, ctrlId)))
        return *control;
    throw DialogTemplateError("dialog template " + std::to_string(templateId) + " has no control " +
                              std::to_string(ctrlId) + " of the class asked for");
}

}  // namespace tq
