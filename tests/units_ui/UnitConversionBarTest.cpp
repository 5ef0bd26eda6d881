// The unit-conversion bar in the real frame with the shipped values
// documents as include files, driven through its lists by keys: the
// quantities, what each lists, the conversions it inserts (their values as
// Debian's `units` gives them), where the focus goes, its panel option, a
// reset after the settings change and a listing that fails. Pictures of the
// frame with the bar are kept when TARQUIL_SHOTS names a folder.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <set>

#include "formula/window/WindowCompanions.h"
#include "numbers/ErrorCodes.h"
#include "resources/CStringTable.h"
#include "shell/CMainFrame.h"
#include "shell/FrameParts.h"
#include "shell/ProgramFixture.h"
#include "support/RecordedBoxes.h"
#include "units/QuantityTable.h"
#include "units_ui/CUnitConversionDialogBar.h"
#include "units_ui/UnitsFixture.h"

namespace tq::test {
namespace {

using Bar = CUnitConversionDialogBar;

// InsertSorted puts the units into one order whatever the order of the list, so measures made here
// can be compared with those of the model.
CompoundNumberMeasure Units(std::initializer_list<std::pair<const char16_t*, std::int32_t>> units) {
    CompoundNumberMeasure m;
    for (const auto& [name, power] : units)
        m.InsertSorted(name, power);
    return m;
}

// Gives UTF-8, which the failure messages can print and std::stod can read.
std::string Narrow(const std::u16string& text) {
    return QString::fromStdU16String(text).toStdString();
}

// A listing the engine cannot make.
class FailingSource final : public FormsByCategoryOnly {
public:
    // The category list itself succeeds, so the failure comes only when the forms are collected.
    std::vector<std::u16string> ListUnitCategories() override { return {u"Travel"}; }
    std::int32_t CollectUnitFormsByCategory(std::int32_t, std::int32_t,
                                            const CompoundNumberMeasure&,
                                            const std::vector<std::u16string>&, CategoryForms&,
                                            const CompoundNumberMeasure&, std::int32_t) override {
        // Returns the error without touching the forms. The test expects this same code as the id
        // of the message.
        return err::kOutOfRange;
    }
};

class UnitConversionBarTest : public ProgramFixture {
protected:
    // Every test begins with the include files read, the bar shown and one calculated formula at
    // index 0, so the conversions a test inserts start at index 1.
    void SetUp() override {
        Start();
        ASSERT_GT(State().GetIncludeCount(), 100) << "the shipped values were not read";
        SettingsRef settings;
        // The settings are changed by copying the values, altering the copy and writing it back.
        // The precision set here suits the comparisons to about 1e-14 further down.
        SettingsValues values = settings->GetValues();
        values.RealParams.Precision = 15;
        settings->SetValues(values);
        Window().GetBars().unitConversion->show();
        // The engine values the units of the include files with the first
        // calculation.
        QTest::keyClicks(&Formulas(), "1*km=");
        ASSERT_TRUE(WaitForTheResult());
        ASSERT_EQ(Filled(), 1);
    }

    // Looked up on each call because the window may be a new one: a test that calls Stop and Start
    // must not keep an old reference to the bar.
    Bar& TheBar() { return *Window().GetBars().unitConversion; }
    static std::u16string Str(std::int32_t id) { return StringTableRef()->GetString(id); }

