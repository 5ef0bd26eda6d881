// The context menu through the widget: a right click or the menu key opens
// it as a popup, keys choose an item, the chosen command runs once the menu
// has closed, no preview hit is reported while it is open, and a result
// dropped while its menu is open leaves the command nothing to do.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <optional>
#include <thread>

#include "formula/window/ResultMenuFixture.h"
#include "formula/window_ui/CFormulaWnd.h"

namespace tq::test {
namespace {

// Each test drives a shown widget over a calculated document. Equation builds that document and
// waits for its result, and Popup finds whatever menu is open. The tests then send mouse and key
// events to the window or the menu and poll with the QTRY macros, since opening a menu and running
// its command may need turns of the event loop.
class ContextMenuWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        services_.settings->AutoCalc = 1;
        services_.settings->AutoAdvance = 0;
        // The worker waits this long after a submission before it evaluates.
        services_.settings->AutoCalcDelay = 1;
        window_.resize(500, 300);
        window_.show();
        window_.setFocus();
    }
    void TearDown() override {
        // A test that ends early on a failed check can leave its menu open. Closing it here keeps
        // the next test's Popup() from finding it.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    FormulaWindowState& State() { return window_.GetState(); }

    // A document of one equation whose first result is of the type, shown
    // once the worker has stored it.
    CFormulaTree& Equation(std::u16string_view left, std::int32_t type) {
        FormulaWindowState& state = State();
        auto tree = std::make_unique<CFormulaTree>(&state, false);
        CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
        NodeRow& row = *root->GetRows().GetAt(0);
        // The row is emptied so that the equation becomes its only element.
        row.DeleteAll();
        auto equation = tree->CreateNode(root, NODE_TYPE_EQUATION, 0);
        FillLeft(*tree, *equation, left);
        auto list = tree->CreateNode(equation.get(), NODE_TYPE_RESULTS_UNIFICATION, 0);
        static_cast<CResultsUnificationFormulaNode&>(*list).AppendNumberNode(type);
        // Row 1 of the equation holds the list of results. The list has one number node, which
        // Result() later reads as result 0.
        equation->GetRows().GetAt(1)->Append(std::move(list));
        row.Append(std::move(equation));
        // The reference is taken before the move below, which empties the pointer and hands the
        // tree to the window state.
        CFormulaTree& made = *tree;
        state.AppendFormula(std::move(tree));
        made.Relayout(RelayoutReason::Calculate);
        window_.ShowDocument();
        state.GetEngine().AnnounceFormulas({made.GetKey()});
        ShowStored(made);
        // The caret ends on the result, so a menu key opens the result's menu. A test that wants
        // the caret elsewhere moves it afterwards.
        CaretTo(made, *Result(made));
        return made;
    }
    CNumberTypeFormulaNode* Result(const CFormulaTree& tree) {
        // The answer is null when the tree has no equation. Most callers dereference it unchecked,
        // so pass only trees made by Equation.
        auto* equation =
            static_cast<CEquationFormulaNode*>(tree.FindNodeOfType(NODE_TYPE_EQUATION));
        return equation ? equation->GetResult(0) : nullptr;
    }
    bool Stored(const CNumberTypeFormulaNode& result) {
        // A record that exists may still be unfinished, so both the lookup and IsDone must
        // succeed. The lookup comes first because it fills the record.
        ParserExpression record;
        return State().GetEngine().GetResult({result.GetFormulaKey(), result.GetNodeId()},
                                             record) &&
               record.IsDone();
    }
    // Waits on the engine's record, then lays the formula out as the
    // window's result notice does.
    void ShowStored(CFormulaTree& tree) {
        // The wait comes before the lock is taken, because it runs the event loop between polls.
        // On a timeout the macro returns from here and nothing is laid out.
        QTRY_VERIFY_WITH_TIMEOUT(Stored(*Result(tree)), 60000);
        // One hold of the lock covers both the new layout and the placing of the formulas, so no
        // other holder of the lock sees one without the other.
        CriticalSectionGuard guard(State().GetLock());
        tree.Relayout(RelayoutReason::StoredResult);
        window_.GetPlacement().PlaceAll();
        window_.update();
    }
    void CaretTo(const CFormulaTree&, CFormulaNode& node) {
        // A failed ASSERT leaves only this function, and the calling test goes on.
        ASSERT_TRUE(PlaceCaretIn(State().GetCaret(), node, CARET_BEFORE));
    }
    // The middle of a node's rectangle, in the widget.
    static QPoint MiddleOf(const CFormulaNode& node) {
        // The edges are whole pixels and the division drops a half: left 10 and right 25 give 17.
        const NodeRect rect = node.GetSubtreeRect().RoundedPixels();
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    // The answer is null when no popup is open or the popup is not a QMenu. While a submenu is
    // open it is the active popup, so tests recognise it by its differing from the first menu.
    QMenu* Popup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

    // Declared before the window, so the services are built first and outlive it.
    FormulaServices services_;
    CFormulaWnd window_;
};

TEST_F(ContextMenuWndTest, ARightClickOnAResultOpensItsMenuAndKeysChooseAnOption) {
    CFormulaTree& tree = Equation(u"255", RESULT_TYPE_INTEGER);
    const QPoint at = MiddleOf(*Result(tree));
    // The caret leaves the result, so the result's menu has to come from the point clicked.
    State().GetCaret().MoveFormulaStart();
    QTest::mouseClick(&window_, Qt::RightButton, {}, at);
    QTRY_VERIFY(Popup() != nullptr);
    QMenu* menu = Popup();
    EXPECT_EQ(menu, window_.GetContextMenu());
    EXPECT_TRUE(window_.GetInput().IsMenuOpen());
    EXPECT_FALSE(window_.GetInput().HitTestNode({at.x(), at.y()}).has_value())
        << "no preview over the menu";
    QStringList captions;
    for (QAction* action : menu->actions())
        captions << action->text();
    // A separator has an empty text, which gives the two bars in a row: the menu is Copy, a
    // separator, Notation and Result type.
    EXPECT_EQ(captions.join(u'|'), QStringLiteral("&Copy||&Notation|Result &type"));

    const QImage shot = menu->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // A folder to look at the menus in.
    const char* shots = std::getenv("TARQUIL_MENU_SHOTS");
    if (shots)
        shot.save(QString::fromLocal8Bit(shots) + QStringLiteral("/context_menu_result.png"));

    // Notation, then hexadecimal, by their mnemonics.
    QTest::keyClick(menu, Qt::Key_N);
    // Both halves are needed, since having no popup at all would also differ from the first menu.
    QTRY_VERIFY(Popup() != nullptr && Popup() != menu);
    if (shots)
        Popup()->grab().toImage().save(QString::fromLocal8Bit(shots) +
                                       QStringLiteral("/context_menu_notation.png"));
    // Counted just before the choice, so the one group expected below can only come from it.
    const std::int32_t groups = State().GetHistory().GetGroupCount();
    QTest::keyClick(Popup(), Qt::Key_H);
    QTRY_COMPARE(Result(tree)->GetNotation(), static_cast<std::int32_t>(kNotationHex));
    EXPECT_FALSE(window_.GetInput().IsMenuOpen());
    // Running the events still queued gives a second run of the command the chance to show in the
    // count.
    QCoreApplication::processEvents();
    EXPECT_EQ(State().GetHistory().GetGroupCount(), groups + 1) << "the choice ran once";
    ShowStored(tree);
    EXPECT_EQ(Shown(*Result(tree)), u"255  (hex)");
}

TEST_F(ContextMenuWndTest, TheMenuKeysOpenTheMenuAtTheCaret) {
    CFormulaTree& tree = Equation(u"1.5", RESULT_TYPE_REAL);
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        // The caret is put back for each key, so the second round does not depend on where the
        // first left it.
        CaretTo(tree, *Result(tree));
        QTest::keyClick(&window_, key, modifiers);
        QTRY_VERIFY(Popup() != nullptr);
        // Index 2 follows Copy and the separator. value() gives null for a menu that is too short,
        // where at() would assert.
        QAction* first = Popup()->actions().value(2);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->data().toInt(), static_cast<int>(WindowCommand::ResultPrecision));
        Popup()->close();
        // The next key must open a menu of its own, so the round ends only when the input reports
        // this one closed.
        QTRY_VERIFY(!window_.GetInput().IsMenuOpen());
    }
}

