// The two formula windows under load, as ThreadSanitizer runs them (label
// tsan): while the engine's worker evaluates sums and a product over
// hundreds of thousands of terms, the GUI thread types, moves, deletes, undoes and redoes, scrolls,
// resizes, copies and pastes, previews results under the pointer and changes result options from
// their menus in the main window and the single-formula window, and saves, opens and makes new
// documents in the main one, in steps drawn from a seeded generator; the worker's notices
// are handled between the steps. At the end, once the worker has stored every visible result, each
// result shows a value or an error, and "~" only while its formula waits unseen. Every wait is on
// the windows' state and bounded, so that a deadlock fails the test instead of hanging it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/AutoExpression.h"
#include "engine/ParserExpression.h"
#include "formula/FormulaFakes.h"
#include "formula/document/DocumentArchive.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "formula/window/FakeResultTip.h"
#include "formula/window/ResultDialogs.h"
#include "formula/window/WindowDocument.h"
#include "formula/window/WindowFixture.h"
#include "formula/window_ui/CFormulaWnd.h"
#include "formula/window_ui/CSingleFormulaWnd.h"
#include "platform/AtomicFile.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

constexpr int kSteps = 400;
constexpr std::int32_t kMaxCopiedAll = 64;
// A safety net against a hung worker, never a synchronisation: the longest
// the worker may go without taking an expression off its queue.
constexpr int kLimitMs = 60000;

// What the user types between the commands: numbers, operators (structures
// by the key map), names the engine knows and does not, and the equals sign.
const char* const kTyped[] = {"1", "27", "+", "-", "*", "/", "^", "x", "pi", "(", ")", "=", "3.5"};

// Answers the precision prompt at once, in turn with a choice or a cancel.
class CyclingPrecision final : public PrecisionDialog {
public:
    std::optional<std::int32_t> Ask(std::int32_t) override {
        static constexpr std::optional<std::int32_t> kAnswers[] = {5, std::nullopt, 40, 100, 1};
        return kAnswers[next_++ % std::size(kAnswers)];
    }

private:
    std::size_t next_ = 0;
};

const Qt::Key kMoves[] = {Qt::Key_Left,   Qt::Key_Right,  Qt::Key_Up,        Qt::Key_Down,
                          Qt::Key_Home,   Qt::Key_End,    Qt::Key_PageUp,    Qt::Key_PageDown,
                          Qt::Key_Return, Qt::Key_Escape, Qt::Key_Backspace, Qt::Key_Delete};

class WindowLoadStressTest : public ::testing::Test {
protected:
    WindowLoadStressTest() {
        services_.settings->CalcUseResultToolTip = 1;
        for (CFormulaWnd* window :
             {static_cast<CFormulaWnd*>(&main_), static_cast<CFormulaWnd*>(&single_)}) {
            auto tip = std::make_unique<test::FakeResultTip>(*window);
            tips_.push_back(tip.get());
            window->GetState().SetResultTip(std::move(tip));
            window->GetResultCommands().SetPrecisionDialog(std::make_unique<CyclingPrecision>());
        }
        document_.NewDocument();
        main_.resize(400, 300);
        main_.show();
        main_.ShowDocument();
        single_.LoadSingleFormula(std::nullopt);
        single_.resize(300, 80);
        single_.show();
    }

    std::unique_ptr<CFormulaTree> BigOperator(FormulaNodeType type,
                                              std::initializer_list<std::u16string_view> parts) {
        return test::MakeBigOperator(main_.GetState(), type, parts);
    }