    // Opens the box's list and picks the row by keys, as a user would.
    // `wait`: events are handled while the list opens.
    void ChooseRow(QComboBox& box, int row, bool wait = true) {
        box.setFocus();
        box.showPopup();
        QAbstractItemView& view = *box.view();
        // Waiting for the list to be exposed also handles pending events. Passing false skips
        // that, which lets a test make a second choice while the first is still queued.
        if (wait) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window()));
        }
        ASSERT_LT(row, view.model()->rowCount());
        // This only moves the highlight; the Return key is what picks the row, as it does for a
        // user.
        view.setCurrentIndex(view.model()->index(row, 0));
        QTest::keyClick(&view, Qt::Key_Return);
    }
    void Choose(QComboBox& box, const std::u16string& text, bool wait = true) {
        box.setFocus();
        box.showPopup();
        QAbstractItemView& view = *box.view();
        if (wait) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window()));
        }
        // Open, the list holds no caption.
        const int row = box.findText(QString::fromStdU16String(text));
        ASSERT_GE(row, 0) << Narrow(text);
        view.setCurrentIndex(view.model()->index(row, 0));
        QTest::keyClick(&view, Qt::Key_Return);
    }
    // Opens the box's list and types there, then Enter, as a user would.
    void Type(QComboBox& box, const char* typed) {
        box.setFocus();
        box.showPopup();
        QAbstractItemView& view = *box.view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window()));
        // The keys go to the open list, whose keyboard search joins quick keystrokes into one
        // prefix, so "Len" finds the entry beginning with these three letters.
        QTest::keyClicks(&view, typed);
        QTest::keyClick(&view, Qt::Key_Return);
        // Handles what the choice has queued, so a conversion is in the document when this
        // returns. After Choose and ChooseRow a test has to do that itself.
        QApplication::processEvents();
    }
    // The row of the unit of that measure in the side's category; -1 if none.
    int RowOf(const std::u16string& category, const CompoundNumberMeasure& measure) {
        // The position in the model's list serves as the row in the unit box, so both must keep
        // the same order. Units are matched by measure, without regard to the coefficient.
        const auto& units = TheBar().Model().GetUnits(category);
        for (std::size_t i = 0; i < units.size(); ++i)
            if (units[i].measure == measure)
                return static_cast<int>(i);
        return -1;
    }
    void ChooseFrom(const std::u16string& category, const CompoundNumberMeasure& unit) {
        // The category is picked only if it is not the current one, so the unit box is not filled
        // again without need. The row is looked up afterwards.
        if (TheBar().GetFromCategory() != category)
            Choose(TheBar().FromCategoryBox(), category);
        const int row = RowOf(category, unit);
        ASSERT_GE(row, 0);
        ChooseRow(TheBar().FromUnitBox(), row);
    }
    // Works like ChooseFrom, but with a "from" unit already chosen the last step also asks for a
    // conversion.
    void ChooseTo(const std::u16string& category, const CompoundNumberMeasure& unit) {
        if (TheBar().GetToCategory() != category)
            Choose(TheBar().ToCategoryBox(), category);
        const int row = RowOf(category, unit);
        ASSERT_GE(row, 0);
        ChooseRow(TheBar().ToUnitBox(), row);
    }
    // Document formulas that hold something.
    int Filled() const {
        // Empty formulas are left out, so this can be lower than the formula count; tests compare
        // both to see that no blank formula was added.
        int filled = 0;
        for (std::int32_t i = 0; i < State().GetFormulaCount(); ++i)
            filled += State().GetFormula(i)->IsEmpty() ? 0 : 1;
        return filled;
    }
    // The first result of the formula, once shown.
    std::u16string ResultOf(std::int32_t index) {
        // Finds the node anew on each call and gives null until the equation and its result exist,
        // so it can be polled while the calculation runs.
        const auto result = [&]() -> CNumberTypeFormulaNode* {
            CEquationFormulaNode* equation = Equation(index);
            return equation ? equation->GetResult(0) : nullptr;
        };
        // After a timeout the test goes on with an empty text, which then fails the caller's own
        // checks.
        EXPECT_TRUE(WaitForTheResult(result));
        return result() ? Shown(*result()) : std::u16string();
    }
    void Shoot(const char* name, QWidget* popup = nullptr) {
        const char* folder = std::getenv("TARQUIL_SHOTS");
        if (!folder)
            return;
        QPixmap picture = Window().grab();
        if (popup) {
            // An open list is a window of its own and is missing from the frame's picture, so it
            // is painted in at its offset from the frame. A list at (300, 220) over a frame at
            // (100, 100) lands at (200, 120).
            QPainter painter(&picture);
            painter.drawPixmap(
                popup->mapToGlobal(QPoint(0, 0)) - Window().mapToGlobal(QPoint(0, 0)),
                popup->grab());
        }
        picture.save(QString::fromUtf8(folder) + "/" + name + ".png");
    }
    // Lengths and miles in their shipped categories.
    const std::u16string travel_ = u"Travel";
    const CompoundNumberMeasure km_ = Units({{u"km", 1}});
    const CompoundNumberMeasure mile_ = Units({{u"mi", 1}});
    const CompoundNumberMeasure nauticalMile_ = Units({{u"nmi", 1}});
};

