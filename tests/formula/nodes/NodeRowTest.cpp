/*
 * Checks how a row of formula nodes measures, adopts, finds, copies and unwraps its elements, and
 * how a node's list of rows stores them. A helper builds an owner with one row of leaves whose
 * boxes the test chooses, and the tests call rows and lists directly on a fake tree. Geometry runs
 * as a table: baselines are aligned first and the measures read afterwards. Rows own their
 * elements, so a test that moves a node in takes a raw pointer or an id beforehand to recognise it
 * later, and a refused node comes back as the result of the call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "formula/FormulaFakes.h"
#include "formula/nodes/NodeRow.h"
#include "formula/tree/SubtreeWalks.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using test::FakeHost;
using test::FakeTree;
using test::TestNode;

class NodeRowTest : public ::testing::Test {
protected:
    // A row owner holding leaves with the given widths, heights and baselines.
    TestNode* Owner(const std::vector<std::vector<std::int32_t>>& boxes) {
        // Replacing owner_ destroys the owner of an earlier call with its rows and leaves, so
        // pointers from that call end here. Each inner vector must hold three values, since they
        // are read by index without a check.
        owner_ = tree_.Make(NODE_TYPE_SYMBOL, 1);
        for (const auto& box : boxes) {
            auto leaf = tree_.Make();
            leaf->SetBox(box[0], box[1], box[2]);
            owner_->Row(0)->Append(std::move(leaf));
        }
        return owner_.get();
    }

    // Declared in order of dependence: the host is built on the services and the tree on the host.
    // Destruction runs backwards, so the owner goes while the tree that made it still exists.
    test::FormulaServices services_;
    FakeHost host_{services_};
    FakeTree tree_{host_, 7};
    std::unique_ptr<TestNode> owner_;
};

struct GeometryCase {
    const char* what;
    std::vector<std::vector<std::int32_t>> boxes;  // width, height, baseline
    std::int32_t width;
    std::int32_t maxBaseline;
    std::vector<std::int32_t> shifts;
    std::int32_t alignedHeight;
};
// Neighbours stand 3 apart: 10 + 20 + 30 + 2 * 3 = 66. A shift is the greatest baseline less the
// element's own, 9 - 4 = 5, and the aligned height is the greatest sum of shift and height, 5 + 5
// = 10. The greatest baseline starts from 0: with -3 and -1 it stays 0, the shifts are 3 and 1,
// and the height is 3 + 10 = 13.
const GeometryCase kGeometryCases[] = {
    {"three widths", {{10, 5, 4}, {20, 5, 9}, {30, 5, 6}}, 66, 9, {5, 0, 3}, 10},
    {"short beside tall", {{4, 10, 5}, {4, 30, 20}}, 11, 20, {15, 0}, 30},
    {"negative baselines", {{4, 10, -3}, {4, 10, -1}}, 11, 0, {3, 1}, 13},
    {"empty row", {}, 0, 0, {}, 0},
};

class RowGeometryTest : public NodeRowTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(RowGeometryTest, GeometryOfARow) {
    const GeometryCase& c = kGeometryCases[GetParam()];
    NodeRow& row = *Owner(c.boxes)->Row(0);
    // Has to come before the reads below: it gives the leaves their vertical shifts, which Owner
    // leaves unset.
    row.AlignBaselines();
    EXPECT_EQ(row.GetWidth(), Px(c.width)) << c.what;
    EXPECT_EQ(row.GetMaxBaseline(), Px(c.maxBaseline)) << c.what;
    std::vector<LayoutUnit> shifts;
    for (std::int32_t i = 0; i < row.GetCount(); ++i)
        shifts.push_back(row.GetAt(i)->GetVerticalShift());
    std::vector<LayoutUnit> expected;
    for (std::int32_t shift : c.shifts)
        expected.push_back(Px(shift));
    EXPECT_EQ(shifts, expected) << c.what;
    EXPECT_EQ(row.GetAlignedHeight(), Px(c.alignedHeight)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Boxes, RowGeometryTest, test::Rows(kGeometryCases),
                         test::RowNames(kGeometryCases,
                                        [](const GeometryCase& c) { return std::string(c.what); }));

TEST_F(NodeRowTest, PuttingANodeIntoARowAdoptsIt) {
    TestNode* owner = Owner({{1, 1, 0}, {1, 1, 0}});
    // With one leaf in the new row, the flat indices are 0 and 1 in the first row and 2 in the
    // second before anything is inserted.
    NodeRow* second = owner->GetRows().AddRow(owner);
    second->Append(tree_.Make());
    UpdateChildIndices(*owner);
    CFormulaNode* oldFirst = owner->Row(0)->GetAt(0);

    auto fresh = tree_.Make();
    CFormulaNode* inserted = fresh.get();
    // A null result means the row took the node; a refused one would come back here.
    EXPECT_EQ(owner->Row(0)->InsertAt(std::move(fresh), 0), nullptr);
    EXPECT_EQ(inserted->GetParent(), owner);
    EXPECT_EQ(inserted->GetParentId(), owner->GetNodeId());
    EXPECT_EQ(inserted->GetTree(), &tree_);
    EXPECT_EQ(inserted->GetIndexInParent(), 0);
    // The new node and its old neighbour both carry index 0 now, because an insertion numbers only
    // the node it puts in.
    EXPECT_EQ(oldFirst->GetIndexInParent(), 0) << "siblings wait for the next relayout";
    // Counted from the rows as they stand: the first row has three elements now, so the second
    // starts at 3, not at the 2 of before.
    EXPECT_EQ(owner->GetRows().GetFlatIndex(second->GetAt(0)), 3);

    // Appended to the second row, the flat index counts the first row too.
    auto last = tree_.Make();
    CFormulaNode* appended = last.get();
    second->Append(std::move(last));
    // Three elements in the first row plus position 1 in the second make 4.
    EXPECT_EQ(appended->GetIndexInParent(), 4);
}

// A node's first rows stand in its row list itself and the rest on the
// heap: every count and every deletion keeps the rows, and their order.
TEST_F(NodeRowTest, ARowListKeepsItsRowsInOrderWhereverItHoldsThem) {
    // Counts up to 5 cover lists that fit into the list object and lists that do not, and every
    // position is deleted once for each count.
    for (std::int32_t count = 1; count <= 5; ++count) {
        for (std::int32_t deleted = 0; deleted < count; ++deleted) {
            auto owner = tree_.Make(NODE_TYPE_SYMBOL, 0);
            NodeRowList& rows = owner->GetRows();
            std::vector<NodeRow*> made;
            for (std::int32_t i = 0; i < count; ++i)
                made.push_back(rows.AddRow(owner.get()));
            std::vector<NodeRow*> seen;
            for (const auto& row : rows)
                seen.push_back(row.get());
            // Compares addresses: a pointer AddRow returned must stay good while later rows are
            // added, also when the list outgrows its own storage.
            EXPECT_EQ(seen, made) << count << " rows";

            rows.DeleteRow(deleted);
            // The plain vector goes through the same deletion and serves as the expected order.
            made.erase(made.begin() + deleted);
            ASSERT_EQ(rows.GetCount(), count - 1) << count << " rows, " << deleted << " deleted";
            for (std::int32_t i = 0; i < count - 1; ++i)
                EXPECT_EQ(rows.GetAt(i), made[static_cast<std::size_t>(i)])
                    << count << " rows, " << deleted << " deleted";
            // One past the new end: the place the last row left must read as null, not as a stale
            // pointer.
            EXPECT_EQ(rows.GetAt(count - 1), nullptr);

            // An emptied list must be usable again, with the next row at index 0, whichever
            // storage it had grown into.
            rows.DeleteAll();
            EXPECT_EQ(rows.GetCount(), 0);
            EXPECT_EQ(rows.begin(), rows.end());
            NodeRow* again = rows.AddRow(owner.get());
            EXPECT_EQ(rows.GetAt(0), again);
            EXPECT_EQ(again->GetOwner(), owner.get());
        }
    }
}

// A node of one or two rows, nearly every node a document holds, takes
// nothing from the allocator for their list: the rows stand in the list.
TEST_F(NodeRowTest, OneOrTwoRowsStandInTheListItself) {
    for (std::int32_t count = 1; count <= 3; ++count) {
        auto owner = tree_.Make(NODE_TYPE_SYMBOL, 0);
        NodeRowList& rows = owner->GetRows();
        for (std::int32_t i = 0; i < count; ++i)
            rows.AddRow(owner.get());
        // Compared as integers, since C++ specifies no order for pointers into unrelated objects.
        const auto list = reinterpret_cast<std::uintptr_t>(&rows);
        const auto held = reinterpret_cast<std::uintptr_t>(rows.begin());
        // begin() lies within the bytes of the list object for one and two rows, and outside them
        // for three.
        EXPECT_EQ(held >= list && held < list + sizeof(NodeRowList), count <= 2)
            << count << " rows";
    }
}

TEST_F(NodeRowTest, OutOfRangeIndicesChangeNothing) {
    TestNode* owner = Owner({{1, 1, 0}, {1, 1, 0}});
    NodeRow& row = *owner->Row(0);
    // Before the start, one past the last of two elements, and further beyond.
    for (std::int32_t index : {-1, 2, 5}) {
        auto node = tree_.Make();
        CFormulaNode* given = node.get();
        // The node is moved into the call either way, so on a bad index it has to come back as the
        // result to survive.
        auto back = row.ReplaceAt(index, std::move(node));
        EXPECT_EQ(back.get(), given) << index;
        EXPECT_EQ(given->GetParent(), nullptr) << "not adopted";
        EXPECT_EQ(row.GetAt(index), nullptr);
        EXPECT_EQ(row.RemoveAt(index), nullptr);
    }
    auto node = tree_.Make();
    // Position 3 in a row of two would leave a gap, so the node is handed back and the count stays
    // at 2.
    EXPECT_NE(row.InsertAt(std::move(node), 3), nullptr);
    EXPECT_EQ(row.GetCount(), 2);
    EXPECT_EQ(owner->GetRows().GetAt(1), nullptr);
}

TEST_F(NodeRowTest, FindsRowsOfDeepNodes) {
    TestNode* owner = Owner({{1, 1, 0}});
    auto middle = tree_.Make(NODE_TYPE_SYMBOL, 2);
    auto deep = tree_.Make();
    // The id and the row pointer are taken before the moves below leave deep and middle empty.
    const std::int32_t deepId = deep->GetNodeId();
    NodeRow* deepRow = middle->Row(1);
    deepRow->Append(tree_.Make());
    deepRow->Append(std::move(deep));
    owner->Row(0)->Append(std::move(middle));

    NodeRow* found = nullptr;
    // The search descends from the owner's row into the rows of middle and names the row that
    // directly holds the node; the index is the position in that row.
    EXPECT_EQ(owner->GetRows().FindRowOfId(deepId), deepRow);
    EXPECT_EQ(owner->GetRows().IndexOfId(deepId, &found), 1);
    EXPECT_EQ(found, deepRow);
    EXPECT_EQ(owner->GetRows().FindRowOfId(999), nullptr);
    EXPECT_EQ(owner->GetRows().IndexOfId(999, &found), -1);
    // found still pointed at the deep row from the search before, so null shows that a miss clears
    // it.
    EXPECT_EQ(found, nullptr);
}

TEST_F(NodeRowTest, CloneOfARowIsResizable) {
    TestNode* owner = Owner({{1, 1, 0}});
    // Locked on the original to show that a clone does not take the flag over.
    owner->Row(0)->resizable = 0;
    auto copy = owner->Row(0)->Clone();
    EXPECT_EQ(copy->resizable, 1);
    ASSERT_EQ(copy->GetCount(), 1);
    // The copied element keeps the id of its original and names the same owner as parent, though
    // the owner does not hold the copied row.
    EXPECT_EQ(copy->GetAt(0)->GetNodeId(), owner->Row(0)->GetAt(0)->GetNodeId());
    EXPECT_EQ(copy->GetAt(0)->GetParent(), owner);
    EXPECT_EQ(owner->Row(0)->mayEmpty, 1);
}

// A bracket pair around the nodes, as the flat-then-nested form holds it.
std::unique_ptr<TestNode> Group(FakeTree& tree, std::vector<std::unique_ptr<TestNode>> inner) {
    // The close bracket is the last element in the open bracket's row, so an empty pair is an open
    // bracket holding the close bracket alone.
    auto open = tree.Make(NODE_TYPE_OPEN_BRACE, 1);
    for (auto& node : inner)
        open->Row(0)->Append(std::move(node));
    open->Row(0)->Append(tree.Make(NODE_TYPE_CLOSE_BRACE, 1));
    return open;
}

// Lists the row's own elements without what they hold: a whole group counts as one open bracket.
std::vector<FormulaNodeType> Types(const NodeRow& row) {
    std::vector<FormulaNodeType> types;
    for (std::int32_t i = 0; i < row.GetCount(); ++i)
        types.push_back(row.GetAt(i)->GetType());
    return types;
}

TEST_F(NodeRowTest, RedundantBracesAreUnwrapped) {
    constexpr FormulaNodeType x = NODE_TYPE_SYMBOL, open = NODE_TYPE_OPEN_BRACE;
    {
        auto owner = tree_.Make(x, 1);
        std::vector<std::unique_ptr<TestNode>> inner;
        inner.push_back(tree_.Make());
        std::vector<std::unique_ptr<TestNode>> outer;
        outer.push_back(Group(tree_, std::move(inner)));
        owner->Row(0)->Append(Group(tree_, std::move(outer)));
        owner->Row(0)->RemoveRedundantBraces();
        // One call removes both pairs, close brackets included.
        EXPECT_EQ(Types(*owner->Row(0)), std::vector<FormulaNodeType>{x}) << "x in two pairs";
        // x has moved up two levels and must name the row's owner, not a bracket that is gone.
        EXPECT_EQ(owner->Row(0)->GetAt(0)->GetParent(), owner.get());
    }
    {
        auto owner = tree_.Make(x, 1);
        owner->Row(0)->Append(Group(tree_, {}));
        owner->Row(0)->RemoveRedundantBraces();
        EXPECT_EQ(owner->Row(0)->GetCount(), 0) << "an empty pair";
    }
    {
        // A text first: nothing changes, not even inside the structure after it.
        auto owner = tree_.Make(x, 1);
        owner->Row(0)->Append(tree_.Make());
        auto structure = tree_.Make(x, 1);
        std::vector<std::unique_ptr<TestNode>> inner;
        inner.push_back(tree_.Make());
        structure->Row(0)->Append(Group(tree_, std::move(inner)));
        TestNode* kept = structure.get();
        owner->Row(0)->Append(std::move(structure));
        owner->Row(0)->RemoveRedundantBraces();
        EXPECT_EQ(Types(*kept->Row(0)), std::vector<FormulaNodeType>{open});
    }
    {
        // A group followed by more elements stays: unwrapping it would
        // change what the row means.
        auto owner = tree_.Make(x, 1);
        std::vector<std::unique_ptr<TestNode>> inner;
        inner.push_back(tree_.Make());
        owner->Row(0)->Append(Group(tree_, std::move(inner)));
        owner->Row(0)->Append(tree_.Make());
        owner->Row(0)->RemoveRedundantBraces();
        EXPECT_EQ(Types(*owner->Row(0)), (std::vector<FormulaNodeType>{open, x}));
    }
}

}  // namespace
}  // namespace tq
