// Every slot of every structure reached as a person reaches it, through the
// real window: the arrow keys visit the empty slots in reading order both
// ways and a typed digit lands in the slot the caret stands in; a click in
// an empty slot puts the caret in it. Also the keys that select to a row's
// start or end.

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/CommandTable.h"
#include "formula/document/ArchiveClasses.h"
#include "formula/window/ShownWindow.h"
#include "formula/window/WindowFixture.h"
#include "formula/window_ui/CFormulaWnd.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

// Where a node stands in its formula: (row, element) from the root down.
using NodePath = std::vector<std::pair<std::int32_t, std::int32_t>>;

NodePath PathOf(const CFormulaNode* node) {
    NodePath path;
    for (; node && node->GetParent(); node = node->GetParent()) {
        const CFormulaNode* parent = node->GetParent();
        NodeRow* row = nullptr;
        const std::int32_t at = parent->GetRows().IndexOf(node, &row);
        std::int32_t r = 0;
        while (r < parent->GetRows().GetCount() && parent->GetRows().GetAt(r) != row)
            ++r;
        path.insert(path.begin(), {r, at});
    }
    return path;
}

const CFormulaNode* NodeAt(const CFormulaNode* root, const NodePath& path) {
    const CFormulaNode* node = root;
    for (const auto& [r, at] : path) {
        const NodeRow* row = node ? node->GetRows().GetAt(r) : nullptr;
        node = row && at >= 0 && at < row->GetCount() ? row->GetAt(at) : nullptr;
    }
    return node;
}

void CollectSlots(const CFormulaNode& node, std::vector<const CFormulaNode*>& boxes) {
    if (node.IsEmptyPlaceholder())
        boxes.push_back(&node);
    for (std::int32_t r = 0; r < node.GetRows().GetCount(); ++r) {
        const NodeRow& row = *node.GetRows().GetAt(r);
        for (std::int32_t i = 0; i < row.GetCount(); ++i)
            CollectSlots(*row.GetAt(i), boxes);
    }
}

// The structures a person inserts: every structure command of the palettes.
std::vector<WindowCommand> StructureCommands() {
    std::vector<WindowCommand> commands;
    for (const CommandRow& row : CommandTable())
        if (row.palette >= 0 && (row.action.operation == InsertOperation::NodeOfType ||
                                 row.action.operation == InsertOperation::BracketPair))
            commands.push_back(row.command);
    return commands;
}

// A structure's name in a test's: its node class's ("Sum" of
// CSumFormulaNode), or the bracket pair's with its kind.
std::string StructureLabel(WindowCommand command) {
    const InsertAction action = *FindInsertAction(command);
    if (action.operation == InsertOperation::BracketPair)
        return "BracketPair" + std::to_string(action.argument);
    const ArchiveClassInfo* info =
        ArchiveClassOfNode(static_cast<FormulaNodeType>(action.argument));
    if (!info)
        return std::to_string(static_cast<int>(command));
    std::string_view name = info->name;
    if (name.starts_with('C'))
        name.remove_prefix(1);
    if (name.ends_with("FormulaNode"))
        name.remove_suffix(std::string_view("FormulaNode").size());
    return std::string(name);
}

