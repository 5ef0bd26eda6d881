/*
 * Checks how the settings load from the application profile, replace values that fail their
 * checks, and save again. The fixture gives a test its own user configuration. A test usually
 * writes raw keys through Raw(), takes a SettingsRef, whose first reference loads the settings,
 * and compares fields. Releasing the last reference saves, so tests that reload or read the saved
 * file close an inner block first. Many checks are tables: a case struct, an array of rows, a
 * suite derived from SettingsRowsTest and a TEST_P that picks its row by index.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/AutostartEntry.h"
#include "platform/Profile.h"
#include "platform/SystemFolders.h"
#include "settings/CSettings.h"
#include "settings/ScopedUserConfig.h"
#include "settings/ShippedValues.h"
#include "support/CaseRows.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

using Getter = std::function<std::int64_t(const CSettings&)>;

// Makes a captureless lambda that reads one value and widens it to 64 bits, so signed options and
// colours share one Getter type. The argument is pasted behind "s.", so a nested field such as
// Format.Size or a call such as GetRealParams().Precision works as well.
#define FIELD(expr) [](const CSettings& s) -> std::int64_t { return s.expr; }

struct IntCase {
    const char* name;
    Getter get;
    std::int64_t expected;
};

std::u16string ProgramFolderText() {
    return Utf8ToUtf16(ProgramFolder().string());
}

// Returns the whole text of the file. A file that cannot be opened gives an empty string and no
// error, so a failed search in the result may also mean that the file does not exist.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SettingsTest : public ::testing::Test {
protected:
    // The profile the settings load from. Write to it before taking the first SettingsRef, because
    // settings that are already alive have read their values.
    Profile& Raw() { return *Profile::Application(); }
    void WriteAutostartEntry() {
        // Its caller needs the entry to exist and does not look at the path in it, so any path
        // will do. A failed ASSERT leaves just this helper; the calling test goes on.
        ASSERT_TRUE(AutostartEntry(user_.ConfigFolder() / "autostart").Write("/x", "/autorun"));
    }

    test::ScopedUserConfig user_;
};

// The fixture given a row's index; each table's test derives a suite of its own.
class SettingsRowsTest : public SettingsTest, public ::testing::WithParamInterface<std::size_t> {};

// What an empty profile must give. Colours are 0x00BBGGRR, so the ErrorColor 0xFF is pure red, the
// TextColor 0xFF0000 is pure blue, and 0x2068FF has red 0xFF, green 0x68 and blue 0x20.
const IntCase kDefaultCases[] = {
    {"NodeColor", FIELD(NodeColor), 0},
    // Without an autostart entry the program does not start with the session.
    {"LoadAtWindowsStartup", FIELD(LoadAtWindowsStartup), 0},
    {"TrayIcon", FIELD(TrayIcon), 1},
    {"MinimizeToTray", FIELD(MinimizeToTray), 1},
    {"CheckForUpdates", FIELD(CheckForUpdates), 1},
    {"LoadLastDocument", FIELD(LoadLastDocument), 1},
    {"RecentFilesCount", FIELD(RecentFilesCount), 5},
    {"BasicPanel", FIELD(BasicPanel), 1},
    {"MathPanel", FIELD(MathPanel), 1},
    {"LettersPanel", FIELD(LettersPanel), 0},
    {"TasksPanel", FIELD(TasksPanel), 1},
    {"SymbolsPanel", FIELD(SymbolsPanel), 1},
    {"UnitConversionPanel", FIELD(UnitConversionPanel), 1},
    {"UseSuggestWnd", FIELD(UseSuggestWnd), 1},
    {"ShowMainWnd", FIELD(ShowMainWnd), 1},
    {"ShowSingleFormulaWnd", FIELD(ShowSingleFormulaWnd), 0},
    {"SaveSingleFormula", FIELD(SaveSingleFormula), 1},
    {"LeftPosSingleFormula", FIELD(LeftPosSingleFormula), -1},
    {"TopPosSingleFormula", FIELD(TopPosSingleFormula), -1},
    {"ManualCalc", FIELD(ManualCalc), 0},
    {"AutoCalc", FIELD(AutoCalc), 1},
    {"AutoCalcDelay", FIELD(AutoCalcDelay), 2000},
    {"ShowError", FIELD(ShowError), 1},
    {"ErrorColor", FIELD(ErrorColor), 0xFF},
    {"CursorColor", FIELD(CursorColor), 0},
    {"MouseCursorColor", FIELD(MouseCursorColor), 0xC0C0C0},
    {"ShowMouseCursor", FIELD(ShowMouseCursor), 1},
    {"FullRound", FIELD(FullRound), 1},
    {"SolvingColor", FIELD(SolvingColor), 0x2068FF},
    {"BackgroundColor", FIELD(BackgroundColor), 0xFFFFFF},
    {"TextNodeColor", FIELD(TextNodeColor), 0x787878},
    {"VariablesColor", FIELD(VariablesColor), 0x8B0000},
    {"FunctionsColor", FIELD(FunctionsColor), 0x2068FF},
    {"MeasuresColor", FIELD(MeasuresColor), 0x9300},
    {"NumberSpacesShow", FIELD(NumberSpacesShow), 1},
    {"BinNumberSpacesCount", FIELD(BinNumberSpacesCount), 4},
    {"OctNumberSpacesCount", FIELD(OctNumberSpacesCount), 3},
    {"DecNumberSpacesCount", FIELD(DecNumberSpacesCount), 3},
    {"HexNumberSpacesCount", FIELD(HexNumberSpacesCount), 4},
    {"AutoAdvance", FIELD(AutoAdvance), 1},
    {"CalcUseResultToolTip", FIELD(CalcUseResultToolTip), 1},
    {"CalcResultToolTipDelay", FIELD(CalcResultToolTipDelay), 1000},
    {"BrowseFromDocumentsFolder", FIELD(BrowseFromDocumentsFolder), 1},
    {"Size", FIELD(Format.Size), 12},
    {"SubSize", FIELD(Format.SubSize), 10},
    {"SubSubSize", FIELD(Format.SubSubSize), 8},
    {"TextColor", FIELD(Format.TextColor), 0xFF0000},
    {"Bold", FIELD(Format.Bold), 0},
    {"Italic", FIELD(Format.Italic), 0},
    {"Underline", FIELD(Format.Underline), 0},
    {"Charset", FIELD(Format.Charset), 204},
};

// A table needs a suite of its own because an instantiation runs all TEST_P bodies of its suite.
// In a shared suite the index of a row in one table would also be used on another, perhaps
// shorter, table.
class SettingsDefaultTest : public SettingsRowsTest {};

TEST_P(SettingsDefaultTest, EmptyProfileGivesEveryDefault) {
    const IntCase& c = kDefaultCases[GetParam()];
    SettingsRef settings;
    EXPECT_EQ(c.get(*settings), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Options, SettingsDefaultTest, test::Rows(kDefaultCases),
                         test::RowNames(kDefaultCases,
                                        [](const IntCase& c) { return std::string(c.name); }));

TEST_F(SettingsTest, EmptyProfileGivesTheDefaultFontFoldersListsAndResultTypes) {
    SettingsRef settings;
    EXPECT_EQ(settings->Format.FontName, u"Times New Roman");
    // Not the program's folder, which an installed program cannot write.
    EXPECT_EQ(settings->DocumentsFolder, Utf8ToUtf16(HomeFolder().string()))
        << "no documents folder here";
    EXPECT_TRUE(settings->RecentFiles.empty());
    std::vector<std::u16string> shipped;
    // The expected list is built from the shipped documents themselves, so a document added there
    // does not break this test.
    for (std::u16string_view document : ShippedValuesDocuments())
        shipped.push_back(std::u16string(kShippedValuesPrefix) + std::u16string(document));
    EXPECT_EQ(settings->IncludeFiles, shipped) << "a first start's: the shipped values";
    // The flags run parallel to the files: one for each, all set to in use.
    EXPECT_EQ(settings->UseIncludeFiles, std::vector<std::int32_t>(shipped.size(), 1));

    // Fields not assigned here keep the values the struct starts with, and the comparison covers
    // them too. The four OrderPos values are 0 to 3, each used once, as the loader requires.
    RealResultTypeParams real;
    real.AutoUse = 1;
    real.OrderPos = 0;
    real.Precision = 3;
    real.ExpCount = 3;
    EXPECT_EQ(settings->GetRealParams(), real);
    IntegerResultTypeParams integer;
    integer.AutoUse = 1;
    integer.OrderPos = 1;
    EXPECT_EQ(settings->GetIntegerParams(), integer);
    RationalResultTypeParams rational;
    rational.AutoUse = 1;
    rational.OrderPos = 2;
    EXPECT_EQ(settings->GetRationalParams(), rational);
    ComplexResultTypeParams complex;
    complex.AutoUse = 1;
    complex.OrderPos = 3;
    complex.Precision = 3;
    complex.ExpCount = 3;
    EXPECT_EQ(settings->GetComplexParams(), complex);
}

TEST_F(SettingsTest, DocumentsFolderDefaultsToTheUsersDocuments) {
    // The folder must exist before the settings load, since the default is chosen then. Without it
    // the home folder is used, as the test above expects.
    std::filesystem::create_directory(user_.Home() / "Documents");
    SettingsRef settings;
    EXPECT_EQ(settings->DocumentsFolder, Utf8ToUtf16((user_.Home() / "Documents").string()));
}

TEST_F(SettingsTest, NewProgramIdIsWrittenAtOnceAndKept) {
    std::u16string first;
    {
        SettingsRef settings;
        // 38 units are the 32 hexadecimal digits of a GUID, its four hyphens and the two braces.
        first = settings->ProgramId;
        // The GUID text itself is the platform's (tested there).
        EXPECT_EQ(first.size(), 38u) << Utf16ToUtf8(first);
        EXPECT_EQ(first.front(), u'{');

        // Already on disk while the settings still live.
        Profile onDisk(user_.ProfileFile());
        // A second Profile reads the file itself, so this cannot be satisfied by a value that
        // lives just in the memory of the application's profile.
        EXPECT_EQ(onDisk.GetString(u"System", u"ProgramId"), first);
    }
    // The first instance is gone by now, so this one loads the id from the profile. A new id made
    // at each start would differ.
    SettingsRef again;
    EXPECT_EQ(again->ProgramId, first);
}

// One raw value and what must come of it: `stored` is written under section and key, and `get`
// must then return `expected`.
struct CheckedCase {
    const char16_t* section;
    const char16_t* key;
    std::int32_t stored;
    const char* name;
    Getter get;
    std::int64_t expected;
};

// A refused value gives the option's default, not the nearest limit: 500 for BinNumberSpacesCount
// becomes 4, not 100, and TrayIcon 7 becomes 1 because that is its default. Rows on a limit show
// that it belongs to the range, such as SubSubSize 100, which is kept, beside SubSize 101, which
// becomes 10. The smallest 32-bit value is written as a subtraction because 2147483648 does not
// fit an int.
const CheckedCase kCheckedCases[] = {
    {u"StringFont", u"Size", 0, "Size 0", FIELD(Format.Size), 12},
    {u"StringFont", u"SubSize", 101, "SubSize 101", FIELD(Format.SubSize), 10},
    {u"StringFont", u"SubSubSize", 100, "SubSubSize 100", FIELD(Format.SubSubSize), 100},
    {u"Calc", u"AutoCalcDelay", 60001, "AutoCalcDelay 60001", FIELD(AutoCalcDelay), 2000},
    {u"Calc", u"CalcResultToolTipDelay", 0, "CalcResultToolTipDelay 0",
     FIELD(CalcResultToolTipDelay), 1000},
    {u"ExpResultType", u"Precision", 101, "Real Precision 101", FIELD(GetRealParams().Precision),
     3},
    {u"ExpResultType", u"ExpCount", 1, "Real ExpCount 1", FIELD(GetRealParams().ExpCount), 1},
    {u"ExpComplexResultType", u"ExpCount", 0, "Complex ExpCount 0",
     FIELD(GetComplexParams().ExpCount), 3},
    {u"ExpComplexResultType", u"ResultsCount", 0, "ResultsCount 0",
     FIELD(GetComplexParams().ResultsCount), 10},
    {u"ExpComplexResultType", u"Precision", 100, "Complex Precision 100",
     FIELD(GetComplexParams().Precision), 100},
    // Digit groups: the settings dialog's 1 to 100.
    {u"StringFont", u"BinNumberSpacesCount", 500, "Bin 500", FIELD(BinNumberSpacesCount), 4},
    {u"StringFont", u"DecNumberSpacesCount", -3, "Dec -3", FIELD(DecNumberSpacesCount), 3},
    {u"StringFont", u"OctNumberSpacesCount", 101, "Oct 101", FIELD(OctNumberSpacesCount), 3},
    {u"StringFont", u"HexNumberSpacesCount", 100, "Hex 100", FIELD(HexNumberSpacesCount), 100},
    // The dialog offers 1 to 20 recent files.
    {u"System", u"RecentFilesCount", -2, "RecentFilesCount -2", FIELD(RecentFilesCount), 5},
    // Flags are 0 or 1, colours 0x00BBGGRR, codes those of their choices.
    {u"System", u"TrayIcon", 7, "TrayIcon 7", FIELD(TrayIcon), 1},
    {u"Interface", u"LettersPanel", -1, "LettersPanel -1", FIELD(LettersPanel), 0},
    {u"Equal", u"ErrorColor", 0x1000000, "ErrorColor 0x1000000", FIELD(ErrorColor), 0xFF},
    {u"Cursor", u"CursorColor", -1, "CursorColor -1", FIELD(CursorColor), 0},
    {u"IntResultType", u"Notation", 999, "Notation 999", FIELD(GetIntegerParams().Notation), 2},
    {u"ExpResultType", u"AngleMeasure", 3, "AngleMeasure 3", FIELD(GetRealParams().AngleMeasure),
     0},
    {u"FractResultType", u"FractionType", 2, "FractionType 2",
     FIELD(GetRationalParams().FractionType), 0},
    {u"Interface", u"LeftPosSingleFormula", -2147483647 - 1, "LeftPosSingleFormula -2^31",
     FIELD(LeftPosSingleFormula), -1},
};

class SettingsCheckedTest : public SettingsRowsTest {};

TEST_P(SettingsCheckedTest, ValuesOutsideTheirChecksTakeTheirDefaults) {
    const CheckedCase& c = kCheckedCases[GetParam()];
    // The raw write skips the checks that the settings make, and it comes before the SettingsRef
    // because they are made on loading.
    Raw().WriteInt(c.section, c.key, c.stored);
    SettingsRef settings;
    EXPECT_EQ(c.get(*settings), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Values, SettingsCheckedTest, test::Rows(kCheckedCases),
                         test::RowNames(kCheckedCases,
                                        [](const CheckedCase& c) { return std::string(c.name); }));

// The four places of the automatic result's order are each of 0 to 3 once;
// any other set is the default order.
struct OrderCase {
    std::int32_t real, integer, rational, complex;
    std::array<std::int32_t, 4> expected;
};

// The first row uses each place once and is kept. The others are replaced as a whole: -2^31 is no
// place, 0 occurs twice in the third row, and 4 is beyond the last place. In that last row the
// valid 1, 2 and 3 are dropped as well, so the real type gets 0 and not its stored 1.
constexpr OrderCase kOrderCases[] = {
    {3, 2, 1, 0, {3, 2, 1, 0}},
    {-2147483647 - 1, 1, 2, 3, {0, 1, 2, 3}},
    {0, 0, 2, 3, {0, 1, 2, 3}},
    {1, 2, 3, 4, {0, 1, 2, 3}},
};

// The four stored values of a row, for its label and its messages.
template <typename Case>
std::string FourValues(const Case& c) {
    // Serves both OrderCase and AutoUseCase, which name their four fields alike. The first row of
    // kOrderCases gives "3 2 1 0".
    return std::to_string(c.real) + " " + std::to_string(c.integer) + " " +
           std::to_string(c.rational) + " " + std::to_string(c.complex);
}

class SettingsOrderTest : public SettingsRowsTest {};

TEST_P(SettingsOrderTest, TheResultOrderIsAlwaysEveryPlaceOnce) {
    const OrderCase& c = kOrderCases[GetParam()];
    Raw().WriteInt(u"ExpResultType", u"OrderPos", c.real);
    Raw().WriteInt(u"IntResultType", u"OrderPos", c.integer);
    Raw().WriteInt(u"FractResultType", u"OrderPos", c.rational);
    Raw().WriteInt(u"ExpComplexResultType", u"OrderPos", c.complex);
    SettingsRef settings;
    // Comparing the four places as one array shows the whole order in a failure, not just the
    // first place that differs.
    EXPECT_EQ(
        (std::array{settings->GetRealParams().OrderPos, settings->GetIntegerParams().OrderPos,
                    settings->GetRationalParams().OrderPos, settings->GetComplexParams().OrderPos}),
        c.expected)
        << c.real << " " << c.integer << " " << c.rational << " " << c.complex;
}

INSTANTIATE_TEST_SUITE_P(Orders, SettingsOrderTest, test::Rows(kOrderCases),
                         test::RowNames(kOrderCases, FourValues<OrderCase>));

// A profile as an attack leaves it, on disk: lists and texts far beyond
// anything the program writes load within their caps, and what the program
// does not know survives its save.
TEST_F(SettingsTest, AnOversizedProfileLoadsWithinItsCapsAndKeepsWhatItDoesNotKnow) {
    // An ofstream does not create folders, so the profile's folder has to be there first. The
    // block that follows closes the stream, which puts all of the text on the disk before it is
    // read.
    std::filesystem::create_directories(user_.ProfileFile().parent_path());
    {
        std::ofstream ini(user_.ProfileFile());
        // The count is far above the 20 that are allowed, so it becomes the default 5, which in
        // turn limits the 300000 recent files written below to five.
        ini << "[Elsewhere]\nKept=yes\n[System]\nRecentFilesCount=2147483647\nUnknown=also\n"
               "DocumentsFolder=/"
            << std::string(5000, 'd') << "\n[StringFont]\nFontName=" << std::string(1 << 20, 'F')
            << "\n[RecentFiles]\n";
        for (int i = 1; i <= 300000; ++i)
            ini << "File" << i << "=/r" << i << ".tqx\n";
        // The count claims more than two billion names. 3001 are written and the first 1000 load,
        // so the last one kept is /i999.tqx, and the overlong name at index 3000 lies past the
        // cap.
        ini << "[IncludeFiles]\nIncludeFilesCount=2147483647\n";
        for (int i = 0; i < 3000; ++i)
            ini << "IncludeFileName" << i << "=/i" << i << ".tqx\n";
        ini << "IncludeFileName3000=/" << std::string(5000, 'p') << "\n";
    }
    // The file was written directly and not through the application's profile, so the profile is
    // selected again before the settings load from it.
    Profile::SelectApplicationProfile(user_.ProfileFile());
    {
        SettingsRef settings;
        EXPECT_EQ(settings->RecentFilesCount, 5);
        EXPECT_EQ(settings->RecentFiles.size(), 5u);
        EXPECT_EQ(settings->Format.FontName, u"Times New Roman");
        EXPECT_EQ(settings->DocumentsFolder,
                  Utf8ToUtf16(DocumentsFolder().value_or(HomeFolder()).string()));
        EXPECT_EQ(settings->IncludeFiles.size(), 1000u);
        EXPECT_EQ(settings->IncludeFiles.back(), u"/i999.tqx");
    }
    // The block above released the settings, so this is the text after their save.
    const std::string saved = ReadAll(user_.ProfileFile());
    EXPECT_NE(saved.find("[Elsewhere]\nKept=yes\n"), std::string::npos);
    EXPECT_NE(saved.find("Unknown=also"), std::string::npos);
    // Five recent files were loaded, so the save must have dropped File6 and all later keys.
    EXPECT_EQ(saved.find("File6="), std::string::npos);
    // The font name alone was 1048576 characters long. A file below 200000 shows that neither it
    // nor the long list of recent files was written back.
    EXPECT_LT(saved.size(), 200000u);

    // A path of a list beyond the longest ends the list there.
    Raw().WriteInt(u"System", u"RecentFilesCount", 5);
    // After the save File1 to File5 hold /r1.tqx to /r5.tqx. With File2 too long the list is
    // /r1.tqx alone: loading stops there and does not go on to File3.
    Raw().WriteString(u"RecentFiles", u"File2", u"/" + std::u16string(5000, u'x'));
    SettingsRef settings;
    EXPECT_EQ(settings->RecentFiles, std::vector<std::u16string>{u"/r1.tqx"});
}

// A list the program changes while it runs is on the disk at once, not only
// when it ends: a crash or a kill keeps it.
TEST_F(SettingsTest, ListsChangedWhileRunningAreOnTheDiskAtOnce) {
    // This reference lives to the end of the test, so what the checks find on the disk cannot come
    // from the save at the last release.
    SettingsRef settings;
    settings->AddRecentFile(u"/docs/first.tqx");
    EXPECT_NE(ReadAll(user_.ProfileFile()).find("File1=/docs/first.tqx"), std::string::npos);
    // InsertIncludeFile() takes files below the values folder, so the path has to start there.
    const std::u16string value = settings->ValuesFolder + u"/new.tqx";
    settings->InsertIncludeFile(value, 0);
    EXPECT_NE(ReadAll(user_.ProfileFile()).find("IncludeFileName0=" + Utf16ToUtf8(value)),
              std::string::npos);
    settings->AutoCalcDelay = 4321;
    // The assignment above changes the object in memory; this call is what brings the option to
    // the file.
    EXPECT_TRUE(settings->SaveOptions());
    EXPECT_NE(ReadAll(user_.ProfileFile()).find("AutoCalcDelay=4321"), std::string::npos);
}

// Every writer of the profile says when the file could not be written (here
// its folder's place is taken by a file), as the options' save does.
TEST_F(SettingsTest, EveryProfileWriteReportsAFileThatCannotBeWritten) {
    SettingsRef settings;
    const std::u16string value = settings->ValuesFolder + u"/new.tqx";
    // The same calls succeed first, so the failures below come from the blocked folder and not
    // from their arguments.
    EXPECT_TRUE(settings->AddRecentFile(u"/docs/first.tqx"));
    EXPECT_TRUE(settings->InsertIncludeFile(value, 0));
    EXPECT_TRUE(settings->Save());

    std::filesystem::remove_all(user_.ProfileFile().parent_path());
    // With a plain file under the folder's name no path below it can be opened or created. This
    // holds for a superuser too, whom a removed write permission would not stop. The stream is a
    // temporary and closes at the end of the statement.
    std::ofstream(user_.ProfileFile().parent_path()) << "not a folder";
    EXPECT_FALSE(settings->AddRecentFile(u"/docs/second.tqx"));
    EXPECT_FALSE(settings->InsertIncludeFile(value, 0));
    EXPECT_FALSE(settings->SaveOptions());
    EXPECT_FALSE(settings->Save());
    // A failed write does not undo the change in memory.
    EXPECT_EQ(settings->RecentFiles.front(), u"/docs/second.tqx") << "kept while it runs";
}

// Four stored flags and the flag expected for the real type. The other three have no expected
// value because they must come back as stored.
struct AutoUseCase {
    std::int32_t real, integer, rational, complex;
    std::int32_t expectedReal;
};

// With all four flags off the real type is switched on, so that the automatic result has a type
// left. One other type in use is enough to leave the real type off, as the last two rows show.
constexpr AutoUseCase kAutoUseCases[] = {
    {0, 0, 0, 0, 1},
    {0, 0, 0, 1, 0},
    {0, 1, 0, 0, 0},
};

class SettingsAutoUseTest : public SettingsRowsTest {};

TEST_P(SettingsAutoUseTest, AutomaticResultAlwaysKeepsOneType) {
    const AutoUseCase& c = kAutoUseCases[GetParam()];
    Raw().WriteInt(u"ExpResultType", u"AutoUse", c.real);
    Raw().WriteInt(u"IntResultType", u"AutoUse", c.integer);
    Raw().WriteInt(u"FractResultType", u"AutoUse", c.rational);
    Raw().WriteInt(u"ExpComplexResultType", u"AutoUse", c.complex);
    SettingsRef settings;
    EXPECT_EQ(settings->GetRealParams().AutoUse, c.expectedReal);
    EXPECT_EQ(settings->GetIntegerParams().AutoUse, c.integer);
    EXPECT_EQ(settings->GetRationalParams().AutoUse, c.rational);
    EXPECT_EQ(settings->GetComplexParams().AutoUse, c.complex);
}

INSTANTIATE_TEST_SUITE_P(Flags, SettingsAutoUseTest, test::Rows(kAutoUseCases),
                         test::RowNames(kAutoUseCases, FourValues<AutoUseCase>));

// Every option that the profile keeps, away from its default.
SettingsValues Changed(SettingsValues values) {
    // `values` is a copy of what was loaded, so fields not assigned here keep their loaded values.
    // What is assigned has to pass the checks made on loading, or the comparison after the reload
    // would fail: AutoCalcDelay is at its upper limit of 60000, and the list of three recent files
    // matches RecentFilesCount. The letters outside ASCII in the font and folder names test the
    // profile's text encoding.
    values.Format.FontName = u"Liberation Serif Ω";
    values.Format.Size = 20;
    values.Format.SubSize = 15;
    values.Format.SubSubSize = 11;
    values.Format.TextColor = 0x123456;
    values.Format.Bold = 1;
    values.Format.Italic = 1;
    values.Format.Underline = 1;
    values.NodeColor = 0x010203;
    values.LoadAtWindowsStartup = 0;
    values.TrayIcon = 0;
    values.MinimizeToTray = 0;
    values.CheckForUpdates = 0;
    values.LoadLastDocument = 0;
    values.DocumentsFolder = u"/data/документы";
    values.RecentFilesCount = 3;
    values.RecentFiles = {u"/a/one.tqx", u"/b/two.tqx", u"/c/three.tqx"};
    values.BasicPanel = 0;
    values.MathPanel = 0;
    values.LettersPanel = 1;
    values.TasksPanel = 0;
    values.SymbolsPanel = 0;
    values.UnitConversionPanel = 0;
    values.UseSuggestWnd = 0;
    values.ShowMainWnd = 0;
    values.ShowSingleFormulaWnd = 1;
    values.SaveSingleFormula = 0;
    values.LeftPosSingleFormula = 640;
    // A negative position is a valid one; -1 is the default and -20 has to come back unchanged.
    values.TopPosSingleFormula = -20;
    values.AutoCalc = 0;
    // Has to be the opposite of AutoCalc, because the settings derive it from there. Any other
    // value would be lost and the comparison would fail.
    values.ManualCalc = 1;
    values.AutoCalcDelay = 60000;
    values.CalcUseResultToolTip = 0;
    values.CalcResultToolTipDelay = 100000;
    values.ShowError = 0;
    values.ErrorColor = 0x00FF00;
    values.CursorColor = 0x0000FF;
    values.MouseCursorColor = 0x111111;
    values.ShowMouseCursor = 0;
    values.FullRound = 0;
    values.SolvingColor = 0x222222;
    values.BackgroundColor = 0x333333;
    values.TextNodeColor = 0x444444;
    values.VariablesColor = 0x555555;
    values.FunctionsColor = 0x666666;
    values.MeasuresColor = 0x777777;
    values.NumberSpacesShow = 0;
    values.BinNumberSpacesCount = 8;
    values.OctNumberSpacesCount = 2;
    values.DecNumberSpacesCount = 1;
    values.HexNumberSpacesCount = 2;
    values.AutoAdvance = 0;
    values.RealParams.AutoUse = 0;
    // The four OrderPos values set here are 3, 2, 1 and 0. Two equal ones would bring back the
    // default order on loading.
    values.RealParams.OrderPos = 3;
    values.RealParams.Precision = 50;
    values.RealParams.ExpCount = 7;
    values.RealParams.AngleMeasure = 2;
    values.RealParams.ShowMeasure = 1;
    values.IntegerParams.AutoUse = 1;
    values.IntegerParams.OrderPos = 2;
    values.IntegerParams.Notation = 3;
    values.IntegerParams.ShowMeasure = 0;
    values.RationalParams.AutoUse = 0;
    values.RationalParams.OrderPos = 1;
    values.RationalParams.FractionType = 1;
    values.ComplexParams.AutoUse = 1;
    values.ComplexParams.OrderPos = 0;
    values.ComplexParams.Precision = 99;
    values.ComplexParams.ExpCount = 100;
    values.ComplexParams.AngleMeasure = 1;
    values.ComplexParams.ShowMeasure = 1;
    values.ComplexParams.ResultsCount = 1;
    values.IncludeFiles = {u"/inc/a.tqx", u"/inc/b.tqx"};
    // One flag for each of the two files, since saving fits the flags to the number of files.
    values.UseIncludeFiles = {0, 1};
    return values;
}

TEST_F(SettingsTest, EveryOptionSurvivesSaveAndLoad) {
    SettingsValues saved;
    {
        SettingsRef settings;
        // What is compared later is the changed copy, taken before SetValues(), so a value altered
        // by SetValues() or by the save would show up.
        saved = Changed(settings->GetValues());
        settings->SetValues(saved);
    }
    SettingsRef settings;
    SettingsValues loaded = settings->GetValues();
    // Not kept in the profile: the dialog's first-browse flag starts set again.
    EXPECT_EQ(loaded.BrowseFromDocumentsFolder, 1);
    // This one field is copied over so that the next line can compare all the others at once.
    loaded.BrowseFromDocumentsFolder = saved.BrowseFromDocumentsFolder;
    EXPECT_EQ(loaded, saved);
    // Field by field, to name what differs.
    EXPECT_EQ(loaded.Format, saved.Format);
    EXPECT_EQ(loaded.RecentFiles, saved.RecentFiles);
    EXPECT_EQ(loaded.RealParams, saved.RealParams);
    EXPECT_EQ(loaded.IntegerParams, saved.IntegerParams);
    EXPECT_EQ(loaded.RationalParams, saved.RationalParams);
    EXPECT_EQ(loaded.ComplexParams, saved.ComplexParams);
    EXPECT_EQ(loaded.IncludeFiles, saved.IncludeFiles);
    EXPECT_EQ(loaded.UseIncludeFiles, saved.UseIncludeFiles);
}

TEST_F(SettingsTest, AutoUseChosenByTheUserSurvivesARestart) {
    {
        SettingsRef settings;
        SettingsValues values = settings->GetValues();
        values.IntegerParams.AutoUse = 0;
        values.ComplexParams.AutoUse = 0;
        settings->SetValues(values);
    }
    SettingsRef settings;
    // Real and Rational are still in use, so the rule that one type must remain has nothing to
    // correct and the two zeros come back as chosen.
    EXPECT_EQ(settings->GetRealParams().AutoUse, 1);
    EXPECT_EQ(settings->GetIntegerParams().AutoUse, 0);
    EXPECT_EQ(settings->GetRationalParams().AutoUse, 1);
    EXPECT_EQ(settings->GetComplexParams().AutoUse, 0);
}

TEST_F(SettingsTest, SaveReplacesTheListSectionsWhole) {
    // Adding i to the character '0' makes a single digit, which is enough for File1 to File4 but
    // would not work from 10 on.
    for (int i = 1; i <= 4; ++i)
        Raw().WriteString(u"RecentFiles", u"File" + std::u16string(1, u'0' + i), u"/old.tqx");
    Raw().WriteInt(u"System", u"RecentFilesCount", 4);
    Raw().WriteInt(u"IncludeFiles", u"IncludeFilesCount", 3);
    for (int i = 0; i < 3; ++i) {
        std::u16string key = u"IncludeFileName" + std::u16string(1, u'0' + i);
        Raw().WriteString(u"IncludeFiles", key, u"/inc.tqx");
        // A flag is stored under the same key as its file name, but in a section of its own.
        Raw().WriteInt(u"UseIncludeFiles", key, 1);
    }
    {
        SettingsRef settings;
        ASSERT_EQ(settings->RecentFiles.size(), 4u);
        // The lists are assigned directly and not saved at once. The release at the end of this
        // block writes them.
        settings->RecentFiles = {u"/new.tqx"};
        settings->IncludeFiles = {u"/only.tqx"};
        settings->UseIncludeFiles = {0};
    }
    Profile onDisk(user_.ProfileFile());
    // File2 to File4 of the longer old list must be gone. Recent files are read up to the first
    // gap, so leftover keys would join the new list at the next start.
    EXPECT_EQ(onDisk.Keys(u"RecentFiles"), std::vector<std::u16string>{u"File1"});
    EXPECT_EQ(onDisk.GetString(u"RecentFiles", u"File1"), u"/new.tqx");
    EXPECT_EQ(onDisk.GetInt(u"IncludeFiles", u"IncludeFilesCount", -1), 1);
    EXPECT_EQ(onDisk.Keys(u"UseIncludeFiles"), std::vector<std::u16string>{u"IncludeFileName0"});
    EXPECT_FALSE(onDisk.HasKey(u"IncludeFiles", u"IncludeFileName1"));
}

// `stored` goes into File1, File2 and so on, with an empty text standing for a gap, and `expected`
// is the list after loading.
struct RecentListCase {
    std::int32_t count;
    std::vector<std::u16string> stored;  // File1, File2, ...
    std::vector<std::u16string> expected;
};

// The stored paths of a row, for its label.
std::u16string Joined(const std::vector<std::u16string>& paths) {
    // An empty path becomes the word "gap", so the row {/a, empty, /c} reads "/a gap /c " and the
    // hole can be seen in the label.
    std::u16string joined;
    for (const std::u16string& path : paths)
        joined += (path.empty() ? u"gap" : path) + u" ";
    return joined;
}

// In the first row /c lies behind the gap and is not read although the count of 5 would allow it.
// In the last row File1 itself is empty, so the list is empty too.
const RecentListCase kRecentListCases[] = {
    {5, {u"/a", u"", u"/c"}, {u"/a"}},
    {2, {u"/a", u"/b", u"/c"}, {u"/a", u"/b"}},
    {0, {u"/a"}, {u"/a"}},  // outside 1 to 20: the default count
    {5, {u"", u"/b"}, {}},
};

class SettingsRecentListTest : public SettingsRowsTest {};

TEST_P(SettingsRecentListTest, RecentFilesStopAtTheFirstGapAndAtTheCount) {
    const RecentListCase& c = kRecentListCases[GetParam()];
    // Keys left in the section would lengthen a short row's list, so it is emptied first.
    Raw().DeleteSection(u"RecentFiles");
    Raw().WriteInt(u"System", u"RecentFilesCount", c.count);
    for (std::size_t i = 0; i < c.stored.size(); ++i)
        Raw().WriteString(u"RecentFiles", u"File" + std::u16string(1, u'1' + i), c.stored[i]);
    SettingsRef settings;
    EXPECT_EQ(settings->RecentFiles, c.expected) << "count " << c.count;
    settings->RecentFiles = c.expected;  // what the release saves
}

INSTANTIATE_TEST_SUITE_P(Lists, SettingsRecentListTest, test::Rows(kRecentListCases),
                         test::RowNames(kRecentListCases, [](const RecentListCase& c) {
                             // The count is part of the label because the stored paths alone do
                             // not tell what a row tests.
                             return u"count " + Utf8ToUtf16(std::to_string(c.count)) + u" " +
                                    Joined(c.stored);
                         }));

struct AddRecentCase {
    const char* what;
    std::int32_t count;
    std::vector<std::u16string> before;
    std::u16string added;
    std::vector<std::u16string> after;
};

// The newest path stands first, so a list that is too long loses entries from its end: with five
// allowed, adding /6 drops /5. A count below 1 empties the list, the added path included.
const AddRecentCase kAddRecentCases[] = {
    {"new path goes first", 5, {u"/a", u"/b"}, u"/c", {u"/c", u"/a", u"/b"}},
    {"known path moves to the front", 5, {u"/a", u"/b", u"/c"}, u"/c", {u"/c", u"/a", u"/b"}},
    {"other letter case is another path",
     5,
     {u"/a/X.tqx"},
     u"/a/x.tqx",
     {u"/a/x.tqx", u"/a/X.tqx"}},
    {"sixth path drops the oldest",
     5,
     {u"/1", u"/2", u"/3", u"/4", u"/5"},
     u"/6",
     {u"/6", u"/1", u"/2", u"/3", u"/4"}},
    {"count 0 keeps nothing", 0, {}, u"/a", {}},
    {"negative count keeps nothing", -1, {u"/a"}, u"/b", {}},
    {"a smaller count cuts the list", 2, {u"/1", u"/2", u"/3"}, u"/4", {u"/4", u"/1"}},
};

class SettingsAddRecentTest : public SettingsRowsTest {};

TEST_P(SettingsAddRecentTest, AddRecentFileKeepsOrderCaseAndCount) {
    const AddRecentCase& c = kAddRecentCases[GetParam()];
    SettingsRef settings;
    // Assigning the field passes by the check made on loading, which allows 1 to 20. That is how 0
    // and -1 reach AddRecentFile().
    settings->RecentFilesCount = c.count;
    settings->RecentFiles = c.before;
    settings->AddRecentFile(c.added);
    EXPECT_EQ(settings->RecentFiles, c.after) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Lists, SettingsAddRecentTest, test::Rows(kAddRecentCases),
                         test::RowNames(kAddRecentCases, [](const AddRecentCase& c) {
                             return std::string(c.what);
                         }));

// Callers pass an entry of the list itself, as the recent-files menu does;
// short paths sit inside the list's own storage, long ones do not.
const std::u16string kLongDir = u"/home/somebody/documents/";

struct OwnEntryCase {
    std::vector<std::u16string> before;
    std::size_t index;
    std::vector<std::u16string> after;
};

// The chosen entry moves to the front and the others keep their order: index 1 of /a, /b, /c gives
// /b, /a, /c. Index 0 must change nothing, and no row may end up with a path twice or with an
// empty one.
const OwnEntryCase kOwnEntryCases[] = {
    {{u"/a", u"/b", u"/c"}, 0, {u"/a", u"/b", u"/c"}},
    {{u"/a", u"/b", u"/c"}, 1, {u"/b", u"/a", u"/c"}},
    {{u"/a", u"/b", u"/c"}, 2, {u"/c", u"/a", u"/b"}},
    {{kLongDir + u"a", kLongDir + u"b", kLongDir + u"c"},
     1,
     {kLongDir + u"b", kLongDir + u"a", kLongDir + u"c"}},
    {{kLongDir + u"a", kLongDir + u"b"}, 0, {kLongDir + u"a", kLongDir + u"b"}},
};

class SettingsOwnEntryTest : public SettingsRowsTest {};

TEST_P(SettingsOwnEntryTest, AddRecentFileTakesAnEntryOfItsOwnList) {
    const OwnEntryCase& c = kOwnEntryCases[GetParam()];
    SettingsRef settings;
    settings->RecentFilesCount = 5;
    settings->RecentFiles = c.before;
    // The argument is an element of the vector that the call rearranges. An implementation that
    // removed the old entry before it had its own copy of the text would insert something else.
    settings->AddRecentFile(settings->RecentFiles[c.index]);
    EXPECT_EQ(settings->RecentFiles, c.after) << "index " << c.index;
}

INSTANTIATE_TEST_SUITE_P(Lists, SettingsOwnEntryTest, test::Rows(kOwnEntryCases),
                         test::RowNames(kOwnEntryCases, [](const OwnEntryCase& c) {
                             // The length keeps the labels apart, since test names in a suite must
                             // be unique. Index 1 of 3 occurs twice, once with paths of length 2
                             // and once with length 26.
                             return "index " + std::to_string(c.index) + " of " +
                                    std::to_string(c.before.size()) + " length " +
                                    std::to_string(c.before.front().size());
                         }));

// `count`, `names` and `flags` are written to the profile; `files` and `use` are what the settings
// must make of them. The two results have the same length in each row.
struct IncludeCase {
    const char* what;
    std::int32_t count;
    std::vector<std::u16string> names;  // IncludeFileName0, 1, ...
    std::vector<std::int32_t> flags;
    std::vector<std::u16string> files;
    std::vector<std::int32_t> use;
};

// A file stays or goes together with its flag. In the first row the gap ends the list after /a, so
// the flags 1 and 0 behind it are dropped. In the second row /b and /c have no flag and get 1. In
// the fourth row the count of 1 hides /b although it is stored.
const IncludeCase kIncludeCases[] = {
    {"a gap in the names ends the list; flags past it belong to nothing",
     3,
     {u"/a", u"", u"/c"},
     {0, 1, 0},
     {u"/a"},
     {0}},
    {"a missing flag means in use",
     3,
     {u"/a", u"/b", u"/c"},
     {0},
     {u"/a", u"/b", u"/c"},
     {0, 1, 1}},
    {"no flags at all", 2, {u"/a", u"/b"}, {}, {u"/a", u"/b"}, {1, 1}},
    {"names beyond the count are not read", 1, {u"/a", u"/b"}, {0, 0}, {u"/a"}, {0}},
    {"a negative count reads nothing", -4, {u"/a"}, {1}, {}, {}},
};

class SettingsIncludeTest : public SettingsRowsTest {};

TEST_P(SettingsIncludeTest, IncludeFilesAndTheirUseFlagsArePaired) {
    const IncludeCase& c = kIncludeCases[GetParam()];
    Raw().DeleteSection(u"IncludeFiles");
    Raw().DeleteSection(u"UseIncludeFiles");
    Raw().WriteInt(u"IncludeFiles", u"IncludeFilesCount", c.count);
    for (std::size_t i = 0; i < c.names.size(); ++i)
        Raw().WriteString(u"IncludeFiles", u"IncludeFileName" + std::u16string(1, u'0' + i),
                          c.names[i]);
    // Flags are written by their own number and not by that of the names, so a row can store fewer
    // flags than names or none.
    for (std::size_t i = 0; i < c.flags.size(); ++i)
        Raw().WriteInt(u"UseIncludeFiles", u"IncludeFileName" + std::u16string(1, u'0' + i),
                       c.flags[i]);
    {
        SettingsRef settings;
        EXPECT_EQ(settings->IncludeFiles, c.files) << c.what;
        EXPECT_EQ(settings->UseIncludeFiles, c.use) << c.what;
    }
    // The release above wrote the paired lists back. Loading them again must give the same result,
    // also for a row whose gap, count or flags were put right the first time.
    SettingsRef reloaded;
    EXPECT_EQ(reloaded->IncludeFiles, c.files) << c.what << " (after a save)";
    EXPECT_EQ(reloaded->UseIncludeFiles, c.use) << c.what << " (after a save)";
}

INSTANTIATE_TEST_SUITE_P(Lists, SettingsIncludeTest, test::Rows(kIncludeCases),
                         test::RowNames(kIncludeCases,
                                        [](const IncludeCase& c) { return std::string(c.what); }));

TEST_F(SettingsTest, SaveGivesUnflaggedIncludeFilesAFlag) {
    {
        SettingsRef settings;
        settings->IncludeFiles = {u"/a", u"/b", u"/c"};
        // One flag for three files: the save gives the other two the value 1, which means in use,
        // and leaves the given 0 alone.
        settings->UseIncludeFiles = {0};
        settings->Save();
        EXPECT_EQ(settings->UseIncludeFiles, (std::vector<std::int32_t>{0, 1, 1}));
        // Now there are two flags too many, and the save cuts the list to the three files.
        settings->UseIncludeFiles = {0, 1, 1, 0, 0};
        settings->Save();
        EXPECT_EQ(settings->UseIncludeFiles, (std::vector<std::int32_t>{0, 1, 1}));
    }
    Profile onDisk(user_.ProfileFile());
    // The file holds three flags, so the two surplus ones did not reach it either.
    EXPECT_EQ(onDisk.Keys(u"UseIncludeFiles").size(), 3u);
}

// `entry` tells whether the autostart file exists, storedLoad and storedTray are what the profile
// says, and load and tray are what the settings must show.
struct AutostartCase {
    const char* what;
    bool entry;
    std::int32_t storedLoad, storedTray;
    std::int32_t load, tray;
};

// `load` equals `entry` in all rows, whatever the profile says. `tray` is 1 when either stored
// value is 1: the second row stores load 1 and tray 0 and gets the icon, while the first has an
// entry but stores 0 and 0, so it gets none.
constexpr AutostartCase kAutostartCases[] = {
    // The tray icon is forced on by the stored choice, not by the entry.
    {"entry present, profile says no", true, 0, 0, 1, 0},
    {"entry present, profile says yes", true, 1, 0, 1, 1},
    {"no entry, profile says yes", false, 1, 0, 0, 1},
    {"no entry, profile says no", false, 0, 1, 0, 1},
};

class SettingsAutostartTest : public SettingsRowsTest {};

TEST_P(SettingsAutostartTest, AutostartEntryDecidesLoadAtStartup) {
    const AutostartCase& c = kAutostartCases[GetParam()];
    // Puts the row into a known state. Removing a file that does not exist is no error here.
    std::filesystem::remove(user_.AutostartFile());
    if (c.entry)
        WriteAutostartEntry();
    Raw().WriteInt(u"System", u"LoadAtWindowsStartup", c.storedLoad);
    Raw().WriteInt(u"System", u"TrayIcon", c.storedTray);
    SettingsRef settings;
    EXPECT_EQ(settings->LoadAtWindowsStartup, c.load) << c.what;
    EXPECT_EQ(settings->TrayIcon, c.tray) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Entries, SettingsAutostartTest, test::Rows(kAutostartCases),
                         test::RowNames(kAutostartCases, [](const AutostartCase& c) {
                             return std::string(c.what);
                         }));

TEST_F(SettingsTest, SaveWritesOrRemovesTheAutostartEntry) {
    SettingsRef settings;
    settings->LoadAtWindowsStartup = 1;
    settings->Save();
    // Has to hold before the text is read, since ReadAll() returns an empty string for a file that
    // is not there.
    ASSERT_TRUE(std::filesystem::exists(user_.AutostartFile()));
    std::string text = ReadAll(user_.AutostartFile());
    // The newlines at both ends make the search match a whole line of the desktop file, so extra
    // text behind the command would be noticed.
    const std::string exec =
        "\nExec=" + DesktopExecValue(ProgramFile().string(), "/autorun") + "\n";
    EXPECT_NE(text.find(exec), std::string::npos) << text;
    EXPECT_NE(text.find("Exec=\"/"), std::string::npos) << "the program path is quoted: " << text;

    // The same live object now takes the entry away again, so the save has to act on the current
    // value in both directions.
    settings->LoadAtWindowsStartup = 0;
    settings->Save();
    EXPECT_FALSE(std::filesystem::exists(user_.AutostartFile()));
}

TEST_F(SettingsTest, WithoutAConfigFolderTheStoredChoiceStays) {
    // The configuration folder comes from XDG_CONFIG_HOME or else from .config below HOME. With
    // both unset there is no place to look for an entry, so its absence says nothing and the
    // stored 1 has to stand.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    Raw().WriteInt(u"System", u"LoadAtWindowsStartup", 1);
    {
        SettingsRef settings;
        EXPECT_EQ(settings->LoadAtWindowsStartup, 1);
    }
    EXPECT_FALSE(std::filesystem::exists(user_.AutostartFile()));
}

TEST_F(SettingsTest, DataFoldersLieInTheUsersDataFolder) {
    SettingsRef settings;
    // InstallDir ends in a slash while the three data folders below do not. Code that joins paths
    // to them has to add one there.
    EXPECT_EQ(settings->InstallDir, ProgramFolderText() + u"/");
    // The folder is an optional value that the next line dereferences, so the test must stop here
    // if it is empty.
    ASSERT_TRUE(UserProgramDataFolder());
    const std::u16string data = UserProgramDataFolder()->u16string() + u"/";
    EXPECT_EQ(settings->IncludeFolder, data + u"include");
    EXPECT_EQ(settings->TasksFolder, data + u"tasks");
    EXPECT_EQ(settings->ValuesFolder, data + u"values");
    // Loading the settings works out the paths and creates none of the folders.
    EXPECT_FALSE(std::filesystem::exists(*UserProgramDataFolder())) << "nothing is copied";
}

TEST_F(SettingsTest, LastUpdateIsReadAsUnsignedAndKeepsItsBits) {
    // Stored as a signed 32-bit int; past 2038 the bits read as negative.
    const std::int32_t stored[] = {0, 1'765'000'000, std::int32_t(0x80000001u), -1};
    // The same bits read without a sign: -1 becomes 0xFFFFFFFF, and the pattern 0x80000001,
    // negative as a signed number, becomes 2147483649.
    const std::uint32_t expected[] = {0, 1'765'000'000, 0x80000001u, 0xFFFFFFFFu};
    for (std::size_t i = 0; i < std::size(stored); ++i) {
        Raw().WriteInt(u"System", u"LastUpdate", stored[i]);
        {
            SettingsRef settings;
            EXPECT_EQ(settings->LastUpdate, expected[i]);
            EXPECT_EQ(settings->UpdateServer, u"");
        }
        // The block above has saved by now. The fallback 7 is none of the stored values, so a key
        // lost in the save would fail the check instead of passing by chance.
        EXPECT_EQ(Raw().GetInt(u"System", u"LastUpdate", 7), stored[i]) << "saved with its bits";
    }
}

// Where a row's path holds the user's data folder, which the fixture makes:
// whole with its closing slash, without it, or not at all.
enum class DataFolderPart { kWhole, kWithoutSlash, kNone };

// A path is put together as `before`, the data folder in the form that `part` names, and `after`.
// `inside` is the answer expected from IsInDataFolders().
struct DataFolderCase {
    const char16_t* before;
    DataFolderPart part;
    const char16_t* after;
    bool inside;
};

// The folder itself counts as inside, with or without a closing slash. include2 and valuesX begin
// like a data folder but are other path elements. Steps with ".." are resolved first, so
// include/../include/a.tqx is inside and include/../mine.tqx is not. The data folder's path must
// also stand at the start: behind /home/me it does not count.
constexpr DataFolderCase kDataFolderCases[] = {
    {u"", DataFolderPart::kWhole, u"include/constants.tqx", true},
    {u"", DataFolderPart::kWhole, u"tasks/geometry/circle.tqx", true},
    {u"", DataFolderPart::kWhole, u"values/", true},
    {u"", DataFolderPart::kWhole, u"values", true},
    {u"", DataFolderPart::kWhole, u"include/../include/a.tqx", true},
    {u"", DataFolderPart::kWhole, u"include2/a.tqx", false},
    {u"", DataFolderPart::kWhole, u"valuesX", false},
    {u"", DataFolderPart::kWhole, u"include/../mine.tqx", false},
    {u"", DataFolderPart::kWhole, u"document.tqx", false},
    {u"/home/me", DataFolderPart::kWhole, u"include/a.tqx", false},
    {u"/home/me/notes", DataFolderPart::kWithoutSlash, u"/tasks/a.tqx", false},
    {u"", DataFolderPart::kNone, u"", false},
};

class SettingsDataFolderTest : public SettingsRowsTest {};

TEST_P(SettingsDataFolderTest, DataFolderTestComparesWholePathElements) {
    const DataFolderCase& c = kDataFolderCases[GetParam()];
    SettingsRef settings;
    // The data folder depends on the fixture's user, so the path is joined here and cannot be a
    // constant in the table.
    const std::u16string install = UserProgramDataFolder()->u16string() + u"/";
    std::u16string path = c.before;
    if (c.part == DataFolderPart::kWhole)
        path += install;
    else if (c.part == DataFolderPart::kWithoutSlash)
        path += install.substr(0, install.size() - 1);
    path += c.after;
    EXPECT_EQ(settings->IsInDataFolders(path), c.inside) << Utf16ToUtf8(path);
}

INSTANTIATE_TEST_SUITE_P(Paths, SettingsDataFolderTest, test::Rows(kDataFolderCases),
                         test::RowNames(kDataFolderCases, [](const DataFolderCase& c) {
                             // The label has the word "data" in place of the real folder, which
                             // keeps the test names independent of where the fixture puts it.
                             return std::u16string(c.before) +
                                    (c.part == DataFolderPart::kNone ? u" " : u" data ") + c.after;
                         }));

TEST_F(SettingsTest, InsertIncludeFileTakesOnlyValueFiles) {
    SettingsRef settings;
    const std::u16string values = settings->ValuesFolder + u"/";
    settings->IncludeFiles = {u"/mine/a.tqx", u"/mine/b.tqx"};
    settings->UseIncludeFiles = {0, 0};

    // Starting from a and b, rates goes in at 1 and gives a, rates, b. The next three are refused:
    // one lies in the include folder, one in a folder whose name merely begins like the values
    // folder, and one has the values path behind another start. Then first goes to the front, far
    // with position 99 goes to the end, and before with -5 goes to the front.
    settings->InsertIncludeFile(values + u"rates.tqx", 1);
    settings->InsertIncludeFile(settings->IncludeFolder + u"/x.tqx", 0);
    settings->InsertIncludeFile(settings->ValuesFolder + u"2/x.tqx", 0);
    settings->InsertIncludeFile(u"/elsewhere" + values + u"x.tqx", 0);
    settings->InsertIncludeFile(values + u"first.tqx", 0);
    settings->InsertIncludeFile(values + u"far.tqx", 99);
    settings->InsertIncludeFile(values + u"before.tqx", -5);

    EXPECT_EQ(
        settings->IncludeFiles,
        (std::vector<std::u16string>{values + u"before.tqx", values + u"first.tqx", u"/mine/a.tqx",
                                     values + u"rates.tqx", u"/mine/b.tqx", values + u"far.tqx"}));
    // The inserted files come with the flag 1 and the two older ones keep their 0, so the flags
    // moved along with their files.
    EXPECT_EQ(settings->UseIncludeFiles, (std::vector<std::int32_t>{1, 1, 0, 1, 0, 1}));
}

struct LevelCase {
    std::int32_t level;
    std::int32_t points;
};

// Level 0 takes Size, 1 takes SubSize, and the rest take SubSubSize. That includes 3, which is
// beyond the last level, and -1.
constexpr LevelCase kLevelCases[] = {{0, 14}, {1, 11}, {2, 9}, {3, 9}, {-1, 9}};

class SettingsNodeFontTest : public SettingsRowsTest {};

TEST_P(SettingsNodeFontTest, NodeFontFollowsTheSizeLevel) {
    const LevelCase& c = kLevelCases[GetParam()];
    SettingsRef settings;
    settings->Format.FontName = u"Liberation Serif";
    settings->Format.Size = 14;
    settings->Format.SubSize = 11;
    settings->Format.SubSubSize = 9;
    settings->Format.TextColor = 0x0000FF;
    settings->NodeColor = 0x00AA00;
    FontDescription font;
    // The colours start at 1, which is neither expected value, so an output that was not written
    // would be noticed.
    ColorRef text = 1, node = 1;
    settings->GetNodeFont(font, text, node, c.level);
    EXPECT_EQ(font.pointSize, c.points) << "level " << c.level;
    EXPECT_EQ(font.face, u"Liberation Serif");
    // The charset is not set in this test; 204 is the default from the empty profile.
    EXPECT_EQ(font.charset, 204);
    EXPECT_EQ(text, 0x0000FFu);
    EXPECT_EQ(node, 0x00AA00u);
}

INSTANTIATE_TEST_SUITE_P(Levels, SettingsNodeFontTest, test::Rows(kLevelCases),
                         test::RowNames(kLevelCases, [](const LevelCase& c) {
                             return "level " + std::to_string(c.level);
                         }));

struct StyleCase {
    std::int32_t bold, italic, underline;
    std::int32_t weight;
    std::int32_t bits;
};

// The bits are 1 for bold, 2 for italic and 4 for underline. Any value other than 0 counts as on,
// so italic 5 adds 2 and not 5, and bold -1 with underline 1 gives weight 700 and bits 1 + 4 = 5.
constexpr StyleCase kStyleCases[] = {
    {0, 0, 0, 400, 0}, {1, 0, 0, 700, 1}, {0, 5, 0, 400, 2},
    {0, 0, 1, 400, 4}, {1, 1, 1, 700, 7}, {-1, 0, 1, 700, 5},
};

class SettingsStyleTest : public SettingsRowsTest {};

TEST_P(SettingsStyleTest, NodeFontStyleAndStyleBits) {
    const StyleCase& c = kStyleCases[GetParam()];
    SettingsRef settings;
    settings->Format.Bold = c.bold;
    settings->Format.Italic = c.italic;
    settings->Format.Underline = c.underline;
    FontDescription font;
    ColorRef text, node;
    settings->GetNodeFont(font, text, node, 0);
    EXPECT_EQ(font.weight, c.weight);
    EXPECT_EQ(font.italic, c.italic != 0);
    EXPECT_EQ(font.underline, c.underline != 0);
    EXPECT_FALSE(font.strikeOut);
    // The bits are worked out from the same three options as the font, so both answers have to
    // agree on what counts as on.
    EXPECT_EQ(settings->GetFontStyleBits(), c.bits);
}

INSTANTIATE_TEST_SUITE_P(Styles, SettingsStyleTest, test::Rows(kStyleCases),
                         test::RowNames(kStyleCases, [](const StyleCase& c) {
                             return "bold " + std::to_string(c.bold) + " italic " +
                                    std::to_string(c.italic) + " underline " +
                                    std::to_string(c.underline);
                         }));

struct FontNameCase {
    std::u16string stored;
    std::u16string face;
};

// The face holds at most 31 UTF-16 units. U+1D49C takes two: behind 30 letters they would be units
// 31 and 32, so the cut would split the pair and the face ends at 30. Behind 29 letters they are
// units 30 and 31 and just fit.
const FontNameCase kFontNameCases[] = {
    {std::u16string(40, u'x'), std::u16string(31, u'x')},
    // A character outside the basic plane across the cut is left out whole.
    {std::u16string(30, u'y') + u"\U0001D49Czz", std::u16string(30, u'y')},
    {std::u16string(29, u'y') + u"\U0001D49Czz", std::u16string(29, u'y') + u"\U0001D49C"},
    {std::u16string(31, u'w'), std::u16string(31, u'w')},
};

class SettingsFontNameTest : public SettingsRowsTest {};

TEST_P(SettingsFontNameTest, LongFontNameIsCutToTheFaceField) {
    const FontNameCase& c = kFontNameCases[GetParam()];
    Raw().WriteString(u"StringFont", u"FontName", c.stored);
    SettingsRef settings;
    EXPECT_EQ(settings->Format.FontName, c.stored) << "the option itself is kept whole";
    FontDescription font;
    ColorRef text, node;
    settings->GetNodeFont(font, text, node, 0);
    EXPECT_EQ(font.face, c.face);
}

INSTANTIATE_TEST_SUITE_P(Names, SettingsFontNameTest, test::Rows(kFontNameCases),
                         test::RowNames(kFontNameCases, [](const FontNameCase& c) {
                             // The lengths are 40, 34, 33 and 31 units, so they are enough to name
                             // the rows. A new row of one of these lengths would need another
                             // label.
                             return std::to_string(c.stored.size()) + " units";
                         }));

TEST_F(SettingsTest, ResultTypeOrderQueries) {
    SettingsRef settings;
    SettingsValues values = settings->GetValues();
    // Places and flags are chosen so that the types in the first two places, Integer and Complex,
    // are off. The first one in use is then neither at place 0 nor the first type assigned.
    values.RealParams.OrderPos = 2;
    values.IntegerParams.OrderPos = 0;
    values.RationalParams.OrderPos = 3;
    values.ComplexParams.OrderPos = 1;
    values.RealParams.AutoUse = 1;
    values.IntegerParams.AutoUse = 0;
    values.RationalParams.AutoUse = 1;
    values.ComplexParams.AutoUse = 0;
    settings->SetValues(values);

    // The types sorted by the places given above: Integer 0, Complex 1, Real 2, Rational 3.
    const std::int32_t typeAt[] = {RESULT_TYPE_INTEGER, RESULT_TYPE_COMPLEX, RESULT_TYPE_REAL,
                                   RESULT_TYPE_RATIONAL};
    for (std::int32_t position = 0; position < 4; ++position)
        EXPECT_EQ(settings->GetResultTypeAtOrder(position), typeAt[position]) << position;
    // A place that no type holds gives Complex, so callers get a valid type and no sign of an
    // error.
    EXPECT_EQ(settings->GetResultTypeAtOrder(-1), RESULT_TYPE_COMPLEX) << "nobody holds it";

    EXPECT_EQ(settings->IsResultTypeEnabled(RESULT_TYPE_REAL), 1);
    EXPECT_EQ(settings->IsResultTypeEnabled(RESULT_TYPE_INTEGER), 0);
    // The automatic type has no flag of its own and reads as off, as does 6 on the next line.
    EXPECT_EQ(settings->IsResultTypeEnabled(RESULT_TYPE_AUTO), 0);
    EXPECT_EQ(settings->IsResultTypeEnabled(6), 0);
    EXPECT_EQ(settings->GetFirstEnabledOrderPos(), 2) << "Integer and Complex are off";

    // SetValues() accepts four flags of 0. Switching Real on again is done on loading, so the
    // query here finds no type and has to answer -1.
    values.RealParams.AutoUse = 0;
    values.RationalParams.AutoUse = 0;
    settings->SetValues(values);
    EXPECT_EQ(settings->GetFirstEnabledOrderPos(), -1);
}

TEST_F(SettingsTest, ManualCalcAlwaysFollowsAutoCalc) {
    SettingsRef settings;
    SettingsValues values = settings->GetValues();
    EXPECT_EQ(values.ManualCalc, 0);
    // ManualCalc is derived from AutoCalc as its opposite. Both times the pair passed in
    // contradicts itself, 0 and 0 here and 1 and 1 below, and AutoCalc decides.
    values.AutoCalc = 0;
    values.ManualCalc = 0;  // not read
    settings->SetValues(values);
    EXPECT_EQ(settings->ManualCalc, 1);
    EXPECT_EQ(settings->GetValues().ManualCalc, 1);
    values.AutoCalc = 1;
    values.ManualCalc = 1;
    settings->SetValues(values);
    EXPECT_EQ(settings->ManualCalc, 0);
}

TEST_F(SettingsTest, LastReleaseSavesAndTheNextInstanceLoads) {
    {
        // Both references share one object, so nothing is saved until the end of the block has
        // released them both.
        SettingsRef first;
        SettingsRef second;
        EXPECT_EQ(first.get(), second.get());
        first->AutoCalcDelay = 1234;
        first->ShowMainWnd = 0;
    }
    Profile onDisk(user_.ProfileFile());
    // The fallback 0 differs from 1234, so a value that was not saved cannot pass.
    EXPECT_EQ(onDisk.GetInt(u"Calc", u"AutoCalcDelay", 0), 1234);
    SettingsRef fresh;
    EXPECT_EQ(fresh->AutoCalcDelay, 1234);
    EXPECT_EQ(fresh->ShowMainWnd, 0);
}

}  // namespace
}  // namespace tq
