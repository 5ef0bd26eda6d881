/*
 * Shows the formula window's messages over the owner under the program's name. Show only informs,
 * while AskOverwrite builds its own box, since its buttons carry texts from the string table.
 */
#include "shell/QtMessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>

#include "resources/CStringTable.h"
#include "shell/ProgramTitle.h"

namespace tq {

void QtMessageBoxes::Show(const WindowMessageBox& box) {
    const QString title = QString::fromStdU16String(kProgramName);
    const QString text = QString::fromStdU16String(box.text);
    if (box.icon == WindowMessageBox::Icon::kHand)
        QMessageBox::critical(&owner_, title, text);
    else
        QMessageBox::warning(&owner_, title, text);
}

MessageBoxes::OverwriteAnswer QtMessageBoxes::AskOverwrite(const WindowMessageBox& box) {
    constexpr std::int32_t kSaveAnywayText = 61208;
    constexpr std::int32_t kSaveAsText = 61209;
    const StringTableRef strings;
    QMessageBox question(QMessageBox::Warning, QString::fromStdU16String(kProgramName),
                         QString::fromStdU16String(box.text), QMessageBox::NoButton, &owner_);
    // The box owns its buttons; the pointers are kept only to tell below which was clicked.
    QPushButton* anyway = question.addButton(
        QString::fromStdU16String(strings->GetString(kSaveAnywayText)), QMessageBox::AcceptRole);
    QPushButton* saveAs = question.addButton(
        QString::fromStdU16String(strings->GetString(kSaveAsText)), QMessageBox::ActionRole);
    // Cancel is the default, so pressing Enter at once does not overwrite the file.
    question.setDefaultButton(question.addButton(QMessageBox::Cancel));
    question.exec();
    if (question.clickedButton() == anyway)
        return OverwriteAnswer::kSaveAnyway;
    if (question.clickedButton() == saveAs)
        return OverwriteAnswer::kSaveAs;
    // Escape or closing the box ends here too, as Qt takes the Cancel button for both.
    return OverwriteAnswer::kCancel;
}

}  // namespace tq
