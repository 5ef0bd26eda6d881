/*
 * Puts the document commands' questions to the user through Qt's static dialog functions, each
 * blocking until answered, and turns Qt's results into the interface's own types.
 */
#include "shell/QtDocumentDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "shell/ProgramTitle.h"

namespace tq {

namespace {

QString Filters() {
    return kAllFilesFilter + QStringLiteral(";;") + kDocumentFilter;
}

// Qt returns an empty path for a cancelled dialog.
std::optional<std::u16string> Chosen(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdU16String();
}

}  // namespace

std::optional<std::u16string> QtDocumentDialogs::AskOpenPath(const std::u16string& initialFolder) {
    return AskOpenPathWithQt(&owner_, initialFolder);
}

std::optional<std::u16string> QtDocumentDialogs::AskSavePath(const std::u16string& initialFolder) {
    // Preselects the document filter although Filters() lists all files first. Qt writes the
    // user's choice back, so it needs a local variable.
    QString filter = kDocumentFilter;
    return Chosen(QFileDialog::getSaveFileName(
        &owner_, QString(), QString::fromStdU16String(initialFolder), Filters(), &filter));
}

DocumentDialogs::SaveAnswer QtDocumentDialogs::AskSaveChanges(const std::u16string& question) {
    switch (QMessageBox::question(
        &owner_, QString::fromStdU16String(kProgramName), QString::fromStdU16String(question),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
        case QMessageBox::Yes:
            return SaveAnswer::kYes;
        case QMessageBox::No:
            return SaveAnswer::kNo;
        // Escape and closing the box arrive as Cancel.
        default:
            return SaveAnswer::kCancel;
    }
}

}  // namespace tq
