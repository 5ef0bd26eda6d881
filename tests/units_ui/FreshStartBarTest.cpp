// The unit-conversion bar on a fresh start with the shipped values documents:
// before anything is calculated, Length offers the shipped units (km and mi
// in Travel), not only the built-in metre. A picture of the frame with the
// open unit list is kept when TARQUIL_SHOTS names a folder.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <algorithm>
#include <cstdlib>

#include "resources/CStringTable.h"
#include "shell/CMainFrame.h"
#include "shell/FrameParts.h"
#include "shell/ProgramFixture.h"
#include "units_ui/CUnitConversionDialogBar.h"

namespace tq::test {
namespace {

constexpr std::int32_t kLengthName = 447;

class FreshStartBarTest : public ProgramFixture {
protected:
    CUnitConversionDialogBar& TheBar() { return *Window().GetBars().unitConversion; }

    void Choose(QComboBox& box, const QString& text) {
        box.setFocus();
        box.showPopup();
        QAbstractItemView& view = *box.view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window()));
        const int row = box.findText(text);
        ASSERT_GE(row, 0) << text.toStdString();
        view.setCurrentIndex(view.model()->index(row, 0));
        QTest::keyClick(&view, Qt::Key_Return);
    }
    bool Lists(const std::u16string& category) {
        const auto categories = TheBar().Model().GetCategories();
        return std::find(categories.begin(), categories.end(), category) != categories.end();
    }
    bool HasUnit(const std::u16string& category, std::u16string_view name) {
        for (const CoeffMeasure<Real>& unit : TheBar().Model().GetUnits(category))
            if (unit.measure == CompoundNumberMeasure(std::u16string(name), 1))
                return true;
        return false;
    }
};

TEST_F(FreshStartBarTest, LengthOffersTheShippedUnitsBeforeAnythingIsCalculated) {
    Start();
    ASSERT_GT(State().GetIncludeCount(), 100) << "the shipped values were not read";
    Window().GetBars().unitConversion->show();
    ASSERT_EQ(State().GetFormulaCount(), 1);
    ASSERT_TRUE(State().GetFormula(0)->IsEmpty());

    const QString length = QString::fromStdU16String(StringTableRef()->GetString(kLengthName));
    Choose(TheBar().QuantityBox(), length);
    // The units' values come from the worker; the bar lists them again
    // when they arrive, whether before or after the choice.
    const std::u16string travel = u"Travel";
    ASSERT_TRUE(QTest::qWaitFor([&] { return Lists(travel); }, kPatience))
        << "Length still lists only its built-in unit";
    EXPECT_EQ(TheBar().QuantityBox().currentText(), length) << "the choice stays";

    Choose(TheBar().FromCategoryBox(), QString::fromStdU16String(travel));
    EXPECT_EQ(TheBar().GetFromCategory(), travel);
    EXPECT_TRUE(HasUnit(travel, u"km"));
    EXPECT_TRUE(HasUnit(travel, u"mi"));
    EXPECT_TRUE(HasUnit(travel, u"nmi"));

    // The from-unit box offers them, opened as a user opens it.
    CUnitsComboBox& units = TheBar().FromUnitBox();
    units.setFocus();
    units.showPopup();
    QWidget* popup = units.view()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    EXPECT_EQ(units.count(), static_cast<int>(TheBar().Model().GetUnits(travel).size()));
    EXPECT_GE(units.count(), 3);
    if (const char* folder = std::getenv("TARQUIL_SHOTS")) {
        QPixmap picture = Window().grab();
        QPainter painter(&picture);
        painter.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - Window().mapToGlobal(QPoint(0, 0)),
                           popup->grab());
        picture.save(QString::fromUtf8(folder) + "/fresh-start-length-units.png");
    }
    units.hidePopup();

    // Nothing was calculated to get them.
    EXPECT_EQ(State().GetFormulaCount(), 1);
    EXPECT_TRUE(State().GetFormula(0)->IsEmpty());
}

}  // namespace
}  // namespace tq::test
