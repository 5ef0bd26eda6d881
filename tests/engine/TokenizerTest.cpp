/*
 * Checks how formula text is split into tokens and how positions move while it is read. Tables of
 * cases drive the tests for token kinds, closing brackets and number literals in a given base,
 * with one gtest case per row, while single tests cover state that lasts between calls. A reader
 * sets the input, calls NextToken() and then asks for kind, text and position; the end and an
 * unknown character both leave the position where it is, so a loop has to stop at either. The
 * literal readers go on from a tokenizer already standing on the function name.
 */
#include "engine/Tokenizer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/IntegerLiteralArguments.h"
#include "numbers/ErrorCodes.h"
#include "numbers/ParserException.h"
#include "support/CaseRows.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

using K = TokenKind;

// A token as plain data, so that whole sequences can be compared with one expectation. The text is
// owned, because the tokenizer's own text changes with the next token.
struct Token {
    TokenKind kind;
    std::u16string text;
    friend bool operator==(const Token&, const Token&) = default;
};

// Lets gtest print tokens in failure messages. Characters outside ASCII come out as a question
// mark, so two different Greek names of equal length look alike there although the comparison
// tells them apart.
std::ostream& operator<<(std::ostream& os, const Token& t) {
    os << static_cast<int>(t.kind) << ":";
    for (char16_t c : t.text)
        os << (c < 128 ? static_cast<char>(c) : '?');
    return os;
}

// Every token up to the end, or up to a character no token holds.
std::vector<Token> Tokens(std::u16string_view text) {
    Tokenizer tokens;
    tokens.SetInput(ParserString(text, 0));
    std::vector<Token> result;
    for (;;) {
        tokens.NextToken();
        // The end is left out of the result, so a text of spaces gives an empty list.
        if (tokens.GetKind() == K::End)
            return result;
        result.push_back({tokens.GetKind(), std::u16string(tokens.GetTokenText())});
        // An unknown character is recorded and then ends the loop. The tokenizer does not move
        // past it, so reading on would add the same token for ever.
        if (tokens.GetKind() == K::Other)
            return result;
    }
}

// Operators and brackets are expected with an empty text, since their kind says it all; names and
// numbers carry the characters they were read from.
struct KindCase {
    std::u16string text;
    std::vector<Token> tokens;
};
// The rows show that the tokenizer splits text without judging it: "1.2.3" is a single number
// token, and "1e-5" becomes "1e", a minus and "5", because the sign ends the run of letters and
// digits. Whether a number is valid is decided later by whoever reads the token.
const KindCase kKindCases[] = {
    {u"2x", {{K::NumberWithLetters, u"2x"}}},
    {u"x2", {{K::Name, u"x2"}}},
    {u"1.5", {{K::Number, u"1.5"}}},
    {u"1.2.3", {{K::Number, u"1.2.3"}}},
    {u".5", {{K::Number, u".5"}}},
    {u"2_a", {{K::NumberWithLetters, u"2_a"}}},
    {u"1e-5", {{K::NumberWithLetters, u"1e"}, {K::Minus, u""}, {K::Number, u"5"}}},
    {u"0x1F", {{K::NumberWithLetters, u"0x1F"}}},
    {u"_a", {{K::Name, u"_a"}}},
    {u"\u00B0C", {{K::Name, u"\u00B0C"}}},
    {u"x'", {{K::Name, u"x'"}}},
    // A superscript digit belongs to the token it follows.
    {u"x\u00B2", {{K::Name, u"x\u00B2"}}},
    {u"2\u00B2", {{K::Number, u"2\u00B2"}}},
    {u"\u03B1\u03B2+\u0441\u043A\u043E\u0440\u043E\u0441\u0442\u044C",
     {{K::Name, u"\u03B1\u03B2"},
      {K::Plus, u""},
      {K::Name, u"\u0441\u043A\u043E\u0440\u043E\u0441\u0442\u044C"}}},
    {u"\u0394t", {{K::Name, u"\u0394t"}}},
    {u"a b", {{K::Name, u"a"}, {K::Name, u"b"}}},
    {u"x  +  y", {{K::Name, u"x"}, {K::Plus, u""}, {K::Name, u"y"}}},
    {u"(a,b)[c]{d}*/-",
     {{K::OpenParenthesis, u""},
      {K::Name, u"a"},
      {K::Comma, u""},
      {K::Name, u"b"},
      {K::CloseParenthesis, u""},
      {K::OpenBracket, u""},
      {K::Name, u"c"},
      {K::CloseBracket, u""},
      {K::OpenBrace, u""},
      {K::Name, u"d"},
      {K::CloseBrace, u""},
      {K::Times, u""},
      {K::Divide, u""},
      {K::Minus, u""}}},
    // Characters no token holds.
    {u"2^3", {{K::Number, u"2"}, {K::Other, u""}}},
    {u"\u00B5", {{K::Other, u""}}},
    {u"\t1", {{K::Other, u""}}},
    {u"   ", {}},
};

