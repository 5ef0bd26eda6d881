#pragma once
// Every single-valued option the profile keeps: section, key, field, default
// and the check a stored value must pass. Loading and saving both go by this
// one list, so an option is named here once; the two lists (recent files and
// include files) and the values that are not options are the settings' own.

#include <cstdint>
#include <limits>
#include <string_view>

namespace tq::options {

inline constexpr char16_t kSystem[] = u"System";
inline constexpr char16_t kRecentFiles[] = u"RecentFiles";
inline constexpr char16_t kInterface[] = u"Interface";
inline constexpr char16_t kStringFont[] = u"StringFont";
inline constexpr char16_t kCursor[] = u"Cursor";
inline constexpr char16_t kCalc[] = u"Calc";
inline constexpr char16_t kEqual[] = u"Equal";
inline constexpr char16_t kResult[] = u"Result";
inline constexpr char16_t kRealSection[] = u"ExpResultType";
inline constexpr char16_t kIntegerSection[] = u"IntResultType";
inline constexpr char16_t kRationalSection[] = u"FractResultType";
inline constexpr char16_t kComplexSection[] = u"ExpComplexResultType";
inline constexpr char16_t kIncludeFiles[] = u"IncludeFiles";
inline constexpr char16_t kUseIncludeFiles[] = u"UseIncludeFiles";

// An integer or colour option: the default stands in for a missing value and
// for a stored value outside low..high.
struct IntRule {
    std::int32_t fallback;
    std::int32_t low = std::numeric_limits<std::int32_t>::min();
    std::int32_t high = std::numeric_limits<std::int32_t>::max();
};

constexpr IntRule Default(std::int32_t fallback) {
    return {fallback};
}
constexpr IntRule InRange(std::int32_t fallback, std::int32_t low, std::int32_t high) {
    return {fallback, low, high};
}
// Only values above `high` are replaced.
constexpr IntRule AtMost(std::int32_t fallback, std::int32_t high) {
    return {fallback, std::numeric_limits<std::int32_t>::min(), high};
}

// A text option with a fixed default.
struct TextRule {
    std::u16string_view fallback;
};

// The documents folder, whose default is the user's documents folder or, when
// there is none, the program's folder.
struct UsersDocumentsRule {};

// Calls visit(section, key, field, rule) for every option in the order they
// are saved. `Options` and `Records` are SettingsOptions and
// ResultTypeRecords, const when saving.
template <typename Options, typename Records, typename Visit>
void ForEachOption(Options& o, Records& r, Visit&& visit) {
    visit(kSystem, u"LoadAtWindowsStartup", o.LoadAtWindowsStartup, Default(1));
    visit(kSystem, u"TrayIcon", o.TrayIcon, Default(1));
    visit(kSystem, u"MinimizeToTray", o.MinimizeToTray, Default(1));
    visit(kSystem, u"CheckForUpdates", o.CheckForUpdates, Default(1));
    visit(kSystem, u"UpdateServer", o.UpdateServer, TextRule{u""});
    // Stored as the 32 bits of a signed int; read back unsigned.
    visit(kSystem, u"LastUpdate", o.LastUpdate, Default(0));
    visit(kSystem, u"LoadLastDocument", o.LoadLastDocument, Default(1));
    visit(kSystem, u"DocumentsFolder", o.DocumentsFolder, UsersDocumentsRule{});
    visit(kSystem, u"RecentFilesCount", o.RecentFilesCount, Default(5));

    visit(kInterface, u"BasicPanel", o.BasicPanel, Default(1));
    visit(kInterface, u"MathPanel", o.MathPanel, Default(1));
    visit(kInterface, u"LettersPanel", o.LettersPanel, Default(0));
    visit(kInterface, u"TasksPanel", o.TasksPanel, Default(1));
    visit(kInterface, u"SymbolsPanel", o.SymbolsPanel, Default(1));
    visit(kInterface, u"UnitConversionPanel", o.UnitConversionPanel, Default(1));
    visit(kInterface, u"UseSuggestWnd", o.UseSuggestWnd, Default(1));
    visit(kInterface, u"ShowMainWnd", o.ShowMainWnd, Default(1));
    visit(kInterface, u"ShowSingleFormulaWnd", o.ShowSingleFormulaWnd, Default(0));
    visit(kInterface, u"SaveSingleFormula", o.SaveSingleFormula, Default(1));
    visit(kInterface, u"LeftPosSingleFormula", o.LeftPosSingleFormula, Default(-1));
    visit(kInterface, u"TopPosSingleFormula", o.TopPosSingleFormula, Default(-1));

    visit(kStringFont, u"FontName", o.Format.FontName, TextRule{u"Times New Roman"});
    visit(kStringFont, u"Size", o.Format.Size, InRange(12, 1, 100));
    visit(kStringFont, u"SubSize", o.Format.SubSize, InRange(10, 1, 100));
    visit(kStringFont, u"SubSubSize", o.Format.SubSubSize, InRange(8, 1, 100));
    visit(kStringFont, u"Bold", o.Format.Bold, Default(0));
    visit(kStringFont, u"Italic", o.Format.Italic, Default(0));
    visit(kStringFont, u"Underline", o.Format.Underline, Default(0));
    visit(kStringFont, u"TextColor", o.Format.TextColor, Default(0xFF0000));
    visit(kStringFont, u"SolvingColor", o.SolvingColor, Default(0x2068FF));
    visit(kStringFont, u"BackgroundColor", o.BackgroundColor, Default(0xFFFFFF));
    visit(kStringFont, u"TextNodeColor", o.TextNodeColor, Default(0x787878));
    visit(kStringFont, u"VariablesColor", o.VariablesColor, Default(0x8B0000));
    visit(kStringFont, u"FunctionsColor", o.FunctionsColor, Default(0x2068FF));
    visit(kStringFont, u"MeasuresColor", o.MeasuresColor, Default(0x9300));
    visit(kStringFont, u"NumberSpacesShow", o.NumberSpacesShow, Default(1));
    visit(kStringFont, u"BinNumberSpacesCount", o.BinNumberSpacesCount, AtMost(4, 100));
    visit(kStringFont, u"OctNumberSpacesCount", o.OctNumberSpacesCount, AtMost(3, 100));
    visit(kStringFont, u"DecNumberSpacesCount", o.DecNumberSpacesCount, AtMost(3, 100));
    visit(kStringFont, u"HexNumberSpacesCount", o.HexNumberSpacesCount, AtMost(4, 100));
    visit(kStringFont, u"NodeColor", o.NodeColor, Default(0));

    visit(kCursor, u"CursorColor", o.CursorColor, Default(0));
    visit(kCursor, u"MouseCursorColor", o.MouseCursorColor, Default(0xC0C0C0));
    visit(kCursor, u"ShowMouseCursor", o.ShowMouseCursor, Default(1));
    visit(kCursor, u"FullRound", o.FullRound, Default(1));

    visit(kCalc, u"AutoCalc", o.AutoCalc, Default(1));
    visit(kCalc, u"AutoCalcDelay", o.AutoCalcDelay, InRange(2000, 1, 60000));
    visit(kCalc, u"CalcUseResultToolTip", o.CalcUseResultToolTip, Default(1));
    visit(kCalc, u"CalcResultToolTipDelay", o.CalcResultToolTipDelay, InRange(1000, 1, 100000));

    visit(kEqual, u"ShowError", o.ShowError, Default(1));
    visit(kEqual, u"ErrorColor", o.ErrorColor, Default(0xFF));
    visit(kResult, u"AutoAdvance", o.AutoAdvance, Default(1));

    visit(kRealSection, u"AutoUse", r.RealParams.AutoUse, Default(1));
    visit(kRealSection, u"OrderPos", r.RealParams.OrderPos, Default(0));
    visit(kRealSection, u"Precision", r.RealParams.Precision, InRange(3, 1, 100));
    visit(kRealSection, u"ExpCount", r.RealParams.ExpCount, InRange(3, 1, 100));
    visit(kRealSection, u"AngleMeasure", r.RealParams.AngleMeasure, Default(0));
    visit(kRealSection, u"ShowMeasure", r.RealParams.ShowMeasure, Default(0));

    visit(kIntegerSection, u"AutoUse", r.IntegerParams.AutoUse, Default(1));
    visit(kIntegerSection, u"OrderPos", r.IntegerParams.OrderPos, Default(1));
    visit(kIntegerSection, u"Notation", r.IntegerParams.Notation, Default(2));
    visit(kIntegerSection, u"ShowMeasure", r.IntegerParams.ShowMeasure, Default(1));

    visit(kRationalSection, u"AutoUse", r.RationalParams.AutoUse, Default(1));
    visit(kRationalSection, u"OrderPos", r.RationalParams.OrderPos, Default(2));
    visit(kRationalSection, u"FractionType", r.RationalParams.FractionType, Default(0));

    visit(kComplexSection, u"AutoUse", r.ComplexParams.AutoUse, Default(1));
    visit(kComplexSection, u"OrderPos", r.ComplexParams.OrderPos, Default(3));
    visit(kComplexSection, u"Precision", r.ComplexParams.Precision, InRange(3, 1, 100));
    visit(kComplexSection, u"ExpCount", r.ComplexParams.ExpCount, InRange(3, 1, 100));
    visit(kComplexSection, u"AngleMeasure", r.ComplexParams.AngleMeasure, Default(0));
    visit(kComplexSection, u"ShowMeasure", r.ComplexParams.ShowMeasure, Default(0));
    visit(kComplexSection, u"ResultsCount", r.ComplexParams.ResultsCount, InRange(10, 1, 100));
}

}  // namespace tq::options
