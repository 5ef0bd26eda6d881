/*
 * Tests three formula node types that hold a row of elements: logarithms, collections and systems
 * (NODE_TYPE_UNIFICATION). Most tests build a node in the main row, call Relayout, and then
 * compare the dumped structure, the texts, the geometry or the chain of caret stops. Relayout has
 * to come before those comparisons, because brackets are matched and caret stops are linked from
 * the laid-out tree. The geometry tests instead lay out nodes held by the test itself. Tests that
 * change the FullRound setting set it to 1 at their end. Two table-driven suites run caret orders
 * and logarithm insertions row by row.
 */
#include <gtest/gtest.h>

#include "StructureFixture.h"
#include "formula/nodes/edit/TextTyping.h"
#include "formula/nodes/kinds/CCollectionFormulaNodes.h"
#include "platform/gfx/RecordingGraphics.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using InsertCase = test::EditFixture::InsertCase;

using CaretAt = test::EditFixture::CaretAt;

class CollectionTest : public test::StructureFixture {
protected:
    // A logarithm to the base, of the argument, appended to the main row.
    CFormulaNode* AddLog(std::u16string_view base, std::u16string_view argument) {
        // The result dumps as log{sub{log|base} argument}: element 0 of the node's row is the name
        // part with the base under it, and the argument starts at element 1. The tests below index
        // the row that way.
        return AddWithArguments(MainRow(), NODE_TYPE_LOG, {base, argument});
    }
    // Builds a laid-out node with one box per height. The node is created under the root but put
    // into no row here, so the caller's unique_ptr keeps it alive. The first Box argument grows by
    // width each time: three heights with the default width give 10, 20 and 30.
    std::unique_ptr<CFormulaNode> BoxesIn(FormulaNodeType type,
                                          std::initializer_list<std::int32_t> heights,
                                          std::int32_t width = 10) {
        std::unique_ptr<CFormulaNode> node = tree_->CreateNode(Root(), type, 0);
        std::int32_t w = width;
        for (std::int32_t height : heights) {
            node->GetRows().GetAt(0)->Append(Box(w, height, height / 2));
            w += width;
        }
        // Layout runs once, after the last box is in, since the rectangles depend on all the
        // elements.
        LayOut(*node);
        return node;
    }
};

TEST_F(CollectionTest, LogarithmTexts) {
    MainRow().DeleteAll();
    AddLog(u"2", u"x");
    Relayout();
    EXPECT_EQ(EngineText(), u" log ( 2 ,  x )");
    EXPECT_EQ(DisplayText(), u"log(2, x)");

    // An argument of several elements goes into one bracket pair.
    MainRow().DeleteAll();
    // Element 0, sub{log|b}, stays outside the brackets; only what follows it is enclosed.
    AddLog(u"b", u"a + c");
    Relayout();
    EXPECT_EQ(Dump(), u"log{sub{log|b} ([a + c )]}");
    EXPECT_EQ(EngineText(), u" log ( b , [ a + c ])");
}

TEST_F(CollectionTest, Geometry) {
    const auto row = BoxesIn(NODE_TYPE_COLLECTION, {20, 20, 20});
    // The boxes are made with 10, 20 and 30, together 60, which leaves 6 of the 66 for spacing.
    EXPECT_EQ(row->GetSubtreeRect().Width(), 66);

    const auto ab = LaidOut(NODE_TYPE_UNIFICATION, {u"a b"});
    // The node's own rectangle is the brace alone, without the elements. The elements start 2 from
    // the top, and the baseline is half the height: 45 / 2 = 22.5.
    EXPECT_EQ(ab->GetOwnRect(), (PxBox(0, 0, 11, 45)));
    EXPECT_EQ(RectOf(*ab, 0, 0).top, 2);
    EXPECT_EQ(RectOf(*ab, 0, 1).top, 22);
    EXPECT_EQ(ab->GetBaseline(), PxF(22.5));

    const auto system = BoxesIn(NODE_TYPE_UNIFICATION, {20, 30});
    // Down the system: the first box runs from 2 to 22, the second starts 2 lower at 24 and ends
    // at 54, and 5 more make 59. Across, the brace is 14.5 wide and the elements begin 3 further
    // right, at 17.5.
    EXPECT_EQ(system->GetOwnRect(), (PxBoxF(0, 0, 14.5, 59)));
    EXPECT_EQ(RectOf(*system, 0, 0), (PxBoxF(17.5, 2, 27.5, 22)));
    EXPECT_EQ(RectOf(*system, 0, 1).top, 24);

    // An empty system: a blank of the node's own font and some room.
    const auto empty = LaidOut(NODE_TYPE_UNIFICATION, {u""});
    EXPECT_EQ(empty->GetOwnRect(), (PxBox(0, 0, 7, 18)));

    gfx::RecordingGraphics graphics;
    system->DrawSelf(graphics);
    ASSERT_EQ(graphics.Calls().size(), 2u);
    const auto& outline = graphics.Calls()[1].path;
    // The starting values lie beyond the expected extents of 14.5 by 59, so the first point of the
    // outline replaces both minimums.
    double left = 100, right = 0, top = 100, bottom = 0;
    for (const gfx::PathPoint& point : outline) {
        left = std::min(left, point.point.x);
        right = std::max(right, point.point.x);
        top = std::min(top, point.point.y);
        bottom = std::max(bottom, point.point.y);
    }
    EXPECT_NEAR(left, 0.129 * 14.5, 1e-9) << "the tip";
    EXPECT_DOUBLE_EQ(right, 14.5);
    EXPECT_DOUBLE_EQ(top, 0);
    EXPECT_DOUBLE_EQ(bottom, 59);
}

