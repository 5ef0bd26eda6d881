/*
 * Types one character into a text node of a formula and checks that undo and redo swap the formula
 * and its caret between the two versions. Each table row builds its own formula on the shared
 * fixture and places no caret itself; the test puts it behind the first letter. Snapshots taken
 * before and after the edit are then compared with what each undo and redo leaves. As a snapshot
 * holds node ids beside the dumped text, a restored formula must have the same node identities and
 * not merely look alike.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "formula/nodes/edit/TextTyping.h"
#include "formula/tree/EditFixture.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using test::EditFixture;
using CaretAt = EditFixture::CaretAt;

class ReplaceNodesCommandTest : public EditFixture {
protected:
    // The generic lambda takes whatever arguments Run supplies and adds the text last, so the
    // helper need not name them.
    bool Type(std::u16string_view text) {
        return Run([&](auto... args) { return InsertEditStringText(args..., text); });
    }
    // Walks the tree with an explicit stack, so the last child's subtree is listed first. That is
    // not reading order, but it is the same for equal trees, which is what comparing two lists
    // needs.
    std::vector<std::int32_t> Ids() const {
        std::vector<std::int32_t> ids;
        std::vector<const CFormulaNode*> pending{Root()};
        while (!pending.empty()) {
            const CFormulaNode* node = pending.back();
            pending.pop_back();
            ids.push_back(node->GetNodeId());
            for (const auto& row : node->GetRows())
                for (std::int32_t i = 0; i < row->GetCount(); ++i)
                    pending.push_back(row->GetAt(i));
        }
        return ids;
    }
    // The formula and the caret as they stand.
    struct State {
        std::u16string formula;
        std::vector<std::int32_t> ids;
        CaretAt caret;
        bool operator==(const State&) const = default;
    };
    State Now() const { return {Dump(), Ids(), Caret()}; }
};

// The edits of the table below, their formulas built by the fixture.
class ReplaceNodesRowsTest : public ReplaceNodesCommandTest,
                             public ::testing::WithParamInterface<std::size_t> {
public:
    struct Case {
        const char* what;
        // Builds the formula and returns the text typed into.
        std::function<CFormulaNode*(ReplaceNodesRowsTest&)> build;
        // The dump expected once "x" is typed behind the first letter of the text that build
        // returns.
        std::u16string edited;
        // Whether the whole formula is swapped back, or the node the edit
        // rebuilt.
        bool wholeFormula;
    };
    static const Case kCases[];
};

const ReplaceNodesRowsTest::Case ReplaceNodesRowsTest::kCases[] = {
    {"a text of the main row: its parent is the root",
     [](ReplaceNodesRowsTest& t) {
         // The main row holds a, + and b at 0, 1 and 2, so At(2) is the text b.
         t.Build(u"a + b");
         return t.At(2);
     },
     u"a + bx", true},
    {"inside brackets: the scope is the root",
     [](ReplaceNodesRowsTest& t) {
         t.Build(u"( a ) + b");
         return t.At(0)->GetRows().GetAt(0)->GetAt(0);
     },
     u"([ax )] + b", true},
    {"a fraction under a root sign: the fraction alone",
     [](ReplaceNodesRowsTest& t) {
         t.MainRow().DeleteAll();
         CFormulaNode* radical = t.AddNode(t.MainRow(), NODE_TYPE_SQUARE_ROOT, {});
         // The fraction is created at the size level the root sign gives its first row, as it
         // would have when nested there.
         CFormulaNode* fraction = t.AddNode(*radical->GetRows().GetAt(0), NODE_TYPE_DIVISION,
                                            {u"a", u"b"}, radical->GetChildSizeLevel(0));
         t.Relayout();
         return fraction->GetRows().GetAt(0)->GetAt(0);
     },
     u"sqrt{frac{ax|b}}", false},
};

TEST_P(ReplaceNodesRowsTest, UndoAndRedoSwapEitherVersionBackWithItsCaret) {
    const Case& c = kCases[GetParam()];
    SCOPED_TRACE(c.what);
    PlaceCaret(c.build(*this), CARET_IN_TEXT, 1);
    const State before = Now();
    // Taken before the edit and compared by address later: a swap of the whole formula would put
    // another object here.
    const CFormulaNode* first = At(0);
    ASSERT_TRUE(Type(u"x"));
    const State after = Now();
    EXPECT_EQ(after.formula, c.edited);
    EXPECT_NE(after.caret, before.caret);

    ASSERT_TRUE(history_.Undo());
    EXPECT_EQ(Now(), before);
    if (!c.wholeFormula) {
        EXPECT_EQ(At(0), first) << "the nodes around the edited one stay";
    }
    ASSERT_TRUE(history_.Redo());
    EXPECT_EQ(Now(), after);
    // A second undo after the redo shows that swapping a version in does not use it up. The last
    // undo then fails, so the typing made one step and building the formula made none.
    ASSERT_TRUE(history_.Undo());
    EXPECT_EQ(Now(), before) << "the kept copies serve any number of times";
    EXPECT_FALSE(history_.Undo());
}

INSTANTIATE_TEST_SUITE_P(Edits, ReplaceNodesRowsTest, test::Rows(ReplaceNodesRowsTest::kCases),
                         test::RowNames(ReplaceNodesRowsTest::kCases,
                                        [](const ReplaceNodesRowsTest::Case& c) {
                                            return std::string(c.what);
                                        }));

}  // namespace
}  // namespace tq
