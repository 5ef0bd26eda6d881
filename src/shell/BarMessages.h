#pragma once
// The main frame's handling of what the tasks and user-symbols bars post to
// it (WM_OPEN_TASK, WM_INSERT_USER_SYMBOL), kept beside those bars' links.

namespace tq {

class CMainFrame;

void OnOpenTaskMessage(CMainFrame& frame);
void OnInsertUserSymbolMessage(CMainFrame& frame);

}  // namespace tq