// One caret walk: the setting, the elements of the system, and those elements the walk is expected
// to enter, in order.
struct SystemCase {
    std::int32_t fullRound;
    std::u16string_view elements;
    std::vector<std::u16string_view> visited;
};
// With fullRound 1 the caret goes through every element. With 0 it enters a single middle one, at
// index (n - 1) / 2 in these rows: 3 / 2 = 1 gives b out of four, 4 / 2 = 2 gives c out of five.
const SystemCase kSystemCases[] = {
    {1, u"a b c", {u"a", u"b", u"c"}},
    {0, u"a b c d", {u"b"}},
    {0, u"a b c d e", {u"c"}},
};

// The parameter is an index into kSystemCases, not the row itself.
class SystemCaretTest : public CollectionTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(SystemCaretTest, SystemCaretOrders) {
    const SystemCase& c = kSystemCases[GetParam()];
    services_.settings->FullRound = c.fullRound;
    MainRow().DeleteAll();
    const CFormulaNode* system = AddNode(MainRow(), NODE_TYPE_UNIFICATION, {c.elements});
    Relayout();
    const std::u16string name = Dump(*system);
    // Each visited element is one letter and so has two stops, offsets 0 and 1, between the stops
    // before and after the whole system. The first row therefore expects 1 + 3 * 2 + 1 = 8 stops.
    std::vector<CaretAt> expected{{name, CARET_BEFORE, -1}};
    for (std::u16string_view element : c.visited) {
        expected.push_back({std::u16string(element), CARET_IN_TEXT, 0});
        expected.push_back({std::u16string(element), CARET_IN_TEXT, 1});
    }
    expected.push_back({name, CARET_AFTER, -1});
    // 20 is well above the longest expected chain, so a surplus stop would show up as a mismatch.
    EXPECT_EQ(Chain(20), expected) << std::string(c.elements.begin(), c.elements.end());
    // EXPECT_EQ does not leave the test body, so the setting is put back after a mismatch too.
    services_.settings->FullRound = 1;
}

INSTANTIATE_TEST_SUITE_P(Elements, SystemCaretTest, test::Rows(kSystemCases),
                         test::RowNames(kSystemCases, [](const SystemCase& c) {
                             return std::u16string(c.elements);
                         }));

TEST_F(CollectionTest, OtherElementsKeepTheirStopsForTheMouse) {
    // The other elements keep their stops for the mouse, pointing outwards.
    services_.settings->FullRound = 0;
    MainRow().DeleteAll();
    CFormulaNode* system = AddNode(MainRow(), NODE_TYPE_UNIFICATION, {u"a b c d"});
    Relayout();
    // Of four elements the walk enters only b, so a's stop has to be looked up directly. From the
    // end of a the chain leads out past the system, not on to b.
    const CaretStop* first =
        host_.caret.FindStop(system->GetRows().GetAt(0)->GetAt(0), CARET_IN_TEXT, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ChainFrom(first, 2).back(), (CaretAt{Dump(*system), CARET_AFTER, -1}));
    services_.settings->FullRound = 1;
}

