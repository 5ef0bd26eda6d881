#include "shell/FrameCommands.h"

#include <array>

#include "catalogue/CommandTable.h"
#include "shell/CMainFrame.h"

namespace tq {

const FrameCommandRow* FindFrameCommand(std::int32_t command) {
    using C = FrameCommand;
    using R = CommandRule;
    using F = CMainFrame;
    constexpr auto W = [](WindowCommand command) { return static_cast<std::int32_t>(command); };
    static constexpr std::array<FrameCommandRow, 27> kRows{{
        {C::DocNew, C::DocNew, false, &F::CmdNew, R::kAlways},
        {C::DocOpen, C::DocOpen, true, &F::CmdOpen, R::kAlways},
        {C::DocSave, C::DocSave, true, &F::CmdSave, R::kAlways},
        {C::DocSaveAs, C::DocSaveAs, true, &F::CmdSaveAs, R::kAlways},
        {C::RecentFileFirst, C::RecentFileLast, true, &F::CmdRecentFile, R::kAlways},
        {C::FormulaUndo, C::FormulaUndo, true, &F::CmdForward, R::kCanUndo, FrameBar::kMain,
         W(WindowCommand::Undo)},
        {C::FormulaRedo, C::FormulaRedo, true, &F::CmdForward, R::kCanRedo, FrameBar::kMain,
         W(WindowCommand::Redo)},
        {C::FormulaCut, C::FormulaCut, true, &F::CmdCut, R::kCanCut, FrameBar::kMain,
         W(WindowCommand::Cut)},
        {C::FormulaCopy, C::FormulaCopy, true, &F::CmdCopy, R::kCanCopy, FrameBar::kMain,
         W(WindowCommand::Copy)},
        {C::FormulaPaste, C::FormulaPaste, true, &F::CmdPaste, R::kCanPaste, FrameBar::kMain,
         W(WindowCommand::Paste)},
        {C::Calculate, C::Calculate, true, &F::CmdCalculate, R::kAlways},
        {C::CancelCalculation, C::CancelCalculation, false, &F::CmdCancelCalculation,
         R::kResultsPending},
        {C::Settings, C::Settings, true, &F::CmdSettings, R::kAlways},
        {C::SettingsAlt, C::SettingsAlt, true, &F::CmdSettings, R::kAlways},
        {C::HelpContents, C::HelpContents, false, &F::CmdHelp, R::kAlways},
        {C::About, C::About, false, &F::CmdAbout, R::kAlways},
        {C::ViewBasicPanel, C::ViewBasicPanel, false, &F::CmdToggleBar, R::kBarShown,
         FrameBar::kMain},
        {C::ViewLettersPanel, C::ViewLettersPanel, false, &F::CmdToggleBar, R::kBarShown,
         FrameBar::kLetters},
        {C::ViewMathPanel, C::ViewMathPanel, false, &F::CmdToggleBar, R::kBarShown,
         FrameBar::kMath},
        {C::ViewTasksPanel, C::ViewTasksPanel, false, &F::CmdToggleBar, R::kBarShown,
         FrameBar::kTasks},
        {C::ViewSymbolsPanel, C::ViewSymbolsPanel, false, &F::CmdToggleBar, R::kBarShown,
         FrameBar::kSymbols},
        {C::ViewUnitConversionPanel, C::ViewUnitConversionPanel, false, &F::CmdToggleBar,
         R::kBarShown, FrameBar::kUnitConversion},
        {C::LetterFirst, C::LetterLast, false, &F::CmdForward, R::kAlways},
        {C::TrayRestore, C::TrayRestore, false, &F::CmdTrayRestore, R::kAlways},
        {C::TrayExit, C::TrayExit, false, &F::CmdTrayExit, R::kAlways},
        {C::AppExit, C::AppExit, false, &F::CmdTrayExit, R::kAlways},
        {C::ShowSingleFormula, C::ShowSingleFormula, false, &F::CmdShowSingleFormula, R::kAlways},
    }};
    for (const FrameCommandRow& row : kRows)
        if (command >= static_cast<std::int32_t>(row.first) &&
            command <= static_cast<std::int32_t>(row.last))
            return &row;
    return nullptr;
}

}  // namespace tq
