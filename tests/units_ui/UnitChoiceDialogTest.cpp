// The unit-choice dialog on results of a document, driven through its real
// widgets: the categories preselected, the rows with the current unit
// check-marked, OK, a double click and Cancel, each choice one undo step,
// and results that list nothing or arrive while the dialog is open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QStyle>
#include <QTest>
#include <cstdlib>
#include <functional>

#include "resources/CStringTable.h"
#include "support/CaseRows.h"
#include "support/WidgetInset.h"
#include "units_ui/CUnitChoiceDialog.h"
#include "units_ui/UnitsFixture.h"

namespace tq::test {
namespace {

class RecordingBoxes final : public MessageBoxes {
public:
    // Keeps the string id alone and opens nothing, so a test can check which message was asked
    // for, and how many times, without a modal box stopping it.
    void Show(const WindowMessageBox& box) override { shown.push_back(box.stringId); }
    std::vector<std::int32_t> shown;
};

// The real dialog, shown without its own event loop while `drive` acts on
// it as the user would.
class DrivenUnitChoice final : public UnitChoiceDialog {
public:
    // Both arguments are held by reference, so the window and the boxes must stay alive for as
    // long as Choose can be called.
    DrivenUnitChoice(FormulaWindowState& window, MessageBoxes& boxes)
        : window_(window), boxes_(boxes) {}
    // Each request gets its own dialog, which lives only inside this call. `drive` runs between
    // showing it and reading its result, so whatever a test wants to see of the widgets must be
    // checked within `drive`.
    std::optional<UnitChoice> Choose(const UnitChoiceRequest& request) override {
        CUnitChoiceDialog dialog(nullptr, window_, nullptr, window_.GetEngine(), boxes_, request);
        dialog.show();
        // Simulated clicks need widgets that are placed on screen, hence the wait. It is an EXPECT
        // because the fatal ASSERT macros cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        if (drive)
            drive(dialog);
        // A QDialog that was never accepted has the result Rejected, so a `drive` that is empty,
        // that leaves early or that cancels gives no choice.
        const bool accepted = dialog.result() == QDialog::Accepted;
        return accepted ? dialog.GetChoice() : std::nullopt;
    }
    // The lambdas stored here capture locals of the test by reference, so each test sets its own
    // before it opens the dialog. A failed ASSERT inside one leaves only the lambda: the closing
    // click is skipped and Choose goes on to return.
    std::function<void(CUnitChoiceDialog&)> drive;

private:
    FormulaWindowState& window_;
    MessageBoxes& boxes_;
};

// "- km kn*": each row's units, "-" for a no-unit row, "*" on the checked.
std::string Rows(CUnitChoiceDialog& dialog) {
    std::string text;
    const auto& rows = dialog.Model().GetRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!text.empty())
            text += ' ';
        if (rows[i].noUnit) {
            text += '-';
        } else {
            bool first = true;
            for (const NumberMeasure& u : rows[i].measure) {
                if (!first)
                    text += '.';
                first = false;
                // Each UTF-16 unit is cut to one char, which keeps ASCII names only; the unit
                // names in these tests are ASCII.
                text += std::string(u.name.begin(), u.name.end());
                // A power of 1 is left out and any other follows the name directly: h to the power
                // -1 with km gives "h-1.km", and m squared gives "m2".
                if (u.power != 1)
                    text += std::to_string(u.power);
            }
        }
        // The list's checked row is compared with an index into the model's rows, so this relies
        // on both having the same order. A checked row outside the range marks nothing.
        if (static_cast<std::int32_t>(i) == dialog.Units().GetCheckedRow())
            text += '*';
    }
    return text;
}

// The names come in list order, not in the order they were clicked: choosing Default and then C
// gives "C Default". With nothing selected the text is empty.
std::string Selected(QListWidget& list) {
    std::string text;
    for (int i = 0; i < list.count(); ++i) {
        if (!list.item(i)->isSelected())
            continue;
        if (!text.empty())
            text += ' ';
        text += list.item(i)->text().toStdString();
    }
    return text;
}

QPoint RowMiddle(CUnitsListBox& list, int row) {
    // The rows are placed once the list lays its items out.
    list.doItemsLayout();
    // The rectangle is in viewport coordinates, so the point has to be sent to the list's viewport
    // and not to the list itself.
    return list.visualRect(list.model()->index(row, 0)).center();
}

