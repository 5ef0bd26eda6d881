#include "settings/CSettings.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/AutostartEntry.h"
#include "platform/Guid.h"
#include "platform/Profile.h"
#include "platform/ResourceLibrary.h"
#include "platform/SystemFolders.h"
#include "text/StringHelpers.h"

namespace tq {

struct SettingsSlot {
    std::mutex mutex;
    std::unique_ptr<CSettings> instance;

    static SettingsSlot& Get() {
        static SettingsSlot slot;
        return slot;
    }
    ~SettingsSlot() {
        if (instance)
            instance->saveOnDestroy_ = false;
    }
};

namespace {

constexpr char16_t kSystem[] = u"System";
constexpr char16_t kRecentFiles[] = u"RecentFiles";
constexpr char16_t kInterface[] = u"Interface";
constexpr char16_t kStringFont[] = u"StringFont";
constexpr char16_t kCursor[] = u"Cursor";
constexpr char16_t kCalc[] = u"Calc";
constexpr char16_t kEqual[] = u"Equal";
constexpr char16_t kResult[] = u"Result";
constexpr char16_t kRealSection[] = u"ExpResultType";
constexpr char16_t kIntegerSection[] = u"IntResultType";
constexpr char16_t kRationalSection[] = u"FractResultType";
constexpr char16_t kComplexSection[] = u"ExpComplexResultType";
constexpr char16_t kIncludeFiles[] = u"IncludeFiles";
constexpr char16_t kUseIncludeFiles[] = u"UseIncludeFiles";

constexpr char kAutorunArgument[] = "/autorun";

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
    if (path.empty() || folder.empty())
        return false;
    const auto p = std::filesystem::path(Utf16ToUtf8(path)).lexically_normal();
    const auto f = std::filesystem::path(Utf16ToUtf8(folder)).lexically_normal();
    auto pi = p.begin();
    for (const auto& element : f) {
        if (element.empty())  // a trailing separator
            break;
        if (pi == p.end() || *pi != element)
            return false;
        ++pi;
    }
    return true;
}

// Reads of one section with the checks the options need.
class SectionReader {
public:
    SectionReader(const Profile& profile, std::u16string_view section)
        : profile_(profile), section_(section) {}

    std::int32_t Int(std::u16string_view key, std::int32_t fallback) const {
        return profile_.GetInt(section_, key, fallback);
    }
    ColorRef Colour(std::u16string_view key, ColorRef fallback) const {
        return static_cast<ColorRef>(Int(key, static_cast<std::int32_t>(fallback)));
    }
    // A value outside low..high takes the default.
    std::int32_t Ranged(std::u16string_view key, std::int32_t fallback, std::int32_t low,
                        std::int32_t high) const {
        std::int32_t value = Int(key, fallback);
        return value < low || value > high ? fallback : value;
    }
    // Only a value above 100 takes the default.
    std::int32_t AtMost100(std::u16string_view key, std::int32_t fallback) const {
        std::int32_t value = Int(key, fallback);
        return value > 100 ? fallback : value;
    }
    std::u16string Text(std::u16string_view key, std::u16string_view fallback = {}) const {
        return profile_.GetString(section_, key, fallback);
    }

private:
    const Profile& profile_;
    std::u16string_view section_;
};

class SectionWriter {
public:
    SectionWriter(Profile& profile, std::u16string_view section)
        : profile_(profile), section_(section) {}

