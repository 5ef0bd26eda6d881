/*
 * Checks where a caret can stand in a formula: which stops a rebuild makes, how they are linked,
 * what line each one gives, and what becomes of them when nodes go. Typically a case builds a
 * small tree, has the host's caret rebuild the stops from the root, then reads them back as plain
 * node, kind and index values. The stops sit in the host's list under key 7, the key the fake tree
 * carries. That list keeps every stop, while the chain of next and previous links can leave some
 * out and runs in another order, so the two are read separately. Only the caret lines need a
 * layout first.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "formula/FormulaFakes.h"
#include "formula/nodes/kinds/CRootFormulaNode.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using test::FakeHost;
using test::FakeTree;
using test::TestNode;

// A stop without its links. Two are equal when they name the same node object, kind and index, so
// a stop made by a later rebuild still matches an expected value. Index -1 goes with the stops
// that stand at no character.
struct Stop {
    const CFormulaNode* node;
    std::int32_t kind;
    std::int32_t charIndex;
    bool operator==(const Stop&) const = default;
};

// Lets a failed comparison print its stops. The id is read through the node pointer, so the node
// must still be alive when the expectation fails; a stop on no node prints as -1.
std::ostream& operator<<(std::ostream& out, const Stop& stop) {
    return out << "{node " << (stop.node ? stop.node->GetNodeId() : -1) << ", kind " << stop.kind
               << ", index " << stop.charIndex << "}";
}

// One formula and the host whose caret is under test. NewRoot has to come before Add, and the two
// order helpers have something to read only once RebuildStops has filled the list.
class CaretStopsTest : public ::testing::Test {
protected:
    // The tree owns the new root, so the reference lasts until the next NewRoot or the end of the
    // case. The cast down is sound because the object was made as a root on the line before.
    CRootFormulaNode& NewRoot() {
        tree_.root = std::make_unique<CRootFormulaNode>(&tree_, 0);
        return static_cast<CRootFormulaNode&>(*tree_.root);
    }
    // The raw pointer is taken before the move, which leaves the argument empty. From then on the
    // row owns the node, and the pointer is good only until the node is removed from it. The owner
    // must already have the row asked for.
    TestNode* Add(CFormulaNode& owner, std::unique_ptr<TestNode> node, std::int32_t row = 0) {
        TestNode* raw = node.get();
        owner.GetRows().GetAt(row)->Append(std::move(node));
        return raw;
    }
    // The stops in list order, and in the order the chain links them from
    // the list's first stop.
    std::vector<Stop> ListOrder() {
        std::vector<Stop> stops;
        CaretStopList& list = host_.caret.GetStopList(7);
        for (std::int32_t i = 0; i < list.GetCount(); ++i)
            stops.push_back(Of(*list.GetAt(i)));
        return stops;
    }
    // Walks the next links and checks at each stop that the previous link names the one just
    // visited. For the first stop that means null, so the walk must begin at the head of the
    // chain.
    std::vector<Stop> ChainOrder(const CaretStop* first = nullptr) {
        std::vector<Stop> stops;
        if (!first)
            first = host_.caret.GetStopList(7).GetAt(0);
        const CaretStop* previous = nullptr;
        for (const CaretStop* stop = first; stop; stop = stop->GetNext()) {
            EXPECT_EQ(stop->GetPrev(), previous);
            stops.push_back(Of(*stop));
            previous = stop;
        }
        return stops;
    }
    static Stop Of(const CaretStop& stop) {
        return {stop.GetNode(), stop.GetKind(), stop.GetCharIndex()};
    }

    // The order matters: the host is built on the services and the tree on the host. Members go in
    // reverse, so the tree's nodes are destroyed while the host's caret, which drops their stops,
    // is still there.
    test::FormulaServices services_;
    FakeHost host_{services_};
    FakeTree tree_{host_, 7};
    gfx::FakeTextMetrics metrics_;
};

// The root gets a stop only for want of elements: in the next test, where it holds three, no
// expected stop names it.
TEST_F(CaretStopsTest, AnEmptyFormulaHasOneStopOnTheRoot) {
    CRootFormulaNode& root = NewRoot();
    CaretSnapshot none;
    host_.caret.RebuildStops(root, none);
    EXPECT_EQ(ListOrder(), (std::vector<Stop>{{&root, CARET_BEFORE, -1}}));
}

TEST_F(CaretStopsTest, ElementsGetStopsBeforeThemAndAfterTheLast) {
    CRootFormulaNode& root = NewRoot();
    TestNode* e1 = Add(root, tree_.Make());
    TestNode* e2 = Add(root, tree_.Make());
    e2->glyphStop = true;
    TestNode* e3 = Add(root, tree_.Make());
    e3->glyphStop = true;
    CaretSnapshot none;
    host_.caret.RebuildStops(root, none);
    // The list is not in reading order: the stop on e2's glyph comes after the one before e3.
    // Stepping through it by index would take the caret back and forth.
    EXPECT_EQ(ListOrder(), (std::vector<Stop>{{e1, CARET_BEFORE, -1},
                                              {e2, CARET_BEFORE, -1},
                                              {e3, CARET_BEFORE, -1},
                                              {e2, CARET_ON_GLYPH, -1},
                                              {e3, CARET_AFTER, -1},
                                              {e3, CARET_ON_GLYPH, -1}}));
    // The links put it right: each glyph stop follows the stop before its own node, and the stop
    // after e3 closes the chain.
    EXPECT_EQ(ChainOrder(), (std::vector<Stop>{{e1, CARET_BEFORE, -1},
                                               {e2, CARET_BEFORE, -1},
                                               {e2, CARET_ON_GLYPH, -1},
                                               {e3, CARET_BEFORE, -1},
                                               {e3, CARET_ON_GLYPH, -1},
                                               {e3, CARET_AFTER, -1}}));
}

TEST_F(CaretStopsTest, TheEndsOfAFilledTextLeaveTheChain) {
    CRootFormulaNode& root = NewRoot();
    TestNode* text = Add(root, tree_.Make(NODE_TYPE_EDIT_STRING));
    text->SetText(u"ab");
    TestNode* slot = Add(root, tree_.Make(NODE_TYPE_EDIT_STRING));
    slot->placeholder = true;
    TestNode* free = Add(root, tree_.Make(NODE_TYPE_TEXT_STRING));
    TestNode* emptyFree = Add(root, tree_.Make(NODE_TYPE_TEXT_STRING));
    free->SetText(u"cd");
    emptyFree->placeholder = true;
    CaretSnapshot none;
    host_.caret.RebuildStops(root, none);
    // The walk starts at the slot because the text, though first in the formula, has its ends out
    // of the chain. ChainOrder also expects nothing before the slot, which shows that the text's
    // stops were unlinked on both sides.
    const CaretStop* first = host_.caret.FindStop(slot, CARET_BEFORE, -1);
    // Free text is an editable text too; an empty one keeps its ends.
    EXPECT_EQ(ChainOrder(first), (std::vector<Stop>{{slot, CARET_BEFORE, -1},
                                                    {emptyFree, CARET_BEFORE, -1},
                                                    {emptyFree, CARET_AFTER, -1}}));
    EXPECT_NE(host_.caret.FindStop(text, CARET_BEFORE, -1), nullptr) << "still in the list";
}

// The leaf a snapshot is set on.
enum class SnapshotLeaf { kText, kPlaceholder, kFreeText };

// One caret kind set on one leaf, with the kind and character index the snapshot should hold
// afterwards.
struct SnapshotCase {
    const char* what;
    SnapshotLeaf leaf;
    std::int32_t kind;
    std::int32_t expectedKind;
    std::int32_t expectedIndex;
};
// An end of a text turns into a character index: before "abc" is index 0, after it is index 3, its
// length. A placeholder holds no characters, so the place after it is index 0, while the place
// before it stays a plain stop with index -1.
constexpr SnapshotCase kSnapshotCases[] = {
    {"before a text", SnapshotLeaf::kText, CARET_BEFORE, CARET_IN_TEXT, 0},
    {"after a text", SnapshotLeaf::kText, CARET_AFTER, CARET_IN_TEXT, 3},
    {"before a placeholder", SnapshotLeaf::kPlaceholder, CARET_BEFORE, CARET_BEFORE, -1},
    {"after a placeholder", SnapshotLeaf::kPlaceholder, CARET_AFTER, CARET_IN_TEXT, 0},
    {"before free text", SnapshotLeaf::kFreeText, CARET_BEFORE, CARET_IN_TEXT, 0},
    {"after free text", SnapshotLeaf::kFreeText, CARET_AFTER, CARET_IN_TEXT, 3},
};

class SnapshotTest : public CaretStopsTest, public ::testing::WithParamInterface<std::size_t> {};

// The three leaves are never put in a row, which is why the snapshot finds no parent. Set reads
// the leaf's type, text and placeholder state, so no stops need to be built.
TEST_P(SnapshotTest, SnapshotsNameTextPositions) {
    auto text = tree_.Make(NODE_TYPE_EDIT_STRING);
    text->SetText(u"abc");
    auto slot = tree_.Make(NODE_TYPE_EDIT_STRING);
    slot->placeholder = true;
    auto free = tree_.Make(NODE_TYPE_TEXT_STRING);
    free->SetText(u"abc");
    const SnapshotCase& c = kSnapshotCases[GetParam()];
    const CFormulaNode* node = c.leaf == SnapshotLeaf::kText          ? text.get()
                               : c.leaf == SnapshotLeaf::kPlaceholder ? slot.get()
                                                                      : free.get();
    CaretSnapshot snapshot;
    // Given a value other than the tree's key 7, so that the last check can tell a field left
    // alone from one that Set filled in.
    snapshot.previousFormulaKey = 5;
    snapshot.Set(&tree_, node, 2, 0, c.kind, -1, 0);
    EXPECT_EQ(snapshot.kind, c.expectedKind) << c.what;
    EXPECT_EQ(snapshot.charIndex, c.expectedIndex) << c.what;
    EXPECT_EQ(snapshot.formulaKey, 7);
    EXPECT_EQ(snapshot.window, &host_);
    EXPECT_EQ(snapshot.parentId, 0) << "no parent";
    EXPECT_EQ(snapshot.selectedElements, 2);
    EXPECT_EQ(snapshot.previousFormulaKey, 5) << "left as it was";
}

INSTANTIATE_TEST_SUITE_P(Leaf, SnapshotTest, test::Rows(kSnapshotCases),
                         test::RowNames(kSnapshotCases,
                                        [](const SnapshotCase& c) { return std::string(c.what); }));

// A structure with a glyph stop holding a text, laid out and offset: the
// structure stands at 13..29, its text at 17..29.
class CaretLinesTest : public CaretStopsTest {
protected:
    // The numbers come from three steps: the root's margin of 3 and the offset of 10 put the
    // structure at 13, its own width of 4 puts the text at 17, and the text's 12 end at 29. The
    // top is the offset's 20.
    void SetUp() override {
        CRootFormulaNode& root = NewRoot();
        auto structure = tree_.Make(NODE_TYPE_SYMBOL, 1);
        structure->SetBox(4, 10);
        structure->glyphStop = true;
        outer_ = Add(root, std::move(structure));
        text_ = Add(*outer_, tree_.Make(NODE_TYPE_TEXT_STRING));
        text_->SetText(u"abc");
        text_->SetBox(12, 6);
        root.Arrange(metrics_);
        // Must follow Arrange, which places everything from the origin again and would undo an
        // earlier move.
        root.Offset(Px(10), Px(20));
        CaretSnapshot none;
        host_.caret.RebuildStops(root, none);
    }
    TestNode* outer_ = nullptr;
    TestNode* text_ = nullptr;
};

struct CaretLineCase {
    std::int32_t kind;
    std::int32_t index;
    LayoutBox line;
};
// The stops before and after are lines of no width at the two ends of the whole structure, 13 and
// 29, text included. The glyph stop is a block over the structure's own box, 13 to 17. The height
// is the structure's 10, which the 6 of its text does not exceed.
const CaretLineCase kCaretLineCases[] = {
    {CARET_BEFORE, -1, PxBox(13, 20, 13, 30)},
    {CARET_AFTER, -1, PxBox(29, 20, 29, 30)},
    {CARET_ON_GLYPH, -1, PxBox(13, 20, 17, 30)},
};

class CaretLineRowsTest : public CaretLinesTest,
                          public ::testing::WithParamInterface<std::size_t> {};

TEST_P(CaretLineRowsTest, CaretLinesFollowTheNodes) {
    const CaretLineCase& c = kCaretLineCases[GetParam()];
    const CaretStop* stop = host_.caret.FindStop(outer_, c.kind, c.index);
    // An assertion rather than an expectation, since the next line reads through the pointer.
    ASSERT_NE(stop, nullptr) << c.kind;
    EXPECT_EQ(stop->GetCaretLine(), c.line) << c.kind;
}

INSTANTIATE_TEST_SUITE_P(Kind, CaretLineRowsTest, test::Rows(kCaretLineCases),
                         test::RowNames(kCaretLineCases, [](const CaretLineCase& c) {
                             return "kind " + std::to_string(c.kind);
                         }));

TEST_F(CaretLinesTest, TextStopsStandAtTheirCharacters) {
    CaretStopList& list = host_.caret.GetStopList(7);
    // The stops are added by hand, and the list owns them while the returned pointer is used.
    // Their lines run from 20 to 26, the text's own height of 6, not the structure's 10.
    for (std::int32_t index : {0, 1, 3}) {
        const CaretStop* stop =
            list.Add(std::make_unique<CaretStop>(nullptr, nullptr, text_, CARET_IN_TEXT, index));
        // Three characters share a width of 12, so each takes 4: index 0 stands at 17, index 1 at
        // 21, and index 3, past the last character, at the text's right edge, 29.
        const std::int32_t x = 17 + (index == 3 ? 12 : 4 * index);
        EXPECT_EQ(stop->GetCaretLine(), (PxBox(x, 20, x, 26))) << index;
    }
}

// Three snapshots are given to rebuilds of one formula: one whose stop exists, one whose stop does
// not, and one whose node is not found. Each rebuild makes new stops, so the expected stop is
// looked up again afterwards instead of being kept from before.
TEST_F(CaretStopsTest, RebuildingPutsTheCaretBackOrNearby) {
    CRootFormulaNode& root = NewRoot();
    auto structure = tree_.Make(NODE_TYPE_SYMBOL, 1);
    TestNode* outer = Add(root, std::move(structure));
    TestNode* inner = Add(*outer, tree_.Make(NODE_TYPE_SYMBOL, 1));
    TestNode* deepest = Add(*inner, tree_.Make());
    outer->glyphStop = true;
    TestNode* last = Add(root, tree_.Make());
    CaretSnapshot none;
    host_.caret.RebuildStops(root, none);

    CaretSnapshot onGlyph;
    onGlyph.Set(&tree_, outer, 0, 0, CARET_ON_GLYPH, -1, 0);
    host_.caret.RebuildStops(root, onGlyph);
    EXPECT_EQ(host_.caret.GetCurrentStop(), host_.caret.FindStop(outer, CARET_ON_GLYPH, -1));

    // No stop of that kind: the nearest enclosing node with a stop before it.
    CaretSnapshot inside;
    // The deepest node has no glyph stop, and neither it nor the inner structure has a stop before
    // it, because the test kinds make none inside themselves. The search therefore climbs two
    // levels to the outer structure.
    inside.Set(&tree_, deepest, 0, 0, CARET_ON_GLYPH, -1, 0);
    // A count other than zero, so that the check below shows the rebuild clearing the selection.
    host_.caret.SetSelectedCount(3);
    host_.caret.RebuildStops(root, inside);
    EXPECT_EQ(host_.caret.GetCurrentStop(), host_.caret.FindStop(outer, CARET_BEFORE, -1));
    EXPECT_EQ(host_.caret.GetSelectedCount(), 0);

    // A snapshot of a node that is gone: the caret leaves the deleted stops.
    CaretSnapshot gone;
    gone.Set(&tree_, last, 0, 0, CARET_BEFORE, -1, 0);
    // An id that no node of this small tree has. With nothing to find, the caret falls back to the
    // list's last stop, the one after the last element, so it is inside that element and the root
    // but not inside the outer structure.
    gone.nodeId = 999;
    host_.caret.RebuildStops(root, gone);
    CaretStopList& list = host_.caret.GetStopList(7);
    EXPECT_EQ(host_.caret.GetCurrentStop(), list.GetAt(list.GetCount() - 1));
    EXPECT_TRUE(host_.caret.IsInsideNode(last));
    EXPECT_FALSE(host_.caret.IsInsideNode(outer));
    EXPECT_TRUE(host_.caret.IsInsideNode(&root));
}

TEST_F(CaretStopsTest, ADestroyedNodeTakesItsStopsAlong) {
    CRootFormulaNode& root = NewRoot();
    Add(root, tree_.Make());
    Add(root, tree_.Make());
    CaretSnapshot none;
    host_.caret.RebuildStops(root, none);
    // One stop before each of the two elements and one after the second.
    ASSERT_EQ(host_.caret.GetStopList(7).GetCount(), 3);
    // RemoveAt hands the node over and the reset destroys it. Its two stops go with it and nothing
    // is rebuilt, so the first element keeps its single stop and gains none after it.
    root.GetMainRow()->RemoveAt(1).reset();
    EXPECT_EQ(host_.caret.GetStopList(7).GetCount(), 1);

    // A caret standing on the node that goes stands nowhere, rather than on
    // a freed stop that the next layout would read.
    host_.caret.SetCurrentStop(host_.caret.GetStopList(7).GetAt(0));
    ASSERT_NE(host_.caret.GetCurrentStop(), nullptr);
    ASSERT_EQ(host_.caret.GetCurrentStop()->GetNode(), root.GetMainRow()->GetAt(0));
    root.GetMainRow()->RemoveAt(0).reset();
    EXPECT_EQ(host_.caret.GetCurrentStop(), nullptr);
    EXPECT_FALSE(host_.caret.IsInsideNode(&root));
}

// Only the structure is destroyed directly; its child and grandchild go because the rows own them.
// Their stops must leave too, and the caret is put on the deepest one to show that it is cleared
// from any depth.
TEST_F(CaretStopsTest, ADestroyedStructureTakesTheStopsBelowItAlong) {
    CRootFormulaNode& root = NewRoot();
    TestNode* structure = Add(root, tree_.Make(NODE_TYPE_SYMBOL, 1));
    TestNode* kept = Add(root, tree_.Make());
    TestNode* child = Add(*structure, tree_.Make(NODE_TYPE_SYMBOL, 1));
    TestNode* grandchild = Add(*child, tree_.Make());
    CaretSnapshot none;
    host_.caret.RebuildStops(root, none);
    CaretStopList& list = host_.caret.GetStopList(7);
    // The test kinds give no stops inside themselves: these stand for them.
    for (TestNode* node : {child, grandchild})
        list.Add(std::make_unique<CaretStop>(nullptr, nullptr, node, CARET_BEFORE));
    host_.caret.SetCurrentStop(list.GetAt(list.GetCount() - 1));
    ASSERT_EQ(host_.caret.GetCurrentStop()->GetNode(), grandchild);

    root.GetMainRow()->RemoveAt(0).reset();
    std::vector<const CFormulaNode*> left;
    for (std::int32_t i = 0; i < list.GetCount(); ++i)
        left.push_back(list.GetAt(i)->GetNode());
    // The kept node is the last element, so it had a stop on each side, and both remain.
    EXPECT_EQ(left, (std::vector<const CFormulaNode*>{kept, kept}));
    EXPECT_EQ(host_.caret.GetCurrentStop(), nullptr);
}

TEST_F(CaretStopsTest, RemovingNodesTakesExactlyTheirStops) {
    // Enough nodes that many share a place in the list's table of nodes,
    // two stops each, and a stop on no node: every third node goes, one at
    // a time (each must be found after the others left the table), then
    // nodes that have no stops (gone already, or never given one), then the
    // rest at once.
    std::vector<std::unique_ptr<TestNode>> nodes;
    for (int i = 0; i < 3000; ++i)
        nodes.push_back(tree_.Make());
    // A list apart from the host's, so that only the calls made here change it. It begins with one
    // stop on no node and two for each of 3000 nodes, 6001 in all.
    CaretStopList list;
    list.Add(std::make_unique<CaretStop>(nullptr, nullptr, nullptr, CARET_BEFORE));
    for (const auto& node : nodes)
        for (std::int32_t kind : {CARET_BEFORE, CARET_AFTER})
            list.Add(std::make_unique<CaretStop>(nullptr, nullptr, node.get(), kind));
    auto left = [&] {
        std::vector<const CFormulaNode*> out;
        for (std::int32_t i = 0; i < list.GetCount(); ++i)
            out.push_back(list.GetAt(i)->GetNode());
        return out;
    };
    // The stop on no node comes first, then two entries for each kept node in the order they were
    // made: removal must not reorder what stays.
    auto expected = [&](auto keeps) {
        std::vector<const CFormulaNode*> out{nullptr};
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (keeps(i))
                out.insert(out.end(), 2, nodes[i].get());
        return out;
    };

    std::unordered_set<const CFormulaNode*> thirds;
    for (std::size_t i = 0; i < nodes.size(); i += 3) {
        const std::int32_t before = list.GetCount();
        // A thousand rounds, each taking exactly two stops, bring the list from 6001 to 4001. The
        // count is asserted every time, so a node that is missed stops the test at its own index.
        list.RemoveNodes({nodes[i].get()});
        ASSERT_EQ(list.GetCount(), before - 2) << i;
        thirds.insert(nodes[i].get());
    }
    EXPECT_EQ(left(), expected([](std::size_t i) { return i % 3 != 0; }));

    auto stranger = tree_.Make();
    // The set now holds the thousand nodes already gone and one that never had a stop; asking for
    // them must change nothing.
    thirds.insert(stranger.get());
    list.RemoveNodes(thirds);
    EXPECT_EQ(left(), expected([](std::size_t i) { return i % 3 != 0; }));

    std::unordered_set<const CFormulaNode*> rest;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (i % 3 != 0)
            rest.insert(nodes[i].get());
    // The other 2000 nodes go in one call, which takes 4000 stops and leaves the one on no node.
    list.RemoveNodes(rest);
    EXPECT_EQ(left(), std::vector<const CFormulaNode*>{nullptr});

    // Added again after going, a node's stops go again.
    list.Add(std::make_unique<CaretStop>(nullptr, nullptr, nodes[1].get(), CARET_BEFORE));
    list.RemoveNodes({nodes[1].get()});
    EXPECT_EQ(left(), std::vector<const CFormulaNode*>{nullptr});
}

}  // namespace
}  // namespace tq
