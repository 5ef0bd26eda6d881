// The result tooltip in the program's own main window: the pointer's rest
// played by the test (its delay fired and its cursor position given), the
// window's input sent by QTest, the preview's value from the engine.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <cstdlib>

#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "result_tip/CResultToolTip.h"
#include "shell/CMainFrame.h"
#include "shell/FrameParts.h"
#include "shell/ProgramFixture.h"
#include "units_ui/CUnitConversionDialogBar.h"

namespace tq {
namespace {

class ResultToolTipTest : public test::ProgramFixture {
protected:
    void SetUp() override {
        Start();
        QTest::keyClicks(&Formulas(), "2+3=");
        ASSERT_TRUE(WaitForTheResult());
        tip_ = dynamic_cast<CResultToolTip*>(&State().GetResultTip());
        ASSERT_NE(tip_, nullptr) << "the program gave the window its tooltip";
        tip_->SetCursorSource([this] { return cursor_; });
    }

    // A point of the window over the first element of the equation's left
    // side, `dx` pixels into it.
    QPoint OverTheLeftSide(int dx = 2) const {
        const CFormulaNode& first = *Equation()->GetRows().GetAt(0)->GetAt(0);
        const NodeRect rect = first.GetSubtreeRect().RoundedPixels();
        return {rect.left + dx, (rect.top + rect.bottom) / 2};
    }
    // The pointer moves there: the window hears of it, and the cursor is there.
    void MoveTo(QPoint point) {
        const QPoint global = Formulas().mapToGlobal(point);
        cursor_ = {global.x(), global.y()};
        QMouseEvent move(QEvent::MouseMove, point, global, Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&Formulas(), &move);
    }
    const CNumberTypeFormulaNode* Preview() const {
        const CFormulaTree& tree = Formulas().GetPreview().GetTree();
        return static_cast<const CNumberTypeFormulaNode*>(
            const_cast<CFormulaTree&>(tree).FindNode(Formulas().GetPreview().GetNodeId()));
    }
    bool PreviewWithdrawn() {
        AutoExpression record;
        return !State().GetEngine().GetAutoResult(
            {kPreviewKey, Formulas().GetPreview().GetNodeId()}, record);
    }

    CResultToolTip* tip_ = nullptr;
    gfx::Point cursor_;
};

TEST_F(ResultToolTipTest, AClickAKeyOrAWheelTurnDuringTheDelaySendsNoRequest) {
    const std::function<void()> presses[] = {
        [&] { QTest::mouseClick(&Formulas(), Qt::LeftButton, {}, OverTheLeftSide()); },
        [&] { QTest::keyClick(&Formulas(), Qt::Key_Shift); },
        [&] {
            QWheelEvent wheel(QPointF(OverTheLeftSide()),
                              QPointF(Formulas().mapToGlobal(OverTheLeftSide())), {}, {0, 120},
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&Formulas(), &wheel);
        },
    };
    int dx = 1;
    for (const auto& press : presses) {
        MoveTo(OverTheLeftSide(++dx));
        EXPECT_TRUE(tip_->IsDelayRunning());
        press();
        EXPECT_FALSE(tip_->IsDelayRunning());
        EXPECT_FALSE(tip_->IsRequested());
        EXPECT_FALSE(tip_->IsShown());
    }
}

TEST_F(ResultToolTipTest, ARestShowsTheValueAndOnlyAMoveToAnotherPointHidesIt) {
    const QPoint over = OverTheLeftSide();
    MoveTo(over);
    ASSERT_TRUE(tip_->IsDelayRunning());
    tip_->OnDelayElapsed();
    EXPECT_TRUE(tip_->IsRequested());
    ASSERT_TRUE(tip_->IsShown());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Preview() && ShowsFive(Shown(*Preview())); }, kPatience));
    // The tip of the balloon's pointer on the point.
    const BalloonLayout& layout = tip_->GetLayout();
    EXPECT_EQ(tip_->geometry().topLeft() + QPoint(layout.tip.x, layout.tip.y),
              Formulas().mapToGlobal(over));
    EXPECT_TRUE(tip_->testAttribute(Qt::WA_TransparentForMouseEvents));
    if (const char* shots = std::getenv("TARQUIL_SHOTS"))
        tip_->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/result_balloon.png"));

    // A synthesised move to the same point changes nothing.
    MoveTo(over);
    EXPECT_TRUE(tip_->IsShown());
    EXPECT_FALSE(tip_->IsDelayRunning());
    EXPECT_FALSE(PreviewWithdrawn());

    // Another point: hidden, the window told, the delay anew.
    MoveTo(over + QPoint(1, 0));
    EXPECT_FALSE(tip_->IsShown());
    EXPECT_TRUE(PreviewWithdrawn()) << "the window withdrew the preview on the hidden notice";
    EXPECT_TRUE(tip_->IsDelayRunning());
}