    // The long evaluations: a document of sums over hundreds of thousands
    // of terms, opened, each made an equation by a click on it and "=", and
    // saved as the seed the storm opens again.
    void OpenSlowDocument() {
        std::vector<std::unique_ptr<CFormulaTree>> made;
        made.push_back(BigOperator(NODE_TYPE_SUM, {u"n", u"1", u"300000", u"n"}));
        made.push_back(BigOperator(NODE_TYPE_PRODUCT, {u"k", u"1", u"200000", u"1"}));
        made.push_back(BigOperator(NODE_TYPE_SUM, {u"m", u"2", u"250000", u"m"}));
        std::vector<const CFormulaTree*> list;
        for (const auto& tree : made)
            list.push_back(tree.get());
        const std::filesystem::path slow = folder_.Path() / "slow.tqx";
        ASSERT_FALSE(WriteFileAtomically(slow, WriteDocument(list)));
        made.clear();
        ASSERT_TRUE(document_.OpenDocument(slow.u16string()));
        main_.ShowDocument();
        for (std::int32_t i = 0; i < 3; ++i) {
            NodeRect rect;
            {
                CriticalSectionGuard guard(main_.GetState().GetLock());
                rect = main_.GetState().GetFormula(i)->GetRect();
            }
            QTest::mouseClick(&main_, Qt::LeftButton, {},
                              QPoint(rect.right - 1, (rect.top + rect.bottom) / 2));
            QTest::keyClicks(&main_, "=");
        }
        std::u16string path = seed_;
        ASSERT_TRUE(document_.SaveDocument(path));
        main_.ShowDocument();
    }

