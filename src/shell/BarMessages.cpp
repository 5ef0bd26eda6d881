// The main frame's handling of the side bars' messages: a task opened from
// the tasks bar and a name inserted from the user-symbols bar.

#include <QApplication>
#include <QMetaObject>

#include "bars/SideBarOwner.h"
#include "bars/UserSymbols.h"
#include "shell/CMainFrame.h"
#include "shell/FrameParts.h"

namespace tq {

void CMainFrame::FocusView() {
    // A list that just closed may have kept the activation.
    if (QApplication::activeWindow() != this && isVisible())
        activateWindow();
    GetFormulaWindow().setFocus(Qt::OtherFocusReason);
}

void CMainFrame::PostBarMessage(WindowMessageId id) {
    QMetaObject::invokeMethod(
        this, [this, id] { RunBarMessage(id); }, Qt::QueuedConnection);
}

bool CMainFrame::RunBarMessage(WindowMessageId id) {
    switch (id) {
        case WM_OPEN_TASK:
            OnOpenTask();
            return true;
        case WM_INSERT_USER_SYMBOL:
            OnInsertUserSymbol();
            return true;
        default:
            return false;
    }
}

void CMainFrame::OnOpenTask() {
    GetFormulaWindow().GetState().HideSuggestions();
    if (!SaveChangesFirst())
        return;
    const TaskRecord& task = parts_->bars.tasks->GetChosenTask();
    if (task.chosenVariant < 0 ||
        task.chosenVariant >= static_cast<std::int32_t>(task.variantPaths.size()))
        return;
    // A copy: the open may run events that choose another task.
    const std::u16string path = task.variantPaths[static_cast<std::size_t>(task.chosenVariant)];
    // A task is a start, saved elsewhere: Save asks for a name (it lies in a
    // data folder) and closing asks first.
    if (parts_->document->OpenDocument(path))
        GetFormulaWindow().GetState().GetHistory().MarkUnsaved();
    UpdateTitle();
}

void CMainFrame::OnInsertUserSymbol() {
    FormulaWindowState& window = GetFormulaWindow().GetState();
    window.HideSuggestions();
    const std::optional<UserSymbolItem>& chosen = parts_->bars.symbols->GetChosenSymbol();
    if (!chosen)
        return;
    // The engine may have dropped the definition since it was listed.
    if (const auto name = FindUserSymbol(window.GetEngine(), *parts_->document, *chosen))
        GetFormulaWindow().InsertSymbolName(*name);
}

}  // namespace tq
