#include "shell/QtMessageBoxes.h"

#include <QMessageBox>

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

}  // namespace tq
