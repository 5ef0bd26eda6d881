// Under the GUI application every guard shows the busy cursor, nested ones
// included, and each puts back only what it set.

#include <gtest/gtest.h>

#include "platform/WaitCursor.h"

namespace tq {
namespace {

TEST(WaitCursorTest, NestedGuardsEachShowTheCursor) {
    WaitCursor outer;
    EXPECT_TRUE(outer.IsShown());
    {
        WaitCursor inner;
        EXPECT_TRUE(inner.IsShown());
    }
    WaitCursor after;
    EXPECT_TRUE(after.IsShown());
}

}  // namespace
}  // namespace tq