// The parameter is a row index into the table, not the row itself, so each row runs and fails as a
// test of its own.
class TokenKindsTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(TokenKindsTest, TokenKinds) {
    const KindCase& c = kKindCases[GetParam()];
    // The token is built only to print the case text through the operator above; its kind has no
    // meaning here.
    SCOPED_TRACE(testing::PrintToString(Token{K::End, c.text}));
    EXPECT_EQ(Tokens(c.text), c.tokens);
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenKindsTest, test::Rows(kKindCases),
                         test::RowNames(kKindCases, [](const KindCase& c) { return c.text; }));

TEST(TokenizerTest, EndRepeatsWithEmptyText) {
    Tokenizer tokens;
    // The trailing space is skipped on the way to the end, so the position is 3, the length of the
    // text, and stays there however often the next token is asked for.
    tokens.SetInput(ParserString(u"ab ", 0));
    tokens.NextToken();
    for (int i = 0; i < 3; ++i) {
        tokens.NextToken();
        EXPECT_EQ(tokens.GetKind(), K::End);
        EXPECT_TRUE(tokens.GetTokenText().empty());
        EXPECT_EQ(tokens.GetPosition(), 3);
    }
}

// A text set for a routine holds until the next token, which is read from
// the input again; a copy's token stays its own when the original reads
// another text.
TEST(TokenizerTest, SetTextHoldsUntilTheNextToken) {
    Tokenizer tokens;
    tokens.SetInput(ParserString(u"ab+cdefghijk", 0));
    tokens.NextToken();
    // Replacing the text does not touch the reading position: it stays at 2, after "ab", even
    // though the new text has three characters. The plus is therefore still the next token.
    tokens.SetTokenText(u"xyz");
    EXPECT_EQ(tokens.GetTokenText(), u"xyz");
    EXPECT_EQ(tokens.GetPosition(), 2);
    tokens.NextToken();
    EXPECT_EQ(tokens.GetKind(), K::Plus);
    EXPECT_TRUE(tokens.GetTokenText().empty());
    tokens.NextToken();
    EXPECT_EQ(tokens.GetTokenText(), u"cdefghijk");

    // The copy is taken while a token is current. Its text must not depend on storage that the
    // original overwrites when it reads "zz".
    const Tokenizer copy = tokens;
    tokens.SetInput(ParserString(u"zz", 0));
    tokens.NextToken();
    EXPECT_EQ(tokens.GetTokenText(), u"zz");
    EXPECT_EQ(copy.GetTokenText(), u"cdefghijk");
}