    void Step(std::mt19937& random) {
        auto roll = [&](int count) {
            return std::uniform_int_distribution<int>(0, count - 1)(random);
        };
        CFormulaWnd& window = roll(4) == 0 ? static_cast<CFormulaWnd&>(single_) : main_;
        const int kind = roll(100);
        if (kind < 28) {
            QTest::keyClicks(&window, kTyped[roll(std::size(kTyped))]);
        } else if (kind < 46) {
            QTest::keyClick(&window, kMoves[roll(std::size(kMoves))],
                            roll(5) == 0 ? Qt::ShiftModifier : Qt::NoModifier);
        } else if (kind < 55) {
            QTest::keyClick(&window, roll(3) == 0 ? Qt::Key_Y : Qt::Key_Z, Qt::ControlModifier);
        } else if (kind < 59) {
            const QPoint at(window.width() / 2, window.height() / 2);
            QWheelEvent wheel(at, window.mapToGlobal(at), QPoint(), QPoint(0, roll(2) ? 240 : -240),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&window, &wheel);
        } else if (kind < 70) {
            // Copy the main window's selection, or all of it, and paste it
            // at the end of either window: the long sums travel.
            // Copying all only while the document is small: pasted into
            // itself over and over, it would double at every such step.
            if (roll(2) && MainFormulaCount() < kMaxCopiedAll)
                QTest::keyClick(&main_, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(&main_, Qt::Key_C, Qt::ControlModifier);
            QTest::keyClick(&window, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
        } else if (kind < 75) {
            std::u16string path = path_;
            document_.SaveDocument(path);
            main_.ShowDocument();
        } else if (kind < 81) {
            // What the program does on its Open and New: the document shown
            // from the top, the single formula calculated again. The seed
            // brings the long sums back.
            const int choice = roll(3);
            if (choice == 0)
                document_.NewDocument();
            else if (choice == 1 || !std::filesystem::exists(path_))
                EXPECT_TRUE(document_.OpenDocument(seed_));
            else
                EXPECT_TRUE(document_.OpenDocument(path_));
            main_.ShowDocument();
            single_.Recalculate();
        } else if (kind < 84) {
            main_.resize(200 + roll(400), 100 + roll(300));
        } else if (kind < 92) {
            // A right click on a result, a few keys in its menu, and the
            // menu closed whatever they did.
            QTest::mouseClick(&window, Qt::RightButton, {}, PointOnResult(window, roll));
            // The menu opens from a posted event, once the click let go of the lock.
            QCoreApplication::processEvents();
            const std::int32_t groups = window.GetState().GetHistory().GetGroupCount();
            if (QApplication::activePopupWidget())
                ++menusOpened_;
            // Down a few items and Return, into submenus, or now and then
            // Escape, up to the depth of the deepest menu.
            for (int depth = 0; depth < 3; ++depth) {
                QWidget* menu = QApplication::activePopupWidget();
                if (!menu)
                    break;
                for (int down = roll(4); down > 0; --down)
                    QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, roll(6) == 0 ? Qt::Key_Escape : Qt::Key_Return);
            }
            while (QWidget* menu = QApplication::activePopupWidget())
                menu->close();
            // A chosen command runs after the menu has closed.
            QCoreApplication::processEvents();
            if (window.GetState().GetHistory().GetGroupCount() != groups)
                ++menuCommands_;
        } else if (kind < 98) {
            // The pointer rests on a result and its preview is asked; now and
            // then the tooltip goes and withdraws it.
            QTest::mouseMove(&window, PointOnResult(window, roll));
            test::FakeResultTip& tip = *tips_[&window == &main_ ? 0 : 1];
            tip.Rest();
            if (roll(3) == 0)
                tip.Hide();
        } else {
            QTest::keyClick(&window, Qt::Key_Home, Qt::ControlModifier);
        }
    }

    // The middle of what the window shows of one of its results or an
    // equation's sign; without one, of one of its formulas; without any, of
    // the window.
    template <typename Roll>
    QPoint PointOnResult(CFormulaWnd& window, Roll& roll) {
        FormulaWindowState& state = window.GetState();
        CriticalSectionGuard guard(state.GetLock());
        // Formulas are placed in the window's own coordinates.
        auto shownPart = [&](const NodeRect& r) {
            return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1))
                .intersected(window.rect());
        };
        std::vector<QRect> results;
        std::vector<QRect> formulas;
        for (CFormulaTree* formula : state.GetVisibleFormulas()) {
            if (const QRect part = shownPart(formula->GetRect()); !part.isEmpty())
                formulas.push_back(part);
            std::vector<CNumberTypeFormulaNode*> found;
            CollectResults(*formula->GetRoot(), found);
            for (const CNumberTypeFormulaNode* result : found)
                if (const QRect part = shownPart(result->GetSubtreeRect().PixelBounds());
                    !part.isEmpty())
                    results.push_back(part);
            // An equation's sign opens its menu while its results are still
            // being calculated (it adds results); a result's only once stored.
            const CaretStopList& stops = state.GetCaret().GetStopList(formula->GetKey());
            for (std::int32_t i = 0; i < stops.GetCount(); ++i) {
                const CaretStop* stop = stops.GetAt(i);
                if (stop->GetNode()->GetType() != NODE_TYPE_EQUATION)
                    continue;
                const NodeRect line = stop->GetCaretLine().RoundedPixels();
                const QPoint at((line.left + line.right) / 2, (line.top + line.bottom) / 2);
                if (window.rect().contains(at))
                    results.push_back(QRect(at, at));
            }
        }
        const std::vector<QRect>& choices = results.empty() ? formulas : results;
        if (choices.empty())
            return window.rect().center();
        return choices[roll(static_cast<int>(choices.size()))].center();
    }

    std::int32_t MainFormulaCount() {
        CriticalSectionGuard guard(main_.GetState().GetLock());
        return main_.GetState().GetFormulaCount();
    }

    // A result's record is finished in the engine.
    bool Stored(FormulaWindowState& state, const CNumberTypeFormulaNode& result) const {
        const ExpressionKey key{result.GetFormulaKey(), result.GetNodeId()};
        if (result.GetType() == NODE_TYPE_AUTO_ADVANCE) {
            AutoExpression record;
            return state.GetEngine().GetAutoResult(key, record) && record.IsDone();
        }
        ParserExpression record;
        return state.GetEngine().GetResult(key, record) && record.IsDone();
    }
    // What a result shows: the first text of its holder; empty without one.
    static std::u16string Shown(const CNumberTypeFormulaNode& result) {
        const CFormulaNode* holder = result.GetValueHolder();
        if (!holder || holder->GetRows().GetAt(0)->GetCount() == 0)
            return {};
        std::u16string text;
        std::int32_t index = 0;
        AppendDisplayText(*holder->GetRows().GetAt(0)->GetAt(0), &text, &index);
        return text;
    }
    static void CollectResults(CFormulaNode& node, std::vector<CNumberTypeFormulaNode*>& found) {
        if (auto* result = dynamic_cast<CNumberTypeFormulaNode*>(&node)) {
            found.push_back(result);
            return;
        }
        for (const auto& row : node.GetRows())
            for (std::int32_t i = 0; i < row->GetCount(); ++i)
                CollectResults(*row->GetAt(i), found);
    }

    struct Count {
        int results = 0;
        int waiting = 0;  // visible, not yet shown
        int unseen = 0;   // "~" in a formula the engine was not told of
        std::string wrong;
    };
    // Every result of the window: visible ones must be stored and shown,
    // others show a value, an error or "~".
    Count Check(CFormulaWnd& window) {
        FormulaWindowState& state = window.GetState();
        CriticalSectionGuard guard(state.GetLock());
        const std::vector<CFormulaTree*>& visible = state.GetVisibleFormulas();
        Count count;
        for (std::int32_t f = 0; f < state.GetFormulaCount(); ++f) {
            CFormulaTree* formula = state.GetFormula(f);
            const bool seen = std::find(visible.begin(), visible.end(), formula) != visible.end();
            std::vector<CNumberTypeFormulaNode*> results;
            CollectResults(*formula->GetRoot(), results);
            for (CNumberTypeFormulaNode* result : results) {
                ++count.results;
                const std::u16string shown = Shown(*result);
                if (shown.empty())
                    count.wrong += "a result of formula " + std::to_string(f) + " shows nothing; ";
                else if (shown == u"~" && seen)
                    ++count.waiting;
                else if (shown == u"~")
                    ++count.unseen;
                else if (seen && !Stored(state, *result))
                    count.wrong += "formula " + std::to_string(f) + " shows a result not stored; ";
            }
        }
        return count;
    }

    test::FormulaServices services_;
    test::TempDir folder_;
    std::u16string seed_ = (folder_.Path() / "seed.tqx").u16string();
    std::u16string path_ = (folder_.Path() / "load.tqx").u16string();
    CFormulaWnd main_;
    WindowDocument document_{main_.GetState()};
    CSingleFormulaWnd single_;
    std::vector<test::FakeResultTip*> tips_;
    int menusOpened_ = 0;
    int menuCommands_ = 0;
};

