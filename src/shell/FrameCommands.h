#pragma once
// The main frame's commands, each stated once: its id (what menus, toolbars
// and keys send), whether it hides the suggestions first, what runs it and
// the rule for its enabled or checked state. The frame's routing, its menu
// bar, its toolbars and its keys all read this table; the frame runs each
// row's action (CMainFrame::RunAction).

#include <cstdint>
#include <span>

namespace tq {

enum class FrameCommand : std::int32_t {
    FormulaCut = 32972,
    FormulaCopy = 32973,
    FormulaPaste = 32974,
    Calculate = 32975,
    FormulaUndo = 32977,
    FormulaRedo = 32978,
    SettingsAlt = 32940,
    DocNew = 32968,
    DocOpen = 32970,
    DocSave = 32971,
    Settings = 32979,
    DocSaveAs = 33009,
    TrayRestore = 33027,
    TrayExit = 33028,
    // The menu bar's quit, as the tray's exit.
    AppExit = 57665,
    HelpContents = 34033,
    ShowSingleFormula = 34044,
    CancelCalculation = 34045,
    About = 34050,
    ViewBasicPanel = 34114,
    ViewLettersPanel = 34115,
    ViewMathPanel = 34116,
    ViewTasksPanel = 34122,
    ViewSymbolsPanel = 34123,
    ViewUnitConversionPanel = 34124,
    // The recent files' drop-down item for an empty list: no handler.
    RecentFileNone = 35100,
    RecentFileFirst = 35101,
    RecentFileLast = 35121,
    LetterFirst = 36001,
    LetterLast = 36048,
};

// The frame's six bars, in the order of their panel commands.
enum class FrameBar : std::uint8_t { kMain, kLetters, kMath, kTasks, kSymbols, kUnitConversion };

// What a command does.
enum class FrameAction : std::uint8_t {
    kNew,
    kOpen,
    kSave,
    kSaveAs,
    // Given the command's id: the recent file of that place.
    kRecentFile,
    // The formula window runs the row's window command, else the command.
    kForward,
    kCut,
    kCopy,
    kPaste,
    kCalculate,
    kCancelCalculation,
    kSettings,
    kHelp,
    kAbout,
    // The row's bar shown when hidden, else hidden.
    kToggleBar,
    kTrayRestore,
    kTrayExit,
    kShowSingleFormula,
};

// When a command is enabled, or checked.
enum class CommandRule : std::uint8_t {
    kAlways,
    kCanUndo,
    kCanRedo,
    kCanCut,
    kCanCopy,
    kCanPaste,
    kResultsPending,
    // Enabled, and checked while its bar shows.
    kBarShown,
};

struct FrameCommandRow {
    FrameCommand first;
    // The same as first but for a range (recent files, letters).
    FrameCommand last;
    bool hidesSuggestions;
    FrameAction action;
    CommandRule rule;
    // For kBarShown.
    FrameBar bar = FrameBar::kMain;
    // The formula window's command it runs there, whose keys it shows; 0
    // for none.
    std::int32_t windowCommand = 0;
};

// The row of a command; null for one the frame has no handler for, which
// then shows disabled.
const FrameCommandRow* FindFrameCommand(std::int32_t command);

}  // namespace tq
