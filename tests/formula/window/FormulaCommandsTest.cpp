/*
 * Exercises the undoable commands of a formula window: deleting whole formulas, inserting empty
 * ones, pasting trees and typing over a selection. A test builds a small document, places the
 * caret, runs a command through the window's history and compares texts, keys and caret, mostly
 * again after undo and redo. A command can leave its history step open, so that a deletion and the
 * typing after it become one undo. The later tests switch automatic calculation on and check that
 * what the engine has filed follows formulas out of the document and back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/AutoExpression.h"
#include "engine/CCalcEngine.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/edit/TextTyping.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "formula/window/WindowFixture.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

// Window, caret and document come from WindowFixture. This layer adds what the command tests need
// on top: the history, a selection of whole formulas, typing, and trees that stand outside the
// document.
class FormulaCommandsTest : public test::WindowFixture {
public:
    // For the tables of cases.
    using test::WindowFixture::CaretAt;

protected:
    CCommandHistory& History() { return window_.GetHistory(); }

    // The caret stays in its formula and `count` formulas are selected from
    // it.
    void SelectFormulas(std::int32_t count) {
        // Only the count changes in the snapshot, so restoring it writes the caret's own place
        // back as it was. The count includes the caret's formula and its sign gives the direction:
        // from formula 2, -2 takes formulas 2 and 1. A count of 0 takes the formula selection
        // away.
        CaretSnapshot snapshot;
        caret_.TakeSnapshot(snapshot);
        snapshot.selectedFormulas = count;
        caret_.RestoreSnapshot(snapshot);
    }
    // Types at the caret as the window's typing does.
    bool Type(std::u16string_view text) {
        // InsertEditStringText returns the changed nodes as a clone and names, through oldParent,
        // the node they stand for; ReplaceNodes then swaps them in. Its last argument ends the
        // history step, so a deletion left open before this call joins the typing.
        CFormulaNode* created = nullptr;
        CFormulaNode* oldParent = nullptr;
        CaretSnapshot snapshot;
        auto clone = InsertEditStringText(&caret_, &created, &oldParent, &snapshot, text);
        // The cast gives null when the caret is in no CFormulaTree; Type then returns false and
        // replaces nothing.
        auto* formula = dynamic_cast<CFormulaTree*>(caret_.GetCurrentTree());
        return clone && formula &&
               formula->ReplaceNodes(oldParent, std::move(clone), snapshot, true);
    }
    // A formula of the window outside its document: texts and operators of
    // a main row, as a paste hands them in.
    std::unique_ptr<CFormulaTree> Pasted(std::initializer_list<FormulaNodeType> types) {
        // The tree is made for this window but not inserted, so the caller owns it and must keep
        // it alive while plain pointers to it are in use.
        auto tree = std::make_unique<CFormulaTree>(&window_, false);
        CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
        char16_t letter = u'x';
        for (FormulaNodeType type : types) {
            auto node = tree->CreateNode(root, type, 0);
            // Only texts use up a letter: plus, text, minus gives "+", "x", "-", and a second text
            // would read "y". Each call starts at x again, so two trees of one text each both read
            // "x".
            if (type == NODE_TYPE_EDIT_STRING)
                node->SetText(std::u16string(1, letter++));
            root->GetRows().GetAt(0)->Append(std::move(node));
        }
        return tree;
    }
};

using CaretAt = FormulaCommandsTest::CaretAt;

// One deletion from the document ab, cd, ef. `selected` is the signed count SelectFormulas takes,
// 0 meaning that just the caret's formula goes. `after` and `caret` are what the deletion must
// leave.
struct DeletionCase {
    const char* what;
    std::int32_t caretFormula;
    std::int32_t selected;
    std::vector<std::u16string> after;
    CaretAt caret;
};
// The caret goes to the formula that moves up into the gap, or to the one before when the gap is
// at the end. With the caret in formula 2 and -2 selected, formulas 1 and 2 go and the caret lands
// at the start of "ab". An emptied formula reads as a single space.
const DeletionCase kDeletionCases[] = {
    {"all three keep one empty formula", 0, 3, {u" "}, {0, CARET_BEFORE, -1}},
    {"the last: the caret to the start of the one before",
     2,
     0,
     {u"ab", u"cd"},
     {1, CARET_IN_TEXT, 0}},
    {"a middle one: to the start of the one after", 1, 0, {u"ab", u"ef"}, {1, CARET_IN_TEXT, 0}},
    {"two selected backward", 2, -2, {u"ab"}, {0, CARET_IN_TEXT, 0}},
};

// The parameter is an index into kDeletionCases; the suite is instantiated from the same table, so
// a new row needs no change here.
class FormulaDeletionTest : public FormulaCommandsTest,
                            public ::testing::WithParamInterface<std::size_t> {};

TEST_P(FormulaDeletionTest, DeletingFormulasAndTheirUndo) {
    const DeletionCase& c = kDeletionCases[GetParam()];
    SCOPED_TRACE(c.what);
    // Document adds to what the window already holds, so the window is emptied first. With the
    // history cleared too, the deletion is the step that Undo takes back.
    window_.ClearDocument();
    History().Clear();
    Document({u"ab", u"cd", u"ef"});
    // Texts alone could not tell a restored formula from a new one with the same content; the keys
    // can.
    const std::vector<std::int32_t> keys = Keys();
    PlaceCaret(c.caretFormula, CARET_IN_TEXT, 1);
    SelectFormulas(c.selected);
    const CaretAt before = Caret();

    ASSERT_TRUE(History().DeleteFormula(true));
    EXPECT_EQ(Texts(), c.after);
    EXPECT_EQ(Caret(), c.caret);
    // The document keeps at least one formula, so deleting all three empties one instead of
    // removing it. The survivor goes on under the first formula's key.
    if (c.selected == 3) {
        EXPECT_EQ(Keys(), std::vector<std::int32_t>{keys[0]});
        EXPECT_TRUE(Formula(0).IsEmpty());
    }

    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"ab", u"cd", u"ef"}));
    EXPECT_EQ(Keys(), keys) << "every formula keeps its key";
    EXPECT_EQ(Caret(), before);
    ASSERT_TRUE(History().Redo());
    EXPECT_EQ(Texts(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Deletions, FormulaDeletionTest, test::Rows(kDeletionCases),
                         test::RowNames(kDeletionCases,
                                        [](const DeletionCase& c) { return std::string(c.what); }));

// With nothing to take away the command is refused, and the refusal must leave no trace: no undo
// step and no modified mark.
TEST_F(FormulaCommandsTest, AnEmptyDocumentCannotBeEmptiedAgain) {
    Document({u""});
    PlaceCaret(0, CARET_BEFORE);
    EXPECT_FALSE(History().DeleteFormula(true));
    EXPECT_EQ(window_.GetFormulaCount(), 1);
    EXPECT_FALSE(History().CanUndo());
    EXPECT_FALSE(window_.IsModified());
}

// One insertion into a document that holds just "ab". Both `made` and the formula index in `caret`
// are counted after the insertion.
struct NewFormulaCase {
    const char* what;
    std::int32_t kind;
    std::int32_t charIndex;
    // Index of the new formula.
    std::int32_t made;
    CaretAt caret;
};
// With the caret at 1 or 2 the new formula gets index 1 and takes the caret. At 0 it gets index 0
// and pushes "ab" down to 1; the caret stays in its text, yet its formula index goes from 0 to 1.
const NewFormulaCase kNewFormulaCases[] = {
    {"in the middle", CARET_IN_TEXT, 1, 1, {1, CARET_BEFORE, -1}},
    {"at the end", CARET_IN_TEXT, 2, 1, {1, CARET_BEFORE, -1}},
    {"at index 0 of a text: the caret stays", CARET_IN_TEXT, 0, 0, {1, CARET_IN_TEXT, 0}},
};

class NewFormulaTest : public FormulaCommandsTest,
                       public ::testing::WithParamInterface<std::size_t> {};

TEST_P(NewFormulaTest, ANewFormulaGoesAfterTheCaretsOrBeforeItAtItsFirstStop) {
    const NewFormulaCase& c = kNewFormulaCases[GetParam()];
    SCOPED_TRACE(c.what);
    window_.ClearDocument();
    History().Clear();
    Document({u"ab"});
    PlaceCaret(0, c.kind, c.charIndex);
    const CaretAt before = Caret();
    ASSERT_TRUE(History().InsertFormula(true));
    ASSERT_EQ(window_.GetFormulaCount(), 2);
    EXPECT_TRUE(Formula(c.made).IsEmpty());
    EXPECT_EQ(Caret(), c.caret);
    // Read while the new formula exists, since the undo takes it out. The redo has to use this key
    // again, not the next free one.
    const std::int32_t key = Formula(c.made).GetKey();

    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"ab"});
    EXPECT_EQ(Caret(), before);
    ASSERT_TRUE(History().Redo());
    EXPECT_EQ(Formula(c.made).GetKey(), key) << "the same key again";
    EXPECT_EQ(Caret(), c.caret);
}

INSTANTIATE_TEST_SUITE_P(CaretPlaces, NewFormulaTest, test::Rows(kNewFormulaCases),
                         test::RowNames(kNewFormulaCases, [](const NewFormulaCase& c) {
                             return std::string(c.what);
                         }));

TEST_F(FormulaCommandsTest, ANewFormulaGoesBeforeAFirstElementThatIsNoText) {
    // Before a formula's first element that is no text.
    window_.ClearDocument();
    CFormulaTree& formula = test::AppendStructure(window_, NODE_TYPE_SQUARE_ROOT, {u"a"});
    formula.Relayout(RelayoutReason::Layout);
    // The node's address is kept to show that the insertion only moves the formula down:
    // afterwards the caret must still stand at this very node.
    CFormulaNode* radical = formula.GetRoot()->GetRows().GetAt(0)->GetAt(0);
    caret_.PlaceAtNode(radical, false, CARET_BEFORE, -1, 0);
    // The case depends on this. Away from the first stop the new formula would go after the root,
    // and Formula(0) would not be the empty one.
    ASSERT_TRUE(caret_.IsAtFirstStop());
    ASSERT_TRUE(History().InsertFormula(true));
    EXPECT_TRUE(Formula(0).IsEmpty());
    ASSERT_NE(caret_.GetCurrentStop(), nullptr);
    EXPECT_EQ(caret_.GetCurrentStop()->GetNode(), radical);
    EXPECT_EQ(caret_.GetCurrentStop()->GetKind(), CARET_BEFORE);
}

TEST_F(FormulaCommandsTest, ElementsPastedIntoATextSplitItAndTakeIdsOfTheirOwn) {
    // Ids that collide with the formula's, and ids just above its counter,
    // where the split text's parts would take theirs.
    for (bool collide : {true, false}) {
        SCOPED_TRACE(collide ? "colliding ids" : "ids above the counter");
        window_.ClearDocument();
        History().Clear();
        Document({u"ab"});
        const std::unique_ptr<CFormulaTree> pasted =
            Pasted({NODE_TYPE_PLUS, NODE_TYPE_EDIT_STRING, NODE_TYPE_MINUS});
        if (!collide)
            pasted->RenumberNodes(Formula(0).GetNodeIdCounter() + 1);
        // The caret stands after "a", so the text splits into "a" and "b" and the three pasted
        // elements go between them, which makes a row of five.
        PlaceCaret(0, CARET_IN_TEXT, 1);
        // InsertTrees gets a plain pointer; `pasted` stays owned by the test.
        ASSERT_TRUE(History().InsertTrees({pasted.get()}, true));

        const NodeRow& row = *Formula(0).GetRoot()->GetRows().GetAt(0);
        std::vector<std::u16string> elements;
        // The root's id goes in first, so five elements with distinct ids make a set of six. Any
        // id used twice makes the set smaller.
        std::set<std::int32_t> ids{Formula(0).GetRoot()->GetNodeId()};
        for (std::int32_t i = 0; i < row.GetCount(); ++i) {
            elements.push_back(row.GetAt(i)->GetText());
            ids.insert(row.GetAt(i)->GetNodeId());
        }
        EXPECT_EQ(elements, (std::vector<std::u16string>{u"a", u"+", u"x", u"-", u"b"}));
        EXPECT_EQ(ids.size(), elements.size() + 1) << "every id once";
        // The last entry of the ordered set is the highest id in use. If the counter were below
        // it, a node made later could get an id that is already taken.
        EXPECT_GE(Formula(0).GetNodeIdCounter(), *ids.rbegin());
        EXPECT_EQ(Caret(), (CaretAt{0, CARET_IN_TEXT, 0}));
        // The caret ends behind what was pasted, at the start of the split-off "b", which is
        // element 4.
        EXPECT_EQ(caret_.GetCurrentStop()->GetNode(), row.GetAt(4));

        ASSERT_TRUE(History().Undo());
        EXPECT_EQ(Texts(), std::vector<std::u16string>{u"ab"});
        EXPECT_EQ(Caret(), (CaretAt{0, CARET_IN_TEXT, 1}));
        ASSERT_TRUE(History().Redo());
        // The row is looked up again because `row` was bound before the undo and the redo.
        EXPECT_EQ(Formula(0).GetRoot()->GetRows().GetAt(0)->GetCount(), 5);
    }
}

TEST_F(FormulaCommandsTest, AFormulaPastedIntoItselfGainsItsElementsOnceAPaste) {
    // Each paste copies the formula as it now stands, so its elements double;
    // none is read back from the row it is being pasted into.
    Document({u"ab"});
    PlaceCaret(0, CARET_IN_TEXT, 2);
    for (std::size_t paste = 1; paste <= 3; ++paste) {
        SCOPED_TRACE(paste);
        // The copy is a tree of its own, with its own counter. That is brought in line after
        // SetRoot, because it has to cover the ids of the cloned nodes.
        auto copy = std::make_unique<CFormulaTree>(&window_, false);
        copy->SetRoot(Formula(0).GetRoot()->Clone(copy.get()));
        copy->SyncNodeIdCounter();
        ASSERT_TRUE(History().InsertTrees({copy.get()}, true));
        const NodeRow& row = *Formula(0).GetRoot()->GetRows().GetAt(0);
        std::vector<std::u16string> elements;
        std::set<std::int32_t> ids;
        for (std::int32_t i = 0; i < row.GetCount(); ++i) {
            elements.push_back(row.GetAt(i)->GetText());
            ids.insert(row.GetAt(i)->GetNodeId());
        }
        // One element becomes 2, 4 and then 8: 1 << paste for pastes 1 to 3.
        EXPECT_EQ(elements, std::vector<std::u16string>(std::size_t{1} << paste, u"ab"));
        EXPECT_EQ(ids.size(), elements.size()) << "every id once";
    }
    // Each paste was a step of its own, so it takes three undos to get back to the single "ab".
    for (int paste = 3; paste >= 1; --paste)
        ASSERT_TRUE(History().Undo());
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"ab"});
}

TEST_F(FormulaCommandsTest, FormulasMadeForAPasteGoIntoTheDocumentThemselves) {
    Document({u"ab"});
    std::vector<std::unique_ptr<CFormulaTree>> made;
    made.push_back(Pasted({NODE_TYPE_EDIT_STRING}));
    made.push_back(Pasted({NODE_TYPE_EDIT_STRING}));
    // Plain pointers are taken before the vector is moved away; comparing addresses afterwards
    // shows that the document holds these very trees.
    const CFormulaTree* first = made[0].get();
    const CFormulaTree* second = made[1].get();
    PlaceCaret(0, CARET_IN_TEXT, 1);
    ASSERT_TRUE(History().InsertMadeTrees(std::move(made), true));
    EXPECT_EQ(&Formula(0), first) << "no copy made";
    EXPECT_EQ(&Formula(1), second);
    // The undo keeps copies for the redo, again and again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The second round shows that the first undo and redo did not use up the copies.
        ASSERT_TRUE(History().Undo());
        EXPECT_EQ(Texts(), std::vector<std::u16string>{u"ab"});
        ASSERT_TRUE(History().Redo());
        EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"x", u"x", u"ab"}));
    }
}

// Two trees, or one tree over selected formulas, go in as whole formulas. One tree with only a
// caret gives its elements to the caret's row instead, as the tests above show.
TEST_F(FormulaCommandsTest, FormulasPastedAsFormulasGoBeforeTheCaretsOrInPlaceOfTheSelected) {
    Document({u"ab", u"cd", u"ef"});
    const std::unique_ptr<CFormulaTree> first = Pasted({NODE_TYPE_EDIT_STRING});
    const std::unique_ptr<CFormulaTree> second = Pasted({NODE_TYPE_EDIT_STRING});
    PlaceCaret(1, CARET_IN_TEXT, 1);
    ASSERT_TRUE(History().InsertTrees({first.get(), second.get()}, true));
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"ab", u"x", u"x", u"cd", u"ef"}));
    // Two formulas went in before formula 1, so the caret's formula is now 3.
    EXPECT_EQ(Caret(), (CaretAt{3, CARET_IN_TEXT, 0})) << "the caret formula's start";
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"ab", u"cd", u"ef"}));

    PlaceCaret(1, CARET_IN_TEXT, 1);
    // Two formulas from formula 1 are "cd" and "ef"; the single pasted "x" takes the place of
    // both.
    SelectFormulas(2);
    ASSERT_TRUE(History().InsertTrees({first.get()}, true));
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"ab", u"x"}));
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"ab", u"cd", u"ef"}));
}

TEST_F(FormulaCommandsTest, TypingOverSelectedFormulasLeavesOneUnderTheLastKey) {
    Document({u"ab", u"cd", u"ef"});
    const std::vector<std::int32_t> keys = Keys();
    // The keys are pinned here so that the 4 expected below is known to be the key of "ef".
    ASSERT_EQ(keys, (std::vector<std::int32_t>{2, 3, 4}));
    PlaceCaret(0, CARET_IN_TEXT, 1);
    SelectFormulas(3);
    // Passing false leaves the history step open, and the typing ends it. That is why there is one
    // group and a single undo brings all three formulas back.
    ASSERT_TRUE(History().DeleteTrees(false));
    ASSERT_TRUE(Type(u"z"));
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"z"});
    // DeleteFormula over the whole document keeps the first key; this way keeps the last, 4 out of
    // 2, 3 and 4.
    EXPECT_EQ(Keys(), std::vector<std::int32_t>{4});
    EXPECT_EQ(History().GetGroupCount(), 1);

    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"ab", u"cd", u"ef"}));
    EXPECT_EQ(Keys(), keys);
    ASSERT_TRUE(History().Redo());
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"z"});

    // An insertion refused after the deletion takes the deletion back too.
    ASSERT_TRUE(History().Undo());
    PlaceCaret(0, CARET_IN_TEXT, 1);
    SelectFormulas(3);
    ASSERT_TRUE(History().DeleteTrees(false));
    // The null command cannot be carried out and plays the insertion that fails while the
    // deletion's step is still open. The whole step is rolled back, and nothing of it may be left
    // to redo.
    EXPECT_FALSE(History().Execute(nullptr, true));
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"ab", u"cd", u"ef"}));
    EXPECT_FALSE(History().CanRedo());
    EXPECT_EQ(caret_.GetFormulaSelectionCount(), 3) << "the selection back too";
    SelectFormulas(0);
    EXPECT_FALSE(History().DeleteTrees(true)) << "no formulas selected";
}

// Formulas calculated by the window's engine, evaluated on this thread.
class FormulaWithdrawalTest : public FormulaCommandsTest {
protected:
    // Set in the constructor, so calculation is on before a test makes its first formula.
    FormulaWithdrawalTest() { services_.settings->AutoCalc = 1; }

    // A cast to a reference throws std::bad_cast if the window has another kind of engine, so a
    // test cannot run on with the wrong one.
    CCalcEngine& Engine() { return dynamic_cast<CCalcEngine&>(window_.GetEngine()); }
    // Every formula calculated, evaluated and shown.
    void CalculateAll() {
        window_.RelayoutFrom(0, RelayoutReason::Calculate);
        EvaluateAndShow();
    }
    void EvaluateAndShow() {
        // The order matters: the formulas are announced, the loop evaluates until the queue has
        // nothing more to give, and only then can a layout show the stored results.
        Engine().AnnounceFormulas(Keys());
        while (Engine().EvaluateFrontOfQueue()) {
        }
        window_.RelayoutFrom(0, RelayoutReason::StoredResult);
    }
    std::vector<ExpressionKey> ResultKeys() const {
        // A key pairs the formula's key with the node id of its equation's first result. Formulas
        // without an equation are skipped, so a plain text adds nothing.
        std::vector<ExpressionKey> keys;
        for (std::int32_t i = 0; i < window_.GetFormulaCount(); ++i)
            if (const auto* equation = static_cast<const CEquationFormulaNode*>(
                    Formula(i).FindNodeOfType(NODE_TYPE_EQUATION)))
                keys.push_back({Formula(i).GetKey(), equation->GetResult(0)->GetNodeId()});
        return keys;
    }
    // How many of the results the engine holds.
    std::int32_t Filed(const std::vector<ExpressionKey>& keys) {
        std::int32_t filed = 0;
        for (const ExpressionKey& key : keys) {
            AutoExpression automatic;
            ParserExpression fixed;
            // A result counts once, whether it is filed as automatic or as fixed, since `||` gives
            // 0 or 1.
            filed += Engine().GetAutoResult(key, automatic) || Engine().GetResult(key, fixed);
        }
        return filed;
    }
    std::u16string Shown(std::int32_t formula) const {
        std::u16string text;
        std::int32_t index = 0;
        AppendDisplayText(*Formula(formula).GetRoot(), &text, &index);
        return text;
    }
    // The equations go behind what the document already holds: after one text formula they are
    // formulas 1 to `count`.
    void Equations(std::int32_t count) {
        for (std::int32_t i = 0; i < count; ++i)
            test::AppendStructure(window_, NODE_TYPE_EQUATION, {u"1+1"});
        CalculateAll();
    }
};

TEST_F(FormulaWithdrawalTest, DeletingADefinitionUndefinesItBelowAndUndoBringsItBack) {
    test::AppendStructure(window_, NODE_TYPE_ASSIGNMENT, {u"x", u"5"});
    test::AppendStructure(window_, NODE_TYPE_EQUATION, {u"x"});
    CalculateAll();
    const std::u16string defined = Shown(1);
    ASSERT_NE(defined.find(u'5'), std::u16string::npos)
        << std::string(defined.begin(), defined.end());
    // Read before the deletion, after which index 0 belongs to the equation.
    const std::int32_t key = Formula(0).GetKey();

    caret_.PlaceAtNode(Formula(0).GetRoot()->GetRows().GetAt(0)->GetAt(0), false, CARET_BEFORE, -1,
                       0);
    ASSERT_TRUE(History().DeleteFormula(true));
    ASSERT_EQ(window_.GetFormulaCount(), 1);
    std::vector<std::unique_ptr<ParserExpression>> filed;
    Engine().GetDefinitionsOfFormula(key, filed);
    // The definition must be gone when the deletion returns, before anything is calculated again.
    EXPECT_TRUE(filed.empty());
    EXPECT_FALSE(Engine().IsVariableName(u"x", 0));
    CalculateAll();
    EXPECT_EQ(Shown(0).find(u'5'), std::u16string::npos);

    ASSERT_TRUE(History().Undo());
    // Asked before CalculateAll, so it is the undo itself that has to file the definition. `filed`
    // is still empty from the check above, hence exactly one entry.
    Engine().GetDefinitionsOfFormula(key, filed);
    EXPECT_EQ(filed.size(), 1u) << "filed again";
    CalculateAll();
    EXPECT_EQ(Shown(1), defined);
}

TEST_F(FormulaWithdrawalTest, FormulasTakenOutLeaveNoExpressionInTheEngine) {
    for (bool typedOver : {false, true}) {
        SCOPED_TRACE(typedOver ? "typed over" : "deleted");
        window_.ClearDocument();
        History().Clear();
        Document({u"a"});
        Equations(3);
        // Collected now, because the nodes these keys are read from are about to leave the
        // document.
        const std::vector<ExpressionKey> results = ResultKeys();
        ASSERT_EQ(Filed(results), 3);

        caret_.PlaceAtNode(Formula(1).GetRoot()->GetRows().GetAt(0)->GetAt(0), false, CARET_BEFORE,
                           -1, 0);
        // Takes formulas 1 to 3, the equations; the text "a" stays.
        SelectFormulas(3);
        if (typedOver) {
            ASSERT_TRUE(History().DeleteTrees(false));
            ASSERT_TRUE(Type(u"z"));
        } else {
            ASSERT_TRUE(History().DeleteFormula(true));
        }
        // Deleting leaves "a" alone, while typing over the selection also leaves the formula that
        // now holds "z".
        EXPECT_EQ(window_.GetFormulaCount(), typedOver ? 2 : 1);
        EXPECT_EQ(Filed(results), 0);

        ASSERT_TRUE(History().Undo());
        // Nothing is calculated between the undo and this count, so the undo has to bring the
        // results back by itself.
        EXPECT_EQ(Filed(results), 3) << "filed again";
    }
}

TEST_F(FormulaWithdrawalTest, AnUndonePasteLeavesNoExpressionOfThePastedFormulas) {
    Document({u"a"});
    // Two formulas of equations made outside the document, as the clipboard
    // reads them.
    std::vector<std::unique_ptr<CFormulaTree>> clipboard;
    for (int i = 0; i < 2; ++i) {
        test::AppendStructure(window_, NODE_TYPE_EQUATION, {u"2+2"});
        // Each equation is appended behind "a" and taken out again at index 1. That hands it to
        // the vector and leaves the document with "a" alone.
        clipboard.push_back(window_.RemoveFormulaAt(1));
    }
    PlaceCaret(0, CARET_IN_TEXT, 1);
    ASSERT_TRUE(History().InsertTrees({clipboard[0].get(), clipboard[1].get()}, true));
    // No calculating layout runs here: the paste must already have given the engine the
    // expressions, and only their evaluation is left.
    EvaluateAndShow();
    const std::vector<ExpressionKey> results = ResultKeys();
    ASSERT_EQ(results.size(), 2u);
    ASSERT_EQ(Filed(results), 2) << "calculated when pasted";

    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"a"});
    EXPECT_EQ(Filed(results), 0);
    ASSERT_TRUE(History().Redo());
    // The keys are those read after the first paste, so the redo must bring the formulas back
    // under the same formula keys and node ids.
    EXPECT_EQ(Filed(results), 2);
}

TEST_F(FormulaWithdrawalTest, DroppingAKeptCopyLeavesTheRestoredFormulasResults) {
    Document({u"a"});
    Equations(1);
    const std::vector<ExpressionKey> results = ResultKeys();
    caret_.PlaceAtNode(Formula(1).GetRoot()->GetRows().GetAt(0)->GetAt(0), false, CARET_BEFORE, -1,
                       0);
    ASSERT_TRUE(History().DeleteFormula(true));
    ASSERT_TRUE(History().Undo());
    EvaluateAndShow();
    ASSERT_EQ(Filed(results), 1);

    PlaceCaret(0, CARET_IN_TEXT, 1);
    // Typing drops the redo step and whatever it kept of the equation. That must not withdraw the
    // results, which by now belong to the formula back in the document.
    ASSERT_TRUE(Type(u"b"));
    EXPECT_FALSE(History().CanRedo());
    EXPECT_EQ(Filed(results), 1);
}

}  // namespace
}  // namespace tq
