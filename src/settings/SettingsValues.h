#pragma once
// The user-editable options. `SettingsOptions` are the ones GUI code reads and
// writes directly, on the settings and in the dialog's copy alike;
// `ResultTypeRecords` are the four records of the automatic result's types,
// which the settings keep behind a lock of their own. `SettingsValues`, both
// together, is the copy that the settings dialog works on; it goes back to the
// settings as a whole when the dialog is confirmed.
//
// Each type starts with the settings' values before anything is loaded: the
// default font, default records, empty lists and 0 everywhere else.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/AtomicInt32.h"
#include "platform/ColorRef.h"
#include "settings/CFormulaNodeFormatInfo.h"
#include "settings/ResultTypeParams.h"

namespace tq {

struct SettingsOptions {
    bool operator==(const SettingsOptions&) const = default;

    // In the window-text colour of the desktop's usual light theme.
    CFormulaNodeFormatInfo Format{
        u"Times New Roman", 12, Rgb(0, 0, 0), 0, 0, 0, CFormulaNodeFormatInfo::kDefaultCharset};
    ColorRef NodeColor = 0;
    std::int32_t LoadAtWindowsStartup = 0;
    std::int32_t TrayIcon = 0;
    std::int32_t MinimizeToTray = 0;
    std::int32_t CheckForUpdates = 0;
    // The update server's https address; empty: no server is asked.
    std::u16string UpdateServer;
    // Seconds since 1970 (UTC) of the last update run; unsigned, so good to 2106.
    std::uint32_t LastUpdate = 0;
    std::int32_t LoadLastDocument = 0;
    std::u16string DocumentsFolder;
    std::int32_t RecentFilesCount = 0;
    std::vector<std::u16string> RecentFiles;  // most recent first
    std::int32_t BasicPanel = 0;
    std::int32_t MathPanel = 0;
    std::int32_t LettersPanel = 0;
    std::int32_t TasksPanel = 0;
    std::int32_t SymbolsPanel = 0;
    std::int32_t UnitConversionPanel = 0;
    std::int32_t UseSuggestWnd = 0;
    std::int32_t ShowMainWnd = 0;
    std::int32_t ShowSingleFormulaWnd = 0;
    std::int32_t SaveSingleFormula = 0;
    std::int32_t LeftPosSingleFormula = 0;
    std::int32_t TopPosSingleFormula = 0;
    std::int32_t ManualCalc = 0;  // the negation of AutoCalc
    // The engine worker reads these two while the GUI thread may change them.
    AtomicInt32 AutoCalc;
    AtomicInt32 AutoCalcDelay;  // milliseconds
    std::int32_t CalcUseResultToolTip = 0;
    std::int32_t CalcResultToolTipDelay = 0;  // milliseconds
    std::int32_t ShowError = 0;
    ColorRef ErrorColor = 0;
    ColorRef CursorColor = 0;
    ColorRef MouseCursorColor = 0;
    std::int32_t ShowMouseCursor = 0;
    std::int32_t FullRound = 0;
    ColorRef SolvingColor = 0;
    ColorRef BackgroundColor = 0;
    ColorRef TextNodeColor = 0;
    ColorRef VariablesColor = 0;
    ColorRef FunctionsColor = 0;
    ColorRef MeasuresColor = 0;
    std::int32_t NumberSpacesShow = 0;
    std::int32_t BinNumberSpacesCount = 0;
    std::int32_t OctNumberSpacesCount = 0;
    std::int32_t DecNumberSpacesCount = 0;
    std::int32_t HexNumberSpacesCount = 0;
    std::int32_t AutoAdvance = 0;
    std::vector<std::u16string> IncludeFiles;   // paths of include documents
    std::vector<std::int32_t> UseIncludeFiles;  // parallel: 1 used, 0 not
    std::int32_t BrowseFromDocumentsFolder = 0;
};

struct ResultTypeRecords {
    // The record, of the four, that holds `position` in the automatic
    // result's order (Real, Integer, Rational, Complex tried in turn); null
    // when none holds it.
    ResultTypeParamsHeader* GetParamsAtOrder(std::int32_t position);
    const ResultTypeParamsHeader* GetParamsAtOrder(std::int32_t position) const;
    // The records at positions a and b exchange their positions. A position no
    // record holds is left out: the other record still moves.
    void SwapOrderPos(std::int32_t a, std::int32_t b);

    bool operator==(const ResultTypeRecords&) const = default;

    RealResultTypeParams RealParams;
    IntegerResultTypeParams IntegerParams;
    RationalResultTypeParams RationalParams;
    ComplexResultTypeParams ComplexParams;
};

struct SettingsValues : SettingsOptions, ResultTypeRecords {
    bool operator==(const SettingsValues&) const = default;
};

}  // namespace tq
