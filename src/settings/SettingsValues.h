#pragma once
// The copy of the user-editable options that the settings dialog works on; it
// goes back to the settings as a whole when the dialog is confirmed.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ColorRef.h"
#include "settings/CFormulaNodeFormatInfo.h"
#include "settings/ResultTypeParams.h"

namespace tq {

class SettingsValues {
public:
    // The settings' starting values before anything is loaded: the default
    // font, default records, empty lists and 0 everywhere else.
    SettingsValues();

    // The record, of the four, that holds `position` in the automatic
    // result's order (Real, Integer, Rational, Complex tried in turn); null
    // when none holds it.
    ResultTypeParamsHeader* GetParamsAtOrder(std::int32_t position);
    // The records at positions a and b exchange their positions. A position no
    // record holds is left out: the other record still moves.
    void SwapOrderPos(std::int32_t a, std::int32_t b);

    bool operator==(const SettingsValues&) const = default;

    CFormulaNodeFormatInfo Format;
    ColorRef NodeColor = 0;
    std::int32_t LoadAtWindowsStartup = 0;
    std::int32_t TrayIcon = 0;
    std::int32_t MinimizeToTray = 0;
    std::int32_t CheckForUpdates = 0;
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
    std::int32_t AutoCalc = 0;
    std::int32_t AutoCalcDelay = 0;  // milliseconds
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
    RealResultTypeParams RealParams;
    IntegerResultTypeParams IntegerParams;
    RationalResultTypeParams RationalParams;
    ComplexResultTypeParams ComplexParams;
    std::vector<std::u16string> IncludeFiles;   // paths of include documents
    std::vector<std::int32_t> UseIncludeFiles;  // parallel: 1 used, 0 not
    std::int32_t BrowseFromDocumentsFolder = 0;
};

}  // namespace tq
