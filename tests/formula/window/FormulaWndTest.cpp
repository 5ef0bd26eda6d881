#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <thread>
#include <vector>

#include "engine/EngineMessages.h"
#include "formula/window/CFormulaWnd.h"
#include "formula/window/WindowFixture.h"

namespace tq {
namespace {

// Keeps the messages that reach the window on its thread.
class RecordingWnd final : public CFormulaWnd {
public:
    std::vector<WindowMessage> received;

protected:
    void HandleMessage(const WindowMessage& message) override { received.push_back(message); }
};

TEST(FormulaWndTest, MessagesPostedFromAnyThreadArriveAsEventsOfTheWindowsThread) {
    test::FormulaServices services;
    auto window = std::make_unique<RecordingWnd>();
    const WindowHandle handle = window->GetMessageHandle();
    EXPECT_EQ(window->GetState().GetEngineWindow().GetHandle(), handle)
        << "the engine posts where the widget receives";

    std::thread worker([&] { EXPECT_TRUE(PostWindowMessage(handle, WM_FORMULA_RESULT, 7, 1)); });
    worker.join();
    EXPECT_TRUE(window->received.empty()) << "not before the event loop delivers it";
    QCoreApplication::sendPostedEvents(window.get());
    ASSERT_EQ(window->received.size(), 1u);
    EXPECT_EQ(window->received[0], (WindowMessage{WM_FORMULA_RESULT, 7, 1}));

    EXPECT_TRUE(PostWindowMessage(handle, WM_FORMULA_CALC_STARTED, 7, 3));
    window.reset();  // with a message still queued
    EXPECT_FALSE(PostWindowMessage(handle, WM_FORMULA_RESULT, 7, 1)) << "the window is gone";
    QCoreApplication::sendPostedEvents();
}

TEST(FormulaWndTest, TheWindowHoldsItsFormulasOnTheScreensFonts) {
    test::FormulaServices services;
    CFormulaWnd window;
    FormulaWindowState& state = window.GetState();
    auto tree = std::make_unique<CFormulaTree>(&state, false);
    test::FillWithText(*tree, u"abc");
    CFormulaTree* formula = tree.get();
    state.AppendFormula(std::move(tree));
    formula->Relayout(RelayoutReason::Layout);
    EXPECT_GT(formula->GetRect().Width(), 0);
    EXPECT_EQ(state.GetCaret().GetStopList(formula->GetKey()).GetCount(), 6)
        << "before, four text stops, after";
    EXPECT_TRUE(window.IsCaretShown());
}

}  // namespace
}  // namespace tq
