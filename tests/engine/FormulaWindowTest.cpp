#include "engine/FormulaWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "FakeFormulaWindow.h"
#include "catalogue/NodeSymbol.h"
#include "engine/EngineMessages.h"
#include "engine/ParserExpression.h"
#include "platform/ManualResetEvent.h"
#include "platform/Thread.h"

namespace tq {
namespace {

TEST(FormulaWindowTest, AnOpenWindowAnswersThroughItsHandle) {
    test::FakeFormulaWindow window;
    window.Place(5, 2);
    const FormulaWindowRef ref = window.Ref();
    std::int32_t position = -7;
    EXPECT_TRUE(ref.GetFormulaIndex(5, position));
    EXPECT_EQ(position, 2);
    position = -7;
    EXPECT_FALSE(ref.GetFormulaIndex(6, position));
    EXPECT_EQ(position, -7);

    EXPECT_TRUE(ref.Post(WM_FORMULA_RESULT, 5, 0x100));
    EXPECT_EQ(window.Messages().Take(),
              (std::vector<WindowMessage>{{WM_FORMULA_RESULT, 5, 0x100}}));
    // Several at once arrive as separate messages in their order.
    const std::vector<WindowMessage> several = {{WM_FORMULA_CALC_STARTED, 5, 1},
                                                {WM_FORMULA_RESULT, 5, 0},
                                                {WM_FORMULA_CALC_FINISHED, 5, 1}};
    EXPECT_TRUE(ref.Post(several));
    EXPECT_EQ(window.Messages().Take(), several);
    EXPECT_TRUE(ref.AddSuggestion(NodeSymbol(u"speed", 10)));
    EXPECT_TRUE(ref.RemoveSuggestion(u"f", 9));
    EXPECT_EQ(window.Suggestions().size(), 1u);
    EXPECT_EQ(window.Removed().size(), 1u);
}

TEST(FormulaWindowTest, HandlesNameTheirWindow) {
    test::FakeFormulaWindow a;
    test::FakeFormulaWindow b;
    EXPECT_EQ(a.Ref(), a.Ref());
    EXPECT_FALSE(a.Ref() == b.Ref());
    EXPECT_EQ(FormulaWindowRef(), FormulaWindowRef());
    EXPECT_FALSE(FormulaWindowRef());
    EXPECT_FALSE(FormulaWindowRef().IsOpen());
}

// Records outlive their windows: every way the engine reaches a window must
// find it closed instead of touching freed memory.
TEST(FormulaWindowTest, AClosedWindowIsANoOp) {
    auto window = std::make_unique<test::FakeFormulaWindow>();
    window->Place(3, 4);
    const FormulaWindowRef ref = window->Ref();
    ParserExpression record(ref, 3, 1, EXPRESSION_USER_VARIABLE, NUMBER_TYPE_NONE,
                            ParserString(u"1", 1), -1, kNotationDecimal, ANGLE_RADIANS);
    EXPECT_EQ(record.GetFormulaPosition(), 4);
    const WindowHandle handle = ref.GetHandle();
    window.reset();

    EXPECT_FALSE(ref.IsOpen());
    EXPECT_TRUE(ref);  // it still names the window
    EXPECT_EQ(ref.GetHandle(), handle);
    std::int32_t position = -7;
    EXPECT_FALSE(ref.GetFormulaIndex(3, position));
    EXPECT_EQ(position, -7);
    EXPECT_FALSE(ref.Post(WM_FORMULA_RESULT, 3, 0));
    const std::vector<WindowMessage> two = {{WM_FORMULA_CALC_STARTED, 3, 1},
                                            {WM_FORMULA_RESULT, 3, 0}};
    EXPECT_FALSE(ref.Post(two));
    EXPECT_FALSE(ref.AddSuggestion(NodeSymbol(u"x", 10)));
    EXPECT_FALSE(ref.RemoveSuggestion(u"x", 10));
    EXPECT_EQ(record.GetFormulaPosition(), 0);
}

// A worker keeps asking while the window closes; the close waits for a call
// under way, and no call reaches the window after it (the sanitizer build
// would report one).
TEST(FormulaWindowTest, ClosingWhileAnotherThreadAsks) {
    auto window = std::make_unique<test::FakeFormulaWindow>();
    window->Place(1, 1);
    const FormulaWindowRef ref = window->Ref();
    ManualResetEvent answered;
    std::atomic<int> answers = 0;
    Thread asker([&] {
        std::int32_t position = 0;
        while (ref.GetFormulaIndex(1, position)) {
            ++answers;
            answered.Set();
        }
    });
    answered.Wait();
    window.reset();
    asker.Join();
    EXPECT_GT(answers.load(), 0);
    EXPECT_FALSE(ref.IsOpen());
}

}  // namespace
}  // namespace tq
