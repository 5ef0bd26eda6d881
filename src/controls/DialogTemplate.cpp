/*
 * Builds dialog bodies from Designer layouts in the resource library and finds their controls by
 * number. LoadDialogTemplate feeds the stored bytes to a CDialogLoader, and QUiLoader calls its
 * createWidget for the widgets in the layout. That override asks the caller's factory first, then
 * the table of own controls, then Qt.
 */
#include "controls/DialogTemplate.h"

#include <QBuffer>
#include <QByteArray>
#include <QVariant>
#include <functional>
#include <string_view>

#include "controls/CColourPicker.h"
#include "controls/CFilesListBox.h"
#include "controls/CFontCombo.h"
#include "controls/CHyperlinkStatic.h"
#include "controls/CSpinButtonCtrl.h"
#include "controls/CTransparentBitmapStatic.h"
#include "platform/ResourceLibrary.h"

namespace tq {

namespace {

template <typename Control>
QWidget* Make(QWidget* parent) {
    // The parent owns it, as for every control the loader makes.
    return std::make_unique<Control>(parent).release();
}

struct OwnControl {
    std::string_view className;
    QWidget* (*make)(QWidget* parent);
};

// Our controls, by the class names the layouts give them.
constexpr OwnControl kOwnControls[] = {
    {"CColourPicker", &Make<CColourPicker>},
    {"CFilesListBox", &Make<CFilesListBox>},
    {"CFontCombo", &Make<CFontCombo>},
    {"CHyperlinkStatic", &Make<CHyperlinkStatic>},
    {"CSpinButtonCtrl", &Make<CSpinButtonCtrl>},
    {"CTransparentBitmapStatic", &Make<CTransparentBitmapStatic>},
};

}  // namespace

QWidget* CDialogLoader::createWidget(const QString& className, QWidget* parent,
                                     const QString& name) {
    // An empty factory is skipped, and a null from it passes the class on. Since it goes first, a
    // factory can also replace a class of the table below.
    if (more_) {
        if (QWidget* made = more_(className, parent)) {
            // The factory gets no name, so it is set here; code that looks widgets up by object
            // name depends on it.
            made->setObjectName(name);
            return made;
        }
    }
    // Kept in a variable, because the string_view below points into its bytes.
    const QByteArray wanted = className.toLatin1();
    for (const OwnControl& own : kOwnControls) {
        if (std::string_view(wanted.constData(), static_cast<std::size_t>(wanted.size())) ==
            own.className) {
            QWidget* made = own.make(parent);
            made->setObjectName(name);
            return made;
        }
    }
    return QUiLoader::createWidget(className, parent, name);
}

QWidget* LoadDialogTemplate(std::int32_t templateId, QWidget& parent, const ControlFactory& more) {
    const std::string name = "dialogs/" + std::to_string(templateId) + ".ui";
    const auto library = ResourceLibrary::Application();
    // With no library at all, the template is reported as missing too.
    const auto data = library ? library->FindData(name) : std::nullopt;
    if (!data)
        throw DialogTemplateError("dialog template " + std::to_string(templateId) + " is missing");
    QByteArray bytes(reinterpret_cast<const char*>(data->data()),
                     static_cast<qsizetype>(data->size()));
    // The buffer reads from `bytes` without owning it, so `bytes` has to stay alive until the load
    // is done.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CDialogLoader loader(more);
    // The body becomes a child of `parent`, so it outlives the local loader and the caller need
    // not delete it.
    QWidget* body = loader.load(&buffer, &parent);
    if (!body)
        throw DialogTemplateError("dialog template " + std::to_string(templateId) +
                                  " does not load: " + loader.errorString().toStdString());
    return body;
}

// The search covers all levels below `root` but not `root` itself.
QWidget* FindControlById(const QWidget& root, std::int32_t ctrlId) {
    for (QWidget* child : root.findChildren<QWidget*>()) {
        const QVariant id = child->property(kCtrlIdProperty);
        // A widget without the property would convert to 0, so without isValid a search for id 0
        // would match it.
        if (id.isValid() && id.toInt() == ctrlId)
            return child;
    }
    return nullptr;
}

}  // namespace tq