TEST_F(CollectionTest, AnEmptySystemLinksItsNeighbours) {
    for (const std::int32_t fullRound : {1, 0}) {
        services_.settings->FullRound = fullRound;
        MainRow().DeleteAll();
        CFormulaNode* system = AddNode(MainRow(), NODE_TYPE_UNIFICATION, {u""});
        CaretStopList& stops = host_.caret.GetStopList(tree_->GetKey());
        // The two outer stops are made by hand and handed to the stop list, which owns them; the
        // raw pointers stay for the checks.
        CaretStop* before = stops.Add(std::make_unique<CaretStop>(nullptr, nullptr, system, 1));
        CaretStop* after = stops.Add(std::make_unique<CaretStop>(nullptr, nullptr, system, 4));
        system->BuildCaretStops(before, after);
        // With no element to stop in, the neighbours must be joined directly and in both
        // directions, whichever way FullRound is set.
        EXPECT_EQ(before->GetNext(), after) << "FullRound " << fullRound;
        EXPECT_EQ(after->GetPrev(), before) << "FullRound " << fullRound;
    }
    services_.settings->FullRound = 1;
}

TEST_F(CollectionTest, ACollectionOfOneAddsNoStop) {
    MainRow().DeleteAll();
    AddNode(MainRow(), NODE_TYPE_COLLECTION, {u"x"});
    Relayout();
    // Only the node's two outer stops and the two in the text are expected.
    const std::vector<CaretAt> chain{{u"coll{x}", CARET_BEFORE, -1},
                                     {u"x", CARET_IN_TEXT, 0},
                                     {u"x", CARET_IN_TEXT, 1},
                                     {u"coll{x}", CARET_AFTER, -1}};
    EXPECT_EQ(Chain(10), chain);
    EXPECT_EQ(EngineText(), u" x ");
}

TEST_F(CollectionTest, TheLastElementOfASystemStays) {
    MainRow().DeleteAll();
    CFormulaNode* system = AddNode(MainRow(), NODE_TYPE_UNIFICATION, {u"a b"});
    Relayout();
    NodeRow* row = system->GetRows().GetAt(0);
    CaretSnapshot snapshot;
    EXPECT_TRUE(system->DeleteChild(row, 0, &snapshot));
    // After the first deletion b has moved to index 0, so this call aims at the only element left
    // and is refused.
    EXPECT_FALSE(system->DeleteChild(row, 0, &snapshot));
    EXPECT_EQ(row->GetCount(), 1);
}

// The name part stays a logarithm's first element: it is neither dissolved
// nor deleted, and a close bracket without its partner in the argument
// takes only the argument. Each used to leave a logarithm without its name
// part, which no document could hold.
TEST_F(CollectionTest, ALogarithmKeepsItsNamePart) {
    MainRow().DeleteAll();
    CFormulaNode* log = AddLog(u"2", u"x");
    Relayout();
    NodeRow* elements = log->GetRows().GetAt(0);
    CaretSnapshot snapshot;
    EXPECT_FALSE(elements->GetAt(0)->Dissolve(&snapshot, false));
    EXPECT_FALSE(elements->GetAt(0)->Dissolve(&snapshot, true));
    EXPECT_FALSE(log->DeleteChild(elements, 0, &snapshot));
    EXPECT_TRUE(log->DeleteChild(elements, 1, &snapshot));  // the argument may go
    Relayout();
    // Deleting the argument leaves an empty placeholder, shown as _, so the logarithm still has
    // something after its name part.
    EXPECT_EQ(Dump(), u"log{sub{log|2} _}");
    EXPECT_TRUE(tree_->CheckShape().IsSound());

    MainRow().DeleteAll();
    AddLog(u"b", u"a )");
    Relayout();
    EXPECT_EQ(Dump(), u"log{sub{log|b} [a])}");
    EXPECT_TRUE(tree_->CheckShape().IsSound());

    // Its text is locked: typing and deleting there change nothing.
    MainRow().DeleteAll();
    log = AddLog(u"2", u"x");
    Relayout();
    // Goes down from the logarithm to its name part, and from there to the first text in that
    // part's first row, which is "log". Offset 3 is the end of that text.
    CFormulaNode* name = log->GetRows().GetAt(0)->GetAt(0)->GetRows().GetAt(0)->GetAt(0);
    PlaceCaret(name, CARET_IN_TEXT, 3);
    EXPECT_FALSE(Run([](FormulaCaret* caret, CFormulaNode** created, CFormulaNode** oldParent,
                        CaretSnapshot* at) {
        return InsertEditStringText(caret, created, oldParent, at, u'x');
    }));
    // The caret is placed again so that the deletion starts from the same stop, whatever the
    // typing attempt did to it.
    PlaceCaret(name, CARET_IN_TEXT, 3);
    EXPECT_FALSE(Delete(true));
    EXPECT_EQ(Dump(), u"log{sub{log|2} x}");

    // What stands before the name part moves behind it, into the argument.
    MainRow().DeleteAll();
    log = AddLog(u"2", u"x");
    // Puts y at index 0, ahead of the name part. After layout the argument is y and x, and being
    // two elements it gets a bracket pair.
    log->GetRows().GetAt(0)->InsertAt(Token(log, u"y"), 0);
    Relayout();
    EXPECT_EQ(Dump(), u"log{sub{log|2} ([y x )]}");
    EXPECT_TRUE(tree_->CheckShape().IsSound());
}

