/*
 * Checks how an exception's code becomes message text. An exception carries a code, and perhaps a
 * text of its own or an appended one; MessageOf() turns these into the message, and the look-up
 * counter shows that the library is asked at that moment and not at the throw.
 */
#include <gtest/gtest.h>

#include <memory>

#include "numbers/ParserException.h"
#include "resources/CStringTable.h"
#include "resources/ExceptionText.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

class ExceptionTextTest : public ::testing::Test {
protected:
    test::ScopedApplicationLibrary library_{test::FixtureLibraryFile()};
    // Holds the cache for the whole test, so that counted look-ups are real.
    StringTableRef table_;
    std::int64_t Lookups() const { return library_.Library().StringLookups(); }
};

TEST_F(ExceptionTextTest, ThrowingLooksNothingUpAndTheTextComesWhenAsked) {
    const auto before = Lookups();
    try {
        throw MathException(157);
    } catch (const ParserException& e) {
        EXPECT_EQ(Lookups(), before) << "a failure costs no look-up until it is shown";
        EXPECT_EQ(MessageOf(e), u"Math failure");
        EXPECT_EQ(Lookups(), before + 1);
    }
}

TEST_F(ExceptionTextTest, MessageFollowsTheCodeAndOutlivesTheOriginal) {
    auto original = std::make_unique<SyntaxError>(389, 4, 17);
    ParserException copy = *original;
    // The original goes first, so the copy, sliced from SyntaxError to ParserException, has to
    // answer from what it holds itself.
    original.reset();
    EXPECT_EQ(MessageOf(copy), u"Units do not match");

    ArgumentError own(u"x is not a parameter");
    EXPECT_EQ(MessageOf(own), u"x is not a parameter");
    // A code set later replaces the exception's own text, so the message now comes from the
    // library.
    own.SetCode(157);
    EXPECT_EQ(MessageOf(own), u"Math failure");
}

TEST_F(ExceptionTextTest, AppendedTextFollowsTheMessageAndKeepsCodeAndKey) {
    MathException e(389, ExpressionKey{3, 8});
    // The appended text is joined to the library's message with a full stop and a space.
    e.AppendText(u"x: Math failure");
    EXPECT_EQ(MessageOf(e), u"Units do not match. x: Math failure");
    EXPECT_EQ(e.Code(), 389);
    EXPECT_EQ(e.Key(), (ExpressionKey{3, 8}));
    // A copy carries it; a new code is a new failure and drops it.
    ParserException copy = e;
    EXPECT_EQ(MessageOf(copy), u"Units do not match. x: Math failure");
    copy.SetCode(157);
    EXPECT_EQ(MessageOf(copy), u"Math failure");
}

TEST_F(ExceptionTextTest, CodeTheLibraryLacksHasEmptyTextAndKeepsTheCode) {
    MathException e(777);
    EXPECT_TRUE(MessageOf(e).empty());
    EXPECT_EQ(e.Code(), 777);
    EXPECT_TRUE(MessageOf(ParserException()).empty());
}

}  // namespace
}  // namespace tq
