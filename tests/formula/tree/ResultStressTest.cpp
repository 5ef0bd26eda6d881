// Result nodes under a storm from the GUI thread while the engine's worker
// evaluates long sums and an integral: relayouts on the worker's messages
// (stored results and mere notices), typing into the left sides, option and
// display-unit changes, results added and changed, undo and redo, and the
// variable and unit the equations read defined, changed and removed. The
// steps are drawn from a seeded generator. Afterwards every result shows a
// value or an error; no relayout returns with a lock held; every wait is on
// a posted message and bounded, so that a deadlock fails instead of hanging.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "EngineLocks.h"
#include "ResultFixture.h"
#include "engine/EngineMessages.h"
#include "formula/nodes/edit/TextTyping.h"
#include "numbers/CoeffMeasure.h"
#include "platform/CriticalSection.h"

namespace tq::test {
namespace {

constexpr int kSteps = 2000;
// After this many steps the storm waits for the worker to post something,
// so that it evaluates while the steps go on and is never only starved.
constexpr int kSettleEvery = 40;
// A safety net against a hung test, never a synchronisation.
constexpr std::chrono::seconds kLimit{120};

const std::int32_t kResultTypes[] = {RESULT_TYPE_REAL, RESULT_TYPE_INTEGER, RESULT_TYPE_RATIONAL,
                                     RESULT_TYPE_COMPLEX, RESULT_TYPE_AUTO};

class ResultStressTest : public ResultFixture {
protected:
    ResultStressTest() {
        definitions_ = std::make_unique<CFormulaTree>(&host_, false);
        definitions_->CreateRoot(NODE_TYPE_ROOT);
        host_.formulas[definitions_->GetKey()] = definitions_.get();
        // Above the equations, so that they see its names.
        host_.positions[definitions_->GetKey()] = 0;
        host_.engine->AnnounceFormulas({definitions_->GetKey(), tree_->GetKey()});
    }
    ~ResultStressTest() override {
        host_.caret.SetCurrentStop(nullptr);
        host_.formulas.erase(definitions_->GetKey());
        definitions_.reset();
    }

    // A row of the definitions formula from blank-separated tokens: + - *
    // are operators, anything else an editable text.
    void FillDefinition(NodeRow& row, std::u16string_view tokens, std::int32_t level) {
        std::size_t at = 0;
        while (at < tokens.size()) {
            const std::size_t end = std::min(tokens.find(u' ', at), tokens.size());
            const std::u16string token(tokens.substr(at, end - at));
            FormulaNodeType type = NODE_TYPE_EDIT_STRING;
            if (token == u"+")
                type = NODE_TYPE_PLUS;
            else if (token == u"*")
                type = NODE_TYPE_MULTIPLICATION;
            std::unique_ptr<CFormulaNode> node =
                definitions_->CreateNode(row.GetOwner(), type, level);
            if (type == NODE_TYPE_EDIT_STRING)
                node->SetText(token);
            row.Append(std::move(node));
            at = end + 1;
        }
    }
    // The definitions formula made anew: the variable a and the unit furlong,
    // each present or not and with one of its bodies, then calculated as
    // the window does after an edit. Definitions that go are withdrawn.
    void Redefine(std::mt19937& random) {
        static constexpr std::u16string_view kVariableBodies[] = {u"2", u"3 * 7", u"zz"};
        static constexpr std::u16string_view kUnitBodies[] = {u"201", u"3 * 67"};
        NodeRow& row = *definitions_->GetRoot()->GetRows().GetAt(0);
        row.DeleteAll();
        auto add = [&](FormulaNodeType type, std::u16string_view name, std::u16string_view body) {
            std::unique_ptr<CFormulaNode> node = definitions_->CreateNode(row.GetOwner(), type, 0);
            FillDefinition(*node->GetRows().GetAt(0), name, node->GetChildSizeLevel(0));
            FillDefinition(*node->GetRows().GetAt(1), body, node->GetChildSizeLevel(1));
            row.Append(std::move(node));
        };
        if (Roll(random, 4) != 0)
            add(NODE_TYPE_ASSIGNMENT, u"a", kVariableBodies[Roll(random, 3)]);
        if (Roll(random, 4) != 0)
            add(NODE_TYPE_MEASURE, u"furlong", kUnitBodies[Roll(random, 2)]);
        if (row.GetCount() == 0)
            row.Append(definitions_->CreateNode(row.GetOwner(), NODE_TYPE_EDIT_STRING, 0));
        definitions_->Relayout(RelayoutReason::Calculate);
    }

