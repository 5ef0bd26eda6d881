#pragma once
// Dialog layouts of the resource library: each template id names a Qt
// Designer file "dialogs/<id>.ui", whose controls carry their ids as the
// int property "ctrlId". A loader of our own makes our own control classes
// where a layout names them; one look-up finds a control by id and class.

#include <QUiLoader>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace tq {

// A template that is missing or does not load, or a control it lacks.
class DialogTemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Makes the controls of a library above this one (a dialog's own list box)
// by class name; null for a class it does not make.
using ControlFactory = std::function<QWidget*(const QString& className, QWidget* parent)>;

// QUiLoader that makes our own controls, and those `more` makes, by their
// class names.
class CDialogLoader final : public QUiLoader {
public:
    explicit CDialogLoader(ControlFactory more = {}) : more_(std::move(more)) {}
    QWidget* createWidget(const QString& className, QWidget* parent = nullptr,
                          const QString& name = QString()) override;

private:
    ControlFactory more_;
};

// The property that holds a control's id.
inline constexpr char kCtrlIdProperty[] = "ctrlId";

// The template's top widget, made a child of `parent` (its layout and
// controls inside); throws DialogTemplateError naming the template when it
// is missing or malformed.
QWidget* LoadDialogTemplate(std::int32_t templateId, QWidget& parent,
                            const ControlFactory& more = {});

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
