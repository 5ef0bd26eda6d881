#include <gtest/gtest.h>

#include <memory>

#include "numbers/ParserException.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

class ParserExceptionTest : public ::testing::Test {
protected:
    test::ScopedApplicationLibrary library_{test::FixtureLibraryFile()};
};

TEST_F(ParserExceptionTest, MathExceptionIsCaughtAsTheBaseWithItsText) {
    try {
        throw MathException(157);
    } catch (const ParserException& e) {
        EXPECT_EQ(e.Code(), 157);
        EXPECT_EQ(e.Message(), u"Math failure");
        EXPECT_TRUE(e.Key().IsNone());
    }
}

TEST_F(ParserExceptionTest, CopyOutlivesTheOriginal) {
    auto original = std::make_unique<SyntaxError>(389, 4, 17);
    ParserException copy = *original;
    original.reset();
    EXPECT_EQ(copy.Code(), 389);
    EXPECT_EQ(copy.Message(), u"Units do not match");
    EXPECT_EQ(copy.Key(), (ExpressionKey{4, 17}));
}

TEST_F(ParserExceptionTest, SetCodeReplacesCodeAndTextButKeepsTheKey) {
    MathException e(157, ExpressionKey{3, 9});
    e.SetCode(389);
    EXPECT_EQ(e.Code(), 389);
    EXPECT_EQ(e.Message(), u"Units do not match");
    EXPECT_EQ(e.Key(), (ExpressionKey{3, 9}));
}

TEST_F(ParserExceptionTest, UnknownCodeHasEmptyTextButKeepsTheCode) {
    MathException e(777);
    EXPECT_EQ(e.Code(), 777);
    EXPECT_TRUE(e.Message().empty());
}

TEST_F(ParserExceptionTest, DefaultAndTextOnlyForms) {
    ParserException none;
    EXPECT_TRUE(none.IsNone());
    EXPECT_EQ(none.Code(), -1);
    BreakException brk;
    EXPECT_EQ(brk.Code(), -1);
    EXPECT_TRUE(brk.Message().empty());
    ArgumentError arg(u"x is not a parameter");
    EXPECT_EQ(arg.Code(), -1);
    EXPECT_EQ(arg.Message(), u"x is not a parameter");
    EXPECT_TRUE(arg.Key().IsNone());
}

}  // namespace
}  // namespace tq
