#include "controls/DialogTemplate.h"

#include <QBuffer>
#include <QUiLoader>

#include "controls/CHyperlinkStatic.h"
#include "controls/CTransparentBitmapStatic.h"
#include "platform/ResourceLibrary.h"

namespace tq {

namespace {

constexpr char kControlIdProperty[] = "ctrlId";

// Qt's loader, which also makes the controls of this folder.
class TemplateLoader final : public QUiLoader {
public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        QWidget* widget = nullptr;
        if (className == QLatin1String("CHyperlinkStatic"))
            widget = new CHyperlinkStatic(parent);  // owned by `parent`
        else if (className == QLatin1String("CTransparentBitmapStatic"))
            widget = new CTransparentBitmapStatic(parent);  // owned by `parent`
        else
            return QUiLoader::createWidget(className, parent, name);
        widget->setObjectName(name);
        return widget;
    }
};

}  // namespace

QWidget* LoadDialogTemplate(std::int32_t templateId, QWidget& parent) {
    const std::string name = "dialogs/" + std::to_string(templateId) + ".ui";
    const auto library = ResourceLibrary::Application();
    const auto data = library ? library->FindData(name) : std::nullopt;
    if (!data)
        throw DialogTemplateError("the resource library has no dialog template " +
                                  std::to_string(templateId));
    QByteArray bytes(reinterpret_cast<const char*>(data->data()),
                     static_cast<qsizetype>(data->size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TemplateLoader loader;
    QWidget* top = loader.load(&buffer, &parent);
    if (!top)
        throw DialogTemplateError("dialog template " + std::to_string(templateId) +
                                  " does not load: " + loader.errorString().toStdString());
    return top;
}

QWidget* FindControlById(QWidget& dialog, std::int32_t controlId) {
    for (QWidget* child : dialog.findChildren<QWidget*>()) {
        const QVariant id = child->property(kControlIdProperty);
        if (id.isValid() && id.toInt() == controlId)
            return child;
    }
    return nullptr;
}

void ThrowMissingControl(std::int32_t templateId, std::int32_t controlId) {
    throw DialogTemplateError("dialog template " + std::to_string(templateId) + " has no control " +
                              std::to_string(controlId) + " of the expected class");
}

}  // namespace tq