    void Int(std::u16string_view key, std::int32_t value) const {
        profile_.WriteInt(section_, key, value);
    }
    void Colour(std::u16string_view key, ColorRef value) const {
        Int(key, static_cast<std::int32_t>(value));
    }
    void Text(std::u16string_view key, std::u16string_view value) const {
        profile_.WriteString(section_, key, value);
    }

private:
    Profile& profile_;
    std::u16string_view section_;
};

// The fields that SettingsValues and CSettings share, apart from the
// result-type records.
template <typename From, typename To>
void CopyOptions(const From& from, To& to) {
    to.Format = from.Format;
    to.NodeColor = from.NodeColor;
    to.LoadAtWindowsStartup = from.LoadAtWindowsStartup;
    to.TrayIcon = from.TrayIcon;
    to.MinimizeToTray = from.MinimizeToTray;
    to.CheckForUpdates = from.CheckForUpdates;
    to.LoadLastDocument = from.LoadLastDocument;
    to.DocumentsFolder = from.DocumentsFolder;
    to.RecentFilesCount = from.RecentFilesCount;
    to.RecentFiles = from.RecentFiles;
    to.BasicPanel = from.BasicPanel;
    to.MathPanel = from.MathPanel;
    to.LettersPanel = from.LettersPanel;
    to.TasksPanel = from.TasksPanel;
    to.SymbolsPanel = from.SymbolsPanel;
    to.UnitConversionPanel = from.UnitConversionPanel;
    to.UseSuggestWnd = from.UseSuggestWnd;
    to.ShowMainWnd = from.ShowMainWnd;
    to.ShowSingleFormulaWnd = from.ShowSingleFormulaWnd;
    to.SaveSingleFormula = from.SaveSingleFormula;
    to.LeftPosSingleFormula = from.LeftPosSingleFormula;
    to.TopPosSingleFormula = from.TopPosSingleFormula;
    to.AutoCalc = static_cast<std::int32_t>(from.AutoCalc);
    to.ManualCalc = to.AutoCalc ? 0 : 1;
    to.AutoCalcDelay = static_cast<std::int32_t>(from.AutoCalcDelay);
    to.CalcUseResultToolTip = from.CalcUseResultToolTip;
    to.CalcResultToolTipDelay = from.CalcResultToolTipDelay;
    to.ShowError = from.ShowError;
    to.ErrorColor = from.ErrorColor;
    to.CursorColor = from.CursorColor;
    to.MouseCursorColor = from.MouseCursorColor;
    to.ShowMouseCursor = from.ShowMouseCursor;
    to.FullRound = from.FullRound;
    to.SolvingColor = from.SolvingColor;
    to.BackgroundColor = from.BackgroundColor;
    to.TextNodeColor = from.TextNodeColor;
    to.VariablesColor = from.VariablesColor;
    to.FunctionsColor = from.FunctionsColor;
    to.MeasuresColor = from.MeasuresColor;
    to.NumberSpacesShow = from.NumberSpacesShow;
    to.BinNumberSpacesCount = from.BinNumberSpacesCount;
    to.OctNumberSpacesCount = from.OctNumberSpacesCount;
    to.DecNumberSpacesCount = from.DecNumberSpacesCount;
    to.HexNumberSpacesCount = from.HexNumberSpacesCount;
    to.AutoAdvance = from.AutoAdvance;
    to.IncludeFiles = from.IncludeFiles;
    to.UseIncludeFiles = from.UseIncludeFiles;
    to.BrowseFromDocumentsFolder = from.BrowseFromDocumentsFolder;
}

}  // namespace

CSettings* CSettings::GetInstance() {
    auto& slot = SettingsSlot::Get();
    std::lock_guard lock(slot.mutex);
    if (!slot.instance)
        slot.instance = std::make_unique<CSettings>(Key{});
    ++slot.instance->refCount_;
    return slot.instance.get();
}

void CSettings::Release() {
    auto& slot = SettingsSlot::Get();
    std::lock_guard lock(slot.mutex);
    if (--refCount_ <= 0 && slot.instance.get() == this)
        slot.instance.reset();
}

CSettings::CSettings(Key) : Format(SettingsValues().Format) {
    CopyOptions(SettingsValues(), *this);
    BrowseFromDocumentsFolder = 1;
    Load();
}

CSettings::~CSettings() {
    if (saveOnDestroy_)
        Save();
}