TEST_F(ResultToolTipTest, APointerThatMovedWhileThePreviewWasMadeHidesItAtOnce) {
    MoveTo(OverTheLeftSide());
    cursor_.x += 3;
    tip_->OnDelayElapsed();
    EXPECT_FALSE(tip_->IsShown());
    EXPECT_FALSE(tip_->IsRequested());
}

TEST_F(ResultToolTipTest, NoNodeUnderThePointerNoRequest) {
    MoveTo(QPoint(Formulas().width() - 5, Formulas().height() - 5));
    tip_->OnDelayElapsed();
    EXPECT_FALSE(tip_->IsRequested());
    EXPECT_FALSE(tip_->IsShown());
}

TEST_F(ResultToolTipTest, TheBalloonHidesWhenTheBarsGrowAndPushItsFormulaDown) {
    MoveTo(OverTheLeftSide());
    tip_->OnDelayElapsed();
    ASSERT_TRUE(tip_->IsShown());
    Formulas().repaint();
    EXPECT_TRUE(tip_->IsShown()) << "a paint that moves nothing";
    // The bars above the formulas taller, as a drag of their edge makes them.
    QList<QDockWidget*> docks;
    QList<int> heights;
    for (QDockWidget* dock : Window().findChildren<QDockWidget*>())
        if (dock->isVisible() && !dock->isFloating() &&
            Window().dockWidgetArea(dock) == Qt::TopDockWidgetArea) {
            docks << dock;
            heights << dock->height() + 60;
        }
    ASSERT_FALSE(docks.isEmpty());
    const QPoint before = Formulas().mapToGlobal(QPoint(0, 0));
    Window().resizeDocks(docks, heights, Qt::Vertical);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Formulas().mapToGlobal(QPoint(0, 0)) != before; }, kPatience))
        << "the formulas stayed where they were";
    QApplication::processEvents();
    EXPECT_FALSE(tip_->IsShown());
    EXPECT_TRUE(PreviewWithdrawn());
}

TEST_F(ResultToolTipTest, TheBalloonHidesWhenTheFocusOrThePointerLeavesTheWindow) {
    CCaptionComboBox& box = Window().GetBars().unitConversion->QuantityBox();
    Window().GetBars().unitConversion->show();
    QApplication::processEvents();
    // The focus goes to a bar.
    Formulas().setFocus();
    MoveTo(OverTheLeftSide());
    tip_->OnDelayElapsed();
    ASSERT_TRUE(tip_->IsShown());
    box.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(box.hasFocus());
    EXPECT_FALSE(tip_->IsShown());
    EXPECT_TRUE(PreviewWithdrawn());

    // The pointer leaves the window for the bar, moved over the frame's
    // window as the window system moves it.
    Formulas().setFocus();
    QWindow& frame = *Window().windowHandle();
    const auto inFrame = [&](const QWidget& widget, QPoint point) {
        return Window().mapFromGlobal(widget.mapToGlobal(point));
    };
    QTest::mouseMove(&frame, inFrame(Formulas(), OverTheLeftSide(3)));
    MoveTo(OverTheLeftSide(3));
    tip_->OnDelayElapsed();
    ASSERT_TRUE(tip_->IsShown());
    QTest::mouseMove(&frame, inFrame(box, box.rect().center()));
    EXPECT_FALSE(tip_->IsShown());
    EXPECT_FALSE(tip_->IsDelayRunning());
}

TEST_F(ResultToolTipTest, TheBalloonStaysWhileItsFormulaStaysAndHidesWhenItMoves) {
    // Formulas below the first, enough to scroll.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(&Formulas(), Qt::Key_Return);
        QTest::keyClicks(&Formulas(), "1+1");
    }
    QTest::keyClick(&Formulas(), Qt::Key_Home, Qt::ControlModifier);
    QApplication::processEvents();
    MoveTo(OverTheLeftSide());
    tip_->OnDelayElapsed();
    ASSERT_TRUE(tip_->IsShown());
    Formulas().repaint();
    EXPECT_TRUE(tip_->IsShown()) << "a paint that moves nothing";
    // A page down by the scroll bar, as a click below its handle gives.
    auto& scroll = const_cast<QScrollBar&>(Formulas().VerticalBar());
    ASSERT_GT(scroll.maximum(), 0);
    QTest::mouseClick(&scroll, Qt::LeftButton, {}, QPoint(scroll.width() / 2, scroll.height() - 4));
    QApplication::processEvents();
    ASSERT_GT(scroll.value(), 0);
    EXPECT_FALSE(tip_->IsShown());
}

TEST_F(ResultToolTipTest, TheBalloonHidesWithTheMainWindow) {
    MoveTo(OverTheLeftSide());
    tip_->OnDelayElapsed();
    ASSERT_TRUE(tip_->IsShown());
    Window().hide();
    EXPECT_FALSE(tip_->IsShown());
    EXPECT_TRUE(PreviewWithdrawn());
}

}  // namespace
}  // namespace tq