    static std::size_t Roll(std::mt19937& random, std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    }

    // Two equations in one formula: a long sum plus a, and an integral of a
    // times furlong, each with a result of every kind.
    void BuildEquations() {
        MainRow().DeleteAll();
        CEquationFormulaNode* sum = AddEquation(MainRow(), u"");
        NodeRow& sumLeft = *sum->GetRows().GetAt(0);
        AddBigOperator(sumLeft, NODE_TYPE_SUM, u"n", u"1", u"3000", u"n");
        Fill(sumLeft, u"+ a");
        CEquationFormulaNode* integral = AddEquation(MainRow(), u"");
        NodeRow& integralLeft = *integral->GetRows().GetAt(0);
        AddWithArguments(integralLeft, NODE_TYPE_INTEGRAL, {u"0", u"1", u"t * t + a", u"t"},
                         integral->GetChildSizeLevel(0));
        Fill(integralLeft, u"* furlong");
        for (CEquationFormulaNode* equation : {sum, integral}) {
            auto list = tree_->CreateNode(equation, NODE_TYPE_RESULTS_UNIFICATION, 0);
            for (std::int32_t type : kResultTypes)
                static_cast<CResultsUnificationFormulaNode&>(*list).AppendNumberNode(type);
            equation->GetResultsRow()->Append(std::move(list));
        }
        Relayout();
    }

    std::vector<CEquationFormulaNode*> Equations() const {
        std::vector<CEquationFormulaNode*> found;
        CollectEquations(*Root(), found);
        return found;
    }
    static void CollectEquations(CFormulaNode& node, std::vector<CEquationFormulaNode*>& found) {
        if (node.GetType() == NODE_TYPE_EQUATION)
            found.push_back(static_cast<CEquationFormulaNode*>(&node));
        for (const auto& row : node.GetRows())
            for (std::int32_t i = 0; i < row->GetCount(); ++i)
                CollectEquations(*row->GetAt(i), found);
    }
    std::vector<CNumberTypeFormulaNode*> Results() const {
        std::vector<CNumberTypeFormulaNode*> found;
        for (CEquationFormulaNode* equation : Equations())
            for (std::int32_t i = 0; CNumberTypeFormulaNode* result = equation->GetResult(i); ++i)
                found.push_back(result);
        return found;
    }
    template <typename T>
    T* Pick(std::mt19937& random, const std::vector<T*>& from) {
        return from.empty() ? nullptr : from[Roll(random, from.size())];
    }

    // Whether another thread can take the window's lock and the engine's
    // table lock. The worker holds the table lock only for short stretches,
    // so the other thread tries until it has had each once; a lock the GUI
    // thread kept would make it give up at the limit.
    void ExpectLocksFree(const char* where) {
        std::atomic<int> taken{0};
        std::thread other([&] {
            const auto deadline = std::chrono::steady_clock::now() + kLimit;
            for (CriticalSection* lock : {&host_.lock, &TableLockOf(*host_.engine)}) {
                for (;;) {
                    CriticalSectionTryGuard guard(*lock);
                    if (guard.Owns()) {
                        ++taken;
                        break;
                    }
                    if (std::chrono::steady_clock::now() > deadline)
                        return;
                    std::this_thread::yield();
                }
            }
        });
        other.join();
        EXPECT_EQ(taken.load(), 2) << "a lock is still held " << where;
    }

