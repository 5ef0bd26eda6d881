/*
 * Moves the settings between the profile and this object, and derives the data folders from the
 * system's. Load reads the option table, repairs the result type records, then reads the lists and
 * sets the folders; Save writes the same table and lists and brings the autostart entry into line.
 * The records live in params_ behind paramsLock_ and are loaded and replaced as a whole, while
 * options and lists are used without that lock. Both include lists run in parallel, and
 * PairIncludeFiles restores their equal length before they are written or extended.
 */
#include "settings/CSettings.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/AutostartEntry.h"
#include "platform/Guid.h"
#include "platform/Profile.h"
#include "platform/SystemFolders.h"
#include "settings/OptionTable.h"
#include "settings/ShippedValues.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

using namespace options;

constexpr char kAutorunArgument[] = "/autorun";

// The prefix "File" and 3 give "File3". Digits and the minus sign are ASCII, so each widens to one
// UTF-16 unit.
std::u16string Numbered(std::u16string_view prefix, std::int32_t n) {
    std::u16string key(prefix);
    for (char c : std::to_string(n))
        key += static_cast<char16_t>(c);
    return key;
}

std::u16string ToText(const std::filesystem::path& path) {
    return Utf8ToUtf16(path.string());
}

// Whether `path` is `folder` or lies below it, comparing whole path elements
// after resolving "." and "..".
bool IsInsideFolder(std::u16string_view path, std::u16string_view folder) {
    // An empty folder has no element to compare and would match any path, so it is refused first.
    if (path.empty() || folder.empty())
        return false;
    // The comparison is on the text of the paths: the file need not exist, and links are not
    // followed.
    const auto p = std::filesystem::path(Utf16ToUtf8(path)).lexically_normal();
    const auto f = std::filesystem::path(Utf16ToUtf8(folder)).lexically_normal();
    auto pi = p.begin();
    // The folder "/a/tasks" does not hold "/a/tasks2/x": the elements "tasks" and "tasks2" differ,
    // where a plain prefix test would match.
    for (const auto& element : f) {
        if (element.empty())  // a trailing separator
            break;
        if (pi == p.end() || *pi != element)
            return false;
        ++pi;
    }
    return true;
}

// ManualCalc is only ever the negation of AutoCalc.
void FollowAutoCalc(SettingsOptions& options) {
    options.ManualCalc = options.AutoCalc ? 0 : 1;
}

void CopyOptions(const SettingsOptions& from, SettingsOptions& to) {
    // Assigns the options part alone; the result type records are copied apart from it, under
    // their lock.
    to = from;
    FollowAutoCalc(to);
}

// Reads each option of the table into its field.
class OptionReader {
public:
    explicit OptionReader(const Profile& profile) : profile_(profile) {}

    template <typename Number>
    void operator()(std::u16string_view section, std::u16string_view key, Number& field,
                    IntRule rule) const {
        const std::int32_t value = profile_.GetInt(section, key, rule.fallback);
        // A number out of range becomes the default and not the nearest limit: with a range of 0
        // to 3 and the default 1, a stored 9 gives 1.
        field = static_cast<Number>(value < rule.low || value > rule.high ? rule.fallback : value);
    }
    void operator()(std::u16string_view section, std::u16string_view key, std::u16string& field,
                    TextRule rule) const {
        field = Text(section, key, rule.fallback, rule.longest);
    }
    void operator()(std::u16string_view section, std::u16string_view key, std::u16string& field,
                    UsersDocumentsRule rule) const {
        // This default is found at run time: the documents folder, or the home folder when there
        // is none.
        const auto documents = DocumentsFolder();
        field = Text(section, key, ToText(documents ? *documents : HomeFolder()), rule.longest);
    }

private:
    std::u16string Text(std::u16string_view section, std::u16string_view key,
                        std::u16string_view fallback, std::size_t longest) const {
        std::u16string text = profile_.GetString(section, key, fallback);
        // A text over the limit is replaced as a whole and not cut. The length counts UTF-16
        // units.
        return text.size() <= longest ? text : std::u16string(fallback);
    }

    const Profile& profile_;
};

// The four result types' places in the automatic result's order, when they
// are not each of 0 to 3 once, are the default order.
void RepairOrder(ResultTypeRecords& records) {
    ResultTypeParamsHeader* const headers[] = {&records.RealParams, &records.IntegerParams,
                                               &records.RationalParams, &records.ComplexParams};
    // Each place sets one bit. Places 0, 1, 2, 3 give 0xF, while 0, 1, 1, 3 give 0xB and are
    // repaired; four headers reach 0xF only with no place repeated or above 3.
    unsigned taken = 0;
    for (const ResultTypeParamsHeader* header : headers)
        taken |= 1u << header->OrderPos;
    if (taken == 0xF)
        return;
    // The array's sequence is the default order: real 0, integer 1, rational 2, complex 3.
    std::int32_t position = 0;
    for (ResultTypeParamsHeader* header : headers)
        header->OrderPos = position++;
}

