// The result preview through the shown window, its tooltip faked, its
// results from the engine's worker.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/AutoExpression.h"
#include "engine/EngineMessages.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/FormulaWindowsMessenger.h"
#include "formula/window/FakeResultTip.h"
#include "formula/window/FormulaWindowMessages.h"
#include "formula/window/OneWindowMessenger.h"
#include "formula/window/WindowFixture.h"
#include "formula/window_ui/CFormulaWnd.h"

namespace tq {
namespace {

std::u16string TextOf(const CFormulaTree& tree) {
    std::u16string text;
    std::int32_t index = 0;
    AppendDisplayText(*tree.GetRoot(), &text, &index);
    return text;
}

using test::FakeResultTip;
using test::OneWindowMessenger;

template <typename Condition>
bool Eventually(Condition condition) {
    return QTest::qWaitFor(condition, 60000);
}

class ResultPreviewTest : public ::testing::Test {
protected:
    ResultPreviewTest() {
        services_.settings->AutoCalcDelay = 1;
        services_.settings->CalcUseResultToolTip = 1;
        auto tip = std::make_unique<FakeResultTip>(window_);
        tip_ = tip.get();
        State().SetResultTip(std::move(tip));
        State().SetApplication(&messenger_);
    }
    ~ResultPreviewTest() override { State().SetApplication(nullptr); }

    FormulaWindowState& State() { return window_.GetState(); }
    CFormulaTree& Formula(std::int32_t index) { return *State().GetFormula(index); }
    CalcService& Engine() { return State().GetEngine(); }

