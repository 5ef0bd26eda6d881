/*
 * Builds small formula trees in memory, damages them through the tree's own calls, and compares
 * the verdict of CheckShape with the fault and the node expected. The fixture makes one sound
 * formula, a table of functions breaks it in place, and a parameterized test runs a fresh formula
 * through each table row. Separate tests build deep chains to pin the nesting bound, both for a
 * formula as it stands and for the depth it reaches once laid out. The last test takes the sound
 * formula through layout, painting and its display text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "formula/FormulaFakes.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/kinds/CRootFormulaNode.h"
#include "formula/nodes/kinds/CSymbolFormulaNode.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/tree/SubtreeWalks.h"
#include "platform/gfx/RecordingGraphics.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using test::FakeHost;
using test::TestNode;

// One row holding exactly one row kind, as kinds with a fixed part have.
const NodeShape kLockedRow{{RowShape{1, 1, {NODE_TYPE_ROW}}}};

// The elements of the sound formula below: Main(tree, 0) is a, B its b, C its c.
CFormulaNode* Main(CFormulaTree& tree, std::int32_t index) {
    return tree.GetRoot()->GetRows().GetAt(0)->GetAt(index);
}
// The cast holds because Sound() builds element 1 as a TestNode. It reads the current root, so it
// cannot be used after a case has removed or replaced that root.
TestNode* B(CFormulaTree& tree) {
    return static_cast<TestNode*>(Main(tree, 1));
}
CFormulaNode* C(CFormulaTree& tree) {
    return B(tree)->Row(0)->GetAt(0);
}

class ShapeCheckTest : public ::testing::Test {
protected:
    // root [ a, b( c ) ] with a and c row leaves and b a node of one row.
    std::unique_ptr<CFormulaTree> Sound() {
        auto tree = std::make_unique<CFormulaTree>(&host_, false);
        host_.formulas[tree->GetKey()] = tree.get();
        CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
        NodeRow* main = root->GetRows().GetAt(0);
        main->Append(tree->CreateNode(root, NODE_TYPE_ROW, 0));
        // c goes into b before b goes into the main row: the append moves the pointer away, and
        // b.get() would be null afterwards.
        auto b = std::make_unique<TestNode>(tree.get(), 0, NODE_TYPE_SYMBOL, 1);
        b->Row(0)->Append(tree->CreateNode(b.get(), NODE_TYPE_ROW, 0));
        main->Append(std::move(b));
        return tree;
    }
    // Declared before host_, which takes it in its constructor; members are initialized in the
    // order of declaration.
    test::FormulaServices services_;
    FakeHost host_{services_};
};

struct CraftedCase {
    const char* what;
    // Changes the tree in place and returns the node the verdict must name, or null where none is
    // to blame, as for a sound formula or one without a root.
    std::function<const CFormulaNode*(CFormulaTree&)> craft;  // gives the bad node
    ShapeFault fault;
};
const CraftedCase kCraftedCases[] = {
    {"sound", [](CFormulaTree&) { return nullptr; }, ShapeFault::None},
    {"no root",
     [](CFormulaTree& t) {
         t.SetRoot(nullptr);
         return nullptr;
     },
     ShapeFault::NoRoot},
    {"a row kind on top",
     [](CFormulaTree& t) {
         t.SetRoot(t.CreateNode(nullptr, NODE_TYPE_ROW, 0));
         return t.GetRoot();
     },
     ShapeFault::NotARoot},
    {"root missing its row",
     [](CFormulaTree& t) {
         t.GetRoot()->GetRows().DeleteRow(0);
         return t.GetRoot();
     },
     ShapeFault::RowCount},
    {"root with a second row",
     [](CFormulaTree& t) {
         t.GetRoot()->GetRows().AddRow(t.GetRoot());
         return t.GetRoot();
     },
     ShapeFault::RowCount},
    {"a row kind with a row",
     [](CFormulaTree& t) {
         CFormulaNode* a = Main(t, 0);
         a->GetRows().AddRow(a);
         return a;
     },
     ShapeFault::RowCount},
    {"a root inside the formula",
     [](CFormulaTree& t) {
         // The blame falls on b, which holds the row, and not on the misplaced root.
         B(t)->Row(0)->Append(t.CreateNode(nullptr, NODE_TYPE_ROOT, 0));
         return B(t);
     },
     ShapeFault::ElementKind},
    {"duplicate ids",
     [](CFormulaTree& t) {
         // The clone keeps the id of c. It lands at index 2, behind b and so behind c, and the
         // later of the two holders is the one reported.
         t.GetRoot()->GetRows().GetAt(0)->Append(C(t)->Clone(&t));
         return Main(t, 2);
     },
     ShapeFault::DuplicateId},
    {"a duplicate id after hundreds of others",
     [](CFormulaTree& t) {
         NodeRow* main = t.GetRoot()->GetRows().GetAt(0);
         for (int i = 0; i < 600; ++i)
             main->Append(t.CreateNode(t.GetRoot(), NODE_TYPE_ROW, 0));
         main->Append(C(t)->Clone(&t));
         // a, b and 600 leaves take indexes 0 to 601, so the clone is at 602, the last.
         return main->GetAt(main->GetCount() - 1);
     },
     ShapeFault::DuplicateId},
    {"hundreds of ids at the top of the range",
     [](CFormulaTree& t) -> const CFormulaNode* {
         NodeRow* main = t.GetRoot()->GetRows().GetAt(0);
         for (int i = 0; i < 600; ++i)
             main->Append(t.CreateNode(t.GetRoot(), NODE_TYPE_ROW, 0));
         // With root, a, b and c the formula has 604 nodes, fewer than the 700 ids left below the
         // maximum, so high ids alone must not count as a fault.
         t.RenumberNodes(kMaxNodeId - 700);
         return nullptr;
     },
     ShapeFault::None},
    {"an id no counter can follow",
     [](CFormulaTree& t) {
         // The largest 32-bit signed value: a counter set one past it would overflow.
         RenumberNodes(*C(t), 2147483647);
         return C(t);
     },
     ShapeFault::BadId},
    {"a parent cycle",
     [](CFormulaTree& t) {
         // c already has b as its parent, so climbing from either node would go round without end.
         B(t)->SetParent(C(t));
         return B(t);
     },
     ShapeFault::WrongParent},
    {"a foreign node in a locked row",
     [](CFormulaTree& t) {
         B(t)->shape = &kLockedRow;
         // The symbol is added before c is removed. The row ends with exactly one element, as the
         // shape demands, which leaves the kind as the sole fault.
         B(t)->Row(0)->Append(t.CreateNode(B(t), NODE_TYPE_SYMBOL, 0));
         B(t)->Row(0)->RemoveAt(0);
         return B(t);
     },
     ShapeFault::ElementKind},
    {"a locked row with a second element",
     [](CFormulaTree& t) {
         B(t)->shape = &kLockedRow;
         // The second element is of the permitted kind, so the row breaks just the maximum of 1.
         B(t)->Row(0)->Append(t.CreateNode(B(t), NODE_TYPE_ROW, 0));
         return B(t);
     },
     ShapeFault::ElementCount},
    {"a locked row emptied",
     [](CFormulaTree& t) {
         B(t)->shape = &kLockedRow;
         B(t)->Row(0)->DeleteAll();
         return B(t);
     },
     ShapeFault::ElementCount},
    {"a node of another formula",
     [](CFormulaTree& t) {
         C(t)->SetTree(nullptr);
         return C(t);
     },
     ShapeFault::WrongTree},
    {"a row owned by another node",
     [](CFormulaTree& t) {
         // The test kind takes as many rows as it has: only the owner is wrong.
         B(t)->GetRows().AddRow(Main(t, 0));
         return B(t);
     },
     ShapeFault::WrongRowOwner},
};

class CraftedShapeTest : public ShapeCheckTest,
                         public ::testing::WithParamInterface<std::size_t> {};

TEST_P(CraftedShapeTest, CraftedShapesGetTheCheckVerdict) {
    const CraftedCase& c = kCraftedCases[GetParam()];
    auto tree = Sound();
    const CFormulaNode* bad = c.craft(*tree);
    const ShapeVerdict verdict = tree->CheckShape();
    EXPECT_EQ(verdict.fault, c.fault) << c.what;
    EXPECT_EQ(verdict.node, bad) << c.what;
    // A verdict that names no node carries the id -1.
    EXPECT_EQ(verdict.nodeId, bad ? bad->GetNodeId() : -1) << c.what;
    EXPECT_EQ(verdict.IsSound(), c.fault == ShapeFault::None) << c.what;
    // Whatever the fault, the error code is the same 622; 0 stands for a sound formula.
    EXPECT_EQ(verdict.ErrorCode(), c.fault == ShapeFault::None ? 0 : 622) << c.what;
    // Undoes the loop between b and c before the tree is destroyed at the end of the test.
    if (c.fault == ShapeFault::WrongParent)
        B(*tree)->SetParent(tree->GetRoot());  // let the formula go as it came
    host_.formulas.erase(tree->GetKey());
}

INSTANTIATE_TEST_SUITE_P(Crafted, CraftedShapeTest, test::Rows(kCraftedCases),
                         test::RowNames(kCraftedCases,
                                        [](const CraftedCase& c) { return std::string(c.what); }));

TEST_F(ShapeCheckTest, NestingIsBounded) {
    // The bound itself must pass and one level more must fail. The long chain must stop at the
    // same place, its verdict naming the node at kMaxFormulaDepth + 1 and not the deepest one.
    for (std::int32_t levels : {kMaxFormulaDepth, kMaxFormulaDepth + 1, 10000}) {
        auto tree = Sound();
        // The root is level 1 and b level 2; the chain hangs below b.
        TestNode* end = B(*tree);
        TestNode* first_too_deep = nullptr;
        for (std::int32_t level = 3; level <= levels; ++level) {
            auto next = std::make_unique<TestNode>(tree.get(), 0, NODE_TYPE_SYMBOL, 1);
            // Taken before the move, since the row owns the node from then on and the next level
            // hangs below it.
            TestNode* raw = next.get();
            end->Row(0)->Append(std::move(next));
            end = raw;
            if (level == kMaxFormulaDepth + 1)
                first_too_deep = raw;
        }
        const ShapeVerdict verdict = tree->CheckShape();
        if (levels <= kMaxFormulaDepth) {
            EXPECT_TRUE(verdict.IsSound()) << levels;
            continue;
        }
        EXPECT_EQ(verdict.fault, ShapeFault::TooDeep) << levels;
        EXPECT_EQ(verdict.node, first_too_deep) << levels;
        host_.formulas.erase(tree->GetKey());
    }
}

// Powers nested down to the bound, the last with empty rows: the layout
// puts a placeholder into each, one level deeper.
TEST_F(ShapeCheckTest, AFormulaIsJudgedAtTheDepthItLaysOutTo) {
    // With the last power at kMaxFormulaDepth - 1 the placeholders land exactly on the bound; with
    // it at kMaxFormulaDepth they would land one past it.
    for (std::int32_t levels : {kMaxFormulaDepth - 1, kMaxFormulaDepth}) {
        auto tree = std::make_unique<CFormulaTree>(&host_, false);
        host_.formulas[tree->GetKey()] = tree.get();
        CFormulaNode* owner = tree->CreateRoot(NODE_TYPE_ROOT);
        for (std::int32_t level = 2; level <= levels; ++level) {  // the root is level 1
            std::unique_ptr<CFormulaNode> power = tree->CreateNode(owner, NODE_TYPE_POWER_TO, 0);
            CFormulaNode* next = power.get();
            owner->GetRows().GetAt(0)->Append(std::move(power));
            owner = next;
        }
        // Both formulas pass as they stand, so a fault found next can come only from the depth
        // that layout would add.
        ASSERT_TRUE(tree->CheckShape().IsSound()) << levels;
        const ShapeVerdict verdict = tree->CheckShapeAsLaidOut();
        if (levels == kMaxFormulaDepth) {
            EXPECT_EQ(verdict.fault, ShapeFault::TooDeep);
        } else {
            EXPECT_TRUE(verdict.IsSound()) << levels;
            // Runs the real layout to confirm the forecast: the placeholders are now in the tree,
            // and the plain check must still accept it.
            tree->Relayout(RelayoutReason::Layout);
            EXPECT_TRUE(tree->CheckShape().IsSound()) << levels << ": laid out past the bound";
        }
        host_.formulas.erase(tree->GetKey());
    }
}

// A formula the check accepts must also survive the walks that rely on its shape. Layout runs
// before painting, and painting must record at least one drawing call.
TEST_F(ShapeCheckTest, ASoundFormulaLaysOutAndPaints) {
    auto tree = Sound();
    ASSERT_TRUE(tree->CheckShape().IsSound());
    tree->Relayout(RelayoutReason::Calculate);
    gfx::RecordingGraphics screen;
    tree->Paint(screen, 0);
    std::u16string text;
    AppendDisplayText(*tree->GetRoot(), &text, nullptr);
    EXPECT_FALSE(screen.Calls().empty());
}

}  // namespace
}  // namespace tq