// A stored path of a list: empty (which ends the list) when it is too long.
std::u16string ListedPath(const Profile& profile, std::u16string_view section,
                          std::u16string_view key) {
    std::u16string path = profile.GetString(section, key);
    if (path.size() > kLongestPath)
        path.clear();
    return path;
}

// Writes each option of the table from its field.
class OptionWriter {
public:
    explicit OptionWriter(Profile& profile) : profile_(profile) {}

    template <typename Number>
    void operator()(std::u16string_view section, std::u16string_view key, const Number& field,
                    IntRule) const {
        // The rule is not applied on writing: a number out of range is stored as it is and gives
        // way to the default at the next load.
        profile_.WriteInt(section, key, static_cast<std::int32_t>(field));
    }
    template <typename Rule>
    void operator()(std::u16string_view section, std::u16string_view key,
                    const std::u16string& field, Rule) const {
        profile_.WriteString(section, key, field);
    }

private:
    Profile& profile_;
};

}  // namespace

CSettings::CSettings(Key) {
    BrowseFromDocumentsFolder = 1;
    Load();
}

void CSettings::Load() {
    auto profile = Profile::Application();

    // Read into a local copy that goes back once, after the repairs, so other threads do not see
    // records half loaded or without a usable type.
    ResultTypeRecords records = GetRecords();
    ForEachOption(*this, records, OptionReader(*profile));

    if (LoadAtWindowsStartup)
        TrayIcon = 1;
    // Runs after the table is read, so that ManualCalc follows the AutoCalc just loaded.
    FollowAutoCalc(*this);
    // The automatic result must always have a type to try.
    if (!records.RealParams.AutoUse && !records.IntegerParams.AutoUse &&
        !records.RationalParams.AutoUse && !records.ComplexParams.AutoUse)
        records.RealParams.AutoUse = 1;
    RepairOrder(records);
    SetRecords(records);

    ProgramId = profile->GetString(kSystem, u"ProgramId");
    if (ProgramId.empty() || ProgramId.size() > kLongestName) {
        // The new id is written at once and does not wait for Save, so it also lasts when the
        // settings are not saved in this run.
        ProgramId = NewGuidText();
        profile->WriteString(kSystem, u"ProgramId", ProgramId);
        // Unwritten, the id is new at the next start too: nothing is lost.
        profile->Flush();
    }

    RecentFiles.clear();
    // File keys count from 1, include keys from 0. Reading ends at the first gap: with File1 and
    // File3 stored, File1 alone is loaded.
    for (std::int32_t i = 1; i <= RecentFilesCount; ++i) {
        std::u16string file = ListedPath(*profile, kRecentFiles, Numbered(u"File", i));
        if (file.empty())
            break;
        RecentFiles.push_back(std::move(file));
    }

    // A profile that never had an include list is a first start's.
    const bool firstStart = !profile->HasKey(kIncludeFiles, u"IncludeFilesCount");
    std::int32_t includeCount = profile->GetInt(kIncludeFiles, u"IncludeFilesCount", 0);
    // Limits the stored count before it bounds both loops below.
    includeCount = std::clamp(includeCount, 0, kMostIncludeFiles);
    IncludeFiles.clear();
    UseIncludeFiles.clear();
    for (std::int32_t i = 0; i < includeCount; ++i) {
        std::u16string file = ListedPath(*profile, kIncludeFiles, Numbered(u"IncludeFileName", i));
        if (file.empty())
            break;
        IncludeFiles.push_back(std::move(file));
    }
    for (std::int32_t i = 0; i < includeCount; ++i) {
        // The fallback -1 marks a missing flag and ends the loop, as a stored -1 does.
        // PairIncludeFiles then gives the remaining paths the flag 1.
        std::int32_t flag = profile->GetInt(kUseIncludeFiles, Numbered(u"IncludeFileName", i), -1);
        if (flag == -1)
            break;
        flag = flag != 0 ? 1 : 0;
        UseIncludeFiles.push_back(flag);
    }
    PairIncludeFiles();
    if (firstStart)
        RegisterShippedValues(IncludeFiles, UseIncludeFiles);

    // The autostart entry, when the user has a place for one, tells whether
    // the program starts with the session.
    if (auto entry = AutostartEntry::ForUser())
        LoadAtWindowsStartup = entry->Exists() ? 1 : 0;

    std::u16string install = ToText(InstallFolder());
    if (install.empty() || install.back() != u'/')
        install += u'/';
    // Unlike the three folders below, InstallDir ends in a slash; IsInDataFolders relies on it
    // when it appends a folder's name.
    InstallDir = install;
    // The install folder may be read-only: the user's data and downloads
    // live in the user's data folder, the shipped files are read in place.
    std::u16string data = InstallDir;
    // Without a user data folder the three folders stay under the install folder.
    if (auto folder = UserProgramDataFolder()) {
        data = ToText(*folder);
        if (data.empty() || data.back() != u'/')
            data += u'/';
    }
    IncludeFolder = data + u"include";
    TasksFolder = data + u"tasks";
    ValuesFolder = data + u"values";
}