void CSettings::Load() {
    auto profile = Profile::Application();
    const std::filesystem::path programFolder = ResourceLibrary::ProgramFolder();

    {
        SectionReader system(*profile, kSystem);
        LoadAtWindowsStartup = system.Int(u"LoadAtWindowsStartup", 1);
        TrayIcon = system.Int(u"TrayIcon", 1);
        MinimizeToTray = system.Int(u"MinimizeToTray", 1);
        if (LoadAtWindowsStartup)
            TrayIcon = 1;
        LoadLastDocument = system.Int(u"LoadLastDocument", 1);
        RecentFilesCount = system.Int(u"RecentFilesCount", 5);
        CheckForUpdates = system.Int(u"CheckForUpdates", 1);
        ProgramId = system.Text(u"ProgramId");
        if (ProgramId.empty()) {
            ProgramId = NewGuidText();
            profile->WriteString(kSystem, u"ProgramId", ProgramId);
            profile->Flush();
        }
        auto documents = tq::DocumentsFolder();
        DocumentsFolder =
            system.Text(u"DocumentsFolder", ToText(documents ? *documents : programFolder));
    }
    {
        SectionReader recent(*profile, kRecentFiles);
        RecentFiles.clear();
        for (std::int32_t i = 1; i <= RecentFilesCount; ++i) {
            std::u16string file = recent.Text(Numbered(u"File", i));
            if (file.empty())
                break;
            RecentFiles.push_back(std::move(file));
        }
    }
    {
        SectionReader ui(*profile, kInterface);
        BasicPanel = ui.Int(u"BasicPanel", 1);
        MathPanel = ui.Int(u"MathPanel", 1);
        LettersPanel = ui.Int(u"LettersPanel", 0);
        TasksPanel = ui.Int(u"TasksPanel", 1);
        SymbolsPanel = ui.Int(u"SymbolsPanel", 1);
        UnitConversionPanel = ui.Int(u"UnitConversionPanel", 1);
        UseSuggestWnd = ui.Int(u"UseSuggestWnd", 1);
        ShowMainWnd = ui.Int(u"ShowMainWnd", 1);
        ShowSingleFormulaWnd = ui.Int(u"ShowSingleFormulaWnd", 0);
        SaveSingleFormula = ui.Int(u"SaveSingleFormula", 1);
        LeftPosSingleFormula = ui.Int(u"LeftPosSingleFormula", -1);
        TopPosSingleFormula = ui.Int(u"TopPosSingleFormula", -1);
    }
    {
        SectionReader font(*profile, kStringFont);
        Format.FontName = font.Text(u"FontName", u"Times New Roman");
        Format.Size = font.Ranged(u"Size", 12, 1, 100);
        Format.SubSize = font.Ranged(u"SubSize", 10, 1, 100);
        Format.SubSubSize = font.Ranged(u"SubSubSize", 8, 1, 100);
        Format.Bold = font.Int(u"Bold", 0);
        Format.Italic = font.Int(u"Italic", 0);
        Format.Underline = font.Int(u"Underline", 0);
        Format.TextColor = font.Colour(u"TextColor", 0xFF0000);
        SolvingColor = font.Colour(u"SolvingColor", 0x2068FF);
        BackgroundColor = font.Colour(u"BackgroundColor", 0xFFFFFF);
        TextNodeColor = font.Colour(u"TextNodeColor", 0x787878);
        VariablesColor = font.Colour(u"VariablesColor", 0x8B0000);
        FunctionsColor = font.Colour(u"FunctionsColor", 0x2068FF);
        MeasuresColor = font.Colour(u"MeasuresColor", 0x9300);
        NumberSpacesShow = font.Int(u"NumberSpacesShow", 1);
        BinNumberSpacesCount = font.AtMost100(u"BinNumberSpacesCount", 4);
        OctNumberSpacesCount = font.AtMost100(u"OctNumberSpacesCount", 3);
        DecNumberSpacesCount = font.AtMost100(u"DecNumberSpacesCount", 3);
        HexNumberSpacesCount = font.AtMost100(u"HexNumberSpacesCount", 4);
        NodeColor = font.Colour(u"NodeColor", 0);
    }
    {
        SectionReader cursor(*profile, kCursor);
        CursorColor = cursor.Colour(u"CursorColor", 0);
        MouseCursorColor = cursor.Colour(u"MouseCursorColor", 0xC0C0C0);
        ShowMouseCursor = cursor.Int(u"ShowMouseCursor", 1);
        FullRound = cursor.Int(u"FullRound", 1);
    }
    {
        SectionReader calc(*profile, kCalc);
        AutoCalc = calc.Int(u"AutoCalc", 1);
        ManualCalc = AutoCalc ? 0 : 1;
        AutoCalcDelay = calc.Ranged(u"AutoCalcDelay", 2000, 1, 60000);
        CalcUseResultToolTip = calc.Int(u"CalcUseResultToolTip", 1);
        CalcResultToolTipDelay = calc.Ranged(u"CalcResultToolTipDelay", 1000, 1, 100000);
    }
    {
        SectionReader equal(*profile, kEqual);
        ShowError = equal.Int(u"ShowError", 1);
        ErrorColor = equal.Colour(u"ErrorColor", 0xFF);
        AutoAdvance = SectionReader(*profile, kResult).Int(u"AutoAdvance", 1);
    }
    {
        std::lock_guard lock(paramsLock_);
        SectionReader real(*profile, kRealSection);
        realParams_.AutoUse = real.Int(u"AutoUse", 1);
        realParams_.OrderPos = real.Int(u"OrderPos", 0);
        realParams_.Precision = real.Ranged(u"Precision", 3, 1, 100);
        realParams_.ExpCount = real.Ranged(u"ExpCount", 3, 1, 100);
        realParams_.AngleMeasure = real.Int(u"AngleMeasure", 0);
        realParams_.ShowMeasure = real.Int(u"ShowMeasure", 0);

        SectionReader integer(*profile, kIntegerSection);
        integerParams_.AutoUse = integer.Int(u"AutoUse", 1);
        integerParams_.OrderPos = integer.Int(u"OrderPos", 1);
        integerParams_.Notation = integer.Int(u"Notation", 2);
        integerParams_.ShowMeasure = integer.Int(u"ShowMeasure", 1);

        SectionReader rational(*profile, kRationalSection);
        rationalParams_.AutoUse = rational.Int(u"AutoUse", 1);
        rationalParams_.OrderPos = rational.Int(u"OrderPos", 2);
        rationalParams_.FractionType = rational.Int(u"FractionType", 0);

        SectionReader complex(*profile, kComplexSection);
        complexParams_.AutoUse = complex.Int(u"AutoUse", 1);
        complexParams_.OrderPos = complex.Int(u"OrderPos", 3);
        complexParams_.Precision = complex.Ranged(u"Precision", 3, 1, 100);
        complexParams_.ExpCount = complex.Ranged(u"ExpCount", 3, 1, 100);
        complexParams_.AngleMeasure = complex.Int(u"AngleMeasure", 0);
        complexParams_.ShowMeasure = complex.Int(u"ShowMeasure", 0);
        complexParams_.ResultsCount = complex.Ranged(u"ResultsCount", 10, 1, 100);

        // The automatic result must always have a type to try.
        if (!realParams_.AutoUse && !integerParams_.AutoUse && !rationalParams_.AutoUse &&
            !complexParams_.AutoUse)
            realParams_.AutoUse = 1;
    }
    {
        SectionReader include(*profile, kIncludeFiles);
        SectionReader use(*profile, kUseIncludeFiles);
        const std::int32_t count = include.Int(u"IncludeFilesCount", 0);
        IncludeFiles.clear();
        UseIncludeFiles.clear();
        for (std::int32_t i = 0; i < count; ++i) {
            std::u16string file = include.Text(Numbered(u"IncludeFileName", i));
            if (file.empty())
                break;
            IncludeFiles.push_back(std::move(file));
        }
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t flag = use.Int(Numbered(u"IncludeFileName", i), -1);
            if (flag == -1)
                break;
            UseIncludeFiles.push_back(flag);
        }
        PairIncludeFiles();
    }

    // The autostart entry, when the user has a place for one, tells whether
    // the program starts with the session.
    if (auto entry = AutostartEntry::ForUser())
        LoadAtWindowsStartup = entry->Exists() ? 1 : 0;

    std::u16string install = ToText(programFolder);
    if (install.empty() || install.back() != u'/')
        install += u'/';
    InstallDir = install;
    IncludeFolder = InstallDir + u"include";
    TasksFolder = InstallDir + u"tasks";
    ValuesFolder = InstallDir + u"values";
}

