/*
 * Builds a dialog's widgets from a layout in the resource library. The bytes are read into memory
 * and given to Qt's form loader, which asks the caller's factory first for each widget class.
 */
#include "units_ui/DialogTemplate.h"

#include <QBuffer>
#include <QUiLoader>
#include <string>

#include "platform/ResourceLibrary.h"

namespace tq {

namespace {

class Loader final : public QUiLoader {
public:
    explicit Loader(const DialogWidgetFactory& factory) : factory_(factory) {}

    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        // A null answer, or an empty factory, leaves the class to Qt. A widget the factory made
        // gets its object name here, since Qt's own creation is passed over.
        QWidget* made = factory_ ? factory_(className, parent) : nullptr;
        if (!made)
            return QUiLoader::createWidget(className, parent, name);
        made->setObjectName(name);
        return made;
    }

private:
    const DialogWidgetFactory& factory_;
};

}  // namespace

std::unique_ptr<QWidget> LoadDialogTemplate(std::int32_t id, const DialogWidgetFactory& factory,
                                            QString* error) {
    const auto library = ResourceLibrary::Application();
    const std::string name = "dialogs/" + std::to_string(id) + ".ui";
    // A library that cannot be had is reported like a missing layout: id 316 gives "dialogs/316.ui
    // is missing".
    const std::optional<std::vector<std::uint8_t>> bytes =
        library ? library->FindData(name) : std::nullopt;
    if (!bytes) {
        if (error)
            *error = QString::fromStdString(name + " is missing");
        return nullptr;
    }
    QByteArray data(reinterpret_cast<const char*>(bytes->data()),
                    static_cast<qsizetype>(bytes->size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    Loader loader(factory);
    std::unique_ptr<QWidget> form(loader.load(&buffer));
    // `error` is written only on failure.
    if (!form && error)
        *error = loader.errorString();
    return form;
}

}  // namespace tq
