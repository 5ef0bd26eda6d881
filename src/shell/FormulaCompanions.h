#pragma once
// What the program gives each formula window at start-up: its suggestion
// popup, its result tooltip and its precision dialog, each owned by the
// window and gone with it.

namespace tq {

class CFormulaWnd;

void GiveCompanions(CFormulaWnd& window);

}  // namespace tq