TEST_F(UnitConversionBarTest, TheQuantitiesAreSixtyFourDistinctNamesInUtf16Order) {
    CCaptionComboBox& box = TheBar().QuantityBox();
    EXPECT_EQ(box.GetCount(), 64);
    // Nothing is chosen at first: the box shows its caption, which is not counted as a row.
    EXPECT_EQ(box.GetCurSel(), -1);
    box.showPopup();
    std::vector<std::u16string> names;
    for (int i = 0; i < box.count(); ++i)
        names.push_back(box.itemText(i).toStdU16String());
    box.hidePopup();
    ASSERT_EQ(names.size(), 64u) << "the open list holds no caption";
    // Strings of char16_t are compared by code unit, which is the UTF-16 order meant here and not
    // that of a dictionary.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // A sorted list may still hold equal neighbours; the set drops them, so its size proves the
    // names distinct.
    EXPECT_EQ(std::set<std::u16string>(names.begin(), names.end()).size(), 64u);
    for (const QuantitySpec& row : QuantitySpecs())
        EXPECT_FALSE(Str(row.nameString).empty()) << row.nameString;
}

TEST_F(UnitConversionBarTest, RowsOfTheSameDimensionListTheSameUnits) {
    // String ids of quantity names, paired where both quantities have the same dimension.
    const std::pair<std::int32_t, std::int32_t> twins[] = {{460, 463}, {464, 509}, {457, 477},
                                                           {486, 507}, {491, 502}, {492, 503}};
    std::unique_ptr<UnitFormSource<Real>> source = State().GetEngine().MakeUnitFormSource<Real>();
    const auto listing = [&](std::int32_t name) {
        // A new model for each listing, apart from the one in the bar, so nothing is left over
        // from the quantity listed before.
        UnitConversionModel model([](std::int32_t id) { return Str(id); }, Str(383));
        EXPECT_EQ(model.ListQuantity(*source, Str(name)), 0);
        std::vector<std::pair<std::u16string, CompoundNumberMeasure>> units;
        for (const std::u16string& category : model.GetCategories())
            for (const CoeffMeasure<Real>& unit : model.GetUnits(category))
                units.emplace_back(category, unit.measure);
        return units;
    };
    for (const auto& [first, second] : twins) {
        SCOPED_TRACE(Narrow(Str(first)) + " and " + Narrow(Str(second)));
        const auto units = listing(first);
        // Two empty listings would be equal too, so the first must hold something.
        EXPECT_FALSE(units.empty());
        EXPECT_EQ(units, listing(second));
    }
}

TEST_F(UnitConversionBarTest, AreaListsItsOwnFormsBeforeSquaredLengths) {
    Choose(TheBar().QuantityBox(), Str(450));
    ASSERT_GE(TheBar().FromCategoryBox().GetCount(), 1);
    bool squaredKm = false;
    for (const std::u16string& category : TheBar().Model().GetCategories()) {
        SCOPED_TRACE(Narrow(category));
        // Starts again for each category, because the order is kept within a category and not
        // across them.
        bool squared = false;
        for (const CoeffMeasure<Real>& unit : TheBar().Model().GetUnits(category)) {
            // The common divisor of the powers tells a squared form from one of power 1: km
            // squared gives 2, the hectare gives 1.
            const bool power2 = unit.measure.GetPowerGcd() == 2;
            // Checked before `squared` is updated, so ha followed by km squared passes, while km
            // squared followed by ha fails.
            EXPECT_FALSE(squared && !power2) << "a form of power 1 after a squared one";
            squared = squared || power2;
            if (unit.measure == Units({{u"km", 2}})) {
                squaredKm = true;
                // A relative error: the quotient of the listed and the expected value must differ
                // from 1 by less than 1e-14.
                EXPECT_TRUE(std::abs(Decimal(unit.coefficient) / std::stod(kKmSquaredInM2) - 1) <
                            1e-14)
                    << Narrow(unit.coefficient.ToText());
            }
        }
    }
    // Without this the test would also pass if the squared kilometre was never listed and its
    // value never checked.
    EXPECT_TRUE(squaredKm);
    EXPECT_NE(RowOf(Str(383), Units({{u"ha", 1}})), -1) << "the hectare, a form of its own";
}