TEST_F(WindowLoadStressTest, BothWindowsStayWholeWhileTheWorkerEvaluates) {
    std::mt19937 random(37);
    // The storm starts on work for the worker in both windows.
    ASSERT_NO_FATAL_FAILURE(OpenSlowDocument());
    QTest::keyClick(&main_, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&main_, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&single_, Qt::Key_V, Qt::ControlModifier);
    {
        CriticalSectionGuard guard(main_.GetState().GetLock());
        ASSERT_EQ(main_.GetState().GetFormulaCount(), 3);
        for (std::int32_t i = 0; i < 3; ++i)
            ASSERT_NE(main_.GetState().GetFormula(i)->FindNodeOfType(NODE_TYPE_EQUATION), nullptr)
                << i;
        CriticalSectionGuard single(single_.GetState().GetLock());
        ASSERT_NE(single_.GetState().GetFormula(0)->FindNodeOfType(NODE_TYPE_SUM), nullptr);
    }
    for (int step = 0; step < kSteps; ++step) {
        SCOPED_TRACE(step);
        Step(random);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr) << "no box or menu waits";
    }

    // The worker finishes what the windows show, and they show it. How much
    // the storm left it follows the storm's path (a pasted document of long
    // sums, each once on the screen and so runnable), and how long that
    // takes the machine's speed: the limit is on a worker that stops getting
    // through its queue, or a result that never shows, not on the whole wait.
    Count main;
    Count single;
    CalcService& engine = main_.GetState().GetEngine();
    bool settled = false;
    for (std::int32_t fewest = engine.GetPendingCount(); !settled;) {
        const bool moved = QTest::qWaitFor(
            [&] {
                main = Check(main_);
                single = Check(single_);
                settled = main.waiting == 0 && single.waiting == 0;
                return settled || engine.GetPendingCount() < fewest;
            },
            kLimitMs);
        if (!moved)
            break;
        fewest = std::min(fewest, engine.GetPendingCount());
    }
    EXPECT_TRUE(settled) << main.waiting << " + " << single.waiting << " results still wait, "
                         << engine.GetPendingCount() << " expressions queued";
    EXPECT_EQ(main.wrong, "");
    EXPECT_EQ(single.wrong, "");
    EXPECT_GT(main.results + single.results, 0);
    // The menus and the previews were exercised, not only asked for.
    EXPECT_GT(menusOpened_, 0);
    EXPECT_GT(menuCommands_, 0);
    EXPECT_GT(tips_[0]->shownTexts.size() + tips_[1]->shownTexts.size(), 0u);
}

}  // namespace
}  // namespace tq