    // What the window does with the messages posted so far: a formula asked
    // to calculate again is calculated; a formula with news is laid out,
    // for a stored result when one was stored; the calculating frame
    // follows the started and finished notices. Returns how many came.
    std::size_t Pump() {
        const std::vector<WindowMessage> messages = host_.messages.Take();
        bool news = false;
        bool stored = false;
        for (const WindowMessage& m : messages) {
            if (static_cast<std::int32_t>(m.wParam) != tree_->GetKey())
                continue;
            if (m.id == WM_FORMULA_RESULT) {
                news = true;
                const FormulaResultNotice notice = DecodeFormulaResult(m.lParam);
                stored = stored || notice.stored;
                if (notice.recalculate)
                    tree_->Calculate();
            } else if (m.id == WM_FORMULA_CALC_STARTED || m.id == WM_FORMULA_CALC_FINISHED) {
                CFormulaNode* node = tree_->FindNode(static_cast<std::int32_t>(m.lParam));
                while (node && node->GetType() != NODE_TYPE_EQUATION)
                    node = node->GetParent();
                if (node)
                    static_cast<CEquationFormulaNode*>(node)->SetCalculating(
                        m.id == WM_FORMULA_CALC_STARTED);
            }
        }
        if (news) {
            tree_->Relayout(stored ? RelayoutReason::StoredResult : RelayoutReason::Layout);
            ExpectLocksFree(stored ? "after the relayout of a stored result"
                                   : "after the relayout of a notice");
        }
        return messages.size();
    }

    // Returns once the worker has posted something since the last pump, or
    // at once when nothing is pending; only the worker posts meanwhile.
    ::testing::AssertionResult AwaitWorker() {
        Pump();
        if (host_.engine->GetPendingCount() == 0)
            return ::testing::AssertionSuccess();
        if (host_.messages.WaitFor([](const WindowMessage&) { return true; },
                                   std::chrono::duration_cast<std::chrono::milliseconds>(kLimit)))
            return ::testing::AssertionSuccess();
        const std::int32_t pending = host_.engine->GetPendingCount();
        CriticalSectionTryGuard idle(EvaluationLockOf(*host_.engine));
        return ::testing::AssertionFailure()
               << "deadlock? the worker posted nothing for " << kLimit.count() << " s with "
               << pending << " pending, " << (idle.Owns() ? "idle" : "still evaluating");
    }

    // Types one character into a text standing directly in a left side
    // (never into a sum's limits, which would lengthen the sum).
    void TypeSomewhere(std::mt19937& random) {
        static constexpr char16_t kCharacters[] = u"ab+1";
        std::vector<CFormulaNode*> texts;
        for (CEquationFormulaNode* equation : Equations()) {
            const NodeRow& left = *equation->GetRows().GetAt(0);
            for (std::int32_t i = 0; i < left.GetCount(); ++i)
                if (left.GetAt(i)->GetType() == NODE_TYPE_EDIT_STRING)
                    texts.push_back(left.GetAt(i));
        }
        CFormulaNode* text = Pick(random, texts);
        if (!text)
            return;
        const auto at = static_cast<std::int32_t>(Roll(random, text->GetText().size() + 1));
        host_.caret.SetCurrentStop(host_.caret.FindStop(text, CARET_IN_TEXT, at));
        if (!host_.caret.GetCurrentStop())
            return;
        const char16_t typed = kCharacters[Roll(random, 4)];
        Run([&](FormulaCaret* caret, CFormulaNode** made, CFormulaNode** old,
                CaretSnapshot* snapshot) {
            return InsertEditStringText(caret, made, old, snapshot, typed);
        });
    }

    void ChangeOption(std::mt19937& random) {
        CNumberTypeFormulaNode* result = Pick(random, Results());
        if (!result)
            return;
        const auto value = static_cast<std::int32_t>(Roll(random, 3));
        switch (Roll(random, 5)) {
            case 0:
                result->SetPrecision(5 + 10 * value);
                break;
            case 1:
                result->SetNotation(value);
                break;
            case 2:
                result->SetAngleMeasure(value);
                break;
            case 3:
                result->SetComplexForm(value % 2);
                break;
            default:
                result->SetFractionType(value % 2);
                break;
        }
    }

    // A display unit of the result's own number type: none, a built-in,
    // the user's (which may be gone) or one nobody defined.
    void ChangeUnit(std::mt19937& random) {
        CNumberTypeFormulaNode* result = Pick(random, Results());
        if (!result)
            return;
        static const char16_t* const kUnits[] = {nullptr, u"m", u"furlong", u"nosuchunit"};
        const char16_t* name = kUnits[Roll(random, std::size(kUnits))];
        const CompoundNumberMeasure measure =
            name ? CompoundNumberMeasure(name, 1) : CompoundNumberMeasure();
        switch (result->GetType()) {
            case NODE_TYPE_REAL_NUMBER_TYPE:
                result->SetUnit(CoeffMeasure<Real>{{}, measure});
                break;
            case NODE_TYPE_INTEGER_NUMBER_TYPE:
                result->SetUnit(CoeffMeasure<Integer>{{}, measure});
                break;
            case NODE_TYPE_RATIONAL_NUMBER_TYPE:
                result->SetUnit(CoeffMeasure<Rational>{{}, measure});
                break;
            case NODE_TYPE_COMPLEX_NUMBER_TYPE:
                result->SetUnit(CoeffMeasure<Complex>{{}, measure});
                break;
            default:
                break;
        }
    }