void CSettings::Save() {
    auto profile = Profile::Application();
    {
        SectionWriter system(*profile, kSystem);
        system.Int(u"LoadAtWindowsStartup", LoadAtWindowsStartup);
        system.Int(u"TrayIcon", TrayIcon);
        system.Int(u"MinimizeToTray", MinimizeToTray);
        system.Int(u"CheckForUpdates", CheckForUpdates);
        system.Int(u"LoadLastDocument", LoadLastDocument);
        system.Text(u"DocumentsFolder", DocumentsFolder);
        system.Int(u"RecentFilesCount", RecentFilesCount);
    }
    {
        profile->DeleteSection(kRecentFiles);
        SectionWriter recent(*profile, kRecentFiles);
        for (std::size_t i = 0; i < RecentFiles.size(); ++i)
            recent.Text(Numbered(u"File", static_cast<std::int32_t>(i + 1)), RecentFiles[i]);
    }
    {
        SectionWriter ui(*profile, kInterface);
        ui.Int(u"BasicPanel", BasicPanel);
        ui.Int(u"MathPanel", MathPanel);
        ui.Int(u"LettersPanel", LettersPanel);
        ui.Int(u"TasksPanel", TasksPanel);
        ui.Int(u"SymbolsPanel", SymbolsPanel);
        ui.Int(u"UnitConversionPanel", UnitConversionPanel);
        ui.Int(u"UseSuggestWnd", UseSuggestWnd);
        ui.Int(u"ShowMainWnd", ShowMainWnd);
        ui.Int(u"ShowSingleFormulaWnd", ShowSingleFormulaWnd);
        ui.Int(u"SaveSingleFormula", SaveSingleFormula);
        ui.Int(u"LeftPosSingleFormula", LeftPosSingleFormula);
        ui.Int(u"TopPosSingleFormula", TopPosSingleFormula);
    }
    {
        SectionWriter font(*profile, kStringFont);
        font.Text(u"FontName", Format.FontName);
        font.Int(u"Size", Format.Size);
        font.Int(u"SubSize", Format.SubSize);
        font.Int(u"SubSubSize", Format.SubSubSize);
        font.Int(u"Bold", Format.Bold);
        font.Int(u"Italic", Format.Italic);
        font.Int(u"Underline", Format.Underline);
        font.Colour(u"TextColor", Format.TextColor);
        font.Colour(u"SolvingColor", SolvingColor);
        font.Colour(u"BackgroundColor", BackgroundColor);
        font.Colour(u"TextNodeColor", TextNodeColor);
        font.Colour(u"VariablesColor", VariablesColor);
        font.Colour(u"FunctionsColor", FunctionsColor);
        font.Colour(u"MeasuresColor", MeasuresColor);
        font.Int(u"NumberSpacesShow", NumberSpacesShow);
        font.Int(u"BinNumberSpacesCount", BinNumberSpacesCount);
        font.Int(u"OctNumberSpacesCount", OctNumberSpacesCount);
        font.Int(u"DecNumberSpacesCount", DecNumberSpacesCount);
        font.Int(u"HexNumberSpacesCount", HexNumberSpacesCount);
        font.Colour(u"NodeColor", NodeColor);
    }
    {
        SectionWriter cursor(*profile, kCursor);
        cursor.Colour(u"CursorColor", CursorColor);
        cursor.Colour(u"MouseCursorColor", MouseCursorColor);
        cursor.Int(u"ShowMouseCursor", ShowMouseCursor);
        cursor.Int(u"FullRound", FullRound);
    }
    {
        SectionWriter calc(*profile, kCalc);
        calc.Int(u"AutoCalc", AutoCalc);
        calc.Int(u"AutoCalcDelay", AutoCalcDelay);
        calc.Int(u"CalcUseResultToolTip", CalcUseResultToolTip);
        calc.Int(u"CalcResultToolTipDelay", CalcResultToolTipDelay);
    }
    {
        SectionWriter equal(*profile, kEqual);
        equal.Int(u"ShowError", ShowError);
        equal.Colour(u"ErrorColor", ErrorColor);
        SectionWriter(*profile, kResult).Int(u"AutoAdvance", AutoAdvance);
    }
    {
        std::lock_guard lock(paramsLock_);
        SectionWriter real(*profile, kRealSection);
        real.Int(u"AutoUse", realParams_.AutoUse);
        real.Int(u"OrderPos", realParams_.OrderPos);
        real.Int(u"Precision", realParams_.Precision);
        real.Int(u"ExpCount", realParams_.ExpCount);
        real.Int(u"AngleMeasure", realParams_.AngleMeasure);
        real.Int(u"ShowMeasure", realParams_.ShowMeasure);

        SectionWriter integer(*profile, kIntegerSection);
        integer.Int(u"AutoUse", integerParams_.AutoUse);
        integer.Int(u"OrderPos", integerParams_.OrderPos);
        integer.Int(u"Notation", integerParams_.Notation);
        integer.Int(u"ShowMeasure", integerParams_.ShowMeasure);

        SectionWriter rational(*profile, kRationalSection);
        rational.Int(u"AutoUse", rationalParams_.AutoUse);
        rational.Int(u"OrderPos", rationalParams_.OrderPos);
        rational.Int(u"FractionType", rationalParams_.FractionType);

        SectionWriter complex(*profile, kComplexSection);
        complex.Int(u"AutoUse", complexParams_.AutoUse);
        complex.Int(u"OrderPos", complexParams_.OrderPos);
        complex.Int(u"Precision", complexParams_.Precision);
        complex.Int(u"ExpCount", complexParams_.ExpCount);
        complex.Int(u"AngleMeasure", complexParams_.AngleMeasure);
        complex.Int(u"ShowMeasure", complexParams_.ShowMeasure);
        complex.Int(u"ResultsCount", complexParams_.ResultsCount);
    }
    {
        PairIncludeFiles();
        profile->DeleteSection(kIncludeFiles);
        SectionWriter include(*profile, kIncludeFiles);
        include.Int(u"IncludeFilesCount", static_cast<std::int32_t>(IncludeFiles.size()));
        for (std::size_t i = 0; i < IncludeFiles.size(); ++i)
            include.Text(Numbered(u"IncludeFileName", static_cast<std::int32_t>(i)),
                         IncludeFiles[i]);

        profile->DeleteSection(kUseIncludeFiles);
        SectionWriter use(*profile, kUseIncludeFiles);
        for (std::size_t i = 0; i < UseIncludeFiles.size(); ++i)
            use.Int(Numbered(u"IncludeFileName", static_cast<std::int32_t>(i)), UseIncludeFiles[i]);
    }
    profile->Flush();

    if (auto entry = AutostartEntry::ForUser()) {
        if (!LoadAtWindowsStartup)
            entry->Remove();
        else if (auto program = ProgramFile(); !program.empty())
            entry->Write(program, kAutorunArgument);
    }
}

