#pragma once
// Every single-valued option the profile keeps: section, key, field, default
// and the check a stored value must pass. Loading and saving both go by this
// one list, so an option is named here once; the two lists (recent files and
// include files) and the values that are not options are the settings' own.

#include <cstddef>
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
// for a stored value outside low..high, which is the settings dialog's range
// where it has one.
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

// A flag: 0 or 1.
constexpr IntRule Flag(std::int32_t fallback) {
    return {fallback, 0, 1};
}
// A colour 0x00BBGGRR.
constexpr IntRule Colour(std::int32_t fallback) {
    return {fallback, 0, 0xFFFFFF};
}
// A place on the screen; -1 stands for none.
constexpr IntRule Coordinate(std::int32_t fallback) {
    return {fallback, -(1 << 16), 1 << 16};
}

// The longest path and the longest other text an option keeps; a longer
// stored one is taken for damage and gives the default.
inline constexpr std::size_t kLongestPath = 4096;
inline constexpr std::size_t kLongestName = 256;
// The lists' lengths: the recent files as many as the settings dialog offers
// (RecentFilesCount), the include files more than any user lists by hand.
inline constexpr std::int32_t kMostRecentFiles = 20;
inline constexpr std::int32_t kMostIncludeFiles = 1000;

// A text option with a fixed default.
struct TextRule {
    std::u16string_view fallback;
    std::size_t longest = kLongestName;
};

// The documents folder, whose default is the user's documents folder or, when
// there is none, the program's folder.
struct UsersDocumentsRule {
    std::size_t longest = kLongestPath;
};

