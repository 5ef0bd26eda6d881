/*
 * Pins down how a form text such as "1"+"2" is taken apart into a compact text and the positions
 * where arguments go. The placeholder helpers are tested first, then the same rules through
 * NodeSymbol's form setters, and last its constructors and identity check. A placeholder is a
 * quote, one character naming the argument and one closing character; positions count characters
 * of the text with the placeholders removed. Output forms yield one text, input forms a list of
 * alternatives with positions for each. The case tables are run by row number, which is the test
 * parameter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/NodeSymbol.h"
#include "catalogue/NodeSymbolForms.h"
#include "support/CaseRows.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

using Positions = std::vector<std::int32_t>;

// Test names and failure messages are narrow text, so UTF-16 forms are converted before they are
// printed.
std::string Show(std::u16string_view text) {
    return Utf16ToUtf8(text);
}

std::u16string Repeated(std::u16string_view piece, std::size_t times) {
    std::u16string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(FormHelpers, RemoveSpacesTakesOnlyTheSpaceCharacter) {
    // Tab, CR and LF must survive: CR LF separates the alternatives of an input form, and spaces
    // are removed before the split.
    EXPECT_EQ(RemoveSpaces(u" a b\tc\r\n d "), u"ab\tc\r\nd");
    EXPECT_EQ(RemoveSpaces(u"   "), u"");
}

// n is the argument number looked for, and at the index of the opening quote, or -1 if there is no
// such placeholder.
struct FindCase {
    std::u16string text;
    std::int32_t n;
    std::int32_t at;
};

// The row "2"1"1" shows why a mismatch is skipped whole: the search goes on at index 3 and finds
// the placeholder at 4. Stepping over the opening quote alone would take the closing quote at 2
// for the start of a "1".
const FindCase kFindCases[] = {
    {u"ab\"1\"", 1, 2},
    {u"\"2\"+\"1\"", 1, 4},
    {u"\"2\"+\"1\"", 2, 0},
    {u"\"2\"+\"1\"", 3, -1},
    // A placeholder that does not match is skipped whole, closing
    // character included.
    {u"\"2\"\"1\"", 1, 3},
    {u"\"2\"1\"1\"", 1, 4},
    // Any character but 1 to 9 names argument 0.
    {u"\"x\"", 0, 0},
    {u"\"0\"", 0, 0},
    {u"a\"", 0, -1},
    {u"", 1, -1},
};

class FindPlaceholderTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FindPlaceholderTest, FindPlaceholder) {
    const FindCase& c = kFindCases[GetParam()];
    EXPECT_EQ(FindPlaceholder(c.text, c.n), c.at) << Show(c.text) << " n=" << c.n;
}

INSTANTIATE_TEST_SUITE_P(Texts, FindPlaceholderTest, test::Rows(kFindCases),
                         test::RowNames(kFindCases, [](const FindCase& c) {
                             return Show(c.text) + " n" + std::to_string(c.n);
                         }));

// at is where the placeholder stood, n the number it named and rest the text without it.
struct ExtractCase {
    std::u16string text;
    std::int32_t at;
    std::int32_t n;
    std::u16string rest;
};

// In ab"1"cd the three characters from index 2 go and abcd remains. One call takes one
// placeholder, so "9""2" keeps its second.
const ExtractCase kExtractCases[] = {
    {u"ab\"1\"cd", 2, 1, u"abcd"}, {u"\"9\"\"2\"", 0, 9, u"\"2\""},
    {u"x\"a\"", 1, 0, u"x"},       {u"x\"5", 1, 5, u"x"},  // cut short by the end of the text
    {u"x\"", -1, -7, u"x\""},      {u"plain", -1, -7, u"plain"},
};

class ExtractPlaceholderTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ExtractPlaceholderTest, ExtractPlaceholderTakesTheLeftmost) {
    const ExtractCase& c = kExtractCases[GetParam()];
    std::u16string text = c.text;
    // A value no placeholder can name. Rows without a placeholder expect it back, which shows that
    // n is left untouched when nothing is found.
    std::int32_t n = -7;
    EXPECT_EQ(ExtractPlaceholder(text, n), c.at) << Show(c.text);
    EXPECT_EQ(n, c.n) << Show(c.text);
    EXPECT_EQ(text, c.rest) << Show(c.text);
}

INSTANTIATE_TEST_SUITE_P(Texts, ExtractPlaceholderTest, test::Rows(kExtractCases),
                         test::RowNames(kExtractCases,
                                        [](const ExtractCase& c) { return c.text; }));

struct OutputCase {
    const char* what;
    std::u16string form;
    std::u16string compact;
    Positions positions;
};

// The unbroken run of numbers from 1 upward decides how many placeholders are taken, starting at
// the left. In "1"^"3" the run ends at 1, so one is taken and "3" stays as text. In "1"*"1" the
// run is also 1 long, so the second stays.
const OutputCase kOutputCases[] = {
    {"one argument after two characters", u"ab\"1\"", u"ab", {2}},
    {"arguments in swapped order", u"\"2\" + \"1\"", u"+", {1, 0}},
    {"three arguments", u"sum(\"1\",\"2\",\"3\")", u"sum(,,)", {4, 5, 6}},
    {"a space inside a placeholder", u"f(\" 1 \")", u"f()", {2}},
    {"argument 1 used twice keeps the second", u"\"1\"*\"1\"", u"*\"1\"", {0}},
    {"a number past the run stays text", u"\"1\"^\"3\"", u"^\"3\"", {0}},
    {"no placeholder", u"x y", u"xy", {}},
    {"a quote at the end", u"a\"", u"a\"", {}},
    {"empty", u"", u"", {}},
};

class OutputFormTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(OutputFormTest, PlaceholdersBecomeArgumentPositions) {
    const OutputCase& c = kOutputCases[GetParam()];
    NodeSymbol symbol(u"s", 0);
    symbol.SetOutputForm(c.form);
    // The form is kept as written, spaces included; only the compact text loses them.
    EXPECT_EQ(symbol.OutputForm(), c.form) << c.what;
    EXPECT_EQ(symbol.OutputFormCompact(), c.compact) << c.what;
    EXPECT_EQ(symbol.OutputArgumentPositions(), c.positions) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Forms, OutputFormTest, test::Rows(kOutputCases),
                         test::RowNames(kOutputCases,
                                        [](const OutputCase& c) { return std::string(c.what); }));

// The profile decides these texts: a leftmost placeholder of argument 0, or
// of a number past the run, must not pick where the parse writes.
struct NoSlotCase {
    std::u16string form;
    std::u16string compact;
    Positions positions;
};

// In "7""1""2" the run 1, 2 allows two placeholders. The first taken is "7", which names no
// argument of the run and gets no slot. The second is "1", at 0. "2" is left as text and its
// position stays -1, giving {0, -1}.
const NoSlotCase kNoSlotCases[] = {
    {u"\"0\"\"1\"", u"\"1\"", {-1}},         {u"\"x\"a\"1\"", u"a\"1\"", {-1}},
    {u"\"3\"x\"1\"", u"x\"1\"", {-1}},       {u"\"7\"\"1\"\"2\"", u"\"2\"", {0, -1}},
    {u"\"1\"\"9\"\"2\"", u"\"2\"", {0, -1}},
};

class OutputFormNoSlotTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(OutputFormNoSlotTest, PlaceholderNamingNoArgumentGetsNoSlot) {
    const NoSlotCase& c = kNoSlotCases[GetParam()];
    NodeSymbol symbol(u"s", 0);
    symbol.SetOutputForm(c.form);
    EXPECT_EQ(symbol.OutputFormCompact(), c.compact) << Show(c.form);
    EXPECT_EQ(symbol.OutputArgumentPositions(), c.positions) << Show(c.form);
}

INSTANTIATE_TEST_SUITE_P(Forms, OutputFormNoSlotTest, test::Rows(kNoSlotCases),
                         test::RowNames(kNoSlotCases, [](const NoSlotCase& c) { return c.form; }));

TEST(OutputForm, ArgumentPositionLookUp) {
    NodeSymbol symbol(u"s", 0);
    symbol.SetOutputForm(u"\"2\"+\"1\"");
    // Lookup indexes are zero-based, while placeholders count from 1. With both removed the text
    // is "+", so argument 0 goes after it, at 1, and argument 1 before it, at 0. An index outside
    // the list gives -1.
    EXPECT_EQ(symbol.GetOutputArgumentPos(0), 1);
    EXPECT_EQ(symbol.GetOutputArgumentPos(1), 0);
    EXPECT_EQ(symbol.GetOutputArgumentPos(2), -1);
    EXPECT_EQ(symbol.GetOutputArgumentPos(-1), -1);

    // A new form replaces the old pieces entirely.
    symbol.SetOutputForm(u"x");
    EXPECT_EQ(symbol.GetOutputArgumentPos(0), -1);
}

// alternatives and positions run in parallel: an alternative without arguments still has an empty
// list of positions.
struct InputCase {
    const char* what;
    std::u16string form;
    std::vector<std::u16string> alternatives;
    std::vector<Positions> positions;
};

// Positions are packed in order of argument number, so x"2 gives a single entry although it names
// argument 2. Unlike in output forms, argument 0 gets a place: "1"""2"c reads as "1", then ""2,
// then "c cut short by the end. The last two name argument 0, no text remains, and {0, 0} holds
// one place for argument 0 and one for argument 1.
const InputCase kInputCases[] = {
    {"one alternative", u"sin\"1\"", {u"sin"}, {{3}}},
    {"two alternatives with their own positions",
     u"a\"1\"\r\nb\"1\"c\"2\"",
     {u"a", u"bc"},
     {{1}, {1, 2}}},
    {"a bare LF does not split", u"a\"1\"\nb", {u"a\nb"}, {{1}}},
    {"positions ordered by argument number", u"\"2\"x\"1\"", {u"x"}, {{1, 0}}},
    {"a repeated number keeps its leftmost place", u"\"1\"a\"1\"", {u"a"}, {{0}}},
    {"spaces go first", u"log ( \"1\" , \"2\" )", {u"log(,)"}, {{4, 5}}},
    {"two CR LF in a row give an empty alternative",
     u"a\r\n\r\nb",
     {u"a", u"", u"b"},
     {{}, {}, {}}},
    {"CR LF at the end adds nothing", u"a\r\n", {u"a"}, {{}}},
    {"empty form", u"", {}, {}},
    {"a CR without LF keeps the next character", u"a\rb", {u"a", u"b"}, {{}, {}}},
    {"a quote that ends the text stays", u"a\"1\"b\"", {u"ab\""}, {{1}}},
    {"a placeholder cut short by the end", u"x\"2", {u"x"}, {{1}}},
    {"a lone quote is no placeholder", u"\"", {u"\""}, {{}}},
    {"quotes right after a placeholder start the next one", u"\"1\"\"\"2\"c", {u""}, {{0, 0}}},
    {"a long form from the profile",
     Repeated(u"a\"1\"", 100000) + u"\"2\"",
     {std::u16string(100000, u'a')},
     {{1, 100000}}},
};

class InputFormTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(InputFormTest, AlternativesAndTheirArgumentPositions) {
    const InputCase& c = kInputCases[GetParam()];
    NodeSymbol symbol(u"s", 0);
    symbol.SetInputForm(c.form);
    EXPECT_EQ(symbol.InputForm(), c.form) << c.what;
    EXPECT_EQ(symbol.InputFormCompact(), RemoveSpaces(c.form)) << c.what;
    EXPECT_EQ(symbol.InputAlternatives(), c.alternatives) << c.what;
    EXPECT_EQ(symbol.InputPositions(), c.positions) << c.what;
    // Parsing fills the positions of each alternative. The symbol's single list of input positions
    // stays empty, so a lookup in it finds nothing.
    EXPECT_TRUE(symbol.InputArgumentPositions().empty()) << c.what;
    EXPECT_EQ(symbol.FindInputArgument(0), -1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Forms, InputFormTest, test::Rows(kInputCases),
                         test::RowNames(kInputCases,
                                        [](const InputCase& c) { return std::string(c.what); }));

TEST(InputForm, ParsingAgainReplacesEveryPiece) {
    NodeSymbol symbol(u"s", 0);
    symbol.SetInputForm(u"a\"1\"\r\nb\"1\"");
    symbol.SetInputForm(u"c");
    EXPECT_EQ(symbol.InputAlternatives(), std::vector<std::u16string>{u"c"});
    // One alternative with no arguments, so one empty list. Leftovers of the first parse would
    // show up as a second list or as a position.
    EXPECT_EQ(symbol.InputPositions(), std::vector<Positions>{{}});
}

TEST(NodeSymbol, ConstructorsAndNames) {
    NodeSymbol command(6, 34304, 0, nullptr, 6, u"Pow");
    EXPECT_EQ(command.Kind(), 6);
    EXPECT_EQ(command.CommandId(), 34304);
    EXPECT_EQ(command.ImageIndex(), 6);
    EXPECT_EQ(command.LowerName(), u"pow");
    EXPECT_EQ(command.Flag(), 0);

    // Name and group alone give an entry without a button: kind 0, and -1 for both the command and
    // the image index.
    NodeSymbol named(u"Sinus", 7);
    EXPECT_EQ(named.Kind(), 0);
    EXPECT_EQ(named.CommandId(), -1);
    EXPECT_EQ(named.GetImageList(), nullptr);
    EXPECT_EQ(named.ImageIndex(), -1);

    // Cyrillic text, because lowering ASCII letters alone would leave it unchanged.
    NodeSymbol described(u"Speed", u"Скорость V", 10);
    EXPECT_EQ(described.Group(), 10);
    EXPECT_EQ(described.LowerDescription(), u"скорость v");

    // The lower-case name is derived from the name, so SetName has to renew it.
    described.SetName(u"ДЛИНА");
    EXPECT_EQ(described.Name(), u"ДЛИНА");
    EXPECT_EQ(described.LowerName(), u"длина");
}

struct SameCase {
    const char* what;
    NodeSymbol other;
    bool same;
};

// Must stay above kSameCases, whose first row copies it: objects of one source file are
// initialised in the order of their definitions.
const NodeSymbol kBase(u"f", 9);

// Each row after the first differs from kBase in one compared property, so a failure points at the
// comparison that is missing.
const SameCase kSameCases[] = {
    {"a copy", kBase, true},
    {"other group", NodeSymbol(u"f", 10), false},
    {"other name", NodeSymbol(u"g", 9), false},
    {"name in other case", NodeSymbol(u"F", 9), false},
    {"other description", NodeSymbol(u"f", u"y", 9), false},
    {"other command", NodeSymbol(0, 34300, 9, nullptr, -1, u"f"), false},
};

class IsSameTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(IsSameTest, IsSameComparesGroupNameDescriptionAndCommand) {
    const SameCase& c = kSameCases[GetParam()];
    EXPECT_EQ(kBase.IsSame(c.other), c.same) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Symbols, IsSameTest, test::Rows(kSameCases),
                         test::RowNames(kSameCases,
                                        [](const SameCase& c) { return std::string(c.what); }));

// The two differ in kind, 2 and 3, and in image index, 0 and 5, and still count as the same entry.
TEST(NodeSymbol, IsSameDoesNotCompareTheKind) {
    EXPECT_TRUE(NodeSymbol(2, 34300, 0, nullptr, 0, u"p")
                    .IsSame(NodeSymbol(3, 34300, 0, nullptr, 5, u"p")));
}

}  // namespace
}  // namespace tq
