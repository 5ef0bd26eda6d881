#include "shell/QtDocumentDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "shell/ProgramTitle.h"

namespace tq {

namespace {

QString Filters() {
    return QtDocumentDialogs::kAllFilesFilter + QStringLiteral(";;") +
           QtDocumentDialogs::kDocumentFilter;
}

std::optional<std::u16string> Chosen(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdU16String();
}

}  // namespace

const QString QtDocumentDialogs::kAllFilesFilter = QStringLiteral("All files(*.*)");
const QString QtDocumentDialogs::kDocumentFilter = QStringLiteral("Tarquil files (*.tqx)");

std::optional<std::u16string> QtDocumentDialogs::AskOpenPath(const std::u16string& initialFolder) {
    QString filter = kDocumentFilter;
    return Chosen(QFileDialog::getOpenFileName(
        &owner_, QString(), QString::fromStdU16String(initialFolder), Filters(), &filter));
}

std::optional<std::u16string> QtDocumentDialogs::AskSavePath(const std::u16string& initialFolder) {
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
        default:
            return SaveAnswer::kCancel;
    }
}

}  // namespace tq
