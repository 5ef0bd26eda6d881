/*
 * Tests the small frame that holds a single formula in a window of its own. A table of rectangles
 * checks the placement arithmetic alone; the fixture then shows a real frame, types, pastes, drags
 * and closes, and reads the outcome from its window state. A second formula window serves only to
 * write document files and to read them back. The settings are shared by way of the services, so a
 * test sets those it depends on before the Initialize they bear on, and ShowFrame follows
 * Initialize. Calculated results come from the engine's worker, so the tests that need one wait
 * for it while events are handled.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <memory>

#include "formula/ShownResult.h"
#include "formula/document/DocumentArchive.h"
#include "formula/document/DocumentFile.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "formula/window/FakePopup.h"
#include "formula/window/SingleFormulaPlacement.h"
#include "formula/window/WindowFixture.h"
#include "formula/window_ui/CSingleFormulaFrame.h"
#include "suggest/SuggestMessages.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

constexpr NodeRect kWork{0, 0, 800, 600};
// 100 by 30, with 5 pixels of the document's extent round it. The frame is sized from the formula,
// the formula window from the document.
constexpr NodeRect kFormula{5, 5, 105, 35};
constexpr NodeRect kDocument{0, 0, 110, 40};

// Frame 100 + 16 + 40 by 30 + 16 + 55; the formula window is the
// document's extent and a bar's thickness plus 1 either way.
struct PlacementRow {
    const char* what;
    NodeRect formula;
    NodeRect document;
    // The corner the user last dragged the frame to. Only -1 means never dragged: the row with -40
    // counts as a drag and is pulled to the margin at 5.
    std::int32_t left;
    std::int32_t top;
    SingleFormulaPlacement expected;
    // The least width of the frame; 0 sets no limit. At 200 the frame, otherwise 156 wide, starts
    // at 795 - 200 = 595, while its formula window stays as it was.
    std::int32_t minWidth = 0;
};
// In the first row the frame is 156 by 101 and ends 5 pixels inside the work area: left 795 - 156
// = 639, top 595 - 101 = 494. The formula window ends at 20 + 110 + 17 = 147 and 35 + 40 + 17 =
// 92. In the wide row the frame would need 1000 + 56 = 1056 pixels but gets 790, from 5 to 795;
// the missing 266 are taken from the formula window's 1010 + 17 = 1027.
const PlacementRow kPlacementRows[] = {
    {"never dragged: bottom-right, 5 pixels in",
     kFormula,
     kDocument,
     -1,
     -1,
     {{639, 494, 795, 595}, {20, 35, 147, 92}}},
    {"dragged beyond the corner: pulled back",
     kFormula,
     kDocument,
     700,
     560,
     {{639, 494, 795, 595}, {20, 35, 147, 92}}},
    {"dragged inside: stays",
     kFormula,
     kDocument,
     100,
     50,
     {{100, 50, 256, 151}, {20, 35, 147, 92}}},
    {"dragged off the left: to the margin",
     kFormula,
     kDocument,
     -40,
     50,
     {{5, 50, 161, 151}, {20, 35, 147, 92}}},
    {"wider than the work area: from x 5, narrower",
     {5, 5, 1005, 35},
     {0, 0, 1010, 40},
     -1,
     -1,
     {{5, 494, 795, 595}, {20, 35, 20 + 1027 - 266, 92}}},
    {"narrower than its title: as wide as the title strip",
     kFormula,
     kDocument,
     -1,
     -1,
     {{595, 494, 795, 595}, {20, 35, 147, 92}},
     200},
};

class SingleFormulaPlacementTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SingleFormulaPlacementTest, TheFrameFitsTheFormulaInsideTheWorkArea) {
    const PlacementRow& row = kPlacementRows[GetParam()];
    SCOPED_TRACE(row.what);
    // The two 16s are the bar thicknesses that the sums above the table count with.
    const SingleFormulaPlacement placed = PlaceSingleFormula(row.formula, row.document, kWork, 16,
                                                             16, row.left, row.top, row.minWidth);
    EXPECT_EQ(placed.frame.left, row.expected.frame.left);
    EXPECT_EQ(placed.frame.top, row.expected.frame.top);
    EXPECT_EQ(placed.frame.right, row.expected.frame.right);
    EXPECT_EQ(placed.frame.bottom, row.expected.frame.bottom);
    // Only the far edges of the formula window are compared here; its position in the frame is
    // checked on a shown frame further down.
    EXPECT_EQ(placed.formulaWindow.right, row.expected.formulaWindow.right);
    EXPECT_EQ(placed.formulaWindow.bottom, row.expected.formulaWindow.bottom);
}

INSTANTIATE_TEST_SUITE_P(Drags, SingleFormulaPlacementTest, test::Rows(kPlacementRows),
                         test::RowNames(kPlacementRows, [](const PlacementRow& row) {
                             return std::string(row.what);
                         }));

// The catalogue keeps no input forms until the user enters some: for one
// test, those that turn "2+3=" into an equation.
class ScopedEquationForms {
public:
    // Keeps pointers into the catalogue, so the object must not outlive it.
    explicit ScopedEquationForms(CNodeSymbols& catalogue)
        : equation_(catalogue.FindByKind(NODE_TYPE_EQUATION)),
          plus_(catalogue.FindByKind(NODE_TYPE_PLUS)) {
        // A missing entry fails the test without ending it, since a constructor cannot use the
        // ASSERT macros; the null checks keep the rest from following a null pointer.
        EXPECT_TRUE(equation_ && plus_);
        if (equation_)
            equation_->SetInputForm(uR"("1"=)");
        if (plus_)
            plus_->SetInputForm(uR"("1"+"2")");
    }
    // Clears the forms instead of restoring earlier ones, which is right only as long as the
    // entries had none before.
    ~ScopedEquationForms() {
        for (NodeSymbol* entry : {equation_, plus_})
            if (entry)
                entry->SetInputForm(u"");
    }
    // A copy's destructor would clear the forms while the original still needs them.
    ScopedEquationForms(const ScopedEquationForms&) = delete;
    ScopedEquationForms& operator=(const ScopedEquationForms&) = delete;

private:
    NodeSymbol* equation_;
    NodeSymbol* plus_;
};

// The services are declared first, so the settings and the catalogue exist before the two windows
// and are destroyed after them.
class SingleFormulaFrameTest : public ::testing::Test {
protected:
    // A document file of the texts.
    std::filesystem::path WriteFile(std::initializer_list<std::u16string_view> texts) {
        FormulaWindowState& state = other_.GetState();
        // Owns the trees, while list only borrows them for WriteDocument. They are never appended
        // to the other window's state, so they end with this function.
        std::vector<std::unique_ptr<CFormulaTree>> made;
        std::vector<const CFormulaTree*> list;
        for (std::u16string_view text : texts) {
            made.push_back(test::OneTextFormula(&state, text));
            list.push_back(made.back().get());
        }
        const std::vector<std::uint8_t> bytes = WriteDocument(list);
        for (auto& tree : made)
            tree->SetVisible(0);
        const auto path = folder_.Path() / "SingleFormula.tqx";
        // The call returns something that tests false on success.
        EXPECT_FALSE(WriteFileAtomically(path, bytes));
        return path;
    }
    std::u16string Text() {
        FormulaWindowState& state = frame_.GetFormulaWindow().GetState();
        std::u16string text;
        std::int32_t index = 0;
        AppendDisplayText(*state.GetFormula(0)->GetRoot(), &text, &index);
        return text;
    }
    FormulaWindowState& Single() { return frame_.GetFormulaWindow().GetState(); }
    // The formula's first result; null while it holds no equation.
    CNumberTypeFormulaNode* Result() {
        // The search is by node type, which is what makes the static_cast valid. It yields null
        // when there is no equation, and null passes through the cast to the check below.
        auto* equation = static_cast<CEquationFormulaNode*>(
            Single().GetFormula(0)->FindNodeOfType(NODE_TYPE_EQUATION));
        return equation ? equation->GetResult(0) : nullptr;
    }
    // The screen's area without the space the desktop reserves, such as a task bar; the frame's
    // margins are measured from it.
    QRect Area() const { return frame_.screen()->availableGeometry(); }
    void SendMouse(QWidget& to, QEvent::Type type, QPoint local) {
        // Worked out from where the widget stands at this moment, so the same local point gives
        // another global one once the frame has moved.
        const QPoint global = to.mapToGlobal(local);
        // After a release the left button is no longer among those held down; for a press or a
        // move it is.
        QMouseEvent event(type, local, global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&to, &event);
    }

    test::FormulaServices services_;
    test::TempDir folder_;
    CFormulaWnd other_;
    CSingleFormulaFrame frame_;
};

TEST_F(SingleFormulaFrameTest, TheTitleAndTheCloseButtonShowTheirBitmaps) {
    frame_.Initialize(std::nullopt);
    frame_.ShowFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame_));
    // The title: bitmap 292 with its white left out, so that the strip shows
    // through, and something drawn.
    const QImage& title = frame_.GetTitle().GetImage();
    ASSERT_FALSE(title.isNull()) << "bitmap 292 is missing";
    EXPECT_EQ(qAlpha(title.pixel(0, 0)), 0) << "white is transparent";
    // Counts the pixels that are not fully transparent, so a picture left wholly blank would fail.
    int ink = 0;
    for (int y = 0; y < title.height(); ++y)
        for (int x = 0; x < title.width(); ++x)
            ink += qAlpha(title.pixel(x, y)) != 0 ? 1 : 0;
    EXPECT_GT(ink, 20);
    EXPECT_TRUE(frame_.GetCloseButton().text().isEmpty()) << "a picture, not a sign";
    EXPECT_FALSE(frame_.GetCloseButton().icon().isNull()) << "bitmap 0x125";
    // Saves a picture for viewing only when the variable names a folder; otherwise nothing is
    // written, and the test does not depend on it.
    if (const char* folder = std::getenv("TARQUIL_SHOTS"))
        frame_.grab().save(QString::fromUtf8(folder) + "/single-formula-frame.png");
}

TEST_F(SingleFormulaFrameTest, AFileOfThreeFormulasLoadsTheFirstAndSavesOne) {
    // Saving must be on for the file to be read at all, not only for it to be written at exit.
    services_.settings->SaveSingleFormula = 1;
    const auto path = WriteFile({u"ab", u"c", u"d"});
    EXPECT_TRUE(frame_.Initialize(path));
    EXPECT_TRUE(frame_.isHidden());
    FormulaWindowState& state = frame_.GetFormulaWindow().GetState();
    ASSERT_EQ(state.GetFormulaCount(), 1);
    // The formula gets the fixed key by which the engine knows the single formula, whatever the
    // file held.
    EXPECT_EQ(state.GetFormula(0)->GetKey(), kSingleFormulaKey);
    EXPECT_EQ(Text(), u"ab");

    // Writes over the file of three formulas, so the one read back below shows that the other two
    // are gone.
    EXPECT_TRUE(frame_.SaveAtExit());
    // The reader asks for a tree per formula, and each gets a key of its own, counted up from 100.
    std::int32_t key = 100;
    const auto read = ReadDocumentFile(
        path, [&] { return std::make_unique<CFormulaTree>(&other_.GetState(), key++); });
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), 1u);
    for (auto& tree : *read)
        tree->SetVisible(0);
}

TEST_F(SingleFormulaFrameTest, AMissingFileOrSavingOffGivesAnEmptyFormulaAndWritesNothing) {
    services_.settings->SaveSingleFormula = 1;
    const auto missing = folder_.Path() / "deeper" / "SingleFormula.tqx";
    // False says that nothing was loaded; the frame still ends up with one formula, an empty one,
    // ready for typing.
    EXPECT_FALSE(frame_.Initialize(missing));
    ASSERT_EQ(frame_.GetFormulaWindow().GetState().GetFormulaCount(), 1);
    EXPECT_TRUE(frame_.GetFormulaWindow().GetState().GetFormula(0)->IsEmpty());
    // The path is kept although nothing could be read from it, and the save creates the folder
    // "deeper" with the file.
    EXPECT_TRUE(frame_.SaveAtExit()) << "the folder is made";
    EXPECT_TRUE(std::filesystem::exists(missing));

    services_.settings->SaveSingleFormula = 0;
    const auto path = WriteFile({u"x"});
    EXPECT_FALSE(frame_.Initialize(path)) << "not read with saving off";
    // With the file removed, its presence after the save could only mean that the frame had
    // written it. Having nothing to save still counts as success.
    std::filesystem::remove(path);
    EXPECT_TRUE(frame_.SaveAtExit());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SingleFormulaFrameTest, TheFrameSitsBottomRightFollowsTheFormulaAndIsDragged) {
    services_.settings->SaveSingleFormula = 0;
    // With -1 in both settings the frame takes the default corner at the bottom right.
    services_.settings->LeftPosSingleFormula = -1;
    services_.settings->TopPosSingleFormula = -1;
    frame_.Initialize(std::nullopt);
    frame_.ShowFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame_));
    const QRect area = Area();
    // QRect::right() is left + width - 1, so 1 is added on either side to compare the edges just
    // past the last pixel.
    EXPECT_EQ(frame_.geometry().right() + 1, area.right() + 1 - kSingleFrameMargin);
    EXPECT_EQ(frame_.geometry().bottom() + 1, area.bottom() + 1 - kSingleFrameMargin);
    EXPECT_EQ(frame_.GetFormulaWindow().pos(), QPoint(kSingleFormulaLeft, kSingleFormulaTop));
    // 15 pixels wide and starting 20 before the right edge, the button leaves 5 pixels free beside
    // it, as it does above.
    EXPECT_EQ(frame_.GetCloseButton().geometry(), QRect(frame_.width() - 20, 5, 15, 15));

    const int narrow = frame_.width();
    QTest::keyClicks(&frame_.GetFormulaWindow(), "12345678+9=");
    EXPECT_GT(frame_.width(), narrow) << "fitted to the longer formula";
    // The frame grew to the left: its right edge still keeps the margin.
    EXPECT_EQ(frame_.geometry().right() + 1, area.right() + 1 - kSingleFrameMargin);
    // Unlike the variable for the other pictures, this one names the file itself, not a folder.
    if (const char* shot = std::getenv("TARQUIL_SINGLE_SHOT"))
        frame_.grab().save(shot);

    // A drag by the title strip.
    const QPoint before = frame_.pos();
    SendMouse(frame_, QEvent::MouseButtonPress, QPoint(10, 10));
    EXPECT_TRUE(frame_.IsDragging());
    // The frame has not moved yet, so the pointer goes 60 left and 40 up on the screen.
    SendMouse(frame_, QEvent::MouseMove, QPoint(10 - 60, 10 - 40));
    // By now the frame stands 60 further left and 40 higher, so the local point (10, 10) is the
    // same screen point as in the move: the release adds no distance.
    SendMouse(frame_, QEvent::MouseButtonRelease, QPoint(10, 10));
    EXPECT_FALSE(frame_.IsDragging());
    EXPECT_EQ(frame_.pos(), before - QPoint(60, 40));
    // The drag leaves the new corner in the settings, where later placements find it in place of
    // -1.
    EXPECT_EQ(services_.settings->LeftPosSingleFormula, before.x() - 60);
    EXPECT_EQ(services_.settings->TopPosSingleFormula, before.y() - 40);
}

// The engine places the single formula after every document formula, but in
// its own window it is the first: the worker's notice must reach it there,
// and its result replace the pending "~".
TEST_F(SingleFormulaFrameTest, TheWorkersResultIsShownInTheSingleFormula) {
    services_.settings->SaveSingleFormula = 0;
    frame_.Initialize(std::nullopt);
    frame_.ShowFrame();
    CSingleFormulaWnd& window = frame_.GetFormulaWindow();
    QTest::keyClicks(&window, "2+3=");
    FormulaWindowState& state = window.GetState();
    const auto shown = [&]() -> std::u16string {
        // The lock is held while the tree is walked, and the nodes are looked up afresh at each
        // poll, so no pointer is kept from one poll to the next.
        CriticalSectionGuard guard(state.GetLock());
        const auto* equation = static_cast<CEquationFormulaNode*>(
            state.GetFormula(0)->FindNodeOfType(NODE_TYPE_EQUATION));
        const CFormulaNode* holder =
            equation && equation->GetResult(0) ? equation->GetResult(0)->GetValueHolder() : nullptr;
        // Before a value has arrived the holder or its row may be empty; an empty text lets the
        // wait go on.
        if (!holder || holder->GetRows().GetAt(0)->GetCount() == 0)
            return {};
        std::u16string text;
        std::int32_t index = 0;
        AppendDisplayText(*holder->GetRows().GetAt(0)->GetAt(0), &text, &index);
        return text;
    };
    // The limit only ends a hung test.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == u"5" || shown() == u"5."; }, 60000))
        << QString::fromStdU16String(shown()).toStdString();
}

TEST_F(SingleFormulaFrameTest, ClosingHidesTheFrame) {
    services_.settings->SaveSingleFormula = 0;
    frame_.Initialize(std::nullopt);
    frame_.ShowFrame();
    // The getter returns a const button, but QTest needs one it can send events to.
    QTest::mouseClick(const_cast<QToolButton*>(&frame_.GetCloseButton()), Qt::LeftButton);
    EXPECT_TRUE(frame_.isHidden());
    frame_.ShowFrame();
    QCloseEvent close;
    QCoreApplication::sendEvent(&frame_, &close);
    // The frame refuses the close event and hides itself, so it can be shown again with its
    // formula.
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(frame_.isHidden());
    EXPECT_NE(&frame_.GetFormulaWindow(), nullptr);
}

// A paste over the whole formula keeps the key the engine knows the window's
// formula by: its result arrives from the engine's worker.
TEST_F(SingleFormulaFrameTest, TwoLinesPastedIntoTheFrameInsertTheFirst) {
    services_.settings->SaveSingleFormula = 0;
    services_.settings->AutoCalcDelay = 1;
    frame_.Initialize(std::nullopt);
    frame_.ShowFrame();
    QGuiApplication::clipboard()->setText("12\n34");
    QTest::keyClick(&frame_.GetFormulaWindow(), Qt::Key_V, Qt::ControlModifier);
    // A line break would start another formula elsewhere; here the text after it is dropped.
    EXPECT_EQ(Text(), u"12");
    // Selects the whole formula, so the next paste replaces "12" instead of adding to it.
    QTest::keyClick(&frame_.GetFormulaWindow(), Qt::Key_A, Qt::ControlModifier);
    // Must be in place before the paste, which turns the text into an equation by these forms, and
    // lasts to the end of the test.
    const ScopedEquationForms forms(*services_.catalogue);
    QGuiApplication::clipboard()->setText("2+3=");
    QTest::keyClick(&frame_.GetFormulaWindow(), Qt::Key_V, Qt::ControlModifier);
    FormulaWindowState& state = frame_.GetFormulaWindow().GetState();
    ASSERT_EQ(state.GetFormulaCount(), 1);
    EXPECT_EQ(state.GetFormula(0)->GetKey(), kSingleFormulaKey);
    // The equation stands as soon as the paste is done; only its value has to be waited for.
    ASSERT_NE(Result(), nullptr) << testing::PrintToString(Text());
    // Only a limit for a hung engine: the wait ends when the five shows.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Result() && test::ShowsFive(test::ShownResult(*Result())); }, 60000))
        << (Result() ? testing::PrintToString(test::ShownResult(*Result())) : "no equation");
    // The same sum as in the placement table, where 100 + 16 + 40 gives 156. It holds only while
    // it is no less than the width of the title strip, below which the frame does not shrink.
    EXPECT_EQ(frame_.width(), frame_.GetFormulaWindow().GetFormulaRect().Width() +
                                  frame_.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 40)
        << "fitted to the formula with its result";
    if (const char* folder = std::getenv("TARQUIL_SHOTS"))
        frame_.grab().save(QString::fromUtf8(folder) + "/single-2+3=5.png");
}

// Enter starts no second formula in the frame: it takes the popup's choice,
// or does nothing at all.
TEST_F(SingleFormulaFrameTest, EnterTakesTheSuggestionAndStartsNoFormula) {
    services_.settings->SaveSingleFormula = 0;
    frame_.Initialize(std::nullopt);
    auto popup = std::make_unique<test::FakePopup>();
    // Taken before the popup is moved into the window state, which owns it from then on; the test
    // steers it through this reference.
    test::FakePopup& offered = *popup;
    Single().SetSuggestionPopup(std::move(popup));
    frame_.ShowFrame();
    CSingleFormulaWnd& window = frame_.GetFormulaWindow();
    QTest::keyClicks(&window, "co");
    // Counted after the typing, so that only a group added by the two Enter keys would change it.
    const std::int32_t groups = Single().GetHistory().GetGroupCount();
    QTest::keyClick(&window, Qt::Key_Return);
    QTest::keyClick(&window, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(Single().GetFormulaCount(), 1);
    EXPECT_EQ(Single().GetFormula(0)->GetKey(), kSingleFormulaKey);
    EXPECT_EQ(Text(), u"co");
    EXPECT_EQ(Single().GetHistory().GetGroupCount(), groups) << "nothing to undo";

    offered.shown = true;
    // The choice carries the full name and the part already typed, so "co" becomes "cos" and not
    // "cocos".
    offered.choice = test::Name(u"cos", u"co");
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_EQ(Single().GetFormulaCount(), 1);
    EXPECT_EQ(Text(), u"cos");
    EXPECT_FALSE(offered.shown);
}

// The frame lies above other windows but while the suggestions show, so
// that their popup can lie above it; they close with Enter, by themselves or
// when the focus goes anywhere but to them.
TEST_F(SingleFormulaFrameTest, TheFrameLeavesTheTopToTheSuggestionsWhileTheyShow) {
    services_.settings->SaveSingleFormula = 0;
    frame_.Initialize(std::nullopt);
    auto popup = std::make_unique<test::FakePopup>();
    test::FakePopup& offered = *popup;
    Single().SetSuggestionPopup(std::move(popup));
    frame_.ShowFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame_));
    CSingleFormulaWnd& window = frame_.GetFormulaWindow();
    const auto onTop = [&] {
        // Compares the flag of the native window with the frame's own state at every call, so the
        // two cannot drift apart unnoticed. It needs the native window, hence the wait for
        // exposure above.
        EXPECT_EQ(frame_.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint),
                  frame_.IsOnTop())
            << "the screen's window as the frame's";
        return frame_.IsOnTop();
    };
    EXPECT_TRUE(onTop());

    // Gives the fake something to offer, so that it shows itself while a word is typed.
    offered.entries = 2;
    const int narrow = frame_.width();
    // Longer than the title strip, which the frame keeps at the least.
    QTest::keyClicks(&window, "xyzxyzxyz");
    EXPECT_GT(frame_.width(), narrow) << "the frame fitted the longer word";
    EXPECT_TRUE(offered.shown) << "and the suggestions stayed";
    EXPECT_FALSE(onTop());
    EXPECT_TRUE(frame_.isVisible());
    EXPECT_TRUE(window.hasFocus());

    offered.choice = test::Name(u"xyzxyzxyzzy", u"xyzxyzxyz");
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(Text(), u"xyzxyzxyzzy");
    EXPECT_FALSE(offered.shown);
    EXPECT_TRUE(onTop());

    // The popup closed itself and says so.
    QTest::keyClicks(&window, "a");
    ASSERT_FALSE(onTop());
    // Hiding the fake by hand tells the frame nothing; it takes back its place on top when the
    // message arrives.
    offered.shown = false;
    window.SendWindowMessage({WM_SUGGEST_CLOSED, 0, 0});
    EXPECT_TRUE(onTop());

    QTest::keyClicks(&window, "b");
    ASSERT_TRUE(offered.shown);
    // Sent straight to the window, this event moves no real focus. Its reason alone tells the
    // window that the popup takes over, so the suggestions stay open.
    QFocusEvent toPopup(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(&window, &toPopup);
    EXPECT_TRUE(offered.shown) << "the focus went to the popup";
    EXPECT_FALSE(onTop());
    // A real loss of focus with another reason closes the suggestions.
    window.clearFocus();
    EXPECT_FALSE(offered.shown);
    EXPECT_TRUE(onTop());
    // The letters typed last are kept as they are: closing without a choice puts nothing into the
    // formula.
    EXPECT_EQ(Text(), u"xyzxyzxyzzyab");
}

}  // namespace
}  // namespace tq