// Answers the precision question with 7, noting what it was asked and
// whether the window lock was free meanwhile.
class ProbedPrecision final : public PrecisionDialog {
public:
    explicit ProbedPrecision(FormulaWindowState& state) : state_(state) {}
    std::optional<std::int32_t> Ask(std::int32_t current) override {
        asked = current;
        // The try is made from another thread because a re-entrant lock would let in the thread
        // that already holds it, and the probe would then call a held lock free.
        std::thread probe([&] {
            if (state_.GetLock().TryEnter()) {
                lockFree = true;
                state_.GetLock().Leave();
            }
        });
        // Joining before the return means lockFree is written before the test reads it.
        probe.join();
        return 7;
    }
    // Empty until Ask has run, so comparing it with the old precision also proves that the
    // question was put.
    std::optional<std::int32_t> asked;
    bool lockFree = false;

private:
    FormulaWindowState& state_;
};

TEST_F(ContextMenuWndTest, ThePrecisionIsAskedWithNoLockHeld) {
    CFormulaTree& tree = Equation(u"1/3", RESULT_TYPE_REAL);
    auto dialog = std::make_unique<ProbedPrecision>(State());
    // The commands take ownership of the dialog below. This reference is how the test reads its
    // notes afterwards.
    ProbedPrecision& probed = *dialog;
    window_.GetResultCommands().SetPrecisionDialog(std::move(dialog));
    QTest::mouseClick(&window_, Qt::RightButton, {}, MiddleOf(*Result(tree)));
    QTRY_VERIFY(Popup() != nullptr);
    if (const char* shots = std::getenv("TARQUIL_MENU_SHOTS"))
        Popup()->grab().toImage().save(QString::fromLocal8Bit(shots) +
                                       QStringLiteral("/context_menu_real.png"));
    const std::int32_t before = Result(tree)->GetPrecision();
    QTest::keyClick(Popup(), Qt::Key_P);
    QTRY_COMPARE(Result(tree)->GetPrecision(), 7);
    EXPECT_EQ(probed.asked, before);
    EXPECT_TRUE(probed.lockFree) << "the question ran under the window lock";
    ShowStored(tree);
    // One third to the seven digits the dialog answered.
    EXPECT_EQ(Shown(*Result(tree)), u"0.3333333");
}

