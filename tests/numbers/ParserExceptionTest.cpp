/*
 * Checks that a failure keeps its code, its own text and its expression key while it is thrown,
 * caught as the base type, copied or given a new code.
 */
#include <gtest/gtest.h>

#include <memory>

#include "numbers/ParserException.h"

namespace tq {
namespace {

// No resource library is loaded in this suite: making, throwing and copying a
// failure must not need one.
TEST(ParserExceptionTest, MathExceptionIsCaughtAsTheBaseWithItsCodeAndNoKey) {
    try {
        throw MathException(157);
    } catch (const ParserException& e) {
        EXPECT_EQ(e.Code(), 157);
        EXPECT_TRUE(e.ExplicitText().empty());
        EXPECT_TRUE(e.Key().IsNone());
        EXPECT_FALSE(e.IsNone());
    }
}

TEST(ParserExceptionTest, CopyOutlivesTheOriginal) {
    auto original = std::make_unique<ArgumentError>(u"x is not a parameter");
    original->SetKey(ExpressionKey{4, 17});
    // Copying into the base type drops the derived part, so code, text and key must all be stored
    // in ParserException. The copy must also own its text, because the original is destroyed
    // before the checks.
    ParserException copy = *original;
    original.reset();
    // A failure made from a text of its own carries -1 as its code.
    EXPECT_EQ(copy.Code(), -1);
    EXPECT_EQ(copy.ExplicitText(), u"x is not a parameter");
    EXPECT_EQ(copy.Key(), (ExpressionKey{4, 17}));
}

TEST(ParserExceptionTest, SetCodeReplacesCodeAndTextButKeepsTheKey) {
    SyntaxError e(u"a text of its own");
    e.SetKey(ExpressionKey{3, 9});
    e.SetCode(389);
    EXPECT_EQ(e.Code(), 389);
    EXPECT_TRUE(e.ExplicitText().empty()) << "the message is now the code's";
    EXPECT_EQ(e.Key(), (ExpressionKey{3, 9}));
}

TEST(ParserExceptionTest, OnlyTheDefaultStateIsNone) {
    EXPECT_TRUE(ParserException().IsNone());
    // A BreakException carries neither code nor text, so IsNone cannot tell it from no failure;
    // only its type does.
    EXPECT_TRUE(BreakException().IsNone());
    EXPECT_FALSE(ArgumentError(u"x").IsNone());
    EXPECT_FALSE(SyntaxError(154, 1, 2).IsNone());
}

}  // namespace
}  // namespace tq
