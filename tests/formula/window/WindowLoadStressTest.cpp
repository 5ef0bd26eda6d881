// The two formula windows under load, as ThreadSanitizer runs them (label
// tsan): while the engine's worker evaluates sums and a product over
// hundreds of thousands of terms, the GUI thread types, moves, deletes, undoes and redoes, scrolls,
// resizes, copies and pastes in the main window and the single-formula window, and saves, opens and
// makes new documents in the main one, in steps drawn from a seeded generator; the worker's notices
// are handled between the steps. At the end, once the worker has stored every visible result, each
// result shows a value or an error, and "~" only while its formula waits unseen. Every wait is on
// the windows' state and bounded, so that a deadlock fails the test instead of hanging it.

#include <gtest/gtest.h>

#include <QApplication>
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
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "formula/window/CFormulaWnd.h"
#include "formula/window/CSingleFormulaWnd.h"
#include "formula/window/WindowDocument.h"
#include "platform/AtomicFile.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

constexpr int kSteps = 400;
// A safety net against a hung worker, never a synchronisation.
constexpr int kLimitMs = 60000;

// What the user types between the commands: numbers, operators (structures
// by the key map), names the engine knows and does not, and the equals sign.
const char* const kTyped[] = {"1", "27", "+", "-", "*", "/", "^", "x", "pi", "(", ")", "=", "3.5"};

const Qt::Key kMoves[] = {Qt::Key_Left,   Qt::Key_Right,  Qt::Key_Up,        Qt::Key_Down,
                          Qt::Key_Home,   Qt::Key_End,    Qt::Key_PageUp,    Qt::Key_PageDown,
                          Qt::Key_Return, Qt::Key_Escape, Qt::Key_Backspace, Qt::Key_Delete};

class WindowLoadStressTest : public ::testing::Test {
protected:
    WindowLoadStressTest() {
        document_.NewDocument();
        main_.resize(400, 300);
        main_.show();
        main_.ShowDocument();
        single_.LoadSingleFormula(std::nullopt);
        single_.resize(300, 80);
        single_.show();
    }

    // A formula of one big operator whose parts (variable, start, upper
    // bound, body) are texts, as text conversion makes them.
    std::unique_ptr<CFormulaTree> BigOperator(FormulaNodeType type,
                                              std::initializer_list<std::u16string_view> parts) {
        FormulaWindowState& state = main_.GetState();
        auto tree = std::make_unique<CFormulaTree>(&state, false);
        CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
        NodeRow& row = *root->GetRows().GetAt(0);
        row.DeleteAll();
        std::unique_ptr<CFormulaNode> made = tree->CreateNode(root, type, 0);
        made->AddDefaultParts();
        std::int32_t argument = 0;
        for (std::u16string_view part : parts) {
            auto text = tree->CreateNode(made.get(), NODE_TYPE_EDIT_STRING,
                                         made->GetChildSizeLevel(argument));
            text->SetText(part);
            made->InsertIntoRow(argument++, std::move(text));
        }
        row.Append(std::move(made));
        return tree;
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
        if (kind < 30) {
            QTest::keyClicks(&window, kTyped[roll(std::size(kTyped))]);
        } else if (kind < 50) {
            QTest::keyClick(&window, kMoves[roll(std::size(kMoves))],
                            roll(5) == 0 ? Qt::ShiftModifier : Qt::NoModifier);
        } else if (kind < 60) {
            QTest::keyClick(&window, roll(3) == 0 ? Qt::Key_Y : Qt::Key_Z, Qt::ControlModifier);
        } else if (kind < 65) {
            const QPoint at(window.width() / 2, window.height() / 2);
            QWheelEvent wheel(at, window.mapToGlobal(at), QPoint(), QPoint(0, roll(2) ? 240 : -240),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&window, &wheel);
        } else if (kind < 78) {
            // Copy the main window's selection, or all of it, and paste it
            // at the end of either window: the long sums travel.
            if (roll(2))
                QTest::keyClick(&main_, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(&main_, Qt::Key_C, Qt::ControlModifier);
            QTest::keyClick(&window, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
        } else if (kind < 84) {
            std::u16string path = path_;
            document_.SaveDocument(path);
            main_.ShowDocument();
        } else if (kind < 90) {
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
        } else if (kind < 93) {
            main_.resize(200 + roll(400), 100 + roll(300));
        } else {
            QTest::keyClick(&window, Qt::Key_Home, Qt::ControlModifier);
        }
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
        holder->GetRows().GetAt(0)->GetAt(0)->ToText(&text, &index);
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

    // The worker finishes what the windows show, and they show it.
    Count main;
    Count single;
    const bool settled = QTest::qWaitFor(
        [&] {
            main = Check(main_);
            single = Check(single_);
            return main.waiting == 0 && single.waiting == 0;
        },
        kLimitMs);
    EXPECT_TRUE(settled) << main.waiting << " + " << single.waiting << " results still wait";
    EXPECT_EQ(main.wrong, "");
    EXPECT_EQ(single.wrong, "");
    EXPECT_GT(main.results + single.results, 0);
}

}  // namespace
}  // namespace tq
