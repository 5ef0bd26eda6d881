// The colour popup's geometry and keys, and the picker and its popup driven
// through Qt events, with a fake colour dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <optional>
#include <vector>

#include "controls/CColourPicker.h"
#include "controls/ColourMessages.h"
#include "controls/ColourPopupGrid.h"
#include "controls/ColourTable.h"
#include "controls/DialogTemplate.h"
#include "controls/FakeColourDialog.h"
#include "controls/ResourceImages.h"
#include "support/CaseRows.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

// Checks the colour popup on two levels: first the pure arithmetic of its cell layout and arrow
// keys, then a live picker whose popup gets synthetic mouse and key events. The live tests share a
// fixture that records each notice the picker sends, so a test opens the popup, acts on it, and
// compares the recorded notices and the picker's colour. Opening comes before any other popup
// event, since the popup exists only between opening and close-up. Colours hold red in the lowest
// byte. Screenshots are saved only when TARQUIL_SHOTS is set.
void Shoot(QWidget& widget, const char* name) {
    if (const char* folder = std::getenv("TARQUIL_SHOTS"))
        widget.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

// Text 60 x 14: cells 18, margin 2; the texts' band is 14 + 4 + 4 + 2 high.
ColourPopupGrid Grid(bool hasDefault, bool hasCustom) {
    // The 40 cells stand in 8 columns and 5 rows, so the grid is 8 x 18 = 144 wide and 5 x 18 = 90
    // high.
    return ColourPopupGrid(40, 18, 2, hasDefault, hasCustom, QSize(60, 14));
}

// Each text adds 30 to the window height, its band of 26 and two margins: 94 with neither, 124
// with one, 154 with both. The default cell moves cell 0 down by 28, from 2 to 30, but the custom
// cell by 30, from 94 to 124.
TEST(ColourPopupGridTest, CellRectanglesWithAndWithoutTheDefaultCell) {
    const ColourPopupGrid both = Grid(true, true);
    EXPECT_EQ(both.DefaultRect(), QRect(2, 2, 144, 26));
    EXPECT_EQ(both.CustomRect(), QRect(2, 124, 144, 26));
    EXPECT_EQ(both.WindowSize(), QSize(148, 154));
    EXPECT_EQ(both.CellRect(0), QRect(2, 30, 18, 18));
    EXPECT_EQ(both.CellRect(9), QRect(20, 48, 18, 18));
    // Cell 39 is column 7 of row 4: x = 2 + 7 x 18 = 128 and y = 30 + 4 x 18 = 102. Index 40 is
    // one past the end and gives an empty rectangle.
    EXPECT_EQ(both.CellRect(39), QRect(128, 102, 18, 18));
    EXPECT_TRUE(both.CellRect(40).isEmpty());

    const ColourPopupGrid custom = Grid(false, true);
    EXPECT_TRUE(custom.CellRect(kDefaultCell).isEmpty());
    EXPECT_EQ(custom.CellRect(0), QRect(2, 2, 18, 18));
    EXPECT_EQ(custom.CustomRect(), QRect(2, 94, 144, 26));
    EXPECT_EQ(custom.WindowSize(), QSize(148, 124));

    EXPECT_EQ(Grid(false, false).WindowSize(), QSize(148, 94));
    // A text wider than the grid widens the window and both cells.
    const ColourPopupGrid wide(40, 18, 2, true, true, QSize(200, 14));
    // The text's 200 replaces the grid's 144, and a margin of 2 on either side makes 204.
    EXPECT_EQ(wide.WindowSize().width(), 204);
    EXPECT_EQ(wide.DefaultRect().width(), 200);
}

// CellAt has to be the inverse of CellRect right up to the edges. QRect::bottomRight() is the last
// pixel inside the rectangle, so both corners belong to the cell.
TEST(ColourPopupGridTest, TheCellUnderAPoint) {
    const ColourPopupGrid grid = Grid(true, true);
    // The braced list must have a single element type, hence the int{} around the cell constants.
    for (int cell : {0, 9, 39, int{kDefaultCell}, int{kCustomCell}}) {
        const QRect rect = grid.CellRect(cell);
        EXPECT_EQ(grid.CellAt(rect.topLeft()), cell);
        EXPECT_EQ(grid.CellAt(rect.bottomRight()), cell);
    }
    EXPECT_EQ(grid.CellAt(QPoint(0, 0)), kNoCell);
    // The window is 148 wide and the cells end at x = 145, so x = 147 lies in the right margin,
    // beside the first row of cells.
    EXPECT_EQ(grid.CellAt(QPoint(147, 40)), kNoCell);
}

using K = GridKey;
// One key press: which of the two text cells exist, the cell it starts from, and the cell it must
// reach.
struct KeyRow {
    bool hasDefault, hasCustom;
    int from;
    K key;
    int to;
};
// Left and right walk a ring: default cell, 0 to 39, custom cell, and round again, leaving out a
// text cell that is absent. Up and down step by 8 inside the grid, and a step that leaves it goes
// to the next stop of the ring: from 35, down would be 43, past 39, so the default cell follows
// when there is no custom one. From no cell, down gives the custom cell and up the default cell.
constexpr KeyRow kKeyRows[] = {
    {true, true, kDefaultCell, K::kDown, 0},
    {true, true, kDefaultCell, K::kUp, kCustomCell},
    {true, true, kDefaultCell, K::kRight, 0},
    {true, true, kDefaultCell, K::kLeft, kCustomCell},
    {true, true, kCustomCell, K::kDown, kDefaultCell},
    {true, true, kCustomCell, K::kUp, 39},
    {true, true, kCustomCell, K::kRight, kDefaultCell},
    {true, true, kCustomCell, K::kLeft, 39},
    {true, true, 0, K::kDown, 8},
    {true, true, 0, K::kUp, kDefaultCell},
    {true, true, 0, K::kRight, 1},
    {true, true, 0, K::kLeft, kDefaultCell},
    {true, true, 39, K::kDown, kCustomCell},
    {true, true, 39, K::kUp, 31},
    {true, true, 39, K::kRight, kCustomCell},
    {true, true, 39, K::kLeft, 38},
    {true, true, 7, K::kRight, 8},
    {true, true, 8, K::kLeft, 7},
    {true, true, kNoCell, K::kDown, kCustomCell},
    {true, true, kNoCell, K::kUp, kDefaultCell},
    // No custom text: down from the last row to the default cell.
    {true, false, 35, K::kDown, kDefaultCell},
    {true, false, kDefaultCell, K::kUp, 39},
    {true, false, kDefaultCell, K::kLeft, 39},
    {true, false, 39, K::kRight, kDefaultCell},
    // No default text.
    {false, true, 0, K::kUp, kCustomCell},
    {false, true, kCustomCell, K::kDown, 0},
    {false, true, kCustomCell, K::kRight, 0},
    // Neither: the grid wraps.
    {false, false, 39, K::kDown, 0},
    {false, false, 0, K::kUp, 39},
    {false, false, 0, K::kLeft, 39},
    {false, false, 39, K::kRight, 0},
};

// The parameter is an index into kKeyRows, not the row itself.
class ColourGridKeysTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ColourGridKeysTest, ArrowKeysFromEveryEdgeCell) {
    const KeyRow& row = kKeyRows[GetParam()];
    const ColourPopupGrid grid = Grid(row.hasDefault, row.hasCustom);
    EXPECT_EQ(grid.Move(row.from, row.key), row.to)
        << "from " << row.from << " key " << static_cast<int>(row.key) << " default "
        << row.hasDefault << " custom " << row.hasCustom;
}

