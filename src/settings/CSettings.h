#pragma once
// Every user option of the program, loaded from the options profile with its
// default and range check when the process-wide instance is made, and written
// back when the settings dialog takes new values, when a stored list changes
// and when the last holder releases it. Also holds what is not in the profile:
// the install folder with its three data folders and the program's id.
//
// GUI-thread code reads and writes the public fields directly. The engine
// worker reads AutoCalc, AutoCalcDelay and the result-type records while the
// GUI thread may change them: those are atomic or behind their own lock.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/ColorRef.h"
#include "platform/FontDescription.h"
#include "platform/InstanceRef.h"
#include "platform/SharedInstance.h"
#include "settings/ResultTypeParams.h"
#include "settings/SettingsValues.h"

namespace tq {

class Profile;

class CSettings : public SharedInstance<CSettings>, public SettingsOptions {
public:
    // Starts from the values of a fresh SettingsValues, with
    // BrowseFromDocumentsFolder set, and loads.
    explicit CSettings(Key);
    virtual ~CSettings() = default;

    void Load();
    // Writes every option to the profile and updates the autostart entry;
    // false when the profile could not be written.
    bool Save();
    // Writes every option and list to the profile, at once; false when the
    // file could not be written.
    bool SaveOptions();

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
    // Whether the record of a type code 2 to 5 is enabled (its AutoUse);
    // false for any other code.
    bool IsResultTypeEnabled(std::int32_t type) const;
    // The first position 0 to 3 whose type is enabled; -1 when none is.
    std::int32_t GetFirstEnabledOrderPos() const;

    // The formula font of size level 0 (Size), 1 (SubSize) or any other
    // (SubSubSize), with the text and node colours.
    void GetNodeFont(FontDescription& font, ColorRef& textColor, ColorRef& nodeColor,
                     std::int32_t sizeLevel) const;
    // The same font without its face (left empty), so that a font kept can
    // be compared without a copy of the name, and the colours alone.
    FontDescription GetNodeFontStyle(std::int32_t sizeLevel) const;
    void GetNodeColors(ColorRef& textColor, ColorRef& nodeColor) const;
    // Bold 1, italic 2, underline 4.
    std::int32_t GetFontStyleBits() const;

    // True when the path lies in the include, tasks or values folder, the
    // user's or the install folder's.
    bool IsInDataFolders(std::u16string_view path) const;
    // Puts the path at the front of the recent files, without a duplicate
    // (exact comparison), keeping at most RecentFilesCount of them; the
    // profile's list follows at once; false when the profile could not be
    // written.
    bool AddRecentFile(std::u16string_view path);
    // Registers a file of the values folder as a used include file at
    // `index` (clamped to the list), in the profile at once; any other path
    // is ignored. False when the profile could not be written.
    bool InsertIncludeFile(std::u16string_view path, std::int32_t index);

    std::u16string ProgramId;
    std::u16string InstallDir;  // ends with a separator
    std::u16string IncludeFolder;
    std::u16string TasksFolder;
    std::u16string ValuesFolder;

private:
    friend SharedInstance<CSettings>;
    void OnLastRelease() { Save(); }

    ResultTypeRecords GetRecords() const;
    void SetRecords(const ResultTypeRecords& records);
    void WriteRecentFiles(Profile& profile) const;
    void WriteIncludeFiles(Profile& profile);
    // A flag missing from the use list means the include file is in use;
    // flags beyond the file list belong to no file.
    void PairIncludeFiles();

    // A leaf lock: nothing else is taken while it is held.
    mutable std::mutex paramsLock_;
    ResultTypeRecords params_;
};

using SettingsRef = InstanceRef<CSettings>;

}  // namespace tq