TEST_F(UnitConversionBarTest, OneCategoryIsChosenAtOnceOnTheFromSideOnly) {
    // Luminous intensity: the candela alone.
    Choose(TheBar().QuantityBox(), Str(484));
    ASSERT_EQ(TheBar().FromCategoryBox().GetCount(), 1);
    EXPECT_EQ(TheBar().GetFromCategory(), Str(383));
    EXPECT_EQ(TheBar().FromCategoryBox().GetCurSel(), 0);
    EXPECT_GE(TheBar().FromUnitBox().GetCount(), 1);
    EXPECT_EQ(TheBar().ToCategoryBox().GetCurSel(), -1) << "not before a \"from\" unit";
    EXPECT_TRUE(TheBar().GetToCategory().empty());
    // Choosing a "from" unit is what lets the "to" side take the only category by itself.
    ChooseRow(TheBar().FromUnitBox(), 0);
    EXPECT_EQ(TheBar().GetToCategory(), Str(383));
    EXPECT_EQ(TheBar().ToCategoryBox().GetCurSel(), 0);
    EXPECT_EQ(TheBar().ToUnitBox().GetCount(), TheBar().FromUnitBox().GetCount());
    // The category is filled in but the unit is left to the user, since choosing it is what
    // inserts a conversion.
    EXPECT_FALSE(TheBar().GetToUnit());
}

TEST_F(UnitConversionBarTest, UnitRowsAreDrawnInTheBoxesFontNotTheFormulaFont) {
    std::u16string formulaFace;
    {
        SettingsRef settings;
        formulaFace = settings->GetValues().Format.FontName;
    }
    // Area is used because its lists hold squared units, whose exponents give the trees a second
    // level.
    Choose(TheBar().QuantityBox(), Str(450));
    ChooseFrom(Str(383), Units({{u"ha", 1}}));
    Choose(TheBar().ToCategoryBox(), Str(383));
    for (CUnitsComboBox* box : {&TheBar().FromUnitBox(), &TheBar().ToUnitBox()}) {
        const std::u16string face = box->font().family().toStdU16String();
        ASSERT_NE(face, formulaFace) << "the test cannot tell the fonts apart";
        ASSERT_GE(box->GetCount(), 2);
        // Kept per box, so each of the two must show at least one raised power.
        bool raised = false;
        for (int row = 0; row < box->GetCount(); ++row) {
            CFormulaTree* tree = box->TreeOf(row);
            ASSERT_TRUE(tree);
            for (const auto& [level, node] : TreeFonts(*tree)) {
                EXPECT_EQ(Narrow(node.face), Narrow(face)) << "row " << row;
                if (level == 1) {
                    EXPECT_EQ(node.points, box->font().pointSize()) << "row " << row;
                }
                raised = raised || level == 2;
            }
        }
        EXPECT_TRUE(raised) << "squared units have their power a size smaller";
    }
}