bool CSettings::Save() {
    // The result tells of the profile alone. The autostart entry is updated even when the profile
    // could not be written, and is left as it is when the program's own path is unknown.
    const bool saved = SaveOptions();
    if (auto entry = AutostartEntry::ForUser()) {
        if (!LoadAtWindowsStartup)
            entry->Remove();
        else if (auto program = ProgramFile(); !program.empty())
            entry->Write(program, kAutorunArgument);
    }
    return saved;
}

bool CSettings::SaveOptions() {
    auto profile = Profile::Application();
    const ResultTypeRecords records = GetRecords();
    // The table that drives Load drives this too, so an option added there is both read and
    // written.
    ForEachOption(std::as_const(*this), records, OptionWriter(*profile));
    WriteRecentFiles(*profile);
    WriteIncludeFiles(*profile);
    return profile->Flush();
}

void CSettings::WriteRecentFiles(Profile& profile) const {
    // The old keys must go first: a list cut from five files to three would otherwise leave File4
    // and File5, and the next load would read them back.
    profile.DeleteSection(kRecentFiles);
    for (std::size_t i = 0; i < RecentFiles.size(); ++i)
        profile.WriteString(kRecentFiles, Numbered(u"File", static_cast<std::int32_t>(i + 1)),
                            RecentFiles[i]);
}

void CSettings::WriteIncludeFiles(Profile& profile) {
    // Equal lengths let flag i in one section belong to path i in the other at the next load.
    PairIncludeFiles();
    profile.DeleteSection(kIncludeFiles);
    profile.WriteInt(kIncludeFiles, u"IncludeFilesCount",
                     static_cast<std::int32_t>(IncludeFiles.size()));
    for (std::size_t i = 0; i < IncludeFiles.size(); ++i)
        profile.WriteString(kIncludeFiles,
                            Numbered(u"IncludeFileName", static_cast<std::int32_t>(i)),
                            IncludeFiles[i]);
    profile.DeleteSection(kUseIncludeFiles);
    for (std::size_t i = 0; i < UseIncludeFiles.size(); ++i)
        profile.WriteInt(kUseIncludeFiles,
                         Numbered(u"IncludeFileName", static_cast<std::int32_t>(i)),
                         UseIncludeFiles[i]);
}

SettingsValues CSettings::GetValues() const {
    SettingsValues values;
    CopyOptions(*this, values);
    // The cast assigns the records part and leaves the options copied above untouched.
    static_cast<ResultTypeRecords&>(values) = GetRecords();
    return values;
}

void CSettings::SetValues(const SettingsValues& values) {
    // Changes the object alone; the profile gets the new values when the options are saved.
    CopyOptions(values, *this);
    SetRecords(values);
}

ResultTypeRecords CSettings::GetRecords() const {
    // The copy to return is made before the lock is released, so the caller can read it without
    // the lock.
    std::lock_guard lock(paramsLock_);
    return params_;
}

void CSettings::SetRecords(const ResultTypeRecords& records) {
    std::lock_guard lock(paramsLock_);
    params_ = records;
}

RealResultTypeParams CSettings::GetRealParams() const {
    return GetRecords().RealParams;
}

IntegerResultTypeParams CSettings::GetIntegerParams() const {
    return GetRecords().IntegerParams;
}

RationalResultTypeParams CSettings::GetRationalParams() const {
    return GetRecords().RationalParams;
}

ComplexResultTypeParams CSettings::GetComplexParams() const {
    return GetRecords().ComplexParams;
}

std::int32_t CSettings::GetResultTypeAtOrder(std::int32_t position) const {
    std::lock_guard lock(paramsLock_);
    const ResultTypeParamsHeader* record = params_.GetParamsAtOrder(position);
    // A position that no record holds answers with the complex type.
    return record ? record->Type : params_.ComplexParams.Type;
}

bool CSettings::IsResultTypeEnabled(std::int32_t type) const {
    std::lock_guard lock(paramsLock_);
    switch (type) {
        case RESULT_TYPE_REAL:
            return params_.RealParams.AutoUse != 0;
        case RESULT_TYPE_INTEGER:
            return params_.IntegerParams.AutoUse != 0;
        case RESULT_TYPE_RATIONAL:
            return params_.RationalParams.AutoUse != 0;
        case RESULT_TYPE_COMPLEX:
            return params_.ComplexParams.AutoUse != 0;
        default:
            return false;
    }
}