class StructureSlotsTest : public ::testing::TestWithParam<WindowCommand> {
protected:
    // A new window holding only the structure, inserted into its empty
    // formula; its empty slots by where they stand, in reading order.
    void Insert() {
        window_ = std::make_unique<CFormulaWnd>(nullptr, CalcServiceRef::Worker::kNone);
        ASSERT_NO_FATAL_FAILURE(test::ShowWithOneEmptyFormula(*window_));
        window_->RunCommand(GetParam());
        std::vector<const CFormulaNode*> boxes;
        CollectSlots(*Root(), boxes);
        // The part of the structure a box lies in: the box, or what holds it
        // in a row of the structure (a sum's lower limit "i=1" as one).
        const auto part = [&](const CFormulaNode* box) {
            const CFormulaNode* top = Root()->GetRows().GetAt(0)->GetAt(0);
            while (box->GetParent() && box->GetParent() != top && box->GetParent()->GetParent())
                box = box->GetParent();
            return box->GetSubtreeRect().RoundedPixels();
        };
        // Columns of parts one above another (a sum's limits, a fraction's
        // numerator and denominator), left to right; each top to bottom.
        std::stable_sort(boxes.begin(), boxes.end(), [](const auto* a, const auto* b) {
            return a->GetSubtreeRect().left < b->GetSubtreeRect().left;
        });
        std::vector<std::vector<const CFormulaNode*>> columns;
        std::int32_t columnRight = 0;
        for (const CFormulaNode* box : boxes) {
            const NodeRect rect = part(box);
            if (columns.empty() || rect.left >= columnRight) {
                columns.emplace_back();
                columnRight = rect.right;
            }
            columns.back().push_back(box);
            columnRight = std::max(columnRight, rect.right);
        }
        slots_.clear();
        for (auto& column : columns) {
            std::stable_sort(column.begin(), column.end(), [&](const auto* a, const auto* b) {
                return part(a).top < part(b).top;
            });
            for (const CFormulaNode* slot : column)
                slots_.push_back(PathOf(slot));
        }
    }
    const CFormulaNode* Root() { return window_->GetState().GetFormula(0)->GetRoot(); }
    // The slot the caret stands in (before or after its box); -1 elsewhere.
    std::int32_t CaretSlot() {
        const CaretStop* stop = window_->GetState().GetCaret().GetCurrentStop();
        if (!stop || !stop->GetNode()->IsEmptyPlaceholder())
            return -1;
        const NodePath path = PathOf(stop->GetNode());
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i] == path)
                return static_cast<std::int32_t>(i);
        return -1;
    }
    const CaretStop* Current() { return window_->GetState().GetCaret().GetCurrentStop(); }
    // The slots in the order the key visits them from the formula's far end.
    std::vector<std::int32_t> Walk(Qt::Key key) {
        QTest::keyClick(window_.get(), key == Qt::Key_Right ? Qt::Key_Home : Qt::Key_End,
                        Qt::ControlModifier);
        std::vector<std::int32_t> visited;
        for (int step = 0; step < 60; ++step) {
            const std::int32_t slot = CaretSlot();
            if (slot >= 0 && (visited.empty() || visited.back() != slot))
                visited.push_back(slot);
            const CaretStop* before = Current();
            QTest::keyClick(window_.get(), key);
            if (Current() == before)
                break;
        }
        return visited;
    }
    // The caret to the slot's first stop the key reaches from the
    // formula's far end.
    bool Reach(Qt::Key key, std::int32_t slot) {
        QTest::keyClick(window_.get(), key == Qt::Key_Right ? Qt::Key_Home : Qt::Key_End,
                        Qt::ControlModifier);
        for (int step = 0; step < 60 && CaretSlot() != slot; ++step)
            QTest::keyClick(window_.get(), key);
        return CaretSlot() == slot;
    }
    // The structure whose part the slot is.
    NodePath ParentOf(std::int32_t slot) const {
        NodePath path = slots_[static_cast<std::size_t>(slot)];
        path.pop_back();
        return path;
    }
    // What the slot holds now.
    std::u16string SlotText(std::int32_t slot) {
        const CFormulaNode* node = NodeAt(Root(), slots_[static_cast<std::size_t>(slot)]);
        return node ? node->GetText() : u"(gone)";
    }

    test::FormulaServices services_;
    std::unique_ptr<CFormulaWnd> window_;
    std::vector<NodePath> slots_;
};

TEST_P(StructureSlotsTest, ArrowsVisitEverySlotInReadingOrderAndADigitLandsInIt) {
    ASSERT_NO_FATAL_FAILURE(Insert());
    ASSERT_FALSE(slots_.empty());
    std::vector<std::int32_t> order(slots_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::int32_t>(i);
    EXPECT_EQ(Walk(Qt::Key_Right), order) << "Right";
    EXPECT_EQ(Walk(Qt::Key_Left), std::vector<std::int32_t>(order.rbegin(), order.rend()))
        << "Left";

    // Each slot, reached with the key, takes what is typed there; and one
    // key from the edge of a slot goes into the next part of the same
    // structure (Left from a radicand's start into the degree, Right from
    // the degree's end into the radicand).
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left}) {
        const bool right = key == Qt::Key_Right;
        for (std::int32_t slot = 0; slot < static_cast<std::int32_t>(slots_.size()); ++slot) {
            SCOPED_TRACE(testing::Message() << (right ? "Right" : "Left") << " to slot " << slot);
            ASSERT_NO_FATAL_FAILURE(Insert());
            ASSERT_TRUE(Reach(key, slot));
            QTest::keyClicks(window_.get(), "7");
            EXPECT_EQ(SlotText(slot), u"7");

            const std::int32_t next = right ? slot + 1 : slot - 1;
            if (next < 0 || next >= static_cast<std::int32_t>(slots_.size()) ||
                ParentOf(slot) != ParentOf(next))
                continue;
            ASSERT_NO_FATAL_FAILURE(Insert());
            ASSERT_TRUE(Reach(key, slot));
            // The slot's far edge: after its box going right, before it left.
            const std::int32_t edge = right ? CARET_AFTER : CARET_BEFORE;
            for (int step = 0; step < 4 && Current()->GetKind() != edge; ++step)
                QTest::keyClick(window_.get(), key);
            ASSERT_EQ(CaretSlot(), slot);
            QTest::keyClick(window_.get(), key);
            QTest::keyClicks(window_.get(), "7");
            EXPECT_EQ(SlotText(next), u"7") << "one key on from the slot's edge";
        }
    }
}