TEST_F(UnitConversionBarTest, KilometreToMileInsertsOneConversion) {
    Shoot("unit-bar-closed");
    Choose(TheBar().QuantityBox(), Str(447));
    ChooseFrom(travel_, km_);
    // The list of "to" units open over the frame.
    Choose(TheBar().ToCategoryBox(), travel_);
    TheBar().ToUnitBox().showPopup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(TheBar().ToUnitBox().view()->window()));
    Shoot("unit-bar-open-list", TheBar().ToUnitBox().view()->window());
    // Closing the list without picking a row must not count as a choice, which the unchanged
    // number of formulas confirms.
    TheBar().ToUnitBox().hidePopup();
    QApplication::processEvents();

    EXPECT_EQ(Filled(), 1);
    ChooseTo(travel_, mile_);
    // The bar's request is handled by the frame from the event queue, so the new formula appears
    // only once events are processed.
    QApplication::processEvents();
    ASSERT_EQ(Filled(), 2);
    EXPECT_EQ(State().GetFormulaCount(), 2) << "one new formula";
    const std::u16string shown = ResultOf(1);
    // The units shown as text name their category.
    EXPECT_NE(shown.find(u"(mi,"), std::u16string::npos) << Narrow(shown);
    EXPECT_TRUE(ShowsRounded(shown, kKmInMiles)) << Narrow(shown);
    // The left side is one unit of the "from" side, and the result is shown in the "to" unit.
    EXPECT_TRUE(Text(1).starts_with(u"1 unit(km,")) << Narrow(Text(1));
    Shoot("unit-bar-converted");
    EXPECT_TRUE(Formulas().hasFocus());
}

TEST_F(UnitConversionBarTest, TypingChoosesInEveryListAndOnlyAConversionChangesTheDocument) {
    // Kept for comparison: choices that convert nothing must leave the undo history alone, and a
    // conversion must add exactly one step.
    const std::int32_t groups = State().GetHistory().GetGroupCount();
    Type(TheBar().QuantityBox(), "Len");
    ASSERT_EQ(TheBar().QuantityBox().currentText().toStdU16String(), Str(447));
    // The "to" side first: nothing to convert yet, and nothing changes.
    Type(TheBar().ToCategoryBox(), "Tr");
    ASSERT_EQ(TheBar().GetToCategory(), travel_);
    Type(TheBar().ToUnitBox(), "km");
    ASSERT_TRUE(TheBar().GetToUnit());
    EXPECT_EQ(TheBar().GetToUnit()->measure, km_);
    Type(TheBar().FromCategoryBox(), "Tr");
    ASSERT_EQ(TheBar().GetFromCategory(), travel_);
    Type(TheBar().FromUnitBox(), "mi");
    ASSERT_TRUE(TheBar().GetFromUnit());
    EXPECT_EQ(TheBar().GetFromUnit()->measure, mile_) << "not the first unit, km";
    EXPECT_EQ(Filled(), 1);
    EXPECT_EQ(State().GetFormulaCount(), 1);
    EXPECT_EQ(State().GetHistory().GetGroupCount(), groups) << "no change, no undo step";

    // The "to" unit chosen again, now that both are: one conversion.
    Type(TheBar().ToUnitBox(), "km");
    ASSERT_EQ(Filled(), 2);
    EXPECT_EQ(State().GetFormulaCount(), 2);
    EXPECT_EQ(State().GetHistory().GetGroupCount(), groups + 1);
    EXPECT_TRUE(Text(1).starts_with(u"1 unit(mi,")) << Narrow(Text(1));
    const std::u16string shown = ResultOf(1);
    EXPECT_NE(shown.find(u"(km,"), std::u16string::npos) << Narrow(shown);
    EXPECT_TRUE(Formulas().hasFocus());
}

TEST_F(UnitConversionBarTest, TheToUnitFirstConvertsNothingUntilChosenAgain) {
    Choose(TheBar().QuantityBox(), Str(447));
    // With no "from" unit yet, the choice is stored but there is nothing to convert.
    ChooseTo(travel_, mile_);
    ChooseFrom(travel_, km_);
    QApplication::processEvents();
    EXPECT_EQ(Filled(), 1) << "a \"from\" unit never converts";
    ChooseTo(travel_, mile_);
    QApplication::processEvents();
    EXPECT_EQ(Filled(), 2);

    // Another quantity: both units again before the next conversion.
    Choose(TheBar().QuantityBox(), Str(448));
    EXPECT_FALSE(TheBar().GetFromUnit());
    EXPECT_FALSE(TheBar().GetToUnit());
    Choose(TheBar().QuantityBox(), Str(447));
    ChooseTo(travel_, mile_);
    QApplication::processEvents();
    EXPECT_EQ(Filled(), 2);
}