// An unknown character, a 0 included, stops every rule at its own position:
// nothing after it may be dropped silently as if the text had ended there.
TEST(TokenizerTest, UnknownCharacterStaysPut) {
    // The length is passed on its own because the text contains a 0, at which a terminated string
    // would end. Position 1 is that 0, and the second reading must find it again instead of
    // reaching the plus.
    const char16_t text[] = {u'1', u'\0', u'+', u'2'};
    Tokenizer tokens;
    tokens.SetInput(ParserString(text, 4, 0));
    tokens.NextToken();
    EXPECT_EQ(tokens.GetKind(), K::Number);
    for (int i = 0; i < 2; ++i) {
        tokens.NextToken();
        EXPECT_EQ(tokens.GetKind(), K::Other);
        EXPECT_EQ(tokens.GetPosition(), 1);
    }
}

// Every token and the position after it, from `start` on.
std::vector<std::pair<Token, std::int32_t>> ReadFrom(Tokenizer& tokens, std::int32_t start) {
    // The loop records the last token too, whether end or unknown character, so a comparison also
    // covers where and why the reading stopped. The position is set anew, which lets one tokenizer
    // be read again and again.
    tokens.SetPosition(start);
    std::vector<std::pair<Token, std::int32_t>> read;
    do {
        tokens.NextToken();
        read.push_back(
            {{tokens.GetKind(), std::u16string(tokens.GetTokenText())}, tokens.GetPosition()});
    } while (tokens.GetKind() != K::End && tokens.GetKind() != K::Other);
    return read;
}

// Remembered tokens read as scanned ones, at a first and a later reading from
// any position (inside a token or a run of spaces too); a copy given a new
// text reads that text, and the original keeps its own.
TEST(TokenizerTest, RememberedTokensReadAsScanned) {
    // The caret has no token, so readings that start at or before its position 29 stop there.
    // Starting at 30 gives the number 3 and then the end, and starting at 31, the length of the
    // text, gives the end alone.
    const std::u16string text = u"sum(n, 1, 10, 1/(n*n))  + x2 ^3";
    Tokenizer scanned;
    scanned.SetInput(ParserString(text, 0));
    Tokenizer remembered;
    remembered.SetInput(ParserString(text, 0));
    remembered.RememberTokens();
    // Starting inside a token must give the rest of it: from 1 the first name is "um", and from 11
    // the first number is "0". Tokens remembered from an earlier start must not be handed out for
    // such a position.
    for (std::int32_t start = 0; start <= static_cast<std::int32_t>(text.size()); ++start) {
        SCOPED_TRACE(start);
        const auto expected = ReadFrom(scanned, start);
        // The first reading may still have to scan, the second can use what was remembered; both
        // must equal the plain tokenizer in kind, text and position.
        EXPECT_EQ(ReadFrom(remembered, start), expected);
        EXPECT_EQ(ReadFrom(remembered, start), expected);
    }
    // The copy is made when the memory is already full, so tokens of the old text would appear in
    // it if the new input did not discard them.
    Tokenizer copy = remembered;
    copy.SetInput(ParserString(u"a+b", 0));
    copy.RememberTokens();
    EXPECT_EQ(
        ReadFrom(copy, 0),
        (std::vector<std::pair<Token, std::int32_t>>{
            {{K::Name, u"a"}, 1}, {{K::Plus, u""}, 2}, {{K::Name, u"b"}, 3}, {{K::End, u""}, 3}}));
    EXPECT_EQ(ReadFrom(remembered, 0), ReadFrom(scanned, 0));
}

// The start lies just after the opening bracket whose partner is wanted. The search is a const
// member function held in the table, so one test body serves all three kinds of bracket and the
// search cannot move the tokenizer.
struct CloserCase {
    std::u16string text;
    std::int32_t start;
    std::function<std::int32_t(const Tokenizer&)> find;
    std::int32_t expected;
};
// In the first row the bracket at 3 opens a nested pair that ends at 7, so the answer is 8. The
// second row lacks one closing bracket: the one at 7 belongs to the inner pair and nothing is left
// for the outer, hence -1.
const CloserCase kCloserCases[] = {
    {u"(a+(b*c))+d", 1, &Tokenizer::FindClosingParenthesis, 8},
    {u"(a+(b*c)+d", 1, &Tokenizer::FindClosingParenthesis, -1},
    {u"[x,[y]],z]", 1, &Tokenizer::FindClosingBracket, 6},
    {u"{1,{2}}", 1, &Tokenizer::FindClosingBrace, 6},
    // Other kinds of brackets do not count.
    {u"(a])", 1, &Tokenizer::FindClosingParenthesis, 3},
};

class TokenClosersTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(TokenClosersTest, ClosersSkipNestedPairs) {
    const CloserCase& c = kCloserCases[GetParam()];
    Tokenizer tokens;
    tokens.SetInput(ParserString(c.text, 0));
    tokens.SetPosition(c.start);
    EXPECT_EQ(c.find(tokens), c.expected) << testing::PrintToString(Token{K::End, c.text});
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenClosersTest, test::Rows(kCloserCases),
                         test::RowNames(kCloserCases, [](const CloserCase& c) { return c.text; }));

// The search takes the nearest match before the position. From 11 it finds the second "sin" at 7;
// from 4 that one lies ahead and the first, at 0, is found. A text that does not occur gives -1.
TEST(TokenizerTest, FindNameStartLooksBackFromThePosition) {
    Tokenizer tokens;
    tokens.SetInput(ParserString(u"sin(x)+sin(y)", 0));
    tokens.SetPosition(11);  // past the second "sin("
    EXPECT_EQ(tokens.FindNameStart(u"sin"), 7);
    tokens.SetPosition(4);
    EXPECT_EQ(tokens.FindNameStart(u"sin"), 0);
    EXPECT_EQ(tokens.FindNameStart(u"cos"), -1);
    tokens.SetPosition(13);
    // The text searched for need not be a name: "y)" is matched character by character at 11.
    EXPECT_EQ(tokens.FindNameStart(u"y)"), 11);
}

TEST(TokenizerTest, DefinitionHeadTokens) {
    std::u16string head = u"f[a, b]";
    std::int32_t position = 0;
    std::u16string text;
    std::vector<Token> seen;
    // The function keeps no state of its own: the caller holds the position and the text, and both
    // are updated by each call. Spaces between the parameters yield no token.
    for (TokenKind kind; (kind = NextDefinitionToken(head, position, text)) != K::End;)
        seen.push_back({kind, text});
    EXPECT_EQ(seen, (std::vector<Token>{{K::Name, u"f"},
                                        {K::OpenBracket, u""},
                                        {K::Name, u"a"},
                                        {K::Comma, u""},
                                        {K::Name, u"b"},
                                        {K::CloseBracket, u""}}));

    // A character no token holds ends the head where it stands.
    head = u"x$y";
    // The position belongs to the caller and must be put back to 0 for a new head. After the last
    // call it is 1, less than the length 3, which is how a bad character can be told from a real
    // end: the kind is End for both.
    position = 0;
    EXPECT_EQ(NextDefinitionToken(head, position, text), K::Name);
    EXPECT_EQ(NextDefinitionToken(head, position, text), K::End);
    EXPECT_EQ(position, 1);
}

// The library is a member, so it exists before the test body runs and is released after it; gtest
// builds a new fixture for every row.
class IntegerLiteralTest : public ::testing::Test {
protected:
    test::ScopedApplicationLibrary library_{test::RealLibraryFile()};
};

using Reader = Integer (*)(Tokenizer&);

