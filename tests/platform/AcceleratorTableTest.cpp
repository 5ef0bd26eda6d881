/*
 * Checks how a key table in text form turns a key press into a command number. One half parses a
 * small inline table and tries it with a list of key combinations, plus texts the parser has to
 * refuse; the other loads tables from the real resource library, which a scoped object installs
 * for the length of that test. Both halves end in Translate, which takes the combined key value
 * and the typed character and gives nullopt where no entry fits.
 */
#include <gtest/gtest.h>

#include <QKeySequence>
#include <QString>
#include <utility>

#include "platform/AcceleratorTable.h"
#include "platform/ResourceLibrary.h"
#include "support/CaseRows.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

std::int32_t Keys(QKeyCombination combination) {
    return combination.toCombined();
}

// Holds both kinds of entry: keys given by name with their modifiers, and a quoted character
// matched by what is typed. The comment, the blank line and the one CRLF ending must not disturb
// the entries around them.
AcceleratorTable SampleTable() {
    return AcceleratorTable::Parse(
        u"# a comment\n"
        u"Left\t10\r\n"
        u"Ctrl+Shift+Left\t11\n"
        u"\n"
        u"PgUp\t12\n"
        u"'+'\t13\n");
}

// A typed value of 0 stands for a press that produces no character, and an empty command for one
// the table must not claim.
struct KeyRow {
    QKeyCombination keys;
    char16_t typed;
    std::optional<std::int32_t> command;
};

// Modifiers must match exactly for named keys, so Shift+Left finds nothing although Left gives 10,
// while the keypad flag makes no difference. Shift+= gives 13 because the typed '+' meets the
// quoted entry, whatever key made it; with Ctrl held the same character finds nothing.
const KeyRow kKeyRows[] = {
    {Qt::Key_Left, 0, 10},
    {Qt::ShiftModifier | Qt::Key_Left, 0, std::nullopt},
    {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Left, 0, 11},
    {Qt::Key_PageUp, 0, 12},
    {Qt::ShiftModifier | Qt::Key_Equal, u'+', 13},
    {Qt::KeypadModifier | Qt::Key_Plus, u'+', 13},
    {Qt::ControlModifier | Qt::Key_Plus, u'+', std::nullopt},
    {Qt::KeypadModifier | Qt::Key_Left, 0, 10},
    {Qt::Key_A, u'a', std::nullopt},
};

class AcceleratorTableKeysTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(AcceleratorTableKeysTest, KeysWithTheirModifiersAndTypedCharactersGiveCommands) {
    const KeyRow& row = kKeyRows[GetParam()];
    EXPECT_EQ(SampleTable().Translate(Keys(row.keys), row.typed), row.command)
        << QKeySequence(row.keys).toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Keys, AcceleratorTableKeysTest, test::Rows(kKeyRows),
                         test::RowNames(kKeyRows, [](const KeyRow& row) {
                             return QKeySequence(row.keys).toString().toStdString();
                         }));

TEST(AcceleratorTable, ADefaultTableIsEmpty) {
    EXPECT_TRUE(AcceleratorTable().IsEmpty());
}

// Each text breaks one rule: a space in place of the tab, no key, a command that is no number,
// command 0, an unknown key name, and a sequence of two chords where one is allowed.
TEST(AcceleratorTable, AMalformedLineIsRefused) {
    for (const char16_t* text : {u"Left 10\n", u"\t10\n", u"Left\tten\n", u"Left\t0\n",
                                 u"Nokey\t10\n", u"Ctrl+A, Ctrl+B\t10\n"})
        EXPECT_THROW(AcceleratorTable::Parse(text), ResourceLibraryError)
            << QString::fromStdU16String(text).toStdString();
}

TEST(AcceleratorTable, TheFormulaWindowsTablesComeFromTheLibrary) {
    test::ScopedApplicationLibrary library{test::RealLibraryFile()};
    const AcceleratorTable formula = AcceleratorTable::Load(KeyTable::kFormula);
    const AcceleratorTable text = AcceleratorTable::Load(KeyTable::kFreeText);
    EXPECT_EQ(formula.Translate(Keys(Qt::ControlModifier | Qt::Key_Z), 0), 32934);
    EXPECT_EQ(text.Translate(Keys(Qt::ControlModifier | Qt::Key_Z), 0), 32934);
    EXPECT_EQ(formula.Translate(Keys(Qt::ShiftModifier | Qt::Key_Plus), u'+'), 34300);
    EXPECT_EQ(text.Translate(Keys(Qt::ShiftModifier | Qt::Key_Plus), u'+'), std::nullopt)
        << "free text keeps only movement and editing";
    // The signs typed as structures, and = for the equation over the whole
    // formula; in free text each stays a character.
    const std::pair<char16_t, std::int32_t> signs[] = {
        {u'/', 34303}, {u'^', 34304}, {u'(', 34307}, {u')', 34308}, {u'[', 34309},
        {u']', 34310}, {u'!', 34313}, {u',', 34316}, {u'|', 34318}, {u'=', 34383},
    };
    for (const auto& [sign, command] : signs) {
        // Qt numbers the keys of printable ASCII signs by their character codes, so '/' (0x2F)
        // converts directly to Qt::Key_Slash.
        const auto keys = Keys(Qt::Key(sign));
        EXPECT_EQ(formula.Translate(keys, sign), command) << char(sign);
        EXPECT_EQ(text.Translate(keys, sign), std::nullopt) << char(sign);
    }
    // Loading table number 1 gives an empty table here, not an exception.
    EXPECT_TRUE(AcceleratorTable::Load(KeyTable{1}).IsEmpty());
}

}  // namespace
}  // namespace tq
