/*
 * Maps a command id to the row that says how the frame treats it. The rows sit in one constant
 * table, and a lookup walks it from the top and returns a pointer into it, so a result stays valid
 * until the program ends and needs no release. An id outside the rows' ranges gives null.
 */
#include "shell/FrameCommands.h"

#include <array>

#include "catalogue/CommandTable.h"

namespace tq {

const FrameCommandRow* FindFrameCommand(std::int32_t command) {
    using C = FrameCommand;
    using R = CommandRule;
    using F = FrameAction;
    // A row keeps its window command as a plain number, since 0 there means none. The conversion
    // has to be constexpr because the table's initialiser is a constant expression.
    constexpr auto W = [](WindowCommand command) { return static_cast<std::int32_t>(command); };
    // The size must equal the number of rows: a row too many does not compile, and a row too few
    // leaves a zeroed one whose range of 0 to 0 would match command 0. The edit rows name a bar
    // only to reach the window command that follows it.
    static constexpr std::array<FrameCommandRow, 27> kRows{{
        {C::DocNew, C::DocNew, false, F::kNew, R::kAlways},
        {C::DocOpen, C::DocOpen, true, F::kOpen, R::kAlways},
        {C::DocSave, C::DocSave, true, F::kSave, R::kAlways},
        {C::DocSaveAs, C::DocSaveAs, true, F::kSaveAs, R::kAlways},
        {C::RecentFileFirst, C::RecentFileLast, true, F::kRecentFile, R::kAlways},
        {C::FormulaUndo, C::FormulaUndo, true, F::kForward, R::kCanUndo, FrameBar::kMain,
         W(WindowCommand::Undo)},
        {C::FormulaRedo, C::FormulaRedo, true, F::kForward, R::kCanRedo, FrameBar::kMain,
         W(WindowCommand::Redo)},
        {C::FormulaCut, C::FormulaCut, true, F::kCut, R::kCanCut, FrameBar::kMain,
         W(WindowCommand::Cut)},
        {C::FormulaCopy, C::FormulaCopy, true, F::kCopy, R::kCanCopy, FrameBar::kMain,
         W(WindowCommand::Copy)},
        {C::FormulaPaste, C::FormulaPaste, true, F::kPaste, R::kCanPaste, FrameBar::kMain,
         W(WindowCommand::Paste)},
        {C::Calculate, C::Calculate, true, F::kCalculate, R::kAlways},
        {C::CancelCalculation, C::CancelCalculation, false, F::kCancelCalculation,
         R::kResultsPending},
        {C::Settings, C::Settings, true, F::kSettings, R::kAlways},
        {C::SettingsAlt, C::SettingsAlt, true, F::kSettings, R::kAlways},
        {C::HelpContents, C::HelpContents, false, F::kHelp, R::kAlways},
        {C::About, C::About, false, F::kAbout, R::kAlways},
        {C::ViewBasicPanel, C::ViewBasicPanel, false, F::kToggleBar, R::kBarShown, FrameBar::kMain},
        {C::ViewLettersPanel, C::ViewLettersPanel, false, F::kToggleBar, R::kBarShown,
         FrameBar::kLetters},
        {C::ViewMathPanel, C::ViewMathPanel, false, F::kToggleBar, R::kBarShown, FrameBar::kMath},
        {C::ViewTasksPanel, C::ViewTasksPanel, false, F::kToggleBar, R::kBarShown,
         FrameBar::kTasks},
        {C::ViewSymbolsPanel, C::ViewSymbolsPanel, false, F::kToggleBar, R::kBarShown,
         FrameBar::kSymbols},
        {C::ViewUnitConversionPanel, C::ViewUnitConversionPanel, false, F::kToggleBar, R::kBarShown,
         FrameBar::kUnitConversion},
        {C::LetterFirst, C::LetterLast, false, F::kForward, R::kAlways},
        {C::TrayRestore, C::TrayRestore, false, F::kTrayRestore, R::kAlways},
        {C::TrayExit, C::TrayExit, false, F::kTrayExit, R::kAlways},
        {C::AppExit, C::AppExit, false, F::kTrayExit, R::kAlways},
        {C::ShowSingleFormula, C::ShowSingleFormula, false, F::kShowSingleFormula, R::kAlways},
    }};
    // Both ends of a range belong to it, and no two ranges overlap, so the order of the rows does
    // not affect the result. For example, 35110 lies within 35101 to 35121 and finds the recent
    // files' row, while 35100 finds none.
    for (const FrameCommandRow& row : kRows)
        if (command >= static_cast<std::int32_t>(row.first) &&
            command <= static_cast<std::int32_t>(row.last))
            return &row;
    return nullptr;
}

}  // namespace tq