// A definition at the argument would take everything before the caret,
// the name part too, in as its name.
TEST_F(CollectionTest, NoDefinitionTakesTheLogarithmsNamePart) {
    for (FormulaNodeType type : {NODE_TYPE_MEASURE, NODE_TYPE_ASSIGNMENT}) {
        MainRow().DeleteAll();
        CFormulaNode* log = AddLog(u"2", u"x");
        Relayout();
        const std::u16string before = Dump();
        // Offset 1 is the end of the argument x, so the name part and x both stand before the
        // caret.
        PlaceCaret(log->GetRows().GetAt(0)->GetAt(1), CARET_IN_TEXT, 1);
        EXPECT_FALSE(Insert(type)) << type;
        EXPECT_EQ(Dump(), before) << type;
        EXPECT_TRUE(tree_->CheckShape().IsSound()) << type;
    }
}

// An argument holding a bracket without its partner is not put into a new
// pair, which the next layout would match otherwise.
TEST_F(CollectionTest, ALogarithmWithAnUnpairedBracketLaysOutAlikeTwice) {
    // The rows cover an opening bracket left open, a lone closing one, a full pair followed by a
    // surplus closing one, and a closing one ahead of an opening one.
    for (std::u16string_view argument : {u"( a b", u"a ) b", u"( 2 x ) x )", u"] ( b"}) {
        MainRow().DeleteAll();
        AddLog(u"2", argument);
        Relayout();
        // The first layout is the reference; the second must change neither the nesting nor any
        // rectangle.
        const std::u16string nested = Dump();
        const auto first = Rectangles();
        Relayout();
        const std::string what(argument.begin(), argument.end());
        EXPECT_EQ(Dump(), nested) << what;
        EXPECT_EQ(Rectangles(), first) << what;
    }
}

// What becomes of the content at the caret: a text the caret stands in turns into the argument, a
// placeholder is replaced, and a name stays outside, beside the new logarithm. A selection of
// three elements, a + b, becomes the argument in one bracket pair. The last entry of a row is
// where the caret must end up.
const InsertCase kInsertCases[] = {
    {"inside a text",
     u"x",
     0,
     CARET_IN_TEXT,
     1,
     0,
     NODE_TYPE_LOG,
     u"log{sub{log|_} x}",
     {u"x", CARET_IN_TEXT, 0}},
    {"on an empty placeholder",
     u"_",
     0,
     CARET_BEFORE,
     -1,
     0,
     NODE_TYPE_LOG,
     u"log{sub{log|_} _}",
     {u"_", CARET_BEFORE, -1}},
    {"before a name",
     u"n",
     0,
     CARET_BEFORE,
     -1,
     0,
     NODE_TYPE_LOG,
     u"log{sub{log|_} _} n",
     {u"log{sub{log|_} _}", CARET_BEFORE, -1}},
    {"after a name",
     u"n",
     0,
     CARET_AFTER,
     -1,
     0,
     NODE_TYPE_LOG,
     u"n log{sub{log|_} _}",
     {u"log{sub{log|_} _}", CARET_BEFORE, -1}},
    {"on a selection",
     u"a + b",
     0,
     CARET_BEFORE,
     -1,
     3,
     NODE_TYPE_LOG,
     u"log{sub{log|_} ([a + b )]}",
     {u"sub{log|_}", CARET_BEFORE, -1}},
};

class LogarithmInsertionTest : public CollectionTest,
                               public ::testing::WithParamInterface<std::size_t> {};

TEST_P(LogarithmInsertionTest, LogarithmInsertions) {
    const InsertCase& c = kInsertCases[GetParam()];
    ExpectInsertion(c);
}

// The first entry of each row serves as its label in the test name.
INSTANTIATE_TEST_SUITE_P(Inserted, LogarithmInsertionTest, test::Rows(kInsertCases),
                         test::RowNames(kInsertCases,
                                        [](const InsertCase& c) { return std::string(c.what); }));

}  // namespace
}  // namespace tq