TEST_F(UnitConversionBarTest, TwoChoicesBeforeTheFrameHandlesTheFirstMakeTwoConversions) {
    Choose(TheBar().QuantityBox(), Str(447));
    ChooseFrom(travel_, km_);
    Choose(TheBar().ToCategoryBox(), travel_);
    // Empties the queue first, so that only the choices made below are waiting when the formulas
    // are counted.
    QApplication::processEvents();
    ChooseRow(TheBar().ToUnitBox(), RowOf(travel_, mile_), false);
    ChooseRow(TheBar().ToUnitBox(), RowOf(travel_, nauticalMile_), false);
    // Then the quantity changes before either is handled.
    Choose(TheBar().QuantityBox(), Str(448), false);
    EXPECT_EQ(Filled(), 1) << "nothing handled yet";
    QApplication::processEvents();
    // The formula from SetUp plus one for each choice, in the order they were made: miles, then
    // nautical miles.
    ASSERT_EQ(Filled(), 3);
    const std::u16string first = ResultOf(1);
    const std::u16string second = ResultOf(2);
    EXPECT_TRUE(first.find(u"(mi,") != std::u16string::npos && ShowsRounded(first, kKmInMiles))
        << Narrow(first);
    // `units` prints 15 digits of its double, the last one of them in doubt.
    EXPECT_TRUE(
        second.find(u"(nmi,") != std::u16string::npos &&
        Near(std::stod(Narrow(second.substr(0, second.find(u' ')))), kKmInNauticalMiles, 1e-14))
        << Narrow(second);
}

TEST_F(UnitConversionBarTest, EscapeInAnyListGivesTheFocusToTheFormulaWindow) {
    // Fills the boxes first, so each of the five has rows to open.
    Choose(TheBar().QuantityBox(), Str(447));
    ChooseFrom(travel_, km_);
    Choose(TheBar().ToCategoryBox(), travel_);
    QComboBox* boxes[] = {&TheBar().QuantityBox(), &TheBar().FromCategoryBox(),
                          &TheBar().FromUnitBox(), &TheBar().ToCategoryBox(),
                          &TheBar().ToUnitBox()};
    for (QComboBox* box : boxes) {
        SCOPED_TRACE(box->property("ctrlId").toInt());
        box->setFocus();
        ASSERT_TRUE(box->hasFocus());
        box->showPopup();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box->view()->window()));
        QTest::keyClick(box->view(), Qt::Key_Escape);
        // The focus may move only after the list has closed, so it is polled for and not checked
        // at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Formulas().hasFocus(); }, kPatience));
    }
    EXPECT_TRUE(TheBar().GetFromUnit()) << "a closed list changes no choice";
}

TEST_F(UnitConversionBarTest, ThePanelOptionFollowsTheBarAcrossARestart) {
    // Reads the setting anew on each call, so each check sees the value as it is at that moment.
    const auto option = [] { return SettingsRef()->UnitConversionPanel; };
    // Hiding and showing the bar writes the option at once, without waiting for the program to
    // close.
    TheBar().hide();
    EXPECT_EQ(option(), 0);
    TheBar().show();
    EXPECT_EQ(option(), 1);
    TheBar().hide();
    // Kept as a close keeps it; a close itself would end the event loops
    // of the tests after this one.
    Window().SaveBarState();
    Stop();
    Start();
    EXPECT_TRUE(Window().GetBars().unitConversion->isHidden()) << "kept hidden";
    Window().RunCommand(static_cast<std::int32_t>(FrameCommand::ViewUnitConversionPanel));
    EXPECT_FALSE(Window().GetBars().unitConversion->isHidden());
    EXPECT_EQ(option(), 1);
    // The frame's tear-down hides its bars, which changes no option.
    Stop();
    Start();
    EXPECT_FALSE(Window().GetBars().unitConversion->isHidden()) << "kept shown";
}