TEST_F(ContextMenuWndTest, ARightClickOnSelectedElementsKeepsTheSelection) {
    FormulaWindowState& state = State();
    auto tree = std::make_unique<CFormulaTree>(&state, false);
    CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
    FillLeft(*tree, *root, u"a + b");
    CFormulaTree& made = *tree;
    state.AppendFormula(std::move(tree));
    made.Relayout(RelayoutReason::Layout);
    window_.ShowDocument();
    CFormulaCaret& caret = state.GetCaret();
    NodeRow& row = *root->GetRows().GetAt(0);
    caret.PlaceAtNode(row.GetAt(0), false, CARET_BEFORE, -1, 0);
    caret.SelectAll();
    const std::int32_t selected = caret.GetSelectedCount();
    ASSERT_GT(selected, 0);
    // The row is a, +, b, so index 2 is b, which lies inside the selection. The click must
    // therefore not collapse it to a caret.
    QTest::mouseClick(&window_, Qt::RightButton, {}, MiddleOf(*row.GetAt(2)));
    QTRY_VERIFY(Popup() != nullptr);
    EXPECT_EQ(caret.GetSelectedCount(), selected);
    EXPECT_EQ(Popup()->actions().size(), 5) << "cut, copy, paste, a separator, suggestions";
    // The selection can be cut and copied; choosing Copy puts it on the
    // clipboard and leaves the document.
    EXPECT_TRUE(Popup()->actions().at(0)->isEnabled());
    ASSERT_TRUE(Popup()->actions().at(1)->isEnabled());
    // Cleared first, so the text found below can only come from this Copy.
    QGuiApplication::clipboard()->clear();
    // The first Down lands on Cut and the second on Copy. This relies on Cut being enabled, as
    // checked above, because a menu may skip disabled entries.
    QTest::keyClick(Popup(), Qt::Key_Down);
    QTest::keyClick(Popup(), Qt::Key_Down);
    QTest::keyClick(Popup(), Qt::Key_Return);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a+b"));
    EXPECT_EQ(caret.GetSelectedCount(), selected);
}

TEST_F(ContextMenuWndTest, AResultDroppedWhileItsMenuIsOpenLeavesTheCommandNothing) {
    CFormulaTree& tree = Equation(u"255", RESULT_TYPE_INTEGER);
    QTest::mouseClick(&window_, Qt::RightButton, {}, MiddleOf(*Result(tree)));
    QTRY_VERIFY(Popup() != nullptr);
    // Kept because the keys below must go to the menu opened before the deletion.
    QMenu* menu = Popup();
    {
        // The whole formula goes, by a command the menu did not run.
        CriticalSectionGuard guard(State().GetLock());
        // The block ends right after the deletion, so the lock is free again before any key
        // reaches the menu. From here on the test reads only counts and no longer touches the
        // tree.
        State().GetCaret().SelectAll();
        ASSERT_TRUE(State().GetHistory().DeleteFormula(true));
    }
    // Taken after the deletion, which may add a group of its own, so that only the menu's command
    // could change it.
    const std::int32_t groups = State().GetHistory().GetGroupCount();
    QTest::keyClick(menu, Qt::Key_N);
    QTRY_VERIFY(Popup() != nullptr && Popup() != menu);
    QTest::keyClick(Popup(), Qt::Key_H);
    QTRY_VERIFY(!window_.GetInput().IsMenuOpen());
    // That nothing happens cannot be polled for, so the queued events are run before the count is
    // compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(State().GetHistory().GetGroupCount(), groups);
}

}  // namespace
}  // namespace tq::test
