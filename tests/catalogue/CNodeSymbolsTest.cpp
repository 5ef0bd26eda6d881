/*
 * Checks the symbol catalogue with a real resource library and a throwaway profile: what its
 * groups hold, how entries are found, added, replaced and removed, and how their input and output
 * forms travel between library, profile and catalogue. Tests reach the catalogue through
 * NodeSymbolsRef, whose live instances share one catalogue. Releasing the last of them writes the
 * forms to the selected profile, so the inner blocks of the persistence tests mark the moments of
 * saving and loading. The seeded-form tests need no catalogue: they parse a small table and ask it
 * which stored forms give way to today's defaults.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "catalogue/CNodeSymbols.h"
#include "catalogue/FormulaNodeType.h"
#include "catalogue/SeededForms.h"
#include "platform/Profile.h"
#include "support/CaseRows.h"
#include "support/TestSupport.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

class CatalogueTest : public ::testing::Test {
protected:
    // Members are initialised before the constructor body runs, so dir_ already exists when
    // ProfileFile() asks for its path.
    CatalogueTest() { Profile::SelectApplicationProfile(ProfileFile()); }
    // The body runs before dir_ is destroyed, so the path is still valid. A catalogue held by a
    // test body has been released by then, and its forms have gone to Tarquil.ini rather than to
    // this second name.
    ~CatalogueTest() override { Profile::SelectApplicationProfile(dir_.Path() / "unused.ini"); }
    std::filesystem::path ProfileFile() const { return dir_.Path() / "Tarquil.ini"; }

    test::TempDir dir_;
    // In force for the whole test. A test that wants another library declares a second one
    // locally, before it creates its catalogue.
    test::ScopedApplicationLibrary library_{test::RealLibraryFile()};
};

// Weighted grey level of an 0xAARRGGBB pixel, 0 (black) to 255 (white).
int Gray(std::uint32_t argb) {
    const int red = (argb >> 16) & 0xFF, green = (argb >> 8) & 0xFF, blue = argb & 0xFF;
    // The weights add up to 32, so white gives 255 * 32 / 32 = 255 and the result stays within 0
    // to 255. The division truncates: pure green gives 4080 / 32 = 127, pure red 2805 / 32 = 87.
    return (red * 11 + green * 16 + blue * 5) / 32;
}

// Reduces entries to their command ids in the given order, so a whole group is compared at once
// and a failure prints both lists.
std::vector<std::int32_t> Commands(const std::vector<NodeSymbol>& symbols) {
    std::vector<std::int32_t> commands;
    for (const NodeSymbol& symbol : symbols)
        commands.push_back(symbol.CommandId());
    return commands;
}

TEST_F(CatalogueTest, GroupsHoldTheirEntries) {
    NodeSymbolsRef catalogue;
    // The sizes add up to the total checked below: 20 + 12 + 12 + 8 + 8 + 5 + 27 = 92. Groups 9
    // and 10, which other tests fill with AddSymbol, must start empty.
    const std::map<std::int32_t, std::size_t> sizes = {
        {0, 20}, {1, 12}, {2, 12}, {3, 8}, {4, 8}, {5, 5}, {6, 0}, {7, 27}, {8, 0}, {9, 0}, {10, 0},
    };
    for (auto [group, size] : sizes)
        EXPECT_EQ(catalogue->GetGroup(group).size(), size) << "group " << group;
    EXPECT_EQ(catalogue->Symbols().size(), 92u);
}

TEST_F(CatalogueTest, PaletteEntriesComeInPaletteOrder) {
    NodeSymbolsRef catalogue;
    // The outer index is the group number. The order is not numeric, for example 34304 follows
    // 34306, so sorting these lists would break the check.
    const std::vector<std::vector<std::int32_t>> commands = {
        {34300, 34301, 34302, 34303, 34305, 34306, 34304, 34359, 34314, 34315,
         34381, 34382, 34312, 34311, 34316, 34313, 34360, 34361, 34362, 34376},
        {34319, 34320, 34321, 34322, 34323, 34324, 34325, 34326, 34327, 34328, 34329, 34330},
        {34340, 34341, 34342, 34343, 34344, 34345, 34346, 34347, 34348, 34349, 34350, 34351},
        {34352, 34354, 34353, 34317, 34318, 34356, 34357, 34358},
        {34368, 34369, 34370, 34371, 34372, 34373, 34374, 34375},
        {34363, 34364, 34365, 34366, 34367},
    };
    for (int group = 0; group < 6; ++group) {
        auto symbols = catalogue->GetGroup(group);
        EXPECT_EQ(Commands(symbols), commands[group]) << "group " << group;
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            // Image indexes restart at 0 in each palette group, so an entry's place in its group
            // is also its cell in the group's image list. Inserting an entry in the middle means
            // shifting the pictures too.
            EXPECT_EQ(symbols[i].ImageIndex(), static_cast<std::int32_t>(i));
            // Compares addresses: the entry must point at the catalogue's own list for the group,
            // not at an equal copy.
            EXPECT_EQ(symbols[i].GetImageList(), &catalogue->GetImageList(group));
        }
    }
}

struct NameCase {
    std::int32_t command;
    std::u16string name;
};

const NameCase kNameCases[] = {
    {34300, u"plus"}, {34319, u"sin"},  {34330, u"arccsc"}, {34340, u"sinh"},
    {34317, u"log"},  {34318, u"mod"},  {34375, u"hex"},    {34363, u"rad"},
    {34365, u"′"},    {34367, u"grad"}, {34312, u""},       {34311, u""},
};

// The parameter is a row number into kNameCases, so the test fetches the row itself and GoogleTest
// passes around a plain number.
class CatalogueNamesTest : public CatalogueTest,
                           public ::testing::WithParamInterface<std::size_t> {};

TEST_P(CatalogueNamesTest, NamesComeFromTheResourceLibrary) {
    const NameCase& c = kNameCases[GetParam()];
    NodeSymbolsRef catalogue;
    NodeSymbol* symbol = catalogue->FindByCommand(c.command);
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(symbol, nullptr) << c.command;
    EXPECT_EQ(symbol->Name(), c.name) << c.command;
}

INSTANTIATE_TEST_SUITE_P(Commands, CatalogueNamesTest, test::Rows(kNameCases),
                         test::RowNames(kNameCases, [](const NameCase& c) {
                             // The ids in the table are distinct, so the id alone tells which row
                             // failed.
                             return std::to_string(c.command);
                         }));

// Entries of group 7 are names without a button: kind 0, command -1 and no image list. The order
// is part of the check, with "sin" first and "abs" last.
TEST_F(CatalogueTest, FunctionNamesForTheSuggestionList) {
    NodeSymbolsRef catalogue;
    const std::vector<std::u16string> expected = {
        u"sin",    u"cos",    u"tan",    u"cot",    u"sec",    u"csc",    u"arcsin",
        u"arccos", u"arctan", u"arccot", u"arcsec", u"arccsc", u"sinh",   u"cosh",
        u"tanh",   u"coth",   u"sech",   u"csch",   u"arsinh", u"arcosh", u"artanh",
        u"arcoth", u"arsech", u"arcsch", u"ln",     u"lg",     u"abs",
    };
    std::vector<std::u16string> names;
    for (const NodeSymbol& symbol : catalogue->GetGroup(7)) {
        names.push_back(symbol.Name());
        EXPECT_EQ(symbol.Kind(), 0);
        EXPECT_EQ(symbol.CommandId(), -1);
        EXPECT_EQ(symbol.GetImageList(), nullptr);
    }
    EXPECT_EQ(names, expected);
}

// A kind may belong to several entries, and the search returns the one that comes first in the
// catalogue. Kind 0 shows it: the names of group 7 carry it as well, yet the answer is 34312 from
// group 0.
TEST_F(CatalogueTest, FindByKindGivesTheFirstEntryOfTheKind) {
    NodeSymbolsRef catalogue;
    const std::map<std::int32_t, std::int32_t> commandOfKind = {
        {2, 34300},
        {3, 34301},
        {4, 34302},
        {5, 34303},
        {12, 34305},
        {7, 34306},
        {6, 34304},
        {32, 34359},
        {37, 34314},
        {38, 34315},
        {42, 34381},
        {43, 34382},
        {39, 34316},
        {35, 34313},
        {8, 34360},
        {36, 34361},
        {40, 34362},
        {44, 34376},
        {13, 34317},
        {41, 34318},
        // The first entry that inserts no structure: the round brackets.
        {0, 34312},
    };
    for (auto [kind, command] : commandOfKind) {
        NodeSymbol* symbol = catalogue->FindByKind(kind);
        ASSERT_NE(symbol, nullptr) << kind;
        EXPECT_EQ(symbol->CommandId(), command) << kind;
        EXPECT_EQ(symbol, catalogue->FindByCommand(command)) << "the catalogue's own entry";
    }
    // A kind or command that no entry has gives null; the lookup does not create an entry.
    EXPECT_EQ(catalogue->FindByKind(1), nullptr);
    EXPECT_EQ(catalogue->FindByCommand(34307), nullptr);
}

// "sin" stands in groups 1 and 7, so the group decides which entry is meant, and the comparison is
// case-sensitive.
TEST_F(CatalogueTest, FindByNameWantsGroupAndExactName) {
    NodeSymbolsRef catalogue;
    EXPECT_EQ(catalogue->FindByName(u"sin", 1)->CommandId(), 34319);
    EXPECT_EQ(catalogue->FindByName(u"sin", 7)->Group(), 7);
    EXPECT_EQ(catalogue->FindByName(u"sin", 2), nullptr);
    EXPECT_EQ(catalogue->FindByName(u"Sin", 1), nullptr);
    // The empty name can be searched like another name. Two entries of group 0 have it, 34312 and
    // 34311, and the first one wins.
    EXPECT_EQ(catalogue->FindByName(u"", 0)->CommandId(), 34312);
    EXPECT_EQ(catalogue->FindByName(u"abs", 7)->Group(), 7);
}

// Group 9 goes from 2 entries to 1 and then to 0, one per successful removal, while the entry of
// the same name in group 10 is left alone.
TEST_F(CatalogueTest, UserEntriesComeAndGo) {
    NodeSymbolsRef catalogue;
    catalogue->AddSymbol(NodeSymbol(u"f", u"first", 9));
    catalogue->AddSymbol(NodeSymbol(u"f", u"second", 9));
    catalogue->AddSymbol(NodeSymbol(u"f", u"unit", 10));
    EXPECT_EQ(catalogue->GetGroup(9).size(), 2u) << "no check for an equal entry";

    // Takes away one match, the oldest: of the two equal names the entry described as "second"
    // remains.
    catalogue->RemoveSymbol(u"f", 9);
    ASSERT_NE(catalogue->FindByName(u"f", 9), nullptr);
    EXPECT_EQ(catalogue->FindByName(u"f", 9)->Description(), u"second");
    EXPECT_NE(catalogue->FindByName(u"f", 10), nullptr);

    // Neither call finds an entry, one because of the letter case and one because of the group,
    // and both must leave the catalogue as it is.
    catalogue->RemoveSymbol(u"F", 9);
    catalogue->RemoveSymbol(u"f", 8);
    EXPECT_EQ(catalogue->GetGroup(9).size(), 1u);
    catalogue->RemoveSymbol(u"f", 9);
    EXPECT_EQ(catalogue->FindByName(u"f", 9), nullptr);
}

// Callers keep NodeSymbol pointers across changes, so the catalogue's storage must not move
// existing entries when it grows or shrinks.
TEST_F(CatalogueTest, EntriesKeepTheirAddressesWhileOthersComeAndGo) {
    NodeSymbolsRef catalogue;
    NodeSymbol* plus = catalogue->FindByKind(2);
    NodeSymbol* abs = catalogue->FindByName(u"abs", 7);
    for (int i = 0; i < 200; ++i)
        catalogue->AddSymbol(NodeSymbol(u"v" + std::u16string(1, u'a' + i % 26), 10));
    // "sin" is the first entry of group 7 and "abs" the last, so storage that closes the gap by
    // shifting would move "abs".
    catalogue->RemoveSymbol(u"sin", 7);
    EXPECT_EQ(catalogue->FindByKind(2), plus);
    EXPECT_EQ(catalogue->FindByName(u"abs", 7), abs);
}

TEST_F(CatalogueTest, AddCommandSymbolReplacesTheEntryOfItsCommand) {
    NodeSymbolsRef catalogue;
    NodeSymbol* minus = catalogue->FindByCommand(34301);
    // Gives the old entry a form, so that its loss after the replacement can be seen.
    minus->SetOutputForm(u"\"1\"-\"2\"");
    // The command id is the key. The entry object stays, so pointers to it remain valid, but its
    // kind, name and forms are those of the new entry.
    catalogue->AddCommandSymbol(99, 34301, 0, nullptr, 7, u"less");
    EXPECT_EQ(catalogue->FindByCommand(34301), minus) << "replaced in place";
    EXPECT_EQ(minus->Kind(), 99);
    EXPECT_EQ(minus->Name(), u"less");
    EXPECT_EQ(minus->OutputForm(), u"") << "forms go with the old entry";
    EXPECT_EQ(catalogue->GetGroup(0).size(), 20u);

    // No entry has command 39999, so this one is appended at the end of the catalogue and group 0
    // grows from 20 to 21.
    catalogue->AddCommandSymbol(0, 39999, 0, nullptr, 20, u"new");
    EXPECT_EQ(catalogue->GetGroup(0).size(), 21u);
    EXPECT_EQ(catalogue->Symbols().back().CommandId(), 39999);
}

TEST_F(CatalogueTest, GroupIsACopy) {
    NodeSymbolsRef catalogue;
    // GetGroup returns the entries by value. Changes that should last must go through a pointer
    // from one of the Find methods, or through UpdateForms.
    auto group = catalogue->GetGroup(0);
    group[0].SetName(u"changed");
    EXPECT_EQ(catalogue->FindByKind(2)->Name(), u"plus");
}

TEST_F(CatalogueTest, UpdateFormsParsesTheFormsOfTheEntryOfThatKind) {
    NodeSymbolsRef catalogue;
    // A detached copy: the catalogue sees the new forms only when UpdateForms is called with it.
    NodeSymbol edited = *catalogue->FindByKind(6);
    edited.SetInputForm(u"\"1\"^\"2\"\r\npow(\"1\",\"2\")");
    edited.SetOutputForm(u"\"1\" ^ \"2\"");
    catalogue->UpdateForms(edited);

    const NodeSymbol* power = catalogue->FindByKind(6);
    EXPECT_EQ(power->CommandId(), 34304);
    EXPECT_EQ(power->InputAlternatives(), (std::vector<std::u16string>{u"^", u"pow(,)"}));
    // Positions count characters of the text left after the placeholders are taken out. In
    // "pow(,)" argument 1 belongs at 4, after "pow(", and argument 2 at 5, after the comma. In "^"
    // they belong at 0 and 1.
    EXPECT_EQ(power->InputPositions(), (std::vector<std::vector<std::int32_t>>{{0, 1}, {4, 5}}));
    EXPECT_EQ(power->OutputFormCompact(), u"^");
    // The argument index is zero-based, so 1 asks for the placeholder numbered 2, which follows
    // the one character of "^".
    EXPECT_EQ(power->GetOutputArgumentPos(1), 1);

    const std::size_t count = catalogue->Symbols().size();
    // UpdateForms looks for an entry of the same kind. Kind 1 has none, so the call changes
    // nothing and, unlike AddSymbol, adds nothing.
    catalogue->UpdateForms(NodeSymbol(1, -1, 9, nullptr, -1, u"no such kind"));
    EXPECT_EQ(catalogue->Symbols().size(), count);
    EXPECT_EQ(catalogue->FindByKind(1), nullptr);
}

TEST_F(CatalogueTest, FormsAreSavedByTheLastReleaseAndReadBack) {
    {
        NodeSymbolsRef first;
        // A second handle on the same catalogue. Saving waits until both are gone, which happens
        // at the end of this block and before the file is read.
        NodeSymbolsRef second;
        EXPECT_EQ(first.get(), second.get());
        first->FindByKind(2)->SetInputForm(u"\"1\"+\"2\"\r\nplus(\"1\",\"2\")");
        first->FindByKind(2)->SetOutputForm(u"\"1\" + \"2\"");
        first->FindByCommand(34312)->SetOutputForm(u"(\"1\")");
        first->FindByName(u"cos", 7)->SetInputForm(u"cos \"1\"");
        first->AddSymbol(NodeSymbol(u"f", u"user", 9));
        first->FindByName(u"f", 9)->SetOutputForm(u"f(\"1\")");
    }
    {
        // A Profile object of its own, so the values come from the file and not from what the
        // application profile holds in memory.
        Profile onDisk(ProfileFile());
        EXPECT_EQ(onDisk.GetString(u"NodeSymbolInput", u"plus"),
                  u"\"1\"+\"2\"\r\nplus(\"1\",\"2\")");
        EXPECT_EQ(onDisk.GetString(u"NodeSymbolOutput", u"plus"), u"\"1\" + \"2\"");
        EXPECT_EQ(onDisk.GetString(u"NodeSymbolOutput", u"f"), u"f(\"1\")");
        // One form is enough to have both keys written: "f" has an output form only, yet its input
        // key exists. An entry with neither form leaves no key.
        EXPECT_TRUE(onDisk.HasKey(u"NodeSymbolInput", u"f")) << "the empty form is written too";
        EXPECT_FALSE(onDisk.HasKey(u"NodeSymbolInput", u"text")) << "an entry without forms";
    }

    // No handle is left at this point, so this one builds a new catalogue from the saved profile.
    NodeSymbolsRef fresh;
    const NodeSymbol* plus = fresh->FindByKind(2);
    EXPECT_EQ(plus->InputAlternatives(), (std::vector<std::u16string>{u"+", u"plus(,)"}));
    EXPECT_EQ(plus->OutputFormCompact(), u"+");
    // The two unnamed entries share the value of the empty name.
    EXPECT_EQ(fresh->FindByCommand(34312)->OutputForm(), u"(\"1\")");
    EXPECT_EQ(fresh->FindByCommand(34311)->OutputForm(), u"(\"1\")");
    // Forms are read for the palette entries only: the palette's "cos" takes
    // the value the name entry saved, the name entry itself starts empty.
    EXPECT_EQ(fresh->FindByName(u"cos", 1)->InputForm(), u"cos \"1\"");
    EXPECT_EQ(fresh->FindByName(u"cos", 7)->InputForm(), u"");
    EXPECT_EQ(fresh->FindByName(u"f", 9), nullptr) << "user entries come back from the engine";
}

// A first run takes the resource library's forms, in the engine's linear
// syntax; a profile that holds forms keeps them, and only them.
TEST_F(CatalogueTest, AFirstRunSeedsTheFormsAndAProfileWithFormsKeepsThem) {
    {
        NodeSymbolsRef seeded;
        EXPECT_EQ(seeded->FindByKind(NODE_TYPE_PLUS)->InputAlternatives(),
                  std::vector<std::u16string>{u"+"});
        const NodeSymbol* sum = seeded->FindByKind(NODE_TYPE_SUM);
        EXPECT_EQ(sum->OutputFormCompact(), u"sum(,,,)");
        EXPECT_EQ(sum->InputAlternatives(), std::vector<std::u16string>{u"sum(,,,)"});
        // "sum(" is 4 characters long, and each comma moves the next argument one further: 4, 5,
        // 6, 7.
        EXPECT_EQ(sum->InputPositions(), (std::vector<std::vector<std::int32_t>>{{4, 5, 6, 7}}));
        EXPECT_EQ(seeded->FindByKind(NODE_TYPE_ASSIGNMENT)->InputAlternatives(),
                  std::vector<std::u16string>{u":="});
        EXPECT_EQ(seeded->FindByKind(NODE_TYPE_EQUATION)->OutputForm(), u"")
            << "an equation writes itself with its results";
        EXPECT_EQ(seeded->FindByKind(NODE_TYPE_TEXT_STRING)->InputForm(), u"");
        // Changed, as the accordance page would.
        seeded->FindByKind(NODE_TYPE_PLUS)->SetInputForm(u"plus(\"1\",\"2\")");
    }
    {
        NodeSymbolsRef kept;
        EXPECT_EQ(kept->FindByKind(NODE_TYPE_PLUS)->InputForm(), u"plus(\"1\",\"2\")");
        // Nothing edited this form: the first block saved the seeded forms along with the changed
        // one.
        EXPECT_EQ(kept->FindByKind(NODE_TYPE_SUM)->OutputForm(), u"sum(\"1\",\"2\",\"3\",\"4\")");
    }
    Profile onDisk(ProfileFile());
    // Both sections must go, or forms saved by the blocks above would still be there beside the
    // single hand-written entry.
    onDisk.DeleteSection(u"NodeSymbolInput");
    onDisk.DeleteSection(u"NodeSymbolOutput");
    onDisk.WriteString(u"NodeSymbolInput", u"plus", u"+");
    onDisk.WriteString(u"NodeSymbolOutput", u"plus", u"+");
    // The edit has to reach the file before the application profile is selected again, because the
    // next catalogue reads through that profile and not through onDisk.
    ASSERT_TRUE(onDisk.Flush());
    Profile::SelectApplicationProfile(ProfileFile());
    NodeSymbolsRef own;
    EXPECT_EQ(own->FindByKind(NODE_TYPE_PLUS)->InputForm(), u"+");
    // Seeding is decided for the profile as a whole, not entry by entry: one stored form is enough
    // to leave the others empty.
    EXPECT_EQ(own->FindByKind(NODE_TYPE_SUM)->InputForm(), u"") << "the profile's forms alone";
}

// Fields are separated by tabs: command id, output form, then one or more input alternatives. A
// line starting with "was" records an earlier default of its id. The text also carries what the
// parser must pass over: a comment, blank lines, an id that is not a number, a second line for
// 34300 and a "was" line without forms.
SeededForms SampleSeededForms() {
    return ParseSeededForms(
        u"# a comment\n34300\t+\t+\n\n34314\tsum(\"1\")\tsum(\"1\")\tSum(\"1\")\r\n"
        u"x\tnot\tan id\n34300\tagain\t\n34303\t\n"
        u"was\t34314\t\tsum(\"1\")\nwas\t34314\tS\tS\nwas\t34300\n");
}

TEST(SeededFormsTest, TheTableGivesOutputAndInputFormsByCommand) {
    const SeededForms table = SampleSeededForms();
    // 34300, 34314 and 34303. The "x" line and the repeated 34300 add nothing.
    ASSERT_EQ(table.current.size(), 3u);
    EXPECT_EQ(table.current.at(34300).output, u"+") << "the first line of an id counts";
    // The third and fourth fields joined with CR LF, the separator of alternatives in an input
    // form. The CR that ends the table line itself is not part of the result.
    EXPECT_EQ(table.current.at(34314).input, u"sum(\"1\")\r\nSum(\"1\")");
    EXPECT_EQ(table.current.at(34303).output, u"");
    EXPECT_EQ(table.current.at(34303).input, u"");
    EXPECT_EQ(table.earlier.count(34314), 2u) << "every earlier default of an id";
    EXPECT_EQ(table.earlier.count(34300), 0u) << "a line without forms names none";
}

// An entry still holding an earlier default takes today's; one holding
// anything else keeps it.
struct UpgradeCase {
    std::int32_t command;
    SeededForm stored;
    SeededForm wanted;
};

// Output and input are compared as a pair. Rows one and two each match a whole "was" line and are
// upgraded. Row three takes its output from one such line and its input from the other, so it
// counts as edited and stays. 34303 has no earlier default, and 34999 is not in the table.
const UpgradeCase kUpgradeCases[] = {
    {34314, {u"", u"sum(\"1\")"}, {u"sum(\"1\")", u"sum(\"1\")\r\nSum(\"1\")"}},
    {34314, {u"S", u"S"}, {u"sum(\"1\")", u"sum(\"1\")\r\nSum(\"1\")"}},
    {34314, {u"S", u"sum(\"1\")"}, {u"S", u"sum(\"1\")"}},
    {34303, {u"", u""}, {u"", u""}},
    {34999, {u"", u""}, {u"", u""}},
};

class SeededFormsUpgradeTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SeededFormsUpgradeTest, AnEarlierDefaultGivesWayToTodays) {
    const UpgradeCase& c = kUpgradeCases[GetParam()];
    const SeededForm got = SampleSeededForms().Upgraded(c.command, c.stored);
    EXPECT_EQ(got.output, c.wanted.output) << c.command;
    EXPECT_EQ(got.input, c.wanted.input) << c.command;
}

INSTANTIATE_TEST_SUITE_P(Entries, SeededFormsUpgradeTest, test::Rows(kUpgradeCases),
                         test::RowNames(kUpgradeCases, [](const UpgradeCase& c) {
                             // Three rows share command 34314, so the stored forms are needed to
                             // tell them apart.
                             return std::to_string(c.command) + " " + Utf16ToUtf8(c.stored.output) +
                                    " " + Utf16ToUtf8(c.stored.input);
                         }));

// A profile written by an earlier version, whose log entry had no forms
// then, reads today's forms for it; an entry the user changed, and an
// earlier default that another entry of the profile was edited to, stay.
TEST_F(CatalogueTest, AProfileSeededEarlierTakesTodaysDefaultsButKeepsEditedForms) {
    for (const bool logEdited : {false, true}) {
        SCOPED_TRACE(logEdited ? "log edited" : "log as seeded");
        {
            NodeSymbolsRef seeded;
            // Today's log form out: the profile as the earlier version wrote it.
            NodeSymbol* log = seeded->FindByKind(NODE_TYPE_LOG);
            // Makes sure that today's default is not empty. Otherwise clearing it below would not
            // recreate an older profile, and the upgrade would have nothing to show.
            ASSERT_EQ(log->InputForm(), u"log(\"1\",\"2\")");
            log->SetInputForm(logEdited ? u"lg(\"1\",\"2\")" : u"");
            seeded->FindByKind(NODE_TYPE_PLUS)->SetInputForm(u"plus(\"1\",\"2\")");
        }
        {
            Profile onDisk(ProfileFile());
            // With its input form cleared, the entry has no forms left and writes no key. The
            // edited one does.
            EXPECT_EQ(onDisk.HasKey(u"NodeSymbolInput", u"log"), logEdited);
            EXPECT_EQ(onDisk.GetString(u"NodeSymbolInput", u"plus"), u"plus(\"1\",\"2\")");
        }
        // Selecting the file again makes the next catalogue start from what is on disk.
        Profile::SelectApplicationProfile(ProfileFile());
        {
            NodeSymbolsRef upgraded;
            EXPECT_EQ(upgraded->FindByKind(NODE_TYPE_LOG)->InputForm(),
                      logEdited ? u"lg(\"1\",\"2\")" : u"log(\"1\",\"2\")");
            EXPECT_EQ(upgraded->FindByKind(NODE_TYPE_PLUS)->InputForm(), u"plus(\"1\",\"2\")");
            EXPECT_EQ(upgraded->FindByKind(NODE_TYPE_SUM)->OutputForm(),
                      u"sum(\"1\",\"2\",\"3\",\"4\")");
        }
        Profile::SelectApplicationProfile(ProfileFile());
        Profile onDisk(ProfileFile());
        EXPECT_EQ(onDisk.GetString(u"NodeSymbolInput", u"log"),
                  logEdited ? u"lg(\"1\",\"2\")" : u"log(\"1\",\"2\")")
            << "the upgrade is saved";
        // The second pass has to be a first run again. The file goes first and the profile is
        // selected afterwards, so forms of this pass do not carry over. The ASSERT also shows that
        // a file had been written.
        ASSERT_TRUE(std::filesystem::remove(ProfileFile()));
        Profile::SelectApplicationProfile(ProfileFile());
    }
}

TEST_F(CatalogueTest, PaletteImagesShowOneSymbolPerEntry) {
    NodeSymbolsRef catalogue;
    const int cellWidths[] = {21, 48, 48, 34, 30, 20};
    for (int group = 0; group < 6; ++group) {
        const ImageList& images = catalogue->GetImageList(group);
        // An ASSERT, because the cells below are matched to entries by index.
        ASSERT_EQ(images.Count(), static_cast<int>(catalogue->GetGroup(group).size()))
            << "group " << group;
        EXPECT_EQ(images.CellWidth(), cellWidths[group]);
        EXPECT_GE(images.CellHeight(), 16);
        // Starts anew for each group: two groups may show the same picture, two entries of one
        // group may not.
        std::vector<ArgbImage> cells;
        for (int i = 0; i < images.Count(); ++i) {
            ArgbImage cell = images.Image(i);
            EXPECT_EQ(AlphaOf(cell.Pixel(0, 0)), 0) << "white background is transparent";
            // Counts pixels that are visible and dark. Pure red with grey level 87 counts as ink,
            // a light grey of 192 does not, so a cell with nothing but a pale backdrop is reported
            // as blank.
            int ink = 0;
            for (std::uint32_t pixel : cell.pixels)
                ink += AlphaOf(pixel) > 0 && Gray(pixel) < 160;
            EXPECT_GE(ink, 8) << "group " << group << " cell " << i << " is blank";
            // Comparing with the earlier cells covers each pair of the group once, 190 pairs for
            // 20 cells. A strip that repeats a symbol fails here.
            for (const ArgbImage& earlier : cells)
                EXPECT_NE(cell, earlier) << "group " << group << " cell " << i;
            cells.push_back(cell);
        }
    }
}

TEST_F(CatalogueTest, WithoutBitmapsOrTextsTheEntriesStillExist) {
    // Takes the place of the fixture's library for this test. It stands before the catalogue,
    // which must find this library when it is built and is released before it.
    test::ScopedApplicationLibrary fixture(test::FixtureLibraryFile());
    NodeSymbolsRef catalogue;
    for (int group = 0; group < 6; ++group)
        EXPECT_TRUE(catalogue->GetImageList(group).IsEmpty()) << group;
    // The entries with their kinds and commands do not depend on the library; it supplies names
    // and pictures.
    EXPECT_EQ(catalogue->Symbols().size(), 92u);
    EXPECT_EQ(catalogue->FindByKind(2)->Name(), u"");
    EXPECT_EQ(catalogue->FindByKind(2)->CommandId(), 34300);
}

}  // namespace
}  // namespace tq
