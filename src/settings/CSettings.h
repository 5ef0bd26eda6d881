#pragma once
// Every user option of the program, loaded from the options profile with its
// default and range check when the process-wide instance is made, and written
// back when the last holder releases it. Also holds what is not in the profile:
// the install folder with its three data folders and the program's id.
//
// GUI-thread code reads and writes the public fields directly. The engine
// worker reads AutoCalc, AutoCalcDelay and the result-type records while the
// GUI thread may change them: those are atomic or behind their own lock.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ColorRef.h"
#include "platform/FontDescription.h"
#include "platform/InstanceRef.h"
#include "settings/CFormulaNodeFormatInfo.h"
#include "settings/ResultTypeParams.h"
#include "settings/SettingsValues.h"

namespace tq {

class CSettings {
public:
    // The instance, made and loaded on first use; adds a reference.
    static CSettings* GetInstance();
    // Drops a reference; the last one saves and destroys the instance.
    void Release();

    CSettings(const CSettings&) = delete;
    CSettings& operator=(const CSettings&) = delete;
    // Saves every option.
    virtual ~CSettings();

    void Load();
    // Writes every option to the profile and updates the autostart entry.
    void Save();

    SettingsValues GetValues() const;
    // Takes every field; ManualCalc follows AutoCalc, whatever the copy holds.
    void SetValues(const SettingsValues& values);

    RealResultTypeParams GetRealParams() const;
    IntegerResultTypeParams GetIntegerParams() const;
    RationalResultTypeParams GetRationalParams() const;
    ComplexResultTypeParams GetComplexParams() const;

    // The type code at a position of the automatic result's order; Complex
    // when neither Real, Integer nor Rational holds it.
    std::int32_t GetResultTypeAtOrder(std::int32_t position) const;
    // AutoUse of the record of a type code 2 to 5; 0 for any other code.
    std::int32_t IsResultTypeEnabled(std::int32_t type) const;
    // The first position 0 to 3 whose type is enabled; -1 when none is.
    std::int32_t GetFirstEnabledOrderPos() const;

    // The formula font of size level 0 (Size), 1 (SubSize) or any other
    // (SubSubSize), with the text and node colours.
    void GetNodeFont(FontDescription& font, ColorRef& textColor, ColorRef& nodeColor,
                     std::int32_t sizeLevel) const;
    // Bold 1, italic 2, underline 4.
    std::int32_t GetFontStyleBits() const;

    // True when the path lies in the include, tasks or values folder.
    bool IsInDataFolders(std::u16string_view path) const;
    // Puts the path at the front of the recent files, without a duplicate
    // (exact comparison), keeping at most RecentFilesCount of them.
    void AddRecentFile(std::u16string_view path);
    // Registers a file of the values folder as a used include file at
    // `index` (clamped to the list); any other path is ignored.
    void InsertIncludeFile(std::u16string_view path, std::int32_t index);

    CFormulaNodeFormatInfo Format;
    ColorRef NodeColor = 0;
    std::int32_t LoadAtWindowsStartup = 0;
    std::int32_t TrayIcon = 0;
    std::int32_t MinimizeToTray = 0;
    std::int32_t CheckForUpdates = 0;
    std::int32_t LoadLastDocument = 0;
    std::u16string DocumentsFolder;
    std::int32_t RecentFilesCount = 0;
    std::u16string ProgramId;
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
    std::atomic<std::int32_t> AutoCalc{0};
    std::atomic<std::int32_t> AutoCalcDelay{0};  // milliseconds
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
    std::int32_t CalcUseResultToolTip = 0;
    std::int32_t CalcResultToolTipDelay = 0;  // milliseconds
    std::vector<std::u16string> IncludeFiles;
    std::vector<std::int32_t> UseIncludeFiles;  // parallel to IncludeFiles: 1 used, 0 not
    std::int32_t BrowseFromDocumentsFolder = 1;
    std::u16string InstallDir;  // ends with a separator
    std::u16string IncludeFolder;
    std::u16string TasksFolder;
    std::u16string ValuesFolder;

private:
    struct Key {
        explicit Key() = default;
    };
    friend struct SettingsSlot;

public:
    explicit CSettings(Key);

private:
    // A flag missing from the use list means the include file is in use;
    // flags beyond the file list belong to no file.
    void PairIncludeFiles();

    std::int32_t refCount_ = 0;
    // Cleared when the process ends with the instance still held: the profile
    // may be gone by then.
    bool saveOnDestroy_ = true;

    mutable std::mutex paramsLock_;
    RealResultTypeParams realParams_;
    IntegerResultTypeParams integerParams_;
    RationalResultTypeParams rationalParams_;
    ComplexResultTypeParams complexParams_;
};

using SettingsRef = InstanceRef<CSettings>;

}  // namespace tq