TEST_P(StructureSlotsTest, AClickInAnEmptySlotPutsTheCaretInIt) {
    ASSERT_NO_FATAL_FAILURE(Insert());
    const std::size_t count = slots_.size();
    for (std::size_t slot = 0; slot < count; ++slot) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        ASSERT_NO_FATAL_FAILURE(Insert());
        const NodeRect box = NodeAt(Root(), slots_[slot])->GetSubtreeRect().RoundedPixels();
        QTest::mouseClick(window_.get(), Qt::LeftButton, {},
                          QPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2));
        EXPECT_EQ(CaretSlot(), static_cast<std::int32_t>(slot));
        QTest::keyClicks(window_.get(), "7");
        EXPECT_EQ(SlotText(static_cast<std::int32_t>(slot)), u"7");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStructure, StructureSlotsTest,
                         ::testing::ValuesIn(StructureCommands()),
                         [](const testing::TestParamInfo<WindowCommand>& info) {
                             return test::RowName(info.index,
                                                  std::string_view(StructureLabel(info.param)));
                         });

// The caret after typing, the keys, what is left.
struct RowSelectionCase {
    const char* typed;
    std::vector<QKeyCombination> keys;
    std::u16string left;
    const char* what;
};

const RowSelectionCase kRowSelectionCases[] = {
    {"co",
     {Qt::Key_Home, Qt::ShiftModifier | Qt::Key_End, Qt::Key_Delete},
     u" ",
     "Home ShiftEnd Delete"},
    {"co", {Qt::ShiftModifier | Qt::Key_Home, Qt::Key_Delete}, u" ", "ShiftHome Delete"},
    {"abc",
     {Qt::Key_Left, Qt::Key_Left, Qt::ShiftModifier | Qt::Key_End, Qt::Key_Delete},
     u"a",
     "Left Left ShiftEnd Delete"},
    {"abc",
     {Qt::Key_Left, Qt::ShiftModifier | Qt::Key_Home, Qt::Key_Backspace},
     u"c",
     "Left ShiftHome Backspace"},
    {"abc",
     {Qt::Key_Left, Qt::ShiftModifier | Qt::Key_End, Qt::ShiftModifier | Qt::Key_End,
      Qt::Key_Delete},
     u"ab",
     "Left ShiftEnd ShiftEnd Delete"},
};

class RowSelectionKeysTest : public ::testing::TestWithParam<std::size_t> {
protected:
    test::FormulaServices services_;
};

TEST_P(RowSelectionKeysTest, ShiftWithHomeOrEndSelectsToTheEndOfTheTextAndDeleteTakesIt) {
    const RowSelectionCase& c = kRowSelectionCases[GetParam()];
    CFormulaWnd window(nullptr, CalcServiceRef::Worker::kNone);
    ASSERT_NO_FATAL_FAILURE(test::ShowWithOneEmptyFormula(window));
    QTest::keyClicks(&window, c.typed);
    for (const QKeyCombination key : c.keys)
        QTest::keyClick(&window, key.key(), key.keyboardModifiers());
    EXPECT_EQ(test::FormulaTexts(window.GetState()).front(), c.left);
}

INSTANTIATE_TEST_SUITE_P(Keys, RowSelectionKeysTest, test::Rows(kRowSelectionCases),
                         test::RowNames(kRowSelectionCases, [](const RowSelectionCase& c) {
                             return std::string(c.typed) + " " + c.what;
                         }));

}  // namespace
}  // namespace tq
