#include "shell/BarMessages.h"

namespace tq {

// Nothing to do until the tasks bar is built: it has no chosen task.
void OnOpenTaskMessage(CMainFrame&) {}

// Nothing to do until the user-symbols bar is built: it has no chosen symbol.
void OnInsertUserSymbolMessage(CMainFrame&) {}

}  // namespace tq
