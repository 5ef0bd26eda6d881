// The unit item through the program: a result of 1 km in either formula
// window, its context menu's unit item, mile chosen in the dialog, and the
// result shown in miles as Debian's `units` converts it. A picture of the
// dialog over its result is kept when TARQUIL_SHOTS names a folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "engine/CVariableExpression.h"
#include "formula/window/OneTextFormula.h"
#include "formula/window/ResultMenuFixture.h"
#include "formula/window_ui/CSingleFormulaFrame.h"
#include "shell/CMainFrame.h"
#include "shell/ProgramFixture.h"
#include "units_ui/CUnitChoiceDialog.h"

namespace tq::test {
namespace {

#include "units_ui/UnitsExpected.inc"

class ProgramUnitTest : public ProgramFixture {
protected:
    // A unit as an include file would define it, above every document
    // formula of the main window.
    void DefineUnit(std::u16string_view head, std::u16string_view body) {
        FormulaWindowState& state = State();
        auto include = std::make_unique<CFormulaTree>(&state, true);
        FillWithText(*include, u"");
        const std::int32_t key = include->GetKey();
        state.AppendIncludeFormula(std::move(include));
        const FormulaWindowRef ref = state.GetEngineWindow();
        const ParserExpression left(ref, key, 2, EXPRESSION_DEFINITION_HEAD, NUMBER_TYPE_NONE,
                                    ParserString(head, 2), -1, kNotationDecimal, ANGLE_RADIANS);
        const CVariableExpression right =
            CVariableExpression::UserVariable(ref, key, 1, EXPRESSION_USER_UNIT, NUMBER_TYPE_NONE,
                                              ParserString(), u"", u"", ParserString(body, 1));
        state.GetEngine().DefineSymbol(left, right);
    }

    // Picks mile in the dialog once it is open, the way a user would.
    void ChooseMileWhenAsked(const char* shot) {
        QTimer::singleShot(0, [this, shot] { DriveDialog(shot); });
    }
    void DriveDialog(const char* shot) {
        auto* dialog = dynamic_cast<CUnitChoiceDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, [this, shot] { DriveDialog(shot); });
            return;
        }
        asked_ = true;
        QListWidget& categories = dialog->Categories();
        for (int i = 0; i < categories.count(); ++i)
            categories.item(i)->setSelected(categories.item(i)->text() == u"length");
        const auto& rows = dialog->Model().GetRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (!rows[i].noUnit && rows[i].measure == CompoundNumberMeasure(u"mile", 1))
                QTest::mouseClick(
                    dialog->Units().viewport(), Qt::LeftButton, {},
                    dialog->Units().visualRect(dialog->Units().model()->index(int(i), 0)).center());
        if (const char* folder = std::getenv("TARQUIL_SHOTS")) {
            // The dialog over its result's window, as the screen shows them.
            QWidget* under = dialog->parentWidget() ? dialog->parentWidget()->window() : dialog;
            QPixmap picture = under->grab();
            if (QGuiApplication::platformName() == QLatin1String("xcb")) {
                // What the X server shows, once the dialog is on it.
                EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
                dialog->repaint();
                QApplication::processEvents();
                picture = dialog->screen()->grabWindow(0);
            } else {
                QPainter painter(&picture);
                painter.drawPixmap(dialog->frameGeometry().topLeft() - under->pos(),
                                   dialog->grab());
            }
            picture.save(QString::fromUtf8(folder) + "/" + shot + ".png");
        }
        QTest::mouseClick(&dialog->OkButton(), Qt::LeftButton);
    }
    // The menu of the result under the caret, its unit item chosen.
    void ChooseUnitItem(CFormulaWnd& window, CNumberTypeFormulaNode& result) {
        ASSERT_TRUE(PlaceCaretIn(window.GetState().GetCaret(), result, CARET_BEFORE));
        ASSERT_TRUE(window.OpenContextMenuAtCaret());
        QMenu* menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr;
        }));
        QAction* unit = nullptr;
        std::string items;
        for (QAction* action : menu->actions()) {
            items += std::to_string(action->data().toInt()) + ' ';
            if (action->data().toInt() == 32991)
                unit = action;
        }
        ASSERT_NE(unit, nullptr) << "the result menu offers the unit item: " << items;
        menu->setActiveAction(unit);
        QTest::keyClick(menu, Qt::Key_Return);
    }

    bool asked_ = false;
};

TEST_F(ProgramUnitTest, AResultOfOneKmIsShownInMilesInBothWindows) {
    Start();
    // Digits enough to tell the conversion.
    {
        SettingsRef settings;
        SettingsValues values = settings->GetValues();
        values.RealParams.Precision = 15;
        settings->SetValues(values);
    }
    DefineUnit(u"km(km, length)", std::u16string(u"1000 m"));
    DefineUnit(u"mile(mile, length)", u"1609.344 m");
    State().GetEngine().RecomputeBuiltinUnits();
    EXPECT_EQ(std::string(kMileInM), "1609.344");

    QTest::keyClicks(&Formulas(), "1*km=");
    ASSERT_NE(Equation(), nullptr);
    ASSERT_TRUE(WaitForTheResult());
    ChooseMileWhenAsked("unit-choice-main");
    ChooseUnitItem(Formulas(), *Equation()->GetResult(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked_; }, kPatience));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShownResult().find(u"mile") != std::u16string::npos; },
                                kPatience))
        << testing::PrintToString(ShownResult());
    EXPECT_EQ(ShownResult().substr(0, 14), u"0.621371192237") << "as `units` gives it";
    EXPECT_TRUE(std::string(kKmInMiles).starts_with("0.621371192237"));

    // The single-formula window's result menu has the item too.
    CSingleFormulaFrame& frame = *app_->GetSingleFormulaFrame();
    frame.ShowFrame();
    CSingleFormulaWnd& single = frame.GetFormulaWindow();
    single.setFocus();
    QTest::keyClicks(&single, "1*km=");
    const auto singleResult = [&]() -> CNumberTypeFormulaNode* {
        CFormulaTree* tree = single.GetState().GetFormula(0);
        auto* equation =
            tree ? static_cast<CEquationFormulaNode*>(tree->FindNodeOfType(NODE_TYPE_EQUATION))
                 : nullptr;
        return equation ? equation->GetResult(0) : nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return singleResult() && Shown(*singleResult()) != u"~"; },
                                kPatience));
    asked_ = false;
    ChooseMileWhenAsked("unit-choice-single");
    ChooseUnitItem(single, *singleResult());
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked_; }, kPatience));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Shown(*singleResult()).find(u"mile") != std::u16string::npos; }, kPatience))
        << testing::PrintToString(Shown(*singleResult()));
    EXPECT_EQ(Shown(*singleResult()).substr(0, 14), u"0.621371192237");
}

}  // namespace
}  // namespace tq::test
