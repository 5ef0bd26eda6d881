/*
 * Tests the basics of formula nodes: ids, cloning, equality, size levels, deletion, text output,
 * renumbering, brackets, subtree flags and destruction. Nodes come from a fake tree that numbers
 * them, and a test links them by moving each child into a row of its parent, so raw pointers are
 * taken before the move wherever a node is checked later. Equality, size levels and deletion run
 * from tables, with the row index as test parameter; the other tests build their trees in place.
 * gtest creates a new fixture for each test, so ids start again at 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ParserString.h"
#include "formula/FormulaFakes.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/EngineTextVisitor.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/Normalize.h"
#include "formula/nodes/kinds/CEditStringFormulaNode.h"
#include "formula/tree/SubtreeWalks.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using test::FakeHost;
using test::FakeTree;
using test::TestNode;

// Members are constructed in this order and destroyed in reverse. The host is built from the
// services and the tree from the host, so reordering them would pass on an object that does not
// exist yet. 7 is the formula key the nodes of tree_ report.
class NodeBaseTest : public ::testing::Test {
protected:
    test::FormulaServices services_;
    FakeHost host_{services_};
    FakeTree tree_{host_, 7};
};

// Puts the node's own id first, then recurses through its rows in order, each from left to right.
// The list shows ids and order but not the nesting. It uses one call per level, so it suits only
// shallow trees.
std::vector<std::int32_t> IdsInPreOrder(const CFormulaNode& node) {
    std::vector<std::int32_t> ids{node.GetNodeId()};
    for (const auto& row : node.GetRows())
        for (std::int32_t i = 0; i < row->GetCount(); ++i)
            for (std::int32_t id : IdsInPreOrder(*row->GetAt(i)))
                ids.push_back(id);
    return ids;
}

// A node with two children, each holding one child.
std::unique_ptr<TestNode> TwoByTwo(FakeTree& tree) {
    // Nodes are made in pre-order, each child just before its own child. In a fresh tree the ids
    // therefore read 1, 2, 3, 4, 5 from the top, and the second child is 4.
    auto top = tree.Make(NODE_TYPE_SYMBOL, 1);
    for (int i = 0; i < 2; ++i) {
        auto child = tree.Make(NODE_TYPE_SYMBOL, 1);
        child->Row(0)->Append(tree.Make());
        top->Row(0)->Append(std::move(child));
    }
    return top;
}

TEST_F(NodeBaseTest, NodesTakeIdsFromTheirFormula) {
    auto first = tree_.Make();
    auto second = tree_.Make();
    EXPECT_EQ(first->GetNodeId(), 1);
    EXPECT_EQ(second->GetNodeId(), 2);
    EXPECT_EQ(first->GetFormulaKey(), 7);
    // Compared by address: the node must hand out the very objects that the services and the host
    // hold, not copies of them.
    EXPECT_EQ(first->GetSettings(), services_.settings.get());
    EXPECT_EQ(first->GetCaret(), &host_.caret);
    EXPECT_EQ(first->GetLock(), &host_.lock);
}

TEST_F(NodeBaseTest, CloneKeepsIdsAndFindsItsParentInTheDocument) {
    // The nodes must hang under the tree's root before the clone is made, because the copy finds
    // its parent there by id: here the second child has id 4 and parent id 1.
    tree_.root = TwoByTwo(tree_);
    CFormulaNode* child = tree_.root->GetRows().GetAt(0)->GetAt(1);
    child->SetText(u"ab");
    child->SetEditable(false);
    child->SetSelected(1);

    // With null as the target the copy stays in the source's tree. It names the root as its parent
    // although no row of the root holds it; the unique_ptr here is its owner.
    std::unique_ptr<CFormulaNode> copy = child->Clone(nullptr);
    EXPECT_EQ(IdsInPreOrder(*copy), IdsInPreOrder(*child));
    EXPECT_EQ(copy->GetTree(), &tree_);
    EXPECT_EQ(copy->GetParent(), tree_.root.get()) << "found by parent id";
    EXPECT_EQ(copy->GetText(), u"ab");
    EXPECT_FALSE(copy->IsEditable());
    EXPECT_EQ(copy->IsSelected(), 0) << "a copy starts unselected";
    EXPECT_TRUE(copy->IsEqual(child));
    const CFormulaNode* grandchild = copy->GetRows().GetAt(0)->GetAt(0);
    // Links inside the copy lead to copied nodes, while the ids stay those of the originals. So
    // the parent is the copy itself, yet the parent id equals the original child's id.
    EXPECT_EQ(grandchild->GetParent(), copy.get());
    EXPECT_EQ(grandchild->GetParentId(), child->GetNodeId());

    // This tree has no root, so the parent id that came along finds nothing and the parent is
    // null. The ids are the same as before, which shows that IsEqual also takes the formula into
    // account.
    FakeTree other(host_, 8);
    std::unique_ptr<CFormulaNode> elsewhere = child->Clone(&other);
    EXPECT_EQ(elsewhere->GetTree(), &other);
    EXPECT_EQ(elsewhere->GetFormulaKey(), 8);
    EXPECT_EQ(elsewhere->GetParent(), nullptr);
    EXPECT_EQ(IdsInPreOrder(*elsewhere), IdsInPreOrder(*child));
    EXPECT_FALSE(elsewhere->IsEqual(child)) << "equal structure in another formula";
}

// One change to a clone and the answer IsEqual must then give. The change is a plain function
// pointer, so a lambda in the table cannot capture anything.
struct EqualityCase {
    const char* what;
    void (*change)(TestNode&);
    bool equal;
};
// The unchanged row matters: without it, an IsEqual that returned false every time would pass.
// "deep text" alters the last node in pre-order, so the comparison has to go all the way down, and
// "extra row" leaves row 0 alike so that only the number of rows differs.
constexpr EqualityCase kEqualityCases[] = {
    {"same", [](TestNode&) {}, true},
    {"text", [](TestNode& n) { n.SetText(u"x"); }, false},
    {"kind", [](TestNode& n) { n.SetType(NODE_TYPE_ROW); }, false},
    {"level", [](TestNode& n) { n.SetSizeLevel(1); }, false},
    {"deep text",
     [](TestNode& n) { n.Row(0)->GetAt(1)->GetRows().GetAt(0)->GetAt(0)->SetText(u"y"); }, false},
    {"extra row", [](TestNode& n) { n.GetRows().AddRow(&n); }, false},
};

// The parameter is an index into kEqualityCases, so it must stay below the table's size.
class NodeEqualityTest : public NodeBaseTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(NodeEqualityTest, IsEqualComparesKindTextLevelAndRows) {
    auto base = TwoByTwo(tree_);
    const EqualityCase& c = kEqualityCases[GetParam()];
    std::unique_ptr<CFormulaNode> copy = base->Clone(&tree_);
    // The cast relies on the clone of a TestNode being a TestNode again, as Clone returns only the
    // base type.
    c.change(static_cast<TestNode&>(*copy));
    EXPECT_EQ(copy->IsEqual(base.get()), c.equal) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Changed, NodeEqualityTest, test::Rows(kEqualityCases),
                         test::RowNames(kEqualityCases,
                                        [](const EqualityCase& c) { return std::string(c.what); }));

// A parent goes from one level to another; children and expected are matched by position and need
// the same length.
struct SizeLevelCase {
    std::int32_t from, to;
    std::vector<std::int32_t> children;  // levels before
    std::vector<std::int32_t> expected;
};
// The move is not a plain sum held at 2: when the parent goes from 0 to 1, a child at 0 goes to 1
// and one at 1 to 2, but one at 2 ends at 1. On the way from 1 to 0, a child already at 0 stays
// there.
const SizeLevelCase kSizeLevelCases[] = {
    {0, 1, {0, 1, 2}, {1, 2, 1}},
    {1, 0, {0, 1, 2}, {0, 0, 1}},
    {0, 2, {0, 1}, {2, 2}},
};

class SizeLevelTest : public NodeBaseTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(SizeLevelTest, SizeLevelsMoveWithTheParent) {
    const SizeLevelCase& c = kSizeLevelCases[GetParam()];
    auto parent = tree_.Make(NODE_TYPE_SYMBOL, 1, c.from);
    for (std::int32_t level : c.children)
        parent->Row(0)->Append(tree_.Make(NODE_TYPE_SYMBOL, 0, level));
    // The children must be in the row by now, since the change of level is handed down to them in
    // this call.
    parent->SetSizeLevel(c.to);
    std::vector<std::int32_t> levels;
    for (std::int32_t i = 0; i < parent->Row(0)->GetCount(); ++i)
        levels.push_back(parent->Row(0)->GetAt(i)->GetSizeLevel());
    EXPECT_EQ(levels, c.expected) << c.from << "->" << c.to;
    // Fonts follow: Size, SubSize, SubSubSize are 12, 10, 8.
    EXPECT_EQ(parent->GetFont().pointSize, 12 - 2 * c.to);
}

INSTANTIATE_TEST_SUITE_P(Level, SizeLevelTest, test::Rows(kSizeLevelCases),
                         test::RowNames(kSizeLevelCases, [](const SizeLevelCase& c) {
                             return std::to_string(c.from) + " to " + std::to_string(c.to);
                         }));

TEST_F(NodeBaseTest, TheSmallestLevelHasNoSmallerOne) {
    auto smallest = tree_.Make(NODE_TYPE_SYMBOL, 0, 2);
    // Level 2 answers with itself, so asking for a smaller level never leads past the last font
    // size.
    EXPECT_EQ(smallest->GetSmallerSizeLevel(), 2);
}

// One deletion from a row, with the row and caret expected after it. A caretAt of -1 marks a
// refused deletion, where no caret position is reported.
struct DeletionCase {
    const char* what;
    std::vector<FormulaNodeType> row;  // 31 stands for an empty placeholder
    std::int32_t index;
    bool done;
    std::vector<FormulaNodeType> after;
    std::int32_t caretAt;  // index of the caret's node in the row
    std::int32_t caretKind;
};
// A row is never left empty: deleting its only child puts a placeholder there, and a lone
// placeholder cannot be deleted. Otherwise the caret goes before the node that moved into the gap,
// or after the new last node if the end was deleted: index 2 of three gives caretAt 1. An index
// equal to the count is refused.
const DeletionCase kDeletionCases[] = {
    {"only placeholder", {NODE_TYPE_EDIT_STRING}, 0, false, {NODE_TYPE_EDIT_STRING}, -1, 0},
    {"only child", {NODE_TYPE_ROW}, 0, true, {NODE_TYPE_EDIT_STRING}, 0, CARET_BEFORE},
    {"first of three",
     {NODE_TYPE_ROW, NODE_TYPE_SYMBOL, NODE_TYPE_ROW},
     0,
     true,
     {NODE_TYPE_SYMBOL, NODE_TYPE_ROW},
     0,
     CARET_BEFORE},
    {"last of three",
     {NODE_TYPE_ROW, NODE_TYPE_SYMBOL, NODE_TYPE_ROW},
     2,
     true,
     {NODE_TYPE_ROW, NODE_TYPE_SYMBOL},
     1,
     CARET_AFTER},
    {"outside the row", {NODE_TYPE_ROW}, 1, false, {NODE_TYPE_ROW}, -1, 0},
};

class DeletedChildTest : public NodeBaseTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(DeletedChildTest, DeletingChildren) {
    const DeletionCase& c = kDeletionCases[GetParam()];
    auto parent = tree_.Make(NODE_TYPE_SYMBOL, 1);
    for (FormulaNodeType type : c.row) {
        auto child = tree_.Make(type, 0, 1);
        // The type alone does not make a TestNode a placeholder; the flag has to be set as well,
        // or the first case would count as an ordinary child.
        child->placeholder = type == NODE_TYPE_EDIT_STRING;
        parent->Row(0)->Append(std::move(child));
    }
    CaretSnapshot snapshot;
    EXPECT_EQ(parent->DeleteChild(parent->Row(0), c.index, &snapshot), c.done) << c.what;
    std::vector<FormulaNodeType> types;
    for (std::int32_t i = 0; i < parent->Row(0)->GetCount(); ++i)
        types.push_back(parent->Row(0)->GetAt(i)->GetType());
    EXPECT_EQ(types, c.after) << c.what;
    // A refused deletion must leave the snapshot as it was constructed, with kind 0.
    if (c.caretAt < 0) {
        EXPECT_EQ(snapshot.kind, 0) << c.what;
        return;
    }
    const CFormulaNode* caretNode = parent->Row(0)->GetAt(c.caretAt);
    EXPECT_EQ(snapshot.nodeId, caretNode->GetNodeId()) << c.what;
    EXPECT_EQ(snapshot.kind, c.caretKind) << c.what;
    // The children were made at level 1, so this also checks that a newly inserted placeholder
    // takes the level of the node it replaces.
    EXPECT_EQ(caretNode->GetSizeLevel(), 1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Row, DeletedChildTest, test::Rows(kDeletionCases),
                         test::RowNames(kDeletionCases,
                                        [](const DeletionCase& c) { return std::string(c.what); }));

TEST_F(NodeBaseTest, ARowOfAnotherNodeIsNotItsToChange) {
    // A row of another node is not this node's to change.
    auto parent = tree_.Make(NODE_TYPE_SYMBOL, 1);
    auto stranger = tree_.Make(NODE_TYPE_SYMBOL, 1);
    stranger->Row(0)->Append(tree_.Make());
    // Index 0 is valid in the stranger's row, so the refusal can come only from the row not
    // belonging to parent.
    EXPECT_FALSE(parent->DeleteChild(stranger->Row(0), 0, nullptr));
    EXPECT_EQ(stranger->Row(0)->GetCount(), 1);
}

TEST_F(NodeBaseTest, DisplayTextWithAndWithoutACatalogueEntry) {
    auto fraction = tree_.Make(NODE_TYPE_DIVISION, 2);
    const char16_t* texts[] = {u"a", u"b", u"c"};
    // The leaves are a text kind, which shows its text.
    for (int i = 0; i < 3; ++i) {
        auto leaf = std::make_unique<CStringFormulaNode>(&tree_, 0);
        leaf->SetText(texts[i]);
        fraction->Row(i == 0 ? 0 : 1)->Append(std::move(leaf));
    }
    std::u16string plain;
    AppendDisplayText(*fraction, &plain, nullptr);
    EXPECT_EQ(plain, u"abc") << "the entry has no output form yet";

    // A quoted number stands for the row of that number, counted from 1, and the rest is literal
    // text with its spaces dropped. Row 0 holds a, row 1 holds b and c, so the result is (a)/[bc].
    services_.catalogue->FindByKind(NODE_TYPE_DIVISION)->SetOutputForm(u"(\"1\") / [\"2\"]");
    std::u16string formed;
    AppendDisplayText(*fraction, &formed, nullptr);
    EXPECT_EQ(formed, u"(a)/[bc]");

    // An argument the node has no row for is left out.
    fraction->GetRows().DeleteRow(1);
    std::u16string shorter;
    AppendDisplayText(*fraction, &shorter, nullptr);
    EXPECT_EQ(shorter, u"(a)/[]");

    ParserString engine;
    AppendEngineText(*fraction->Row(0)->GetAt(0), &engine, nullptr);
    // Engine text carries the id of the node it came from, so the expected string needs both the
    // character and that id.
    EXPECT_EQ(engine, ParserString(u"a", fraction->Row(0)->GetAt(0)->GetNodeId()));
}

// The top node takes the given id, and the others draw new ones from the tree's counter. With the
// counter at 5, the ids become 50, 6, 7, 8, 9 and the counter ends at 9; the 50 does not move it.
// Parent ids must follow.
TEST_F(NodeBaseTest, RenumberingCountsOnInPreOrder) {
    auto top = TwoByTwo(tree_);
    const std::int32_t counter = tree_.counter;
    RenumberNodes(*top, 50);
    EXPECT_EQ(IdsInPreOrder(*top),
              (std::vector<std::int32_t>{50, counter + 1, counter + 2, counter + 3, counter + 4}));
    EXPECT_EQ(top->Row(0)->GetAt(1)->GetParentId(), 50);
    EXPECT_EQ(tree_.counter, counter + 4);
}

// The row starts as x, open[y, close[z]] and must end as x, open, y, z, close. What an opening
// bracket holds comes after it, what a closing bracket holds comes before it, and all five become
// children of root.
TEST_F(NodeBaseTest, NormalizeFlattensBrackets) {
    // x ( y z ) as typed and nested: the open bracket holds y z and the close.
    tree_.root = tree_.Make(NODE_TYPE_SYMBOL, 1);
    auto* root = static_cast<TestNode*>(tree_.root.get());
    root->Row(0)->Append(tree_.Make());
    auto open = tree_.Make(NODE_TYPE_OPEN_BRACE, 1);
    open->Row(0)->Append(tree_.Make(NODE_TYPE_ROW));
    auto close = tree_.Make(NODE_TYPE_CLOSE_BRACE, 1);
    close->Row(0)->Append(tree_.Make(NODE_TYPE_ROW));
    open->Row(0)->Append(std::move(close));
    root->Row(0)->Append(std::move(open));

    Normalize(*root);
    std::vector<FormulaNodeType> flat;
    for (std::int32_t i = 0; i < root->Row(0)->GetCount(); ++i) {
        flat.push_back(root->Row(0)->GetAt(i)->GetType());
        EXPECT_EQ(root->Row(0)->GetAt(i)->GetParent(), root);
    }
    EXPECT_EQ(flat,
              (std::vector<FormulaNodeType>{NODE_TYPE_SYMBOL, NODE_TYPE_OPEN_BRACE, NODE_TYPE_ROW,
                                            NODE_TYPE_ROW, NODE_TYPE_CLOSE_BRACE}));
}

TEST_F(NodeBaseTest, FlatteningDeepBracketsPutsEveryElementInItsPlace) {
    // 2,000 levels, each an opening bracket holding a name, the next level,
    // a structure whose own row holds a bracket, and a closing bracket
    // holding a name before it. Flattened, the top row reads every level's
    // opening bracket and name down to the deepest, then from the deepest
    // up each level's structure, the name and closing bracket; the
    // structure's row is flattened where it stands.
    constexpr int kLevels = 2000;
    // Raw pointers to one level's nodes, for checking where each ends up. They own nothing; the
    // nodes belong to the rows.
    struct Level {
        CFormulaNode *open, *name, *structure, *inner, *innerName, *closeName, *close;
    };
    std::vector<Level> levels(kLevels);
    std::unique_ptr<TestNode> below;
    // Built from the deepest level outwards, because each opening bracket takes ownership of the
    // finished level below it.
    for (int k = kLevels - 1; k >= 0; --k) {
        Level& level = levels[static_cast<std::size_t>(k)];
        auto open = tree_.Make(NODE_TYPE_OPEN_BRACE, 1);
        auto name = tree_.Make();
        auto structure = tree_.Make(NODE_TYPE_SYMBOL, 1);
        auto inner = tree_.Make(NODE_TYPE_OPEN_BRACE, 1);
        auto innerName = tree_.Make();
        auto close = tree_.Make(NODE_TYPE_CLOSE_BRACE, 1);
        auto closeName = tree_.Make();
        // Must come before the appends: once a unique_ptr has been moved from, get() returns null.
        level = {open.get(),      name.get(),      structure.get(), inner.get(),
                 innerName.get(), closeName.get(), close.get()};
        inner->Row(0)->Append(std::move(innerName));
        structure->Row(0)->Append(std::move(inner));
        close->Row(0)->Append(std::move(closeName));
        open->Row(0)->Append(std::move(name));
        if (below)
            open->Row(0)->Append(std::move(below));
        open->Row(0)->Append(std::move(structure));
        open->Row(0)->Append(std::move(close));
        below = std::move(open);
    }
    tree_.root = tree_.Make(NODE_TYPE_SYMBOL, 1);
    auto* root = static_cast<TestNode*>(tree_.root.get());
    root->Row(0)->Append(std::move(below));

    // With two levels the order would be open0, name0, open1, name1, structure1, closeName1,
    // close1, structure0, closeName0, close0. That is five entries per level, 10,000 in all.
    std::vector<const CFormulaNode*> expected;
    for (const Level& level : levels) {
        expected.push_back(level.open);
        expected.push_back(level.name);
    }
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        expected.push_back(level->structure);
        expected.push_back(level->closeName);
        expected.push_back(level->close);
    }

    FlattenBraces(*root);
    const NodeRow& row = *root->Row(0);
    // Stops the test on a different count, since the loop uses the same index for both lists.
    ASSERT_EQ(row.GetCount(), static_cast<std::int32_t>(expected.size()));
    for (std::int32_t i = 0; i < row.GetCount(); ++i) {
        ASSERT_EQ(row.GetAt(i), expected[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(row.GetAt(i)->GetParent(), root) << i;
        EXPECT_EQ(row.GetAt(i)->GetParentId(), root->GetNodeId()) << i;
        EXPECT_EQ(row.GetAt(i)->GetIndexInParent(), i) << i;
    }
    // The brackets keep their row but nothing in it. The structure is no bracket, so its content
    // stays inside, and its own row goes from inner[innerName] to inner, innerName.
    for (const Level& level : levels) {
        EXPECT_EQ(level.open->GetRows().GetAt(0)->GetCount(), 0);
        EXPECT_EQ(level.close->GetRows().GetAt(0)->GetCount(), 0);
        const NodeRow& own = *level.structure->GetRows().GetAt(0);
        ASSERT_EQ(own.GetCount(), 2);
        EXPECT_EQ(own.GetAt(0), level.inner);
        EXPECT_EQ(own.GetAt(1), level.innerName);
        EXPECT_EQ(level.innerName->GetParent(), level.structure);
        EXPECT_EQ(level.innerName->GetIndexInParent(), 1);
    }
}

// Produces the nested form that flattening starts from: the row becomes x, open[wrapped, close],
// with the closing bracket inside the opening one. The node itself is moved, not copied, so the
// pointer to it stays good.
TEST_F(NodeBaseTest, WrapInBracesPutsTheNodeIntoAPair) {
    auto parent = tree_.Make(NODE_TYPE_SYMBOL, 1);
    parent->Row(0)->Append(tree_.Make());
    auto target = tree_.Make(NODE_TYPE_ROW);
    CFormulaNode* wrapped = target.get();
    parent->Row(0)->Append(std::move(target));
    ASSERT_TRUE(WrapInBraces(*wrapped));
    CFormulaNode* open = parent->Row(0)->GetAt(1);
    EXPECT_EQ(open->GetType(), NODE_TYPE_OPEN_BRACE);
    const NodeRow* inner = open->GetRows().GetAt(0);
    ASSERT_EQ(inner->GetCount(), 2);
    EXPECT_EQ(inner->GetAt(0), wrapped);
    EXPECT_EQ(wrapped->GetParent(), open);
    EXPECT_EQ(inner->GetAt(1)->GetType(), NODE_TYPE_CLOSE_BRACE);

    auto alone = tree_.Make();
    EXPECT_FALSE(WrapInBraces(*alone)) << "a node in no row";
}

// Flags set on the top must show on a node two levels down. The error mark goes the other way
// round: it is set on the deep node and cleared from the top.
TEST_F(NodeBaseTest, FlagsReachTheWholeSubtree) {
    auto top = TwoByTwo(tree_);
    CFormulaNode* deep = top->Row(0)->GetAt(1)->GetRows().GetAt(0)->GetAt(0);
    top->SetSelected(1);
    top->SetEditable(false);
    top->SetDeletable(false);
    top->SetVisible(0);
    deep->SetErrorMark(1);
    EXPECT_EQ(deep->IsSelected(), 1);
    EXPECT_FALSE(deep->IsEditable());
    EXPECT_FALSE(deep->IsDeletable());
    EXPECT_EQ(deep->IsVisible(), 0);
    top->ResetEditFlags();
    top->ClearErrorMarks();
    EXPECT_TRUE(deep->IsEditable());
    EXPECT_TRUE(deep->IsDeletable());
    EXPECT_EQ(deep->GetErrorMark(), 0);
    EXPECT_TRUE(top->HasDescendant(deep));
    // HasDescendant leaves out the node itself, while ContainsNode counts it.
    EXPECT_FALSE(top->HasDescendant(top.get()));
    EXPECT_TRUE(top->ContainsNode(top.get()));
    EXPECT_EQ(FindNodeById(*top, deep->GetNodeId()), deep);
    EXPECT_EQ(FindNodeOfType(*top, NODE_TYPE_ROW), nullptr);
    NodeRow* row = nullptr;
    // Returns the index within the row that directly holds the node, and reports that row through
    // the last argument.
    EXPECT_EQ(FindChildDeep(*top, deep, &row), 0);
    EXPECT_EQ(row, top->Row(0)->GetAt(1)->GetRows().GetAt(0));
}

// A destructor that called itself for each level would need 100,000 nested calls here and could
// exhaust the stack.
TEST_F(NodeBaseTest, DeepNestingIsDestroyedWithoutRecursion) {
    auto top = tree_.Make(NODE_TYPE_SYMBOL, 1);
    TestNode* deepest = top.get();
    for (int i = 0; i < 100000; ++i) {
        auto next = tree_.Make(NODE_TYPE_SYMBOL, 1);
        TestNode* raw = next.get();
        deepest->Row(0)->Append(std::move(next));
        deepest = raw;
    }
    // Frees the whole chain at once; deepest dangles from here on. Getting past this line is the
    // whole check.
    top.reset();
    SUCCEED();
}

}  // namespace
}  // namespace tq
