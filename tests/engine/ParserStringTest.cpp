/*
 * Checks that a string of parser characters keeps a source number beside each character through
 * construction, appending, assignment, clearing, copying and comparison. The tests read the
 * characters through GetText and the numbers through Sources, and ExpectConsistent ties the text
 * to the character-wise view. The construction forms run as rows of a table, with the test
 * parameter as the row index.
 */
#include "engine/ParserString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CaseRows.h"

namespace tq {
namespace {

std::vector<std::int32_t> Sources(const ParserString& s) {
    std::vector<std::int32_t> sources;
    for (std::int32_t i = 0; i < s.GetLength(); ++i)
        sources.push_back(s.GetSource(i));
    return sources;
}

// The text and the symbols must tell the same characters.
void ExpectConsistent(const ParserString& s) {
    // A fatal check, because the loop below indexes the text with the symbols' length and would
    // run past a shorter text.
    ASSERT_EQ(static_cast<std::size_t>(s.GetLength()), s.GetText().size());
    for (std::int32_t i = 0; i < s.GetLength(); ++i)
        EXPECT_EQ(s.GetChar(i), s.GetText()[static_cast<std::size_t>(i)]) << i;
}

// The zero at index 1 shows that a count, not a terminator, ends the text: all four characters
// must arrive.
constexpr char16_t kChars[] = {u'1', u'\0', u'+', u'2'};

struct FormCase {
    const char* what;
    ParserString made;
    std::u16string text;
    std::vector<std::int32_t> sources;
};
// A zero or negative count and a null pointer with a positive count must all give an empty string,
// not a read.
const FormCase kFormCases[] = {
    {"default", ParserString(), u"", {}},
    {"text", ParserString(u"1+2", 7), u"1+2", {7, 7, 7}},
    {"symbol", ParserString(ParserExpressionSymbol{u'x', 3}), u"x", {3}},
    {"count with a 0 inside", ParserString(kChars, 4, 2), std::u16string(kChars, 4), {2, 2, 2, 2}},
    {"count 0", ParserString(kChars, 0, 2), u"", {}},
    {"negative count", ParserString(kChars, -5, 2), u"", {}},
    {"null characters", ParserString(nullptr, 3, 2), u"", {}},
};

class ParserStringFormTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ParserStringFormTest, ConstructionForms) {
    const FormCase& c = kFormCases[GetParam()];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.made.GetText(), c.text);
    EXPECT_EQ(Sources(c.made), c.sources);
    ExpectConsistent(c.made);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParserStringFormTest, test::Rows(kFormCases),
                         test::RowNames(kFormCases,
                                        [](const FormCase& c) { return std::string(c.what); }));

TEST(ParserStringTest, ADefaultSymbolHasNoCharacterAndNoSource) {
    const ParserExpressionSymbol none;
    EXPECT_EQ(none.character, u'\0');
    EXPECT_EQ(none.source, -1);
}

TEST(ParserStringTest, AppendingKeepsEveryCharactersSource) {
    ParserString s(u"ab", 7);
    ParserString tail(u"c", 4);
    // The tail carries sources 4, 5 and 6, so appending it must copy each symbol's own number
    // instead of giving the whole piece one.
    tail.Append(ParserExpressionSymbol{u'd', 5});
    tail.Append(u"e", 6);
    s.Append(tail);
    const char16_t more[] = {u'f', u'g'};
    // A count of 1 takes f and leaves g; the count of 0 after it adds nothing.
    s.Append(more, 1, 9);
    s.Append(more, 0, 9);
    EXPECT_EQ(s.GetText(), u"abcdef");
    EXPECT_EQ(Sources(s), (std::vector<std::int32_t>{7, 7, 4, 5, 6, 9}));
    ExpectConsistent(s);
}

TEST(ParserStringTest, AppendingToItselfDoublesIt) {
    ParserString s(u"xy", 1);
    s.Append(ParserExpressionSymbol{u'z', 2});
    // Source and destination are one object here, so the append must not read on into what it has
    // just added: three symbols become six, with sources 1, 1, 2 repeated.
    s.Append(s);
    EXPECT_EQ(s.GetText(), u"xyzxyz");
    EXPECT_EQ(Sources(s), (std::vector<std::int32_t>{1, 1, 2, 1, 1, 2}));
    // Growing may move the storage the view points into, yet the six characters must still be
    // copied whole, giving twelve.
    s.Append(s.GetText(), 3);  // a view of its own text
    EXPECT_EQ(s.GetText(), u"xyzxyzxyzxyz");
    ExpectConsistent(s);
}

TEST(ParserStringTest, AssignReplacesCharactersAndSources) {
    ParserString s(u"old", 1);
    s.Append(u"er", 2);
    s.Assign(u"new", 8);
    EXPECT_EQ(s.GetText(), u"new");
    EXPECT_EQ(Sources(s), (std::vector<std::int32_t>{8, 8, 8}));
    s.Clear();
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_TRUE(s.GetText().empty());
}

TEST(ParserStringTest, CopiesAreIndependent) {
    ParserString original(u"12", 4);
    ParserString copy(original);
    ParserString assigned;
    assigned = original;
    // Changed after both copies were made, so a copy sharing storage with the original would show
    // the 3.
    original.Append(u"3", 5);
    EXPECT_EQ(copy, ParserString(u"12", 4));
    EXPECT_EQ(assigned, ParserString(u"12", 4));
    auto& self = assigned;
    // Self-assignment must not clear the contents before reading them.
    assigned = self;
    EXPECT_EQ(assigned, ParserString(u"12", 4));
}

TEST(ParserStringTest, EqualityComparesSourcesToo) {
    EXPECT_EQ(ParserString(u"a+b", 1), ParserString(u"a+b", 1));
    // The text is the same and the sources differ, which is enough to make the strings unequal.
    EXPECT_NE(ParserString(u"a+b", 1), ParserString(u"a+b", 2));
    EXPECT_NE(ParserString(u"a+b", 1), ParserString(u"a-b", 1));
}

}  // namespace
}  // namespace tq