TEST_F(UnitConversionBarTest, ResetTextsUndoesEveryChoice) {
    Choose(TheBar().QuantityBox(), Str(447));
    ChooseFrom(travel_, km_);
    ASSERT_TRUE(TheBar().GetFromUnit());
    // The bar must be as it was before the first choice: captions back, the quantities still
    // listed, and the lists that depend on a quantity emptied.
    TheBar().ResetTexts();
    EXPECT_EQ(TheBar().QuantityBox().GetCurSel(), -1);
    EXPECT_TRUE(TheBar().QuantityBox().IsCaptionShown());
    EXPECT_EQ(TheBar().QuantityBox().currentText().toStdU16String(), Str(Bar::kQuantityCaption));
    EXPECT_EQ(TheBar().QuantityBox().GetCount(), 64);
    EXPECT_EQ(TheBar().FromCategoryBox().currentText().toStdU16String(),
              Str(Bar::kFromCategoryCaption));
    EXPECT_EQ(TheBar().FromCategoryBox().GetCount(), 0);
    EXPECT_EQ(TheBar().FromUnitBox().count(), 0);
    EXPECT_FALSE(TheBar().GetFromUnit());
    EXPECT_FALSE(TheBar().GetToUnit());
}

TEST_F(UnitConversionBarTest, ChargeAndResistivityListTheirOwnUnits) {
    // Looks through all categories of the current quantity, so the checks do not depend on where a
    // unit is filed.
    const auto has = [&](const CompoundNumberMeasure& m) {
        for (const std::u16string& category : TheBar().Model().GetCategories())
            if (RowOf(category, m) >= 0)
                return true;
        return false;
    };
    Choose(TheBar().QuantityBox(), Str(487));
    EXPECT_TRUE(has(Units({{u"C", 1}})));
    // Charge is current times time. Amperes per second differ only in the sign of a power, so this
    // would catch a dimension written with the wrong sign.
    EXPECT_FALSE(has(Units({{u"A", 1}, {u"s", -1}})));
    Choose(TheBar().QuantityBox(), Str(497));
    EXPECT_TRUE(has(Units({{u"ohm", 1}, {u"m", 1}})));
    // Resistivity is ohm times metre; ohm per metre would again be a wrong sign.
    EXPECT_FALSE(has(Units({{u"ohm", 1}, {u"m", -1}})));
    Choose(TheBar().QuantityBox(), Str(508));
    EXPECT_TRUE(has(Units({{u"C", 1}, {u"kg", -1}})));
}

TEST_F(UnitConversionBarTest, AListingThatFailsLeavesEmptyBoxesAndSaysWhy) {
    std::vector<std::int32_t> shown;
    State().SetMessageBoxes(std::make_unique<RecordedBoxes>(shown));
    // From here on the bar lists from the failing source, so the next quantity chosen runs into
    // the error.
    TheBar().SetSourceFactory([] { return std::make_unique<FailingSource>(); });
    Choose(TheBar().QuantityBox(), Str(447));
    EXPECT_EQ(shown, std::vector<std::int32_t>{err::kOutOfRange});
    EXPECT_EQ(TheBar().FromCategoryBox().GetCount(), 0);
    EXPECT_EQ(TheBar().ToCategoryBox().GetCount(), 0);
    EXPECT_TRUE(Formulas().hasFocus());
    // Still usable.
    TheBar().SetSourceFactory({});
    Choose(TheBar().QuantityBox(), Str(447));
    // A full listing after the failure shows that the error left nothing behind in the model or
    // the boxes.
    EXPECT_GE(TheBar().FromCategoryBox().GetCount(), 2);
}

}  // namespace
}  // namespace tq::test