SettingsValues CSettings::GetValues() const {
    SettingsValues values;
    CopyOptions(*this, values);
    std::lock_guard lock(paramsLock_);
    values.RealParams = realParams_;
    values.IntegerParams = integerParams_;
    values.RationalParams = rationalParams_;
    values.ComplexParams = complexParams_;
    return values;
}

void CSettings::SetValues(const SettingsValues& values) {
    CopyOptions(values, *this);
    std::lock_guard lock(paramsLock_);
    realParams_ = values.RealParams;
    integerParams_ = values.IntegerParams;
    rationalParams_ = values.RationalParams;
    complexParams_ = values.ComplexParams;
}

RealResultTypeParams CSettings::GetRealParams() const {
    std::lock_guard lock(paramsLock_);
    return realParams_;
}

IntegerResultTypeParams CSettings::GetIntegerParams() const {
    std::lock_guard lock(paramsLock_);
    return integerParams_;
}

RationalResultTypeParams CSettings::GetRationalParams() const {
    std::lock_guard lock(paramsLock_);
    return rationalParams_;
}

ComplexResultTypeParams CSettings::GetComplexParams() const {
    std::lock_guard lock(paramsLock_);
    return complexParams_;
}

std::int32_t CSettings::GetResultTypeAtOrder(std::int32_t position) const {
    std::lock_guard lock(paramsLock_);
    if (realParams_.OrderPos == position)
        return realParams_.Type;
    if (integerParams_.OrderPos == position)
        return integerParams_.Type;
    if (rationalParams_.OrderPos == position)
        return rationalParams_.Type;
    return complexParams_.Type;
}