    // Adds a result (up to eight to an equation) or changes one's kind.
    void AddOrChangeResult(std::mt19937& random) {
        CEquationFormulaNode* equation = Pick(random, Equations());
        if (!equation || !equation->GetResultsList())
            return;
        const std::int32_t type = kResultTypes[Roll(random, std::size(kResultTypes))];
        const std::int32_t count = equation->GetResultsList()->GetElementRow()->GetCount();
        if (count < 8 && Roll(random, 2) == 0)
            equation->AddResult(type);
        else
            equation->ChangeResultType(equation->GetResult(static_cast<std::int32_t>(
                                           Roll(random, static_cast<std::size_t>(count)))),
                                       type);
    }

    std::unique_ptr<CFormulaTree> definitions_;
};

TEST_F(ResultStressTest, EveryResultEndsShownAndNoLockOutlivesARelayout) {
    std::mt19937 random(20261213);
    BuildEquations();
    Redefine(random);
    tree_->Calculate();
    std::map<std::string, int> steps;
    for (int i = 1; i <= kSteps; ++i) {
        const std::size_t roll = Roll(random, 100);
        const char* step = "relayout";
        if (roll < 25) {
            Pump();
        } else if (roll < 40) {
            step = "type";
            TypeSomewhere(random);
            tree_->Calculate();
        } else if (roll < 55) {
            step = "option";
            ChangeOption(random);
        } else if (roll < 65) {
            step = "unit";
            ChangeUnit(random);
            Relayout();
        } else if (roll < 75) {
            step = "define";
            Redefine(random);
        } else if (roll < 82) {
            step = "result";
            AddOrChangeResult(random);
        } else if (roll < 94) {
            step = "undo";
            if (history_.Undo())
                tree_->Calculate();
        } else {
            step = "redo";
            if (history_.Redo())
                tree_->Calculate();
        }
        ++steps[step];
        ExpectLocksFree(step);
        // Only the edits place the caret; it is not kept across steps.
        host_.caret.SetCurrentStop(nullptr);
        if (i % kSettleEvery == 0) {
            ASSERT_TRUE(AwaitWorker()) << "after step " << i;
        }
        if (HasFatalFailure())
            return;
    }
    for (const char* name : {"relayout", "type", "option", "unit", "define", "result", "undo"})
        EXPECT_GT(steps[name], 40) << name;

    // The window's last calculation; then until the worker is quiet and
    // every message has been handled.
    tree_->Calculate();
    for (;;) {
        ASSERT_TRUE(AwaitWorker());
        if (host_.engine->GetPendingCount() == 0 && Pump() == 0)
            break;
    }
    ShowStored();
    ExpectLocksFree("after the last relayout");

    const std::vector<CNumberTypeFormulaNode*> results = Results();
    ASSERT_GE(results.size(), 10u);
    for (const CNumberTypeFormulaNode* result : results) {
        SCOPED_TRACE(result->GetNodeId());
        ASSERT_TRUE(Finished(*result));
        const std::u16string shown = Shown(*result);
        EXPECT_NE(shown, u"");
        EXPECT_NE(shown, u"~");
        EXPECT_NE(shown, u"...");
        if (result->GetType() == NODE_TYPE_AUTO_ADVANCE)
            continue;
        ParserExpression record;
        ASSERT_TRUE(host_.engine->GetResult({tree_->GetKey(), result->GetNodeId()}, record));
        if (record.IsFailed()) {
            ASSERT_NE(Display(*result), nullptr);
            EXPECT_EQ(Display(*result)->GetText(), MessageOf(record.GetError()));
        }
    }
}

}  // namespace
}  // namespace tq::test