// GoogleTest needs names that are unique within the suite. The text built here leaves out the two
// flags, so it is the same for the three rows that press kUp on cell 0.
INSTANTIATE_TEST_SUITE_P(Moves, ColourGridKeysTest, test::Rows(kKeyRows),
                         test::RowNames(kKeyRows, [](const KeyRow& row) {
                             return "from " + std::to_string(row.from) + " key " +
                                    std::to_string(static_cast<int>(row.key));
                         }));

using test::FakeColourDialog;

// One call of the picker's notify function. The defaulted comparison lets a test compare a whole
// vector of notices, order included.
struct Notice {
    WindowMessageId message;
    ColorRef colour;
    std::int32_t ctrlId;
    bool operator==(const Notice&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Notice. Messages and colours print in hex, as the tests write them, and std::dec sets the stream
// back for the id.
void PrintTo(const Notice& notice, std::ostream* out) {
    *out << std::hex << "{0x" << notice.message << ", 0x" << notice.colour << ", " << std::dec
         << notice.ctrlId << "}";
}

class ColourPickerTest : public ::testing::Test {
protected:
    ColourPickerTest() {
        window_.resize(300, 200);
        // The id that comes back as the third value of each notice.
        picker_.setProperty(kCtrlIdProperty, 1010);
        picker_.move(20, 20);
        picker_.SetColourDialog(dialog_);
        picker_.SetNotify([this](WindowMessageId message, ColorRef colour, std::int32_t id) {
            notices_.push_back({message, colour, id});
        });
        window_.show();
    }

    // Opens the popup as a user does, with a click on the picker. Clearing the notices drops the
    // one sent on opening, so a test sees only what its own steps cause. The check is EXPECT_NE
    // because the ASSERT macros cannot be used in a function that returns a value.
    CColourPopup& Open(ColorRef colour) {
        picker_.SetColour(colour);
        QTest::mouseClick(&picker_, Qt::LeftButton);
        CColourPopup* popup = picker_.Popup();
        EXPECT_NE(popup, nullptr);
        notices_.clear();
        return *popup;
    }

    // Sends the move straight to the popup, so the place of the real pointer does not matter.
    // sendEvent() returns after the event is handled, and the notice is already recorded by then.
    static void Hover(CColourPopup& popup, int cell) {
        const QPoint at = popup.Grid().CellRect(cell).center();
        QMouseEvent move(QEvent::MouseMove, at, popup.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&popup, &move);
    }

    // Members are built in this order and destroyed in reverse. The library is there before the
    // picker and outlasts it, and the picker goes before its parent window, which would otherwise
    // delete a child that is not on the heap.
    test::ScopedApplicationLibrary library_{test::RealLibraryFile()};
    QWidget window_;
    CColourPicker picker_{&window_};
    FakeColourDialog dialog_;
    std::vector<Notice> notices_;
};

struct ChosenRow {
    ColorRef colour;
    int chosen;
};
// A colour of the table is found at its index, so 0x0000FF opens on cell 16, the first of the
// third row. A colour that is neither in the table nor the default one falls to the custom cell.
constexpr ChosenRow kChosenRows[] = {
    {0x123456, kCustomCell},
    {kDefaultColour, kDefaultCell},
    {0x0000FF, 16},
    // A crafted profile's colour whose high byte is not 0xFF.
    {0x12000000, kCustomCell},
};

// Joins the picker's fixture with a parameter, so the plain ColourPickerTest cases need none.
class ChosenCellTest : public ColourPickerTest,
                       public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ChosenCellTest, TheChosenCellOnOpening) {
    const ChosenRow& row = kChosenRows[GetParam()];
    CColourPopup& popup = Open(row.colour);
    EXPECT_EQ(popup.ChosenCell(), row.chosen) << std::hex << row.colour;
    QTest::keyClick(&popup, Qt::Key_Escape);
    EXPECT_EQ(picker_.Popup(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Colours, ChosenCellTest, test::Rows(kChosenRows),
                         test::RowNames(kChosenRows, [](const ChosenRow& row) {
                             return "colour " + std::to_string(row.colour);
                         }));

// Clicks the picker itself instead of calling Open(), which would clear the notice this test is
// about.
TEST_F(ColourPickerTest, OpeningToldWithTheCurrentColour) {
    picker_.SetColour(0x0000FF);
    QTest::mouseClick(&picker_, Qt::LeftButton);
    ASSERT_NE(picker_.Popup(), nullptr);
    EXPECT_TRUE(picker_.IsPopupActive());
    EXPECT_EQ(notices_, (std::vector<Notice>{{WM_COLOUR_DROPDOWN, 0x0000FF, 1010}}));
    Shoot(*picker_.Popup(), "colour_popup");
    QTest::keyClick(picker_.Popup(), Qt::Key_Escape);
    EXPECT_FALSE(picker_.IsPopupActive());
}

// The custom cell stands for the colour the popup was opened with, so hovering it reports 0x123456
// again. 0x005500 is the table's colour for cell 3.
TEST_F(ColourPickerTest, HoveringTheCustomAndDefaultCells) {
    CColourPopup& popup = Open(0x123456);
    Hover(popup, kCustomCell);
    Hover(popup, kDefaultCell);
    Hover(popup, 3);
    EXPECT_EQ(notices_, (std::vector<Notice>{{WM_COLOUR_CHANGED, 0x123456, 1010},
                                             {WM_COLOUR_CHANGED, kDefaultColour, 1010},
                                             {WM_COLOUR_CHANGED, 0x005500, 1010}}));
    // Without track selection the picker keeps its colour while hovering.
    EXPECT_EQ(picker_.GetColour(), 0x123456u);
    QTest::keyClick(&popup, Qt::Key_Escape);
}

// With track selection the picker takes on each hovered colour, so cancelling has to put the first
// one back. Both closing notices already carry the restored colour.
TEST_F(ColourPickerTest, EscapeAfterHoveringRestoresTheInitialColour) {
    picker_.SetTrackSelection(true);
    CColourPopup& popup = Open(0x0000FF);
    Hover(popup, 3);
    Hover(popup, kDefaultCell);
    EXPECT_EQ(picker_.GetColour(), kDefaultColour);
    QTest::keyClick(&popup, Qt::Key_Escape);
    EXPECT_EQ(picker_.GetColour(), 0x0000FFu);
    // Hovering adds notices of its own, so only the last two are compared. Without this check,
    // size() - 2 could wrap round, being unsigned.
    ASSERT_GE(notices_.size(), 2u);
    EXPECT_EQ(notices_[notices_.size() - 2], (Notice{WM_COLOUR_CLOSEUP, 0x0000FF, 1010}));
    EXPECT_EQ(notices_.back(), (Notice{WM_COLOUR_CANCELLED, 0x0000FF, 1010}));
}

// The popup opens with cell 16 chosen, yet the arrow keys start from no cell. Four steps to the
// right therefore end on cell 1, whose colour is 0x002AA5.
TEST_F(ColourPickerTest, AcceptTellsTheCloseUpThenTheAcceptance) {
    CColourPopup& popup = Open(0x0000FF);
    QTest::keyClick(&popup, Qt::Key_Right);  // from no cell: past the end, the custom cell
    QTest::keyClick(&popup, Qt::Key_Right);  // the default cell
    QTest::keyClick(&popup, Qt::Key_Right);  // cell 0
    QTest::keyClick(&popup, Qt::Key_Right);  // cell 1
    notices_.clear();
    QTest::keyClick(&popup, Qt::Key_Return);
    EXPECT_EQ(notices_, (std::vector<Notice>{{WM_COLOUR_CLOSEUP, 0x002AA5, 1010},
                                             {WM_COLOUR_ACCEPTED, 0x002AA5, 1010}}));
    EXPECT_EQ(picker_.GetColour(), 0x002AA5u);
    EXPECT_EQ(picker_.Popup(), nullptr);
}

TEST_F(ColourPickerTest, TheDefaultCellGivesTheDefaultColour) {
    CColourPopup& popup = Open(0x0000FF);
    Hover(popup, kDefaultCell);
    const QPoint at = popup.Grid().DefaultRect().center();
    QTest::mouseClick(&popup, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(picker_.GetColour(), kDefaultColour);
    EXPECT_EQ(notices_.back(), (Notice{WM_COLOUR_ACCEPTED, kDefaultColour, 1010}));
}

// The dialog is opened with the picker's present colour, and its answer is what gets accepted.
// Return and Space both run it.
TEST_F(ColourPickerTest, TheCustomCellRunsTheColourDialog) {
    CColourPopup& popup = Open(0x123456);
    Hover(popup, kCustomCell);
    dialog_.answer = 0x654321;
    QTest::keyClick(&popup, Qt::Key_Return);
    EXPECT_EQ(dialog_.asked, (std::vector<ColorRef>{0x123456}));
    EXPECT_EQ(notices_.back(), (Notice{WM_COLOUR_ACCEPTED, 0x654321, 1010}));
    EXPECT_EQ(picker_.GetColour(), 0x654321u);

    CColourPopup& again = Open(0x654321);
    Hover(again, kCustomCell);
    // An empty answer means the dialog was cancelled. That cancels the popup as well, and the
    // colour accepted earlier stays.
    dialog_.answer.reset();
    QTest::keyClick(&again, Qt::Key_Space);
    EXPECT_EQ(notices_.back(), (Notice{WM_COLOUR_CANCELLED, 0x654321, 1010}));
    EXPECT_EQ(picker_.GetColour(), 0x654321u);
    EXPECT_EQ(picker_.Popup(), nullptr);
}

TEST_F(ColourPickerTest, AClickOutsideThePopupCancels) {
    CColourPopup& popup = Open(0x0000FF);
    Hover(popup, 5);
    // While a popup is open, Qt hands it the presses made outside it too, with positions relative
    // to the popup. The negative point imitates such a press.
    QTest::mousePress(&popup, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
    EXPECT_EQ(picker_.Popup(), nullptr);
    EXPECT_EQ(notices_.back(), (Notice{WM_COLOUR_CANCELLED, 0x0000FF, 1010}));
    EXPECT_EQ(picker_.GetColour(), 0x0000FFu);
}

TEST_F(ColourPickerTest, NearTheBottomOfTheScreenThePopupOpensAbove) {
    const QRect area = window_.screen()->availableGeometry();
    // QRect::bottom() is the last row inside, hence the + 1. With an area ending at 1079 and a
    // window 200 high, y = 880 makes the window fill rows 880 to 1079.
    window_.move(area.left() + 10, area.bottom() - window_.height() + 1);
    picker_.move(20, window_.height() - picker_.height());
    CColourPopup& popup = Open(0x0000FF);
    const QPoint pickerTop = picker_.mapToGlobal(QPoint(0, 0));
    // The row after the popup's last one is the picker's first, so the two touch without
    // overlapping.
    EXPECT_EQ(popup.geometry().bottom() + 1, pickerTop.y());
    EXPECT_EQ(popup.geometry().left(), pickerTop.x());
    QTest::keyClick(&popup, Qt::Key_Escape);
}

TEST_F(ColourPickerTest, EachColourNamedInItsTooltip) {
    CColourPopup& popup = Open(0x0000FF);
    for (std::size_t i = 0; i < kColourTable.size(); ++i) {
        const QString name = popup.ToolTipAt(popup.Grid().CellRect(static_cast<int>(i)).center());
        EXPECT_EQ(name, ResourceText(kColourTable[i].nameId));
        // Two empty strings would compare equal above, so a name that is missing on both sides has
        // to fail here.
        EXPECT_FALSE(name.isEmpty());
    }
    EXPECT_TRUE(popup.ToolTipAt(popup.Grid().DefaultRect().center()).isEmpty());
    QTest::keyClick(&popup, Qt::Key_Escape);
}

// The button face depends on the palette in use when the test runs, so the table leaves it empty
// and the test fills it in.
struct SwatchRow {
    ColorRef colour;
    bool enabled;
    std::optional<QColor> shown;  // none: the button face
};
const SwatchRow kSwatchRows[] = {
    {0x0000FF, true, QColor(255, 0, 0)},
    {kDefaultColour, true, std::nullopt},
    {0x0000FF, false, std::nullopt},
};

class SwatchTest : public ColourPickerTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(SwatchTest, DrawnWithTheSwatchOrTheButtonFace) {
    const SwatchRow& row = kSwatchRows[GetParam()];
    picker_.resize(120, picker_.sizeHint().height());
    // palette() answers for the widget's present state. This is the face of the enabled picker,
    // and the disabled row is compared with it too.
    const QColor face = picker_.palette().button().color();
    const QPoint inSwatch(10, picker_.height() / 2);
    picker_.SetColour(row.colour);
    picker_.setEnabled(row.enabled);
    const QImage image = picker_.grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    // The image is in device pixels and the point in logical ones: at a ratio of 2, x = 10 is read
    // at 20.
    EXPECT_EQ(image.pixelColor(inSwatch * ratio), row.shown.value_or(face))
        << std::hex << row.colour;
}

INSTANTIATE_TEST_SUITE_P(Colours, SwatchTest, test::Rows(kSwatchRows),
                         test::RowNames(kSwatchRows, [](const SwatchRow& row) {
                             // 0x0000FF occurs twice in the table, so the state is needed to tell
                             // the two rows apart.
                             return "colour " + std::to_string(row.colour) +
                                    (row.enabled ? " enabled" : " disabled");
                         }));

// The picker with a custom colour, shot when TARQUIL_SHOTS names a folder.
TEST_F(ColourPickerTest, ShotWithACustomColour) {
    picker_.resize(120, picker_.sizeHint().height());
    picker_.setEnabled(true);
    picker_.SetColour(0x00D7FF);
    // Nothing is compared here; the picture is meant to be looked at.
    Shoot(picker_, "colour_picker");
}

}  // namespace
}  // namespace tq