// Takes no lock here, since both calls take paramsLock_ themselves. In the default order with real
// and integer off and rational on, the result is 2; -1 means that no type is enabled.
std::int32_t CSettings::GetFirstEnabledOrderPos() const {
    for (std::int32_t position = 0; position < 4; ++position) {
        if (IsResultTypeEnabled(GetResultTypeAtOrder(position)))
            return position;
    }
    return -1;
}

void CSettings::GetNodeFont(FontDescription& font, ColorRef& textColor, ColorRef& nodeColor,
                            std::int32_t sizeLevel) const {
    // The face keeps its buffer: every node reloads its style at each size
    // change and copy.
    std::u16string face = std::move(font.face);
    // The assignment replaces the whole font, so the face is moved out before it and back after it
    // for SetFace to reuse.
    font = GetNodeFontStyle(sizeLevel);
    font.face = std::move(face);
    font.SetFace(Format.FontName);
    GetNodeColors(textColor, nodeColor);
}

// Leaves the face unset, which GetNodeFont adds. A size level other than 0 and 1 takes the second
// script size.
FontDescription CSettings::GetNodeFontStyle(std::int32_t sizeLevel) const {
    FontDescription font;
    font.pointSize = sizeLevel == 0   ? Format.Size
                     : sizeLevel == 1 ? Format.SubSize
                                      : Format.SubSubSize;
    font.weight = Format.Bold ? FontDescription::kBoldWeight : FontDescription::kNormalWeight;
    font.italic = Format.Italic != 0;
    font.underline = Format.Underline != 0;
    font.strikeOut = false;
    font.charset = Format.Charset;
    return font;
}

void CSettings::GetNodeColors(ColorRef& textColor, ColorRef& nodeColor) const {
    textColor = Format.TextColor;
    nodeColor = NodeColor;
}

std::int32_t CSettings::GetFontStyleBits() const {
    // Bold with underline gives 1 + 4 = 5.
    return (Format.Bold ? 1 : 0) | (Format.Italic ? 2 : 0) | (Format.Underline ? 4 : 0);
}

// Tests each user folder and the folder of the same name under InstallDir: for "/u/data/tasks" the
// part after the last slash is "tasks", so InstallDir + "tasks" is tested as well. An empty path
// is in none of them.
bool CSettings::IsInDataFolders(std::u16string_view path) const {
    // The install folder's shipped files are data too: a save there would
    // overwrite what the program ships.
    for (const std::u16string& folder : {IncludeFolder, TasksFolder, ValuesFolder})
        if (IsInsideFolder(path, folder) ||
            (!InstallDir.empty() &&
             IsInsideFolder(path, InstallDir + folder.substr(folder.rfind(u'/') + 1))))
            return true;
    return false;
}

bool CSettings::AddRecentFile(std::u16string_view path) {
    // The path may be a view of an entry of the list itself, which the erase
    // below moves or frees.
    std::u16string file(path);
    // A path already listed moves to the front: adding B to A, B, C gives B, A, C. The comparison
    // is exact, so another spelling of the same path is a new entry.
    auto same = std::find(RecentFiles.begin(), RecentFiles.end(), file);
    if (same != RecentFiles.end())
        RecentFiles.erase(same);
    RecentFiles.insert(RecentFiles.begin(), std::move(file));
    // A limit of 0 or less empties the list, the new path included.
    const std::size_t limit = RecentFilesCount > 0 ? static_cast<std::size_t>(RecentFilesCount) : 0;
    if (RecentFiles.size() > limit)
        RecentFiles.resize(limit);
    auto profile = Profile::Application();
    // Writes the recent files alone; other changed settings wait for a save.
    WriteRecentFiles(*profile);
    return profile->Flush();
}

bool CSettings::InsertIncludeFile(std::u16string_view path, std::int32_t index) {
    // A file outside the values folder is not added, and true tells the caller that no write
    // failed.
    if (!IsInsideFolder(path, ValuesFolder))
        return true;
    // Must come before the insertions: `at` is measured on IncludeFiles and has to be a valid
    // place in UseIncludeFiles too.
    PairIncludeFiles();
    // A negative index inserts at the front, and one past the end appends.
    const auto at = static_cast<std::ptrdiff_t>(
        std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(IncludeFiles.size())));
    IncludeFiles.insert(IncludeFiles.begin() + at, std::u16string(path));
    UseIncludeFiles.insert(UseIncludeFiles.begin() + at, 1);
    auto profile = Profile::Application();
    WriteIncludeFiles(*profile);
    return profile->Flush();
}

void CSettings::PairIncludeFiles() {
    // Missing flags become 1 and surplus ones are dropped: three paths with the single flag 0 get
    // 0, 1, 1.
    UseIncludeFiles.resize(IncludeFiles.size(), 1);
}

}  // namespace tq