// Calls visit(section, key, field, rule) for every option in the order they
// are saved. `Options` and `Records` are SettingsOptions and
// ResultTypeRecords, const when saving.
template <typename Options, typename Records, typename Visit>
void ForEachOption(Options& o, Records& r, Visit&& visit) {
    visit(kSystem, u"LoadAtWindowsStartup", o.LoadAtWindowsStartup, Flag(1));
    visit(kSystem, u"TrayIcon", o.TrayIcon, Flag(1));
    visit(kSystem, u"MinimizeToTray", o.MinimizeToTray, Flag(1));
    visit(kSystem, u"CheckForUpdates", o.CheckForUpdates, Flag(1));
    visit(kSystem, u"UpdateServer", o.UpdateServer, TextRule{u"", kLongestPath});
    // Stored as the 32 bits of a signed int; read back unsigned.
    visit(kSystem, u"LastUpdate", o.LastUpdate, Default(0));
    visit(kSystem, u"LoadLastDocument", o.LoadLastDocument, Flag(1));
    visit(kSystem, u"DocumentsFolder", o.DocumentsFolder, UsersDocumentsRule{});
    visit(kSystem, u"RecentFilesCount", o.RecentFilesCount, InRange(5, 1, kMostRecentFiles));

    visit(kInterface, u"BasicPanel", o.BasicPanel, Flag(1));
    visit(kInterface, u"MathPanel", o.MathPanel, Flag(1));
    visit(kInterface, u"LettersPanel", o.LettersPanel, Flag(0));
    visit(kInterface, u"TasksPanel", o.TasksPanel, Flag(1));
    visit(kInterface, u"SymbolsPanel", o.SymbolsPanel, Flag(1));
    visit(kInterface, u"UnitConversionPanel", o.UnitConversionPanel, Flag(1));
    visit(kInterface, u"UseSuggestWnd", o.UseSuggestWnd, Flag(1));
    visit(kInterface, u"ShowMainWnd", o.ShowMainWnd, Flag(1));
    visit(kInterface, u"ShowSingleFormulaWnd", o.ShowSingleFormulaWnd, Flag(0));
    visit(kInterface, u"SaveSingleFormula", o.SaveSingleFormula, Flag(1));
    visit(kInterface, u"LeftPosSingleFormula", o.LeftPosSingleFormula, Coordinate(-1));
    visit(kInterface, u"TopPosSingleFormula", o.TopPosSingleFormula, Coordinate(-1));

    visit(kStringFont, u"FontName", o.Format.FontName, TextRule{u"Times New Roman"});
    visit(kStringFont, u"Size", o.Format.Size, InRange(12, 1, 100));
    visit(kStringFont, u"SubSize", o.Format.SubSize, InRange(10, 1, 100));
    visit(kStringFont, u"SubSubSize", o.Format.SubSubSize, InRange(8, 1, 100));
    visit(kStringFont, u"Bold", o.Format.Bold, Flag(0));
    visit(kStringFont, u"Italic", o.Format.Italic, Flag(0));
    visit(kStringFont, u"Underline", o.Format.Underline, Flag(0));
    visit(kStringFont, u"TextColor", o.Format.TextColor, Colour(0xFF0000));
    visit(kStringFont, u"SolvingColor", o.SolvingColor, Colour(0x2068FF));
    visit(kStringFont, u"BackgroundColor", o.BackgroundColor, Colour(0xFFFFFF));
    visit(kStringFont, u"TextNodeColor", o.TextNodeColor, Colour(0x787878));
    visit(kStringFont, u"VariablesColor", o.VariablesColor, Colour(0x8B0000));
    visit(kStringFont, u"FunctionsColor", o.FunctionsColor, Colour(0x2068FF));
    visit(kStringFont, u"MeasuresColor", o.MeasuresColor, Colour(0x9300));
    visit(kStringFont, u"NumberSpacesShow", o.NumberSpacesShow, Flag(1));
    visit(kStringFont, u"BinNumberSpacesCount", o.BinNumberSpacesCount, InRange(4, 1, 100));
    visit(kStringFont, u"OctNumberSpacesCount", o.OctNumberSpacesCount, InRange(3, 1, 100));
    visit(kStringFont, u"DecNumberSpacesCount", o.DecNumberSpacesCount, InRange(3, 1, 100));
    visit(kStringFont, u"HexNumberSpacesCount", o.HexNumberSpacesCount, InRange(4, 1, 100));
    visit(kStringFont, u"NodeColor", o.NodeColor, Colour(0));

    visit(kCursor, u"CursorColor", o.CursorColor, Colour(0));
    visit(kCursor, u"MouseCursorColor", o.MouseCursorColor, Colour(0xC0C0C0));
    visit(kCursor, u"ShowMouseCursor", o.ShowMouseCursor, Flag(1));
    visit(kCursor, u"FullRound", o.FullRound, Flag(1));

    visit(kCalc, u"AutoCalc", o.AutoCalc, Flag(1));
    visit(kCalc, u"AutoCalcDelay", o.AutoCalcDelay, InRange(2000, 1, 60000));
    visit(kCalc, u"CalcUseResultToolTip", o.CalcUseResultToolTip, Flag(1));
    visit(kCalc, u"CalcResultToolTipDelay", o.CalcResultToolTipDelay, InRange(1000, 1, 100000));

    visit(kEqual, u"ShowError", o.ShowError, Flag(1));
    visit(kEqual, u"ErrorColor", o.ErrorColor, Colour(0xFF));
    visit(kResult, u"AutoAdvance", o.AutoAdvance, Flag(1));

    visit(kRealSection, u"AutoUse", r.RealParams.AutoUse, Flag(1));
    visit(kRealSection, u"OrderPos", r.RealParams.OrderPos, InRange(0, 0, 3));
    visit(kRealSection, u"Precision", r.RealParams.Precision, InRange(3, 1, 100));
    visit(kRealSection, u"ExpCount", r.RealParams.ExpCount, InRange(3, 1, 100));
    visit(kRealSection, u"AngleMeasure", r.RealParams.AngleMeasure, InRange(0, 0, 2));
    visit(kRealSection, u"ShowMeasure", r.RealParams.ShowMeasure, Flag(0));

    visit(kIntegerSection, u"AutoUse", r.IntegerParams.AutoUse, Flag(1));
    visit(kIntegerSection, u"OrderPos", r.IntegerParams.OrderPos, InRange(1, 0, 3));
    visit(kIntegerSection, u"Notation", r.IntegerParams.Notation, InRange(2, 0, 3));
    visit(kIntegerSection, u"ShowMeasure", r.IntegerParams.ShowMeasure, Flag(1));

    visit(kRationalSection, u"AutoUse", r.RationalParams.AutoUse, Flag(1));
    visit(kRationalSection, u"OrderPos", r.RationalParams.OrderPos, InRange(2, 0, 3));
    visit(kRationalSection, u"FractionType", r.RationalParams.FractionType, Flag(0));

    visit(kComplexSection, u"AutoUse", r.ComplexParams.AutoUse, Flag(1));
    visit(kComplexSection, u"OrderPos", r.ComplexParams.OrderPos, InRange(3, 0, 3));
    visit(kComplexSection, u"Precision", r.ComplexParams.Precision, InRange(3, 1, 100));
    visit(kComplexSection, u"ExpCount", r.ComplexParams.ExpCount, InRange(3, 1, 100));
    visit(kComplexSection, u"AngleMeasure", r.ComplexParams.AngleMeasure, InRange(0, 0, 2));
    visit(kComplexSection, u"ShowMeasure", r.ComplexParams.ShowMeasure, Flag(0));
    visit(kComplexSection, u"ResultsCount", r.ComplexParams.ResultsCount, InRange(10, 1, 100));
}

}  // namespace tq::options