std::int32_t CSettings::IsResultTypeEnabled(std::int32_t type) const {
    std::lock_guard lock(paramsLock_);
    switch (type) {
        case RESULT_TYPE_REAL:
            return realParams_.AutoUse;
        case RESULT_TYPE_INTEGER:
            return integerParams_.AutoUse;
        case RESULT_TYPE_RATIONAL:
            return rationalParams_.AutoUse;
        case RESULT_TYPE_COMPLEX:
            return complexParams_.AutoUse;
        default:
            return 0;
    }
}

std::int32_t CSettings::GetFirstEnabledOrderPos() const {
    for (std::int32_t position = 0; position < 4; ++position) {
        if (IsResultTypeEnabled(GetResultTypeAtOrder(position)))
            return position;
    }
    return -1;
}

void CSettings::GetNodeFont(FontDescription& font, ColorRef& textColor, ColorRef& nodeColor,
                            std::int32_t sizeLevel) const {
    font = FontDescription{};
    font.SetFace(Format.FontName);
    font.pointSize = sizeLevel == 0   ? Format.Size
                     : sizeLevel == 1 ? Format.SubSize
                                      : Format.SubSubSize;
    font.weight = Format.Bold ? FontDescription::kBoldWeight : FontDescription::kNormalWeight;
    font.italic = Format.Italic != 0;
    font.underline = Format.Underline != 0;
    font.strikeOut = false;
    font.charset = Format.Charset;
    textColor = Format.TextColor;
    nodeColor = NodeColor;
}

