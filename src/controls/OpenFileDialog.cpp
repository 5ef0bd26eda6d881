/*
 * Asks for one existing file through Qt's open dialog and returns its path as UTF-16, or nothing
 * on cancel.
 */
#include "controls/OpenFileDialog.h"

#include <QApplication>
#include <QFileDialog>

namespace tq {

const QString kAllFilesFilter = QStringLiteral("All files(*.*)");
const QString kDocumentFilter = QStringLiteral("Tarquil files (*.tqx)");

std::optional<std::u16string> AskOpenPathWithQt(QWidget* owner,
                                                const std::u16string& initialFolder) {
    // Preselects the documents although they stand second in the list. The text must equal a list
    // entry, and Qt writes the user's choice back into it.
    QString filter = kDocumentFilter;
    // getOpenFileName accepts only an existing file.
    const QString path = QFileDialog::getOpenFileName(
        owner ? owner : QApplication::activeWindow(), QString(),
        QString::fromStdU16String(initialFolder),
        kAllFilesFilter + QStringLiteral(";;") + kDocumentFilter, &filter);
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdU16String();
}

}  // namespace tq