class UnitChoiceDialogTest : public UnitsFixture {
protected:
    // The plain pointer is taken before ownership moves to the commands. It lets a test replace
    // `drive` later and stays valid while the commands keep this dialog.
    UnitChoiceDialogTest() {
        auto dialog = std::make_unique<DrivenUnitChoice>(window_, boxes_);
        driven_ = dialog.get();
        commands_.SetUnitChoiceDialog(std::move(dialog));
    }
    // The unit command on the formula's first result.
    void ChangeUnit(CFormulaTree& tree) {
        // Set `drive` before calling this, since the dialog is open only while the command runs.
        // The wait afterwards lets a changed unit be calculated and shown before the test reads
        // the result.
        commands_.OnChangeUnit({tree.GetKey(), ResultOf(tree)->GetNodeId()});
        WaitAndShow(tree);
    }
    // This member hides the free function of the same name, which is why the tests write
    // test::Shown when they want the text of a result.
    CFormulaTree& Shown(std::u16string_view left) {
        CFormulaTree& tree = AddEquation(left, {RESULT_TYPE_REAL});
        WaitAndShow(tree);
        return tree;
    }
    // The result's display unit set as an earlier choice would have.
    void SetUnit(CFormulaTree& tree, std::u16string category, CompoundNumberMeasure measure) {
        // The node is changed under the window's lock, which is held until the function returns.
        CriticalSectionGuard guard(window_.GetLock());
        CNumberTypeFormulaNode& result = *ResultOf(tree);
        result.SetUnitText(std::move(category));
        // The same coefficient goes with every measure, km as well as m, so a unit set here is to
        // be compared by its measure and not by its value.
        CoeffMeasure<Real> unit;
        unit.coefficient = Real(53, 1);
        unit.measure = std::move(measure);
        result.SetUnit(unit);
    }
    // What the unit command hands the dialog for the formula's first result.
    UnitChoiceRequest RequestFor(CFormulaTree& tree) {
        // Lets a test build the dialog directly, without the command, when it wants to alter the
        // request first or keep the dialog open in its own scope.
        UnitChoiceRequest request;
        const CNumberTypeFormulaNode& result = *ResultOf(tree);
        request.formulaKey = tree.GetKey();
        request.nodeId = result.GetNodeId();
        request.nodeType = result.GetType();
        request.resultType = result.GetResultType();
        request.precision = result.GetPrecision();
        request.unitText = *result.GetUnitText();
        request.realUnit = *result.GetRealUnit();
        // This call and the next fill fields of the request through reference arguments and look
        // them up by the key and the node id, so those two must be set first.
        window_.GetFormulaIndex(request.formulaKey, request.formulaIndex);
        window_.GetEngine().GetResult({request.formulaKey, request.nodeId}, request.result);
        return request;
    }
    void Undo(CFormulaTree& tree) {
        {
            // The inner scope gives the lock back before WaitAndShow, so the wait for the result
            // is not made while holding it.
            CriticalSectionGuard guard(window_.GetLock());
            // A failure here leaves this helper only, without waiting; the calling test still runs
            // its next line.
            ASSERT_TRUE(window_.GetHistory().Undo());
        }
        WaitAndShow(tree);
    }
    // A click on the category: it alone is selected, or, with `add` (a
    // Ctrl+click), it joins the selection.
    static void Select(QListWidget& list, const QString& name, bool add = true) {
        // With `add`, an item already selected is passed over, because a Ctrl+click on it would
        // take it out of the selection. A name that is not in the list clicks nothing, so the
        // callers check the selection or the rows afterwards.
        for (int i = 0; i < list.count(); ++i)
            if (list.item(i)->text() == name && (!add || !list.item(i)->isSelected()))
                QTest::mouseClick(list.viewport(), Qt::LeftButton,
                                  add ? Qt::ControlModifier : Qt::NoModifier,
                                  list.visualItemRect(list.item(i)).center());
    }

    RecordingBoxes boxes_;
    // Not owned: the object belongs to the commands.
    DrivenUnitChoice* driven_;
};

