/*
 * Checks the formula tree against a fake host: keys and node ids, cloning, fonts, emptiness, error
 * marks, relayouts, painting and the depth limit. The fixture makes a tree, registers it with the
 * host under its key and gives it a root; tests then append plain boxes as leaves, so positions
 * and call counts can be worked out by hand. The host's caret is shared by the trees of a test and
 * counts their references. It also points at a stop of a node, which is why some tests clear it
 * before their tree goes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "formula/FormulaFakes.h"
#include "formula/nodes/NodeFont.h"
#include "formula/nodes/kinds/CRootFormulaNode.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/tree/NodeKinds.h"
#include "platform/gfx/RecordingGraphics.h"
#include "settings/CSettings.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using test::CalcCalls;
using test::FakeHost;
using test::TestNode;

class FormulaTreeTest : public ::testing::Test {
protected:
    // A formula of the window, registered as its document formula.
    std::unique_ptr<CFormulaTree> NewFormula() {
        auto tree = std::make_unique<CFormulaTree>(&host_, false);
        // The host keeps a plain pointer under the tree's key, while the caller owns the tree.
        host_.formulas[tree->GetKey()] = tree.get();
        tree->CreateRoot(NODE_TYPE_ROOT);
        return tree;
    }
    // A test leaf of the formula appended to its main row.
    TestNode* AddLeaf(CFormulaTree& tree, std::int32_t width = 6) {
        // A leaf is 18 high with its baseline at 9. The row takes ownership, so the returned
        // pointer is good as long as the leaf stays in the tree.
        auto leaf = std::make_unique<TestNode>(&tree, 0);
        leaf->SetBox(width, 18, 9);
        TestNode* raw = leaf.get();
        tree.GetRoot()->GetRows().GetAt(0)->Append(std::move(leaf));
        return raw;
    }

    // Declared before the host, which takes it in its initializer; members are built in this order
    // and destroyed in the reverse one.
    test::FormulaServices services_;
    FakeHost host_{services_};
};

// Collects ids in preorder: the node itself, then its rows from first to last with each element's
// subtree in turn. Comparing two such lists therefore compares the order of the nodes as well as
// their ids.
std::vector<std::int32_t> Ids(const CFormulaNode& node) {
    std::vector<std::int32_t> ids{node.GetNodeId()};
    for (const auto& row : node.GetRows())
        for (std::int32_t i = 0; i < row->GetCount(); ++i)
            for (std::int32_t id : Ids(*row->GetAt(i)))
                ids.push_back(id);
    return ids;
}

TEST_F(FormulaTreeTest, ANewFormulaTakesAKeyAndNumbersItsNodes) {
    auto tree = NewFormula();
    EXPECT_EQ(tree->GetKey(), 2);
    EXPECT_EQ(tree->GetRoot()->GetNodeId(), 1);
    EXPECT_EQ(tree->GetNodeIdCounter(), 1);
    EXPECT_EQ(host_.caret.references, 1);
    EXPECT_EQ(tree->GetLock(), &host_.lock);

    // Cleared first, so that the check below shows what the refused codes do and not what creating
    // the root did. A refused code must use up no id either, or the counter would move past 1.
    tree->ClearDirty();
    EXPECT_EQ(tree->CreateNode(nullptr, 9, 0), nullptr);
    EXPECT_EQ(tree->CreateNode(nullptr, 46, 0), nullptr);
    EXPECT_EQ(tree->CreateNode(nullptr, NODE_TYPE_NONE, 0), nullptr);
    EXPECT_EQ(tree->GetNodeIdCounter(), 1) << "unknown codes change nothing";
    EXPECT_FALSE(tree->IsDirty());
    EXPECT_EQ(CreateFormulaNode(33), nullptr);

    // The flag is taken away before the child is made, because a new node copies its parent's
    // flags when it is created.
    tree->GetRoot()->SetEditable(false);
    auto row = tree->CreateNode(tree->GetRoot(), NODE_TYPE_ROW, 1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetNodeId(), 2);
    EXPECT_EQ(row->GetParent(), tree->GetRoot());
    EXPECT_EQ(row->GetParentId(), 1);
    EXPECT_FALSE(row->IsEditable()) << "takes the parent's flags";
    EXPECT_EQ(row->GetSizeLevel(), 1);
    EXPECT_TRUE(tree->IsDirty());
    for (FormulaNodeType type : {NODE_TYPE_ROOT, NODE_TYPE_ROW, NODE_TYPE_SYMBOL})
        EXPECT_EQ(CreateFormulaNode(type)->GetType(), type);

    // With no key free the constructor throws. The caret's count falls to 0 once the first tree is
    // gone, so the failed construction has left no reference behind.
    host_.freeKeys = false;
    EXPECT_THROW(CFormulaTree(&host_, true), NoFreeFormulaKey);
    tree.reset();
    EXPECT_EQ(host_.caret.references, 0) << "the last tree gave its reference back";
}

// A row that pairs a code with another kind's class would build nodes that
// report a type nothing asked for.
TEST_F(FormulaTreeTest, EveryKindOfTheTableMakesNodesOfItsOwnCode) {
    auto tree = NewFormula();
    for (const NodeKind& kind : NodeKinds()) {
        // Compares addresses, so a code listed twice in the table would fail at its second row,
        // where the lookup gives back the first.
        EXPECT_EQ(FindNodeKind(kind.type), &kind);
        EXPECT_EQ(CreateFormulaNode(kind.type)->GetType(), kind.type);
        auto node = tree->CreateNode(tree->GetRoot(), kind.type, 1);
        ASSERT_NE(node, nullptr) << kind.type;
        EXPECT_EQ(node->GetType(), kind.type);
        EXPECT_EQ(node->GetSizeLevel(), 1) << kind.type;
    }
}

TEST_F(FormulaTreeTest, CloneKeepsIdsAndBelongsToTheCopy) {
    auto tree = NewFormula();
    for (int i = 0; i < 3; ++i)
        AddLeaf(*tree);
    // An origin other than 0 shows that the place in the window is not copied along: the copy
    // starts at 0. Key, ids and id counter do carry over, so a node can be found in the copy by
    // the id it has in the original.
    tree->originX = 40;
    auto copy = tree->Clone();
    EXPECT_EQ(Ids(*copy->GetRoot()), Ids(*tree->GetRoot()));
    EXPECT_EQ(copy->GetKey(), tree->GetKey());
    EXPECT_EQ(copy->GetNodeIdCounter(), tree->GetNodeIdCounter());
    EXPECT_EQ(copy->originX, 0);
    EXPECT_EQ(host_.caret.references, 2);
    // The copied nodes must point to the copy as their tree and to its root as their parent; a
    // pointer left on the original would dangle once that tree is destroyed.
    const NodeRow* row = copy->GetRoot()->GetRows().GetAt(0);
    for (std::int32_t i = 0; i < row->GetCount(); ++i) {
        EXPECT_EQ(row->GetAt(i)->GetTree(), copy.get());
        EXPECT_EQ(row->GetAt(i)->GetParent(), copy->GetRoot());
    }
    EXPECT_TRUE(copy->CheckShape().IsSound());
}

TEST_F(FormulaTreeTest, NodesTakeTheSettingsFontWhenTheyLoadTheirStyle) {
    // The nodes of a formula share their level's font; one that reloads
    // its style after the settings change takes the new font, the others
    // keep theirs until they reload, and a change back gives the old again.
    auto tree = NewFormula();
    TestNode* first = AddLeaf(*tree);
    TestNode* second = AddLeaf(*tree);
    CSettings& settings = *services_.settings;
    const FontDescription before = first->GetFont();
    EXPECT_EQ(second->GetFont(), before);
    EXPECT_EQ(first->GetGfxFont().points, before.pointSize);

    const std::int32_t size = settings.Format.Size;
    settings.Format.Size = size + 5;
    settings.Format.FontName = u"A face named at some length";
    settings.Format.Bold = 1;
    // Reloads one leaf alone. The other must keep its old font, although both shared one until
    // now.
    first->LoadStyle();
    EXPECT_EQ(first->GetFont().pointSize, size + 5);
    EXPECT_EQ(first->GetFont().face, u"A face named at some length");
    EXPECT_EQ(first->GetGfxFont().face, u"A face named at some length");
    EXPECT_EQ(first->GetGfxFont().style, gfx::Font::kBold);
    EXPECT_EQ(second->GetFont(), before);
    EXPECT_EQ(second->GetGfxFont().points, before.pointSize);

    // Puts back the size but leaves the new face and the bold style. Loading the root's style
    // reaches both leaves, so they agree again, now on the changed face.
    settings.Format.Size = size;
    tree->GetRoot()->LoadStyle();
    EXPECT_EQ(first->GetFont().pointSize, size);
    EXPECT_EQ(second->GetFont(), first->GetFont());
    // A node of a smaller level stands at its own size.
    auto script = std::make_unique<TestNode>(tree.get(), 1);
    EXPECT_EQ(script->GetFont().pointSize, settings.Format.SubSize);
}

TEST_F(FormulaTreeTest, FontsHeldSteadyAreComparedAgainOnceTheHoldEnds) {
    // While a formula is read its fonts are held steady, compared with the
    // settings once a level; a change of face meanwhile still counts, and
    // a hold after the last one ended compares afresh.
    auto tree = NewFormula();
    CSettings& settings = *services_.settings;
    const std::int32_t size = settings.Format.Size;
    NodeFontStore& store = *tree->GetFontStore();
    {
        // The hold lasts as long as this object lives, so it needs a name: an unnamed one would
        // end at the semicolon. Holds nest, and the end of the inner one leaves the outer in
        // force.
        const NodeFontStore::Steady outer(store);
        {
            const NodeFontStore::Steady inner(store);
            EXPECT_EQ(AddLeaf(*tree)->GetFont().pointSize, size);
        }
        // A face set on the store takes the place of the settings font even during a hold, and
        // setting none returns to the settings.
        store.SetFace(NodeFontStore::Face{u"Interface", size + 3, 0});
        EXPECT_EQ(AddLeaf(*tree)->GetFont().face, u"Interface");
        store.SetFace(std::nullopt);
        EXPECT_EQ(AddLeaf(*tree)->GetFont().pointSize, size);
        // Changed while the outer hold is still on, with no leaf added before it ends. The leaf of
        // the later hold must see this size, which it would not if the earlier comparison were
        // kept.
        settings.Format.Size = size + 5;
    }
    {
        const NodeFontStore::Steady later(store);
        EXPECT_EQ(AddLeaf(*tree)->GetFont().pointSize, size + 5);
    }
    settings.Format.Size = size;
}

// Renumbering from 10 gives the root 10 and the four leaves 11 to 14, and leaves the counter one
// past the last id, at 15. Synchronising works differently: it sets the counter to the highest id
// in use, so from a wrong 3 it goes to 14.
TEST_F(FormulaTreeTest, RenumberingAFormulaOfFiveNodes) {
    auto tree = NewFormula();
    for (int i = 0; i < 4; ++i)
        AddLeaf(*tree);
    tree->RenumberNodes(10);
    EXPECT_EQ(Ids(*tree->GetRoot()), (std::vector<std::int32_t>{10, 11, 12, 13, 14}));
    EXPECT_EQ(tree->GetNodeIdCounter(), 15);
    tree->SetNodeIdCounter(3);
    tree->SyncNodeIdCounter();
    EXPECT_EQ(tree->GetNodeIdCounter(), 14);
    EXPECT_EQ(tree->FindNode(10), tree->GetRoot());
    EXPECT_EQ(tree->FindNode(13)->GetNodeId(), 13);
    EXPECT_EQ(tree->FindNode(15), nullptr);
}

// A formula counts as empty when its main row holds exactly one text that is a placeholder. No
// element, a filled text, a second element or a missing root all make it not empty.
TEST_F(FormulaTreeTest, EmptinessAndInsertion) {
    auto tree = NewFormula();
    EXPECT_FALSE(tree->IsEmpty()) << "an empty row is not one placeholder";
    TestNode* slot = AddLeaf(*tree);
    slot->SetType(NODE_TYPE_EDIT_STRING);
    slot->placeholder = true;
    EXPECT_TRUE(tree->IsEmpty());
    slot->placeholder = false;
    EXPECT_FALSE(tree->IsEmpty()) << "a filled text";
    slot->placeholder = true;
    AddLeaf(*tree);
    EXPECT_FALSE(tree->IsEmpty()) << "two nodes";
    EXPECT_FALSE(CFormulaTree(&host_, 0).IsEmpty()) << "no root";

    tree->ClearDirty();
    CFormulaNode* newNode = nullptr;
    CFormulaNode* oldParent = nullptr;
    CaretSnapshot snapshot;
    // These codes cannot be inserted. The call returns null, leaves the formula clean and does not
    // write the new node or the snapshot, so a caller can keep its own starting values.
    for (FormulaNodeType type : {0, 9, 31, 46, -1})
        EXPECT_EQ(tree->InsertByType(type, &newNode, &oldParent, &snapshot), nullptr) << type;
    EXPECT_FALSE(tree->IsDirty());
    EXPECT_EQ(newNode, nullptr);
    EXPECT_EQ(snapshot.kind, 0);
}

// Marking dirties the tree only if the id is found. A calculation removes earlier marks before it
// runs, so marks from the last one do not linger.
TEST_F(FormulaTreeTest, ErrorMarks) {
    auto tree = NewFormula();
    TestNode* leaf = AddLeaf(*tree);
    tree->ClearDirty();
    tree->MarkErrorNode(99);
    EXPECT_FALSE(tree->IsDirty()) << "an unknown id changes nothing";
    tree->MarkErrorNode(leaf->GetNodeId());
    EXPECT_EQ(leaf->GetErrorMark(), 1);
    EXPECT_TRUE(tree->IsDirty());
    tree->Calculate();
    EXPECT_EQ(leaf->GetErrorMark(), 0) << "a calculation starts without marks";
}

struct SnapshotCase {
    RelayoutReason reason;
    std::int32_t autoCalc;
    std::int32_t calculated;
    std::int32_t withdrawn;
};
// The columns are the reason, the AutoCalc setting and the expected numbers of calculations and
// withdrawals. A relayout for calculating does so whatever the setting. One for layout never
// calculates, and withdraws the results if AutoCalc is off, as nothing would renew them by itself.
constexpr SnapshotCase kSnapshotCases[] = {{RelayoutReason::Calculate, 1, 1, 0},
                                           {RelayoutReason::Calculate, 0, 1, 0},
                                           {RelayoutReason::Layout, 1, 0, 0},
                                           {RelayoutReason::Layout, 0, 0, 1}};

class SnapshotRelayoutTest : public FormulaTreeTest,
                             public ::testing::WithParamInterface<std::size_t> {};

TEST_P(SnapshotRelayoutTest, RelayoutToSnapshotCalculatesOrWithdraws) {
    const SnapshotCase& c = kSnapshotCases[GetParam()];
    auto tree = NewFormula();
    CalcCalls calls;
    TestNode* leaf = AddLeaf(*tree);
    leaf->calls = &calls;
    services_.settings->AutoCalc = c.autoCalc;
    CaretSnapshot snapshot;
    // Describes a caret after the leaf. The relayout has to turn this into a real stop, which the
    // checks below read back from the host's caret.
    snapshot.Set(tree.get(), leaf, 0, 0, CARET_AFTER, -1, 0);
    tree->RelayoutToSnapshot(snapshot, c.reason);
    const bool calculating = c.reason == RelayoutReason::Calculate;
    EXPECT_EQ(calls.calculated, c.calculated) << calculating << c.autoCalc;
    EXPECT_EQ(calls.withdrawn, c.withdrawn) << calculating << c.autoCalc;
    ASSERT_NE(host_.caret.GetCurrentStop(), nullptr);
    EXPECT_EQ(host_.caret.GetCurrentStop()->GetNode(), leaf);
    EXPECT_EQ(host_.caret.GetCurrentStop()->GetKind(), CARET_AFTER);
    // The tree is local and is destroyed before the fixture's host. The caret's stop and the
    // host's entry point into it, so both are taken away first.
    host_.caret.SetCurrentStop(nullptr);
    host_.formulas.erase(tree->GetKey());
}

INSTANTIATE_TEST_SUITE_P(Reason, SnapshotRelayoutTest, test::Rows(kSnapshotCases),
                         test::RowNames(kSnapshotCases, [](const SnapshotCase& c) {
                             return std::string(c.reason == RelayoutReason::Calculate ? "calculate"
                                                                                      : "layout") +
                                    " autocalc " + std::to_string(c.autoCalc);
                         }));

// Notes, each time it is laid out, whether its formula builds result
// displays anew.
class UpdateWatcher final : public TestNode {
public:
    using TestNode::TestNode;
    // Notes the state before arranging, so that it is the one in force while the node is being
    // laid out.
    void Arrange(const gfx::TextMetrics& metrics) override {
        seen.push_back(GetTree()->IsUpdatingResults());
        TestNode::Arrange(metrics);
    }
    std::vector<bool> seen;
};

TEST_F(FormulaTreeTest, ResultsAreBuiltAnewOnlyInTheRelayoutAfterAStoredResult) {
    auto tree = NewFormula();
    auto watcher = std::make_unique<UpdateWatcher>(tree.get(), 0);
    UpdateWatcher* raw = watcher.get();
    tree->GetRoot()->GetRows().GetAt(0)->Append(std::move(watcher));
    tree->Relayout(RelayoutReason::Layout);
    tree->Relayout(RelayoutReason::StoredResult);
    tree->Relayout(RelayoutReason::Calculate);
    // A snapshot that names no node, as this test is about the reason alone. It shows that both
    // ways of laying out pass on the stored result: the second and fourth entries are true, the
    // others false.
    CaretSnapshot nowhere;
    tree->RelayoutToSnapshot(nowhere, RelayoutReason::StoredResult);
    EXPECT_EQ(raw->seen, (std::vector<bool>{false, true, false, true}));
    EXPECT_FALSE(tree->IsUpdatingResults()) << "only while that relayout runs";
}

// Elements stand 3 pixels apart, starting 3 in from the origin: 100 + 3 = 103 for the first, 10
// wide, and 113 + 3 = 116 for the second. The formula ends at 121 with the last element, without a
// gap after it.
TEST_F(FormulaTreeTest, RelayoutPlacesTheFormulaAndKeepsTheCaret) {
    auto tree = NewFormula();
    TestNode* first = AddLeaf(*tree, 10);
    TestNode* second = AddLeaf(*tree, 5);
    tree->originX = 100;
    tree->originY = 20;
    tree->Relayout(RelayoutReason::Layout);
    EXPECT_EQ(first->GetSubtreeRect(), (PxBox(103, 20, 113, 38)));
    EXPECT_EQ(second->GetSubtreeRect(), (PxBox(116, 20, 121, 38)));
    EXPECT_EQ(tree->GetRect(), (NodeRect{100, 20, 121, 38}));
    EXPECT_EQ(second->GetIndexInParent(), 1);

    // The caret is put before the second leaf, and the next relayout must leave it on that node,
    // at the leaf's left edge, x = 116.
    host_.caret.PlaceAtNode(second, false, CARET_BEFORE, -1, 0);
    ASSERT_NE(host_.caret.GetCurrentStop(), nullptr);
    tree->Relayout(RelayoutReason::Layout);
    ASSERT_NE(host_.caret.GetCurrentStop(), nullptr);
    EXPECT_EQ(host_.caret.GetCurrentStop()->GetNode(), second) << "back where it stood";
    EXPECT_EQ(host_.caret.GetCurrentStop()->GetCaretLine(), (PxBox(116, 20, 116, 38)));
    tree->Offset(-100, -20);
    EXPECT_EQ(tree->GetRect(), (NodeRect{0, 0, 21, 18}));
}

// A formula moved into view is arranged where it now stands with the caret's
// stops there; what the engine marked and calculated stays.
TEST_F(FormulaTreeTest, PlacingMovesTheFormulaAndKeepsItsMarksAndCalculations) {
    auto tree = NewFormula();
    CalcCalls calls;
    TestNode* leaf = AddLeaf(*tree, 10);
    leaf->calls = &calls;
    // With AutoCalc off a relayout can withdraw results. The counts start before the first layout,
    // so the zeros below cover that layout and the placing together.
    services_.settings->AutoCalc = 0;
    tree->Relayout(RelayoutReason::Layout);
    host_.caret.PlaceAtNode(leaf, false, CARET_AFTER, -1, 0);
    // Marked after the first layout, because a relayout for layout takes marks away, as the end of
    // this test shows. Placing must keep the mark.
    tree->MarkErrorNode(leaf->GetNodeId());

    tree->originX = 40;
    tree->originY = 30;
    tree->Relayout(RelayoutReason::Place);
    EXPECT_EQ(leaf->GetSubtreeRect(), (PxBox(43, 30, 53, 48)));
    ASSERT_NE(host_.caret.GetCurrentStop(), nullptr);
    EXPECT_EQ(host_.caret.GetCurrentStop()->GetNode(), leaf);
    EXPECT_EQ(host_.caret.GetCurrentStop()->GetCaretLine(), (PxBox(53, 30, 53, 48)));
    EXPECT_EQ(leaf->GetErrorMark(), 1);
    EXPECT_EQ(calls.calculated, 0);
    EXPECT_EQ(calls.withdrawn, 0);

    tree->Relayout(RelayoutReason::Layout);
    EXPECT_EQ(leaf->GetErrorMark(), 0) << "a relayout marks errors anew";
    host_.caret.SetCurrentStop(nullptr);
}

TEST_F(FormulaTreeTest, PaintingFromTheCachedPicture) {
    auto tree = NewFormula();
    AddLeaf(*tree);
    tree->Relayout(RelayoutReason::Layout);
    gfx::RecordingGraphics screen;
    // Counts the pictures made since the last call and forgets the recorded calls, so each check
    // sees one painting alone.
    auto pictures = [&] {
        std::size_t made = 0;
        for (const gfx::DrawCall& call : screen.Calls())
            made += call.kind == gfx::CallKind::CreatePicture;
        screen.ClearCalls();
        return made;
    };
    tree->Paint(screen, Rgb(255, 255, 255));
    EXPECT_EQ(pictures(), 1u);
    // Another position needs no new picture: the cached one is copied there.
    tree->Paint(screen, Rgb(255, 255, 255), 5, 6);
    EXPECT_EQ(pictures(), 0u) << "copied";
    tree->MarkRestyled();
    tree->Paint(screen, Rgb(255, 255, 255));
    EXPECT_EQ(pictures(), 1u) << "restyled";
    // The restyled state is ended first, so that the new picture below is owed to the dirty tree
    // alone. Id 1 is the root, and marking it dirties the tree.
    tree->ClearRestyled();
    tree->MarkErrorNode(1);
    tree->Paint(screen, Rgb(255, 255, 255));
    EXPECT_EQ(pictures(), 1u) << "dirty";
    EXPECT_EQ(CFormulaTree(&host_, 0).GetRect(), NodeRect{});
}

TEST_F(FormulaTreeTest, EditsMayNotNestDeeperThanAFormulaCanBeSaved) {
    auto tree = NewFormula();
    TestNode* leaf = AddLeaf(*tree);
    // A chain of `levels` nodes, each in the row of the one before.
    auto chain = [&](std::int32_t levels) {
        auto top = std::make_unique<TestNode>(tree.get(), 0, NODE_TYPE_SYMBOL, 1);
        TestNode* end = top.get();
        for (std::int32_t i = 1; i < levels; ++i) {
            auto next = std::make_unique<TestNode>(tree.get(), 0, NODE_TYPE_SYMBOL, 1);
            TestNode* raw = next.get();
            end->Row(0)->Append(std::move(next));
            end = raw;
        }
        return top;
    };
    CaretSnapshot snapshot;
    // The leaf stands at level 2 under the root.
    EXPECT_TRUE(tree->ReplaceNodes(leaf, chain(kMaxFormulaDepth - 1), snapshot, true));
    EXPECT_FALSE(tree->ReplaceNodes(leaf, chain(kMaxFormulaDepth), snapshot, true));
    EXPECT_EQ(host_.replaced.size(), 1u) << "the refused edit never reached the history";
    EXPECT_FALSE(tree->ReplaceNodes(leaf, nullptr, snapshot, true));
}

}  // namespace
}  // namespace tq
