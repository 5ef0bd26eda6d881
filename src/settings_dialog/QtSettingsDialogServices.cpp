/*
 * Answers the settings pages' requests with modal Qt dialogs that block until the user closes
 * them.
 */
#include "settings_dialog/QtSettingsDialogServices.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "resources/CStringTable.h"

namespace tq {

// The string id goes unused because the text arrives already formatted; only the caption is looked
// up here.
void QtSettingsMessageBoxes::Show(std::int32_t, const std::u16string& text) {
    QMessageBox::warning(QApplication::activeModalWidget(),
                         QString::fromStdU16String(StringTableRef()->GetString(kCaption)),
                         QString::fromStdU16String(text));
}

std::optional<std::u16string> QtFolderDialog::AskFolder(const std::u16string& title,
                                                        const std::u16string& initialFolder) {
    const QString chosen = QFileDialog::getExistingDirectory(
        QApplication::activeModalWidget(), QString::fromStdU16String(title),
        QString::fromStdU16String(initialFolder));
    // Qt returns a null string on cancel, which is turned into nullopt so that callers cannot
    // mistake it for a chosen folder.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.toStdU16String();
}

}  // namespace tq