TEST_F(UnitChoiceDialogTest, APlainResultPreselectsTheDefaultCategory) {
    CFormulaTree& tree = Shown(u"5 * m");
    // The engine records the built-in units' category with the result: its
    // no-unit row is the current choice.
    driven_->drive = [&](CUnitChoiceDialog& d) {
        EXPECT_EQ(Selected(d.Categories()), "Default");
        EXPECT_EQ(Rows(d), "-* m");
        // The list has one item for each row of the model, which is what lets Rows and RowMiddle
        // use one index for both.
        EXPECT_EQ(d.Units().count(), static_cast<int>(d.Model().GetRows().size()));
        EXPECT_TRUE(d.Categories().hasFocus());
        QTest::mouseClick(&d.CancelButton(), Qt::LeftButton);
    };
    // The text and the number of undo groups are both taken beforehand: Cancel must leave no trace
    // in the result and must not add an empty undo step either.
    const std::u16string before = test::Shown(*ResultOf(tree));
    const std::int32_t groups = window_.GetHistory().GetGroupCount();
    ChangeUnit(tree);
    EXPECT_EQ(test::Shown(*ResultOf(tree)), before) << "Cancel changes nothing";
    EXPECT_EQ(window_.GetHistory().GetGroupCount(), groups);

    // A record that names no category: the default one is preselected and
    // nothing is checked.
    UnitChoiceRequest request = RequestFor(tree);
    request.result.SetMeasureCategory(u"");
    // Built directly instead of through the command, because the request was altered by hand.
    CUnitChoiceDialog dialog(nullptr, window_, nullptr, window_.GetEngine(), boxes_, request);
    EXPECT_EQ(Selected(dialog.Categories()), "Default");
    EXPECT_EQ(Rows(dialog), "- m");

    // Laid out with the style's margins.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    if (const char* folder = std::getenv("TARQUIL_SHOTS"))
        dialog.grab().save(QString::fromUtf8(folder) + "/unit-choice-dialog.png");
    // The insets are measured only once the window is exposed, when the layout has given the
    // widgets their final places.
    EXPECT_GE(test::SmallestInset(dialog), test::StyleMargin(dialog));
}

TEST_F(UnitChoiceDialogTest, RowsAreDrawnInTheListsFontNotTheFormulaFont) {
    CFormulaTree& tree = Shown(u"20 * m/s");
    // A unit with a negative power puts an exponent into a row's tree, so the check below covers
    // nodes of a deeper level as well as the names.
    SetUnit(tree, u"C", Measure({{u"km", 1}, {u"h", -1}}));
    std::u16string formulaFace;
    {
        SettingsRef settings;
        formulaFace = settings->GetValues().Format.FontName;
    }
    driven_->drive = [&](CUnitChoiceDialog& d) {
        const QFont font = d.Units().font();
        const std::u16string face = font.family().toStdU16String();
        // If both faces were the same, the comparisons below would hold whichever font the rows
        // used, so the test stops here instead of passing without proof.
        ASSERT_NE(face, formulaFace) << "the fixture cannot tell the fonts apart";
        // Painting the rows measures and draws their trees.
        d.Units().grab();
        ASSERT_GE(d.Units().count(), 3);
        for (int row = 0; row < d.Units().count(); ++row) {
            CFormulaTree* unitTree = d.Trees().Get(row);
            // A row without a tree has no nodes whose font could be read.
            if (!unitTree)
                continue;
            for (const auto& [level, node] : TreeFonts(*unitTree)) {
                EXPECT_EQ(QString::fromStdU16String(node.face).toStdString(),
                          font.family().toStdString())
                    << "row " << row;
                // Only level 1 has the list's own size; deeper levels such as exponents are drawn
                // smaller, so for them the face alone is compared.
                if (level == 1) {
                    EXPECT_EQ(node.points, font.pointSize()) << "row " << row;
                }
            }
        }
        QTest::mouseClick(&d.CancelButton(), Qt::LeftButton);
    };
    ChangeUnit(tree);
    // The document's formulas keep the formula font.
    for (const auto& [level, node] : TreeFonts(tree))
        EXPECT_EQ(QString::fromStdU16String(node.face).toStdString(),
                  QString::fromStdU16String(formulaFace).toStdString());
}