// A code of -1 means that the reading must succeed, and only then is the value compared. The flag
// picks the exception type, because the two kinds of failure are reported through different types.
struct LiteralCase {
    std::u16string text;
    Reader read;
    std::int32_t value;  // when no error
    std::int32_t code;   // -1: none
    bool syntax;         // a SyntaxError rather than a MathException
};
// Bad digits between the parentheses give a MathException, and a wrong shape around them gives a
// SyntaxError. An empty "hex()" belongs to the first group. For the values, hex "1e" is 16 + 14 =
// 30 and oct "17" is 8 + 7 = 15. The tokenizer delivers "ff" as a name and "1e" as a number with
// letters, so the hex reader has to accept both kinds.
const LiteralCase kLiteralCases[] = {
    {u"hex(ff)", ParseIntegerArgumentHex, 255, -1, false},
    {u"hex(FF)", ParseIntegerArgumentHex, 255, -1, false},
    {u"hex(1e)", ParseIntegerArgumentHex, 30, -1, false},
    {u"hex( 10 )", ParseIntegerArgumentHex, 16, -1, false},
    {u"bin(101)", ParseIntegerArgumentBinary, 5, -1, false},
    {u"oct(17)", ParseIntegerArgumentOctal, 15, -1, false},
    {u"dec(42)", ParseIntegerArgumentDecimal, 42, -1, false},
    {u"bin(12)", ParseIntegerArgumentBinary, 0, err::kBadNumberText, false},
    {u"oct(8)", ParseIntegerArgumentOctal, 0, err::kBadNumberText, false},
    {u"dec(1.5)", ParseIntegerArgumentDecimal, 0, err::kBadNumberText, false},
    {u"hex(x1)", ParseIntegerArgumentHex, 0, err::kBadNumberText, false},
    // Only the hex form takes names and runs of letters.
    {u"dec(ff)", ParseIntegerArgumentDecimal, 0, err::kBadNumberText, false},
    {u"dec(1e)", ParseIntegerArgumentDecimal, 0, err::kBadNumberText, false},
    {u"dec(-3)", ParseIntegerArgumentDecimal, 0, err::kBadNumberText, false},
    {u"hex()", ParseIntegerArgumentHex, 0, err::kBadNumberText, false},
    {u"bin(101", ParseIntegerArgumentBinary, 0, err::kUnexpectedSymbol, true},
    {u"bin(101,1)", ParseIntegerArgumentBinary, 0, err::kUnexpectedSymbol, true},
    {u"bin 101", ParseIntegerArgumentBinary, 0, err::kUnexpectedSymbol, true},
    {u"hex[ff]", ParseIntegerArgumentHex, 0, err::kUnexpectedSymbol, true},
};

// One test per row of a table of cases.
class IntegerLiteralRowsTest : public IntegerLiteralTest,
                               public ::testing::WithParamInterface<std::size_t> {};

TEST_P(IntegerLiteralRowsTest, BaseLiterals) {
    const LiteralCase& c = kLiteralCases[GetParam()];
    SCOPED_TRACE(testing::PrintToString(Token{K::End, c.text}));
    Tokenizer tokens;
    tokens.SetInput(ParserString(c.text, 0));
    // The readers expect the name to be the current token and fetch the opening parenthesis
    // themselves.
    tokens.NextToken();  // the name
    try {
        const Integer value = c.read(tokens);
        // Getting this far means that nothing was thrown, so a row that names an error code fails
        // here.
        EXPECT_EQ(c.code, -1);
        EXPECT_TRUE(value == c.value);
        // A reader stops on the closing parenthesis without going past it; the caller has to fetch
        // the next token.
        EXPECT_EQ(tokens.GetKind(), K::CloseParenthesis);
    } catch (const SyntaxError& e) {
        EXPECT_TRUE(c.syntax);
        EXPECT_EQ(e.Code(), c.code);
    } catch (const MathException& e) {
        EXPECT_FALSE(c.syntax);
        EXPECT_EQ(e.Code(), c.code);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, IntegerLiteralRowsTest, test::Rows(kLiteralCases),
                         test::RowNames(kLiteralCases,
                                        [](const LiteralCase& c) { return c.text; }));

}  // namespace
}  // namespace tq