    // A formula whose root row holds a structure with one text per row.
    CFormulaTree& Append(FormulaNodeType type, std::initializer_list<std::u16string_view> texts) {
        return test::AppendStructure(State(), type, texts);
    }
    // Shown at 400 x 300, every formula calculated, the caret at the first
    // formula's start.
    void Show() {
        window_.resize(400, 300);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        for (std::int32_t i = 0; i < State().GetFormulaCount(); ++i)
            Formula(i).Relayout(RelayoutReason::Calculate);
        window_.ShowDocument();
        CFormulaCaret& caret = State().GetCaret();
        caret.SetCurrentStop(caret.GetStopList(Formula(0).GetKey()).GetAt(0));
    }
    // The pointer moves to the point, and rests there.
    void Hover(QPoint point) {
        MoveTo(point);
        ASSERT_TRUE(tip_->Rest());
    }
    // The middle of a caret stop of the node.
    QPoint StopOf(const CFormulaNode& node, std::int32_t kind, std::int32_t charIndex = -1) {
        const CaretStop* stop = State().GetCaret().FindStop(&node, kind, charIndex);
        EXPECT_NE(stop, nullptr);
        if (!stop)
            return {};
        const NodeRect line = stop->GetCaretLine().RoundedPixels();
        return {(line.left + line.right) / 2, (line.top + line.bottom) / 2};
    }
    static QPoint MiddleOf(const CFormulaNode& node) {
        const NodeRect rect = node.GetSubtreeRect().RoundedPixels();
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    // The text of a structure's row.
    CFormulaNode& TextIn(std::int32_t formula, FormulaNodeType type, std::int32_t row) {
        return *Formula(formula).FindNodeOfType(type)->GetRows().GetAt(row)->GetAt(0);
    }
    void MoveTo(QPoint point) { QTest::mouseMove(&window_, point); }
    // What the engine holds for the preview; nothing once it is withdrawn.
    std::optional<AutoExpression> PreviewRecord() {
        AutoExpression record;
        if (!Engine().GetAutoResult({kPreviewKey, window_.GetPreview().GetNodeId()}, record))
            return std::nullopt;
        return record;
    }
    bool PreviewDone() {
        const auto record = PreviewRecord();
        return record && record->IsDone();
    }
    // The engine's text of the preview's expression.
    std::u16string PreviewText() {
        const auto record = PreviewRecord();
        return record ? record->GetText().GetText() : u"(none)";
    }
    std::u16string LastShown() const {
        return tip_->shownTexts.empty() ? u"(nothing)" : tip_->shownTexts.back();
    }

    test::FormulaServices services_;
    CFormulaWnd window_;
    OneWindowMessenger messenger_{window_.GetMessageHandle()};
    FakeResultTip* tip_ = nullptr;
};

TEST_F(ResultPreviewTest, HoveringAFractionPreviewsItsValueAndTheNoticeRefreshesIt) {
    // 1/3 + 2 =, the fraction built as the division structure.
    CFormulaTree& formula = Append(NODE_TYPE_EQUATION, {u"2"});
    CFormulaNode* equation = formula.FindNodeOfType(NODE_TYPE_EQUATION);
    NodeRow& left = *equation->GetRows().GetAt(0);
    auto fraction = formula.CreateNode(equation, NODE_TYPE_DIVISION, 0);
    for (std::int32_t r = 0; r < 2; ++r) {
        NodeRow& part = *fraction->GetRows().GetAt(r);
        part.DeleteAll();
        auto digit = formula.CreateNode(fraction.get(), NODE_TYPE_EDIT_STRING,
                                        fraction->GetChildSizeLevel(r));
        digit->SetText(r == 0 ? u"1" : u"3");
        part.Append(std::move(digit));
    }
    const CFormulaNode& hovered = *fraction;
    left.InsertAt(formula.CreateNode(equation, NODE_TYPE_PLUS, 0), 0);
    left.InsertAt(std::move(fraction), 0);
    Show();
    ASSERT_TRUE(Eventually([&] { return TextOf(formula).find(u'~') == std::u16string::npos; }));

    Hover(StopOf(hovered, CARET_ON_GLYPH));
    EXPECT_EQ(window_.GetPreview().GetTarget(),
              (NodeHit{formula.GetKey(), hovered.GetNodeId(), 0}));
    EXPECT_EQ(PreviewText(), u"(( 1 ) / ( 3 ))") << "the fraction alone, without + 2";
    // Shown at once: waiting, or already the value when the worker was
    // quicker than the layout.
    ASSERT_EQ(tip_->shownTexts.size(), 1u);
    EXPECT_TRUE(tip_->shownTexts[0] == u"~" || tip_->shownTexts[0] == u"0.333");

    // The automatic type at the settings' three digits (mpmath:
    // nstr(mpf(1)/3, 3)), shown again by the notice.
    ASSERT_TRUE(Eventually([&] { return tip_->shownTexts.size() >= 2 && LastShown() != u"~"; }));
    EXPECT_EQ(LastShown(), u"0.333");
}

// The engine places the preview where the hovered formula stands, not where
// the pointer is when it evaluates.
TEST_F(ResultPreviewTest, APreviewSeesTheDefinitionsAboveItsFormulaAfterThePointerMoved) {
    Append(NODE_TYPE_ASSIGNMENT, {u"a", u"1"});
    Append(NODE_TYPE_EQUATION, {u"a"});
    Append(NODE_TYPE_ASSIGNMENT, {u"a", u"5"});
    Append(NODE_TYPE_EQUATION, {u"a"});
    Append(NODE_TYPE_ASSIGNMENT, {u"a", u"100"});
    Show();
    const auto settled = [&] {
        for (std::int32_t i = 0; i < State().GetFormulaCount(); ++i)
            if (TextOf(Formula(i)).find(u'~') != std::u16string::npos)
                return false;
        return true;
    };
    ASSERT_TRUE(Eventually(settled));

    Hover(MiddleOf(TextIn(3, NODE_TYPE_EQUATION, 0)));
    EXPECT_EQ(PreviewText(), u"( a )");
    ASSERT_TRUE(Eventually([&] { return LastShown() != u"~"; }));
    EXPECT_EQ(LastShown(), u"5.") << "a := 5 stands above, a := 100 below";

    // The pointer moves over the first formula, where a means nothing yet,
    // and the tooltip stays: the engine still places the preview at the
    // hovered formula, which a formula put above moves down.
    const NodeRect first = Formula(0).GetRect();
    MoveTo(QPoint(first.left + 2, (first.top + first.bottom) / 2));
    std::int32_t position = -1;
    ASSERT_TRUE(State().GetFormulaIndex(kPreviewKey, position));
    EXPECT_EQ(position, 3);
    window_.SendWindowMessage({WM_FORMULA_RESULT, static_cast<WParam>(kPreviewKey), 0x100});
    EXPECT_EQ(LastShown(), u"5.") << "laid out again where it was";
    {
        auto above = std::make_unique<CFormulaTree>(&State(), false);
        test::FillWithText(*above, u"");
        State().InsertFormulaAt(0, std::move(above));
    }
    ASSERT_TRUE(State().GetFormulaIndex(kPreviewKey, position));
    EXPECT_EQ(position, 4);
    QTest::keyClick(&window_, Qt::Key_Right);

    // The window told the tooltip of the moves and of the key.
    ASSERT_FALSE(tip_->relayed.empty());
    EXPECT_EQ(tip_->relayed.back().kind, TipInput::Kind::kPress);
    const QPoint moved =
        window_.mapToGlobal(QPoint(first.left + 2, (first.top + first.bottom) / 2));
    EXPECT_EQ(tip_->relayed[tip_->relayed.size() - 2],
              (TipInput{TipInput::Kind::kMouseMove, {moved.x(), moved.y()}}));
}

TEST_F(ResultPreviewTest, HidingTheTooltipWithdrawsThePreviewsExpression) {
    Append(NODE_TYPE_EQUATION, {u"2"});
    Show();
    Hover(MiddleOf(TextIn(0, NODE_TYPE_EQUATION, 0)));
    ASSERT_TRUE(PreviewRecord()) << "submitted";
    ASSERT_TRUE(Eventually([&] { return PreviewDone(); }));
    // The record is done before its notice reaches the window.
    ASSERT_TRUE(Eventually([&] { return LastShown() != u"~"; }));
    EXPECT_EQ(LastShown(), u"2.");

    tip_->Hide();
    EXPECT_FALSE(PreviewRecord()) << "withdrawn";

    // A request over nothing left to preview hides the tooltip: the formula
    // went after the pointer rested on it.
    Hover(MiddleOf(TextIn(0, NODE_TYPE_EQUATION, 0)));
    ASSERT_TRUE(tip_->shown);
    ASSERT_TRUE(PreviewRecord());
    {
        CriticalSectionGuard guard(State().GetLock());
        State().AppendFormula(std::make_unique<CFormulaTree>(&State(), false));
        test::FillWithText(Formula(1), u"");
        State().GetCaret().SetCurrentStop(nullptr);
        State().RemoveFormulaAt(0);
    }
    window_.SendWindowMessage({WM_RESULT_TIP_REQUEST, 0, 0});
    EXPECT_FALSE(tip_->shown);
    EXPECT_FALSE(PreviewRecord()) << "withdrawn with the tooltip";

    // Without the setting the tooltip hears nothing.
    services_.settings->CalcUseResultToolTip = 0;
    const std::size_t relayed = tip_->relayed.size();
    MoveTo(QPoint(30, 30));
    QTest::keyClick(&window_, Qt::Key_Left);
    EXPECT_EQ(tip_->relayed.size(), relayed);
}

}  // namespace
}  // namespace tq