// The painted row's ink, from after the check mark's column to its last
// column that differs from the list's window colour; empty when blank.
std::pair<int, int> InkColumns(CUnitsListBox& list, int row) {
    const QRect rect = list.visualRect(list.model()->index(row, 0));
    // On a screen with a scale factor the grabbed picture has more pixels than the viewport has
    // units. Scaling it back makes pixel positions agree with `rect`, and the fast mode picks
    // existing pixels rather than blending new colours at the edges of the text.
    const QImage picture = list.viewport()->grab().toImage().scaled(
        list.viewport()->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QRgb window = list.palette().color(QPalette::Base).rgb();
    // The check mark is ink too, so the scan starts one indicator width into the row; otherwise a
    // checked row would look wider than its text.
    const int from =
        rect.left() + list.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &list);
    int first = -1;
    int last = -1;
    // Goes column by column from left to right and leaves a column at its first inked pixel. The
    // mask drops the alpha byte, so only the colour counts. Ink in columns 20 to 49 gives {20,
    // 49}, and a blank row gives {-1, -1}.
    for (int x = from; x < picture.width(); ++x)
        for (int y = rect.top(); y <= rect.bottom() && y < picture.height(); ++y)
            if ((picture.pixel(x, y) & 0xFFFFFF) != (window & 0xFFFFFF)) {
                // A negative value means that no ink was met yet, so `first` is set once while
                // `last` moves on with every inked column.
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    return {first, last};
}

// Whatever the formula window measures its own formulas with, each row shows
// its whole text: the ink spans what the list's font gives the text.
TEST_F(UnitChoiceDialogTest, EachRowShowsItsWholeTextInTheListsFont) {
    CFormulaTree& tree = Shown(u"5 * km");
    SetUnit(tree, u"C", Measure({{u"km", 1}}));
    std::u16string noUnit;
    {
        StringTableRef strings;
        // The text of the no-unit row comes from the string table, so the expected width is that
        // of the very string the dialog uses.
        noUnit = strings->GetString(CUnitChoiceDialog::kNoUnitString);
    }
    driven_->drive = [&](CUnitChoiceDialog& d) {
        // Default joins the preselected C, which gives two groups of two rows, each led by its own
        // no-unit row.
        Select(d.Categories(), QStringLiteral("Default"));
        ASSERT_EQ(Rows(d), "- km* - m");
        d.Units().doItemsLayout();
        const QFontMetrics font(d.Units().font());
        // In the order of the rows asserted above; a different listing would compare a row with
        // the wrong text.
        const QString texts[] = {QString::fromStdU16String(noUnit), QStringLiteral("km"),
                                 QString::fromStdU16String(noUnit), QStringLiteral("m")};
        for (int row = 0; row < 4; ++row) {
            // Both ends are inclusive, hence the + 1 in the width. A text with an advance of 40
            // needs at least 37 columns of ink.
            const auto [first, last] = InkColumns(d.Units(), row);
            ASSERT_GE(first, 0) << "row " << row << " is blank";
            // Side bearings aside, the ink is as wide as the text.
            EXPECT_GE(last - first + 1, font.horizontalAdvance(texts[row]) - 3)
                << "row " << row << " shows part of \"" << texts[row].toStdString() << '"';
        }
        if (const char* folder = std::getenv("TARQUIL_SHOTS"))
            d.grab().save(QString::fromUtf8(folder) + "/unit-choice-rows.png");
        QTest::mouseClick(&d.CancelButton(), Qt::LeftButton);
    };
    ChangeUnit(tree);
}

TEST_F(UnitChoiceDialogTest, TheCurrentUnitIsCheckedInWhateverOrderItsUnitsAreStored) {
    // The second measure is put together by hand with h in front of km. The lambda is called on
    // the spot because InsertAtFront works on an object that already exists.
    const CompoundNumberMeasure orders[] = {Measure({{u"km", 1}, {u"h", -1}}), [] {
                                                CompoundNumberMeasure m(u"km", 1);
                                                m.InsertAtFront({u"h", -1});
                                                return m;
                                            }()};
    for (const CompoundNumberMeasure& stored : orders) {
        // Each pass adds a formula of its own, so the second order is not tried on a result that
        // the first one has touched.
        CFormulaTree& tree = Shown(u"20 * m/s");
        SetUnit(tree, u"C", stored);
        driven_->drive = [&](CUnitChoiceDialog& d) {
            EXPECT_EQ(Selected(d.Categories()), "C");
            EXPECT_EQ(Rows(d), "- kn h-1.km*");
            QTest::mouseClick(&d.CancelButton(), Qt::LeftButton);
        };
        ChangeUnit(tree);
    }
}

TEST_F(UnitChoiceDialogTest, SquaredLengthsFollowThePowerOneFormsWithoutRepeats) {
    // Gives category C an area unit that is a form of power 1, so that there is something to stand
    // before the squared kilometre.
    DefineUnit(u"ha(ha, C)", u"10000 m * m");
    CFormulaTree& tree = Shown(u"3 * m * m");
    driven_->drive = [&](CUnitChoiceDialog& d) {
        Select(d.Categories(), QStringLiteral("C"));
        EXPECT_EQ(Selected(d.Categories()), "C Default");
        // The groups follow the category list, C before Default. The result has no unit within
        // Default, so the mark is on the second no-unit row and not on the first.
        EXPECT_EQ(Rows(d), "- ha km2 -* m2");
        QTest::mouseClick(&d.CancelButton(), Qt::LeftButton);
    };
    ChangeUnit(tree);
}

TEST_F(UnitChoiceDialogTest, AClickSelectsOneCategoryAndCtrlAddsAnother) {
    CFormulaTree& tree = Shown(u"5 * km");
    SetUnit(tree, u"C", Measure({{u"km", 1}}));
    driven_->drive = [&](CUnitChoiceDialog& d) {
        ASSERT_EQ(Selected(d.Categories()), "C");
        Select(d.Categories(), QStringLiteral("Default"), false);
        EXPECT_EQ(Selected(d.Categories()), "Default") << "one category at a time";
        // The stored unit km belongs to C, which is no longer selected, so no row carries the
        // mark.
        EXPECT_EQ(Rows(d), "- m");
        Select(d.Categories(), QStringLiteral("C"));
        EXPECT_EQ(Selected(d.Categories()), "C Default");
        // The mark comes back with the category: it follows the unit stored in the result and is
        // not lost when the rows are listed anew.
        EXPECT_EQ(Rows(d), "- km* - m");
        QTest::mouseClick(&d.CancelButton(), Qt::LeftButton);
    };
    ChangeUnit(tree);
}

TEST_F(UnitChoiceDialogTest, ALaterGroupsNoUnitRowIsCheckedAndChosenAsNoUnit) {
    CFormulaTree& tree = Shown(u"5 * km");
    // An empty measure under a category's name stands for that category's no-unit row.
    SetUnit(tree, u"Default", {});
    driven_->drive = [&](CUnitChoiceDialog& d) {
        Select(d.Categories(), QStringLiteral("C"));
        EXPECT_EQ(Rows(d), "- km -* m") << "the no-unit row of the group that matched";
        QTest::mouseClick(&d.CancelButton(), Qt::LeftButton);
    };
    ChangeUnit(tree);

    SetUnit(tree, u"C", Measure({{u"km", 1}}));
    const std::u16string inKm = test::Shown(*ResultOf(tree));
    driven_->drive = [&](CUnitChoiceDialog& d) {
        Select(d.Categories(), QStringLiteral("Default"));
        ASSERT_EQ(Rows(d), "- km* - m");
        // The no-unit row of the second group.
        QTest::mouseClick(d.Units().viewport(), Qt::LeftButton, {}, RowMiddle(d.Units(), 2));
        QTest::mouseClick(&d.OkButton(), Qt::LeftButton);
        // OK has been handled by now but the dialog object still exists, so its choice can be read
        // before Choose passes it on.
        ASSERT_TRUE(d.GetChoice().has_value());
        EXPECT_EQ(d.GetChoice()->category, u"Default");
        EXPECT_TRUE(d.GetChoice()->realUnit.measure.IsEmpty());
    };
    ChangeUnit(tree);
    CNumberTypeFormulaNode* result = ResultOf(tree);
    // The unit itself must be empty. Storing the row's caption as if it were a unit would show up
    // in the text checked next.
    EXPECT_TRUE(result->GetRealUnit()->measure.IsEmpty()) << "no unit at all";
    EXPECT_EQ(test::Shown(*result).find(u"unit(no unit"), std::u16string::npos);
    Undo(tree);
    // The result is looked up again instead of going through `result`, since the undo may have
    // replaced the node.
    EXPECT_EQ(ResultOf(tree)->GetRealUnit()->measure, Measure({{u"km", 1}}));
}

TEST_F(UnitChoiceDialogTest, OkWithoutARowSaysSoAndTheDialogStays) {
    CFormulaTree& tree = Shown(u"5 * m");
    driven_->drive = [&](CUnitChoiceDialog& d) {
        // The result's no-unit row is check-marked at this point, yet no row was picked. A check
        // mark is not a selection, so OK has nothing to take.
        QTest::mouseClick(&d.OkButton(), Qt::LeftButton);
        EXPECT_EQ(boxes_.shown, std::vector<std::int32_t>{CUnitChoiceDialog::kNoUnitChosenString});
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(d.GetChoice().has_value());
        // No category selected: no rows, and OK says the same.
        Select(d.Categories(), QStringLiteral("Default"));
        d.Categories().clearSelection();
        EXPECT_EQ(d.Units().count(), 0);
        QTest::mouseClick(&d.OkButton(), Qt::LeftButton);
        // The count went from 1 to 2, so the second OK reported once more and did not close the
        // dialog.
        EXPECT_EQ(boxes_.shown.size(), 2u);
        // Escape rejects a QDialog, so Choose returns no choice and the formula stays as it was.
        QTest::keyClick(&d, Qt::Key_Escape);
    };
    ChangeUnit(tree);
}

TEST_F(UnitChoiceDialogTest, ADoubleClickChoosesTheRowAndOneUndoRestores) {
    DefineUnit(u"mile(mile, C)", u"1609.344 m");
    CFormulaTree& tree = Shown(u"1000 * m");
    const std::u16string before = test::Shown(*ResultOf(tree));
    driven_->drive = [&](CUnitChoiceDialog& d) {
        Select(d.Categories(), QStringLiteral("C"));
        // Item 1 is Default, since C stands before it in the list. Without its group the rows are
        // no unit, km and mile, which makes mile row 2.
        d.Categories().item(1)->setSelected(false);
        ASSERT_EQ(Rows(d), "- km mile");
        // The first click of a double click selects, the second acts.
        const QPoint mile = RowMiddle(d.Units(), 2);
        QTest::mouseClick(d.Units().viewport(), Qt::LeftButton, {}, mile);
        QTest::mouseDClick(d.Units().viewport(), Qt::LeftButton, {}, mile);
        // The double click alone accepts the dialog; OK is not pressed.
        EXPECT_EQ(d.result(), QDialog::Accepted);
    };
    ChangeUnit(tree);
    CNumberTypeFormulaNode* result = ResultOf(tree);
    EXPECT_EQ(*result->GetUnitText(), u"C");
    EXPECT_EQ(result->GetRealUnit()->measure, Measure({{u"mile", 1}}));
    // Listed two digits beyond the three the result shows.
    EXPECT_TRUE(Near(Decimal(result->GetRealUnit()->coefficient), kMileInM, 1e-5))
        << "the unit carries its value, stored with the node";
    const std::u16string shown = test::Shown(*result);
    // 1000 m is 1 km, so the number shown must be the length of a kilometre in miles.
    EXPECT_TRUE(ShowsRounded(shown, kKmInMiles));
    EXPECT_NE(shown.find(u"unit(mile, C)"), std::u16string::npos) << testing::PrintToString(shown);
    // One undo has to bring back the category, the unit and the number together; a choice stored
    // in several steps would fail the comparison below.
    Undo(tree);
    EXPECT_EQ(test::Shown(*ResultOf(tree)), before);
}

TEST_F(UnitChoiceDialogTest, OkAppliesToTheResultCalculatedWhileTheDialogWasOpen) {
    CFormulaTree& tree = Shown(u"2 * m");
    driven_->drive = [&](CUnitChoiceDialog& d) {
        Select(d.Categories(), QStringLiteral("C"));
        {
            // Changes the formula from 2 m to 3000 m under the lock while the dialog is open, then
            // lets go of the lock before waiting for the new result.
            CriticalSectionGuard guard(window_.GetLock());
            EquationOf(tree)->GetLeftRow()->GetAt(0)->SetText(u"3000");
            tree.Relayout(RelayoutReason::Calculate);
        }
        WaitAndShow(tree);
        // The rows are those of a length before and after the recalculation, so row 1 is km.
        ASSERT_EQ(Rows(d), "- km -* m");
        QTest::mouseClick(d.Units().viewport(), Qt::LeftButton, {}, RowMiddle(d.Units(), 1));
        QTest::mouseClick(&d.OkButton(), Qt::LeftButton);
    };
    ChangeUnit(tree);
    EXPECT_EQ(ResultOf(tree)->GetRealUnit()->measure, Measure({{u"km", 1}}));
    // 3000 m is 3 km. Had the unit been applied to the value the dialog was opened with, 2 m, the
    // text would start with 0.
    EXPECT_EQ(test::Shown(*ResultOf(tree)).substr(0, 2), u"3.");
}

TEST_F(UnitChoiceDialogTest, BadUnitsListWhatTheyCan) {
    // Two units that cannot be listed for different reasons: this one has the value 0, and the
    // next one's definition divides by zero.
    DefineUnit(u"zero(zero, C)", u"0 m");
    DefineUnit(u"bad(bad, C)", u"1/0 m");
    CFormulaTree& tree = Shown(u"5 * m");
    // A name that no document defines, and powers of 2^30 and -2^30 that would be hopeless to
    // multiply out. The last one names km, but with another power, so the km row must not be
    // marked for it.
    const CompoundNumberMeasure stored[] = {
        Measure({{u"nosuchunit", 1}}), Measure({{u"m", 1 << 30}}), Measure({{u"km", -(1 << 30)}})};
    for (const CompoundNumberMeasure& unit : stored) {
        // The same formula serves all three passes: this call overwrites the unit of the pass
        // before, and Cancel leaves it alone.
        SetUnit(tree, u"C", unit);
        driven_->drive = [&](CUnitChoiceDialog& d) {
            EXPECT_EQ(Selected(d.Categories()), "C");
            EXPECT_EQ(Rows(d), "- km") << "units valued 0 or failing make no form";
            QTest::mouseClick(&d.CancelButton(), Qt::LeftButton);
        };
        ChangeUnit(tree);
    }
}

// `what` names the case in the test's name and in failure messages; `left` is calculated as a
// result of `type`.
struct EmptyCase {
    const char* what;
    std::u16string_view left;
    std::int32_t type;
};
// The first two are real results whose value or unit is the trouble; in the other three the result
// is of a type other than real.
const EmptyCase kEmptyCases[] = {
    {"an error", u"1/0", RESULT_TYPE_REAL},
    {"a huge power", u"m^1073741824", RESULT_TYPE_REAL},
    {"an integer", u"7", RESULT_TYPE_INTEGER},
    {"a rational with units", u"7/2 * m", RESULT_TYPE_RATIONAL},
    {"a complex with units", u"2 * m", RESULT_TYPE_COMPLEX},
};

class EmptyChoiceTest : public UnitChoiceDialogTest,
                        public ::testing::WithParamInterface<std::size_t> {};

// Makes no claim about the number of rows. It selects whatever is listed, presses OK and closes,
// and so shows that the dialog gets through these results without a crash.
TEST_P(EmptyChoiceTest, ResultsThatListNothingOpenAndClose) {
    const EmptyCase& c = kEmptyCases[GetParam()];
    SCOPED_TRACE(c.what);
    CFormulaTree& tree = AddEquation(c.left, {c.type});
    WaitAndShow(tree);
    const UnitChoiceRequest request = RequestFor(tree);
    CUnitChoiceDialog dialog(nullptr, window_, nullptr, window_.GetEngine(), boxes_, request);
    dialog.show();
    for (int i = 0; i < dialog.Categories().count(); ++i)
        dialog.Categories().item(i)->setSelected(true);
    // Picks the last row if there is one, so OK is tried with a row where rows exist and without
    // one where the list is empty.
    if (dialog.Units().count() > 0)
        dialog.Units().setCurrentRow(dialog.Units().count() - 1);
    QTest::mouseClick(&dialog.OkButton(), Qt::LeftButton);
    dialog.close();
}

// The parameter is an index into the table, so a new row there becomes a new test without any
// other change.
INSTANTIATE_TEST_SUITE_P(Results, EmptyChoiceTest, test::Rows(kEmptyCases),
                         test::RowNames(kEmptyCases,
                                        [](const EmptyCase& c) { return std::string(c.what); }));

TEST_F(UnitChoiceDialogTest, ANodeOfNoResultTypeListsNothing) {
    // A node of no result type: nothing listed, OK stores nothing.
    UnitChoiceRequest unknown;
    unknown.nodeType = NODE_TYPE_EDIT_STRING;
    unknown.resultType = 9;
    // The request names no formula, so the dialog has to cope with its default key, node id and
    // result.
    CUnitChoiceDialog dialog(nullptr, window_, nullptr, window_.GetEngine(), boxes_, unknown);
    dialog.show();
    EXPECT_EQ(dialog.Categories().count(), 0);
    EXPECT_EQ(dialog.Units().count(), 0);
    QTest::mouseClick(&dialog.OkButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.GetChoice().has_value());
}

}  // namespace
}  // namespace tq::test