std::int32_t CSettings::GetFontStyleBits() const {
    return (Format.Bold ? 1 : 0) | (Format.Italic ? 2 : 0) | (Format.Underline ? 4 : 0);
}

bool CSettings::IsInDataFolders(std::u16string_view path) const {
    return IsInsideFolder(path, IncludeFolder) || IsInsideFolder(path, TasksFolder) ||
           IsInsideFolder(path, ValuesFolder);
}

void CSettings::AddRecentFile(std::u16string_view path) {
    // The path may be a view of an entry of the list itself, which the erase
    // below moves or frees.
    std::u16string file(path);
    auto same = std::find(RecentFiles.begin(), RecentFiles.end(), file);
    if (same != RecentFiles.end())
        RecentFiles.erase(same);
    RecentFiles.insert(RecentFiles.begin(), std::move(file));
    const std::size_t limit = RecentFilesCount > 0 ? static_cast<std::size_t>(RecentFilesCount) : 0;
    if (RecentFiles.size() > limit)
        RecentFiles.resize(limit);
}

void CSettings::InsertIncludeFile(std::u16string_view path, std::int32_t index) {
    if (!IsInsideFolder(path, ValuesFolder))
        return;
    PairIncludeFiles();
    const auto at = static_cast<std::ptrdiff_t>(
        std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(IncludeFiles.size())));
    IncludeFiles.insert(IncludeFiles.begin() + at, std::u16string(path));
    UseIncludeFiles.insert(UseIncludeFiles.begin() + at, 1);
}

void CSettings::PairIncludeFiles() {
    UseIncludeFiles.resize(IncludeFiles.size(), 1);
}

}  // namespace tq
