// The context menu's description for what the caret stands on, the result
// options run from it (each one undo step), the unit change and the
// precision asked with no lock held, the unit conversion as a new equation,
// and bad units that must not crash any of them.

#include <atomic>
#include <thread>

#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/window/OneTextFormula.h"
#include "formula/window/ResultMenuFixture.h"
#include "numbers/Rational.h"
#include "support/CaseRows.h"

namespace tq::test {
namespace {

// Stands for the unit-choice dialog: runs `whileOpen`, then gives `answer`.
class FakeUnitChoice final : public UnitChoiceDialog {
public:
    // The request is recorded first, then the callback runs, and the answer is read last. A test
    // can therefore change the document, or even the answer, while the dialog counts as open.
    std::optional<UnitChoice> Choose(const UnitChoiceRequest& request) override {
        asked.push_back(request);
        if (whileOpen)
            whileOpen();
        return answer;
    }
    std::vector<UnitChoiceRequest> asked;
    std::function<void()> whileOpen;
    // Left empty, it stands for a cancelled dialog.
    std::optional<UnitChoice> answer;
};

class FakePrecision final : public PrecisionDialog {
public:
    // Keeps the same order as the unit dialog: record the precision offered, run the callback,
    // then read the answer.
    std::optional<std::int32_t> Ask(std::int32_t current) override {
        shown.push_back(current);
        if (whileOpen)
            whileOpen();
        return answer;
    }
    std::vector<std::int32_t> shown;
    std::function<void()> whileOpen;
    std::optional<std::int32_t> answer;
};

// Stands for the clipboard side of the menu. The three flags drive which items are enabled and
// start out false; Run records each command without looking at them, so a test sees exactly what
// was passed on.
class FakeEdit final : public MenuEditCommands {
public:
    bool CanCut() override { return cut; }
    bool CanCopy() override { return copy; }
    bool CanPaste() override { return paste; }
    void Run(WindowCommand command) override { ran.push_back(command); }
    bool cut = false, copy = false, paste = false;
    std::vector<WindowCommand> ran;
};

// True when another thread can take the window lock now: nobody holds it.
bool LockIsFree(CriticalSection& lock) {
    // The try is made on a second thread because a lock its owner may enter again would let the
    // calling thread in even while that thread holds it. The join comes before the flag is read,
    // so the answer is final.
    std::atomic<bool> free = false;
    std::thread probe([&] {
        if (lock.TryEnter()) {
            free = true;
            lock.Leave();
        }
    });
    probe.join();
    return free;
}

// A unit form as the unit-conversion bar hands it over: the coefficient
// read from its decimal text.
CoeffMeasure<Real> Unit(std::u16string_view coefficient, std::u16string_view name,
                        std::int32_t power = 1) {
    // The coefficient is the unit's size in the base unit: "1000" with the name km means that 1 km
    // is 1000 m.
    Real value(53);
    EXPECT_TRUE(value.SetFromText(coefficient));
    return {value, CompoundNumberMeasure(std::u16string(name), power)};
}

// The category the engine files its built-in units under.
const std::u16string kBuiltin = u"Default";

class ResultMenuTest : public ResultMenuFixture {
protected:
    // The units are defined before the built-in ones are recomputed, and both before a test adds
    // an equation. The dialogs are handed over to commands_, and the raw pointers kept here let a
    // test script them; they are good only as long as commands_ keeps those dialogs.
    ResultMenuTest() {
        DefineUnit(u"km(km, length)", u"1000 m");
        DefineUnit(u"ft(ft, length)", u"0.3048 m");
        window_.GetEngine().RecomputeBuiltinUnits();
        auto units = std::make_unique<FakeUnitChoice>();
        units_ = units.get();
        commands_.SetUnitChoiceDialog(std::move(units));
        auto precision = std::make_unique<FakePrecision>();
        precision_ = precision.get();
        commands_.SetPrecisionDialog(std::move(precision));
    }
    // The menu for the formula's first result, once it is stored.
    std::string ResultMenu(CFormulaTree& tree) {
        // The result must be stored and laid out before the caret is placed, because a result's
        // caret stops are those of the value it shows.
        WaitAndShow(tree);
        CaretOn(*ResultOf(tree));
        return Describe(commands_.BuildContextMenu().items);
    }

    FakeUnitChoice* units_;
    FakePrecision* precision_;
};

struct MenuCase {
    const char* what;
    std::u16string_view left;
    std::int32_t type;
    // In the notation of Describe: "33050[33051* 33052]" is a submenu 33050 with two items, the
    // first of them checked.
    std::string menu;
};
// The type submenu 33020 leaves out the type the result already has: the real rows lack 34204,
// which the integer row offers, and the integer row lacks 34206.
const MenuCase kMenuCases[] = {
    {"an integer: notation, no precision, angle, unit or 34206", u"255", RESULT_TYPE_INTEGER,
     "32986 - 33040[33041 33042 33043* 33044] 33020[33025 - 34204 34207 34203]"},
    {"a real without units", u"1.5", RESULT_TYPE_REAL,
     "32986 - 32990 33010[33012* 33013 33014] 33020[33025 - 34206 34207 34203]"},
    {"a real with units: the unit item", u"2 * m", RESULT_TYPE_REAL,
     "32986 - 32990 33010[33012* 33013 33014] 33020[33025 - 34206 34207 34203] 32991"},
    {"a rational: fraction type", u"7/2", RESULT_TYPE_RATIONAL,
     "32986 - 33050[33051* 33052] 33020[33025 - 34204 34206 34203]"},
    {"a complex: precision, angle, complex form", u"2 * j", RESULT_TYPE_COMPLEX,
     "32986 - 32990 33010[33012* 33013 33014] 33018[33015* 33017 33016] "
     "33020[33025 - 34204 34206 34207]"},
    {"automatic, the engine chose Real: four types without 33025", u"1.5", RESULT_TYPE_AUTO,
     "32986 - 32990 33010[33012* 33013 33014] 33020[34204 34206 34207 34203]"},
};

class ResultMenuTypesTest : public ResultMenuTest,
                            public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ResultMenuTypesTest, TheResultMenuOffersTheOptionsOfTheTypeShown) {
    const MenuCase& c = kMenuCases[GetParam()];
    SCOPED_TRACE(c.what);
    CFormulaTree& tree = AddEquation(c.left, {c.type});
    EXPECT_EQ(ResultMenu(tree), c.menu);
    // The node was created as automatic, yet once the value is shown it must report the type the
    // engine chose, Real for 1.5.
    if (c.type == RESULT_TYPE_AUTO) {
        EXPECT_EQ(ResultOf(tree)->GetResultType(), RESULT_TYPE_REAL);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ResultMenuTypesTest, test::Rows(kMenuCases),
                         test::RowNames(kMenuCases,
                                        [](const MenuCase& c) { return std::string(c.what); }));

// Copy on a result copies the formula that shows it, whatever the
// selection was.
TEST_F(ResultMenuTest, CopyOnAResultCopiesItsFormula) {
    // A formula ahead of the copied one puts the latter at index 1, so a selection that merely
    // stayed at the first formula would fail the checks below.
    AddEquation(u"1", {RESULT_TYPE_REAL});
    CFormulaTree& tree = AddEquation(u"2", {RESULT_TYPE_REAL});
    WaitAndShow(tree);
    CaretOn(*ResultOf(tree));
    auto edit = std::make_unique<FakeEdit>();
    FakeEdit& fake = *edit;
    // Connected before the menu is built, since without edit commands the Copy item is described
    // as disabled.
    commands_.SetEditCommands(std::move(edit));
    const ContextMenu menu = commands_.BuildContextMenu();
    // The blank after the number is part of the check: a disabled item would read "32986!".
    ASSERT_EQ(Describe(menu.items).substr(0, 6), "32986 ") << "Copy stands enabled";
    EXPECT_TRUE(commands_.Run(WindowCommand::Copy, menu.target));
    EXPECT_EQ(fake.ran, std::vector<WindowCommand>{WindowCommand::Copy});
    const CFormulaCaret& caret = window_.GetCaret();
    const std::int32_t index = window_.DocumentIndexOf(tree.GetKey());
    // A selection that is not empty and has the same first and last index covers exactly the one
    // formula.
    EXPECT_NE(caret.GetFormulaSelectionCount(), 0);
    EXPECT_EQ(caret.GetFormulaSelectionFirst(), index);
    EXPECT_EQ(caret.GetFormulaSelectionLast(), index);
}

TEST_F(ResultMenuTest, WithoutAUnitDialogTheMenuHasNoUnitItem) {
    // Replaces the fake from the constructor, so units_ must not be used after this. The equation
    // has a unit, and with a dialog its menu would end in 32991, as the table of menus shows.
    commands_.SetUnitChoiceDialog(nullptr);
    CFormulaTree& tree = AddEquation(u"2 * m", {RESULT_TYPE_REAL});
    EXPECT_EQ(ResultMenu(tree).find("32991"), std::string::npos);
}

TEST_F(ResultMenuTest, EquationsAddResultsAndResultsWithoutAValueGetNoMenu) {
    CFormulaTree& tree = AddEquation(u"2", {RESULT_TYPE_REAL});
    WaitAndShow(tree);
    CaretOn(*ResultOf(tree));
    // Makes sure the menu is there for a value, so that the empty menus below come from the
    // changed state of the result and not from a misplaced caret.
    ASSERT_FALSE(commands_.BuildContextMenu().items.empty());

    // Asked again and never evaluated (a reset forgets the announced
    // formulas; announcing adds, never withdraws), the caret still in the
    // value shown before.
    window_.GetEngine().Reset();
    EquationOf(tree)->RecalculateResultAt(0);
    EXPECT_TRUE(commands_.BuildContextMenu().items.empty()) << "pending";

    // An error is no value either.
    EquationOf(tree)->GetLeftRow()->GetAt(0)->SetText(u"nosuchname");
    // The reset forgot this formula, so it has to be announced again before the worker evaluates
    // it; otherwise the wait below would find no stored result.
    window_.GetEngine().AnnounceFormulas({tree.GetKey()});
    EquationOf(tree)->RecalculateResultAt(0);
    // Waits without the relayout, unlike WaitAndShow, so the caret stays where it was. A failed
    // evaluation also ends in a record marked done, which is what the wait looks for.
    WaitStored(tree);
    EXPECT_TRUE(commands_.BuildContextMenu().items.empty()) << "failed";

    // On the equation's sign the menu offers results to add, and its target is the equation's node
    // instead of a result's.
    CaretOn(*EquationOf(tree));
    const ContextMenu menu = commands_.BuildContextMenu();
    EXPECT_EQ(Describe(menu.items), "32989[32969 - 34100 34101 34102 34103]");
    EXPECT_EQ(menu.target, (MenuTarget{tree.GetKey(), EquationOf(tree)->GetNodeId()}));
}

TEST_F(ResultMenuTest, PlainTextGetsTheEditItemsAsTheClipboardAllows) {
    CFormulaTree& tree = AddEquation(u"2", {RESULT_TYPE_REAL});
    CFormulaNode* text = EquationOf(tree)->GetLeftRow()->GetAt(0);
    // The caret is in the left side's text, so the result plays no part and there is no need to
    // wait for it.
    window_.GetCaret().PlaceAtNode(text, false, CARET_IN_TEXT, 0, 0);
    EXPECT_EQ(Describe(commands_.BuildContextMenu().items), "32988! 32986! 32987! - 33024")
        << "until the clipboard is connected";
    auto edit = std::make_unique<FakeEdit>();
    FakeEdit& fake = *edit;
    // Cut stays false, so 32988 keeps its "!" while the other two lose theirs.
    fake.copy = fake.paste = true;
    commands_.SetEditCommands(std::move(edit));
    EXPECT_EQ(Describe(commands_.BuildContextMenu().items), "32988! 32986 32987 - 33024");
    // Cut is run as well although CanCut says no: the flags shape the menu, while Run passes the
    // command on without asking them.
    for (WindowCommand command : {WindowCommand::Cut, WindowCommand::Copy, WindowCommand::Paste,
                                  WindowCommand::ShowSuggestions})
        EXPECT_TRUE(commands_.Run(command));
    EXPECT_EQ(fake.ran,
              (std::vector<WindowCommand>{WindowCommand::Cut, WindowCommand::Copy,
                                          WindowCommand::Paste, WindowCommand::ShowSuggestions}));
}

using Getter = std::int32_t (CNumberTypeFormulaNode::*)() const;
struct OptionCase {
    const char* what;
    std::u16string_view left;
    std::int32_t type;
    WindowCommand command;
    // A pointer to the getter of the option in question lets one test body read any of the five
    // options before the command, after it and after the undo.
    Getter getter;
    // What the getter must return once the command has run.
    std::int32_t value;
    // Empty: the display changes, to whatever it becomes.
    std::u16string shown;
    // False for an option that is stored but has no effect on this value's text; the test then
    // skips the check that the text differs.
    bool displayChanges = true;
};
// For the fraction type the text tells the two forms apart: 7/2 can show as the mixed number
// (3+1/2) or, with type 1, as 7/2.
const OptionCase kOptionCases[] = {
    {"notation", u"255", RESULT_TYPE_INTEGER, WindowCommand::NotationHex,
     &CNumberTypeFormulaNode::GetNotation, kNotationHex, u"255  (hex)"},
    {"fraction type", u"7/2", RESULT_TYPE_RATIONAL, WindowCommand::FractionType1,
     &CNumberTypeFormulaNode::GetFractionType, 1, u"7/2"},
    // An angle shows only in a modulus-and-argument form; the form
    // stays algebraic here.
    {"angle measure", u"2 * j", RESULT_TYPE_COMPLEX, WindowCommand::AngleDegrees,
     &CNumberTypeFormulaNode::GetAngleMeasure, 1, u"", false},
    {"complex form", u"2 * j", RESULT_TYPE_COMPLEX, WindowCommand::ComplexForm1,
     &CNumberTypeFormulaNode::GetComplexForm, 1, u""},
    {"precision", u"1/3", RESULT_TYPE_REAL, WindowCommand::ResultPrecision,
     &CNumberTypeFormulaNode::GetPrecision, 4, u"0.3333"},
};

class ResultOptionsTest : public ResultMenuTest,
                          public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ResultOptionsTest, EachOptionChangesTheDisplayAndIsOneUndoStep) {
    const OptionCase& c = kOptionCases[GetParam()];
    // Set for every row, though just the precision row opens the dialog that reads it.
    precision_->answer = 4;
    SCOPED_TRACE(c.what);
    CFormulaTree& tree = AddEquation(c.left, {c.type});
    WaitAndShow(tree);
    CNumberTypeFormulaNode* result = ResultOf(tree);
    CaretOn(*result);
    // The target names the formula's key and the node's id, not a pointer, so it can still be
    // looked up after the formula has been laid out again.
    const MenuTarget target{tree.GetKey(), result->GetNodeId()};
    const std::int32_t old = (result->*c.getter)();
    const std::u16string before = Shown(*result);
    // The baseline for the step count: adding and calculating the equation may have left groups of
    // their own, so only the difference matters.
    const std::int32_t groups = window_.GetHistory().GetGroupCount();

    // Run without the window lock, because the precision command opens a dialog, which must not
    // happen under it.
    ASSERT_TRUE(commands_.Run(c.command, target));
    WaitAndShow(tree);
    // Looked up again after each command and undo, as either may have put another node in the
    // place of the old one.
    result = ResultOf(tree);
    EXPECT_EQ((result->*c.getter)(), c.value);
    if (c.displayChanges) {
        EXPECT_NE(Shown(*result), before);
    }
    if (!c.shown.empty()) {
        EXPECT_EQ(Shown(*result), c.shown);
    }
    EXPECT_EQ(window_.GetHistory().GetGroupCount(), groups + 1);

    {
        // The guard's block ends before the wait below, which takes the lock itself for the
        // relayout and depends on the worker making progress.
        CriticalSectionGuard guard(window_.GetLock());
        ASSERT_TRUE(window_.GetHistory().Undo());
    }
    WaitAndShow(tree);
    result = ResultOf(tree);
    EXPECT_EQ((result->*c.getter)(), old);
    // Option and display are checked separately, since restoring the stored option without laying
    // out the value again would leave the old text on screen.
    EXPECT_EQ(Shown(*result), before);
}

INSTANTIATE_TEST_SUITE_P(Options, ResultOptionsTest, test::Rows(kOptionCases),
                         test::RowNames(kOptionCases,
                                        [](const OptionCase& c) { return std::string(c.what); }));

TEST_F(ResultMenuTest, AddingAndChangingResultsAreOneUndoStepEach) {
    CFormulaTree& tree = AddEquation(u"7/2", {RESULT_TYPE_REAL});
    WaitAndShow(tree);
    CEquationFormulaNode* equation = EquationOf(tree);
    // Adding a result is aimed at the equation, whereas changing a type further down is aimed at
    // the result itself.
    const MenuTarget onEquation{tree.GetKey(), equation->GetNodeId()};
    const std::int32_t groups = window_.GetHistory().GetGroupCount();

    ASSERT_TRUE(commands_.Run(WindowCommand::AddResultRational, onEquation));
    WaitAndShow(tree);
    ASSERT_NE(ResultOf(tree, 1), nullptr);
    EXPECT_EQ(ResultOf(tree, 1)->GetType(), NODE_TYPE_RATIONAL_NUMBER_TYPE);
    // 7/2 is 3 + 1/2, so a newly added rational result shows the mixed form.
    EXPECT_EQ(Shown(*ResultOf(tree, 1)), u"(3+1/2)");

    // The change applies to the first result, not to the one just added, which must stay in place
    // behind it.
    ASSERT_TRUE(commands_.Run(WindowCommand::ResultTypeInteger,
                              {tree.GetKey(), ResultOf(tree, 0)->GetNodeId()}));
    WaitAndShow(tree);
    EXPECT_EQ(ResultOf(tree, 0)->GetType(), NODE_TYPE_INTEGER_NUMBER_TYPE);
    EXPECT_EQ(window_.GetHistory().GetGroupCount(), groups + 2);

    // The lock can be held to the end here, since the checks read node types and wait for no
    // calculation.
    CriticalSectionGuard guard(window_.GetLock());
    // Undo runs backwards: the first one turns the integer back into the real result, the second
    // removes the added rational, so index 1 is empty again.
    ASSERT_TRUE(window_.GetHistory().Undo());
    EXPECT_EQ(ResultOf(tree, 0)->GetType(), NODE_TYPE_REAL_NUMBER_TYPE);
    ASSERT_TRUE(window_.GetHistory().Undo());
    EXPECT_EQ(ResultOf(tree, 1), nullptr);
}

TEST_F(ResultMenuTest, APrecisionChosenWhileAResultArrivesAppliesToThatResult) {
    CFormulaTree& tree = AddEquation(u"1/3", {RESULT_TYPE_REAL});
    WaitAndShow(tree);
    CaretOn(*ResultOf(tree));
    // Kept to show that the precision lands on the same node even though its value was calculated
    // again while the dialog was open.
    const std::int32_t id = ResultOf(tree)->GetNodeId();
    precision_->answer = 6;
    // Runs inside Ask, thus in the middle of OnResultPrecision. Recalculating here makes anything
    // the command read from the result before the dialog out of date by the time the answer comes.
    precision_->whileOpen = [&] {
        EXPECT_TRUE(LockIsFree(window_.GetLock())) << "the dialog runs under the window lock";
        // The worker files a new result meanwhile, and the window shows it.
        {
            // The lock covers just the relayout that asks for the calculation; the wait after it
            // must run without it.
            CriticalSectionGuard guard(window_.GetLock());
            tree.Relayout(RelayoutReason::Calculate);
        }
        WaitAndShow(tree);
    };
    // No target is passed, so the command finds the result through the caret placed above.
    commands_.OnResultPrecision();
    ASSERT_EQ(precision_->shown.size(), 1u);
    WaitAndShow(tree);
    CNumberTypeFormulaNode* result = ResultOf(tree);
    EXPECT_EQ(result->GetNodeId(), id);
    EXPECT_EQ(result->GetPrecision(), 6);
    // 1/3 with a precision of 6 has six digits behind the point.
    EXPECT_EQ(Shown(*result), u"0.333333");

    // Dropped so that the refused answers below are tried without another calculation in between.
    precision_->whileOpen = nullptr;
    // Three answers that must change nothing: none at all, zero, and one more than the largest
    // number of digits. Each must leave both the precision of 6 and the number of undo groups as
    // they were.
    for (std::optional<std::int32_t> refused :
         {std::optional<std::int32_t>(), std::optional<std::int32_t>(0),
          std::optional<std::int32_t>(PrecisionDialog::kMaxDigits + 1)}) {
        precision_->answer = refused;
        const std::int32_t groups = window_.GetHistory().GetGroupCount();
        commands_.OnResultPrecision();
        EXPECT_EQ(window_.GetHistory().GetGroupCount(), groups) << "cancelled or out of range";
        EXPECT_EQ(ResultOf(tree)->GetPrecision(), 6);
    }
}

TEST_F(ResultMenuTest, TheUnitChoiceAppliesToTheResultNowShownAndToNothingOnceItIsGone) {
    CFormulaTree& tree = AddEquation(u"2 * m", {RESULT_TYPE_REAL});
    WaitAndShow(tree);
    CNumberTypeFormulaNode* result = ResultOf(tree);
    const MenuTarget target{tree.GetKey(), result->GetNodeId()};
    // The answer gives the category and one unit form, km at 1000; the three remaining forms are
    // left empty.
    units_->answer = UnitChoice{u"length", Unit(u"1000", u"km"), {}, {}, {}};
    units_->whileOpen = [&] {
        EXPECT_TRUE(LockIsFree(window_.GetLock()));
        // The result is calculated anew meanwhile: 3000 m in place of 2 m.
        {
            CriticalSectionGuard guard(window_.GetLock());
            // Node 0 of the left side "2 * m" is the number, so the equation becomes 3000 * m
            // while the dialog is open.
            EquationOf(tree)->GetLeftRow()->GetAt(0)->SetText(u"3000");
            tree.Relayout(RelayoutReason::Calculate);
        }
        WaitAndShow(tree);
    };
    commands_.OnChangeUnit(target);
    ASSERT_EQ(units_->asked.size(), 1u);
    // The request must name the formula and the type of the result asked about, as that is all a
    // dialog can go by here.
    EXPECT_EQ(units_->asked[0].formulaKey, tree.GetKey());
    EXPECT_EQ(units_->asked[0].resultType, RESULT_TYPE_REAL);
    WaitAndShow(tree);
    result = ResultOf(tree);
    EXPECT_EQ(*result->GetUnitText(), u"length");
    EXPECT_EQ(result->GetRealUnit()->measure, CompoundNumberMeasure(u"km", 1));
    // 3000 m divided by the coefficient 1000 gives 3. Had the value from before the dialog been
    // used, 2 m would have shown as 0.002 km.
    EXPECT_EQ(Shown(*result), u"3. unit(km, length)") << "3 km, the category below";

    // Gone while the dialog is open: the formula is deleted.
    const std::int32_t groups = window_.GetHistory().GetGroupCount();
    // The key is read before the formula goes. Once the callback has run, tree must not be
    // touched; the command is left with the target's key and id, which no longer match anything.
    units_->whileOpen = [&] {
        CriticalSectionGuard guard(window_.GetLock());
        window_.RemoveFormulaAt(window_.DocumentIndexOf(tree.GetKey()));
    };
    units_->answer = UnitChoice{u"", Unit(u"1", u"m"), {}, {}, {}};
    commands_.OnChangeUnit(target);
    // Neither an undo step nor a crash may come from a choice whose result is gone.
    EXPECT_EQ(window_.GetHistory().GetGroupCount(), groups);
}

struct ConversionCase {
    const char* what;
    // The first entry is used, as blank-separated tokens for FillLeft; an empty one asks for an
    // empty formula.
    std::vector<std::u16string_view> texts;
    // Puts the text into the numerator of a fraction and the caret into its empty denominator. An
    // empty text under the caret must then not be mistaken for an empty formula.
    bool caretInStructure;
    std::int32_t formulas;
    // Index of the formula that must hold the conversion: 0 when the empty one is filled, 1 when a
    // new one follows.
    std::int32_t equationAt;
};
const ConversionCase kConversionCases[] = {
    {"an empty formula is used", {u""}, false, 1, 0},
    {"x+1 is followed", {u"x + 1"}, false, 2, 1},
    {"an empty denominator is followed", {u"x"}, true, 2, 1},
};

class ConversionPlaceTest : public ResultMenuTest,
                            public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ConversionPlaceTest, AConversionFillsAnEmptyFormulaOrFollowsTheCaretsFormula) {
    const ConversionCase& c = kConversionCases[GetParam()];
    SCOPED_TRACE(c.what);
    {
        CriticalSectionGuard guard(window_.GetLock());
        window_.ClearDocument();
        auto tree = std::make_unique<CFormulaTree>(&window_, false);
        CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
        CFormulaNode* last = root;
        if (c.caretInStructure) {
            NodeRow& row = *root->GetRows().GetAt(0);
            row.DeleteAll();
            auto division = tree->CreateNode(root, NODE_TYPE_DIVISION, 0);
            FillLeft(*tree, *division, c.texts[0]);
            // The raw pointer stays good after the move below, because only the ownership passes
            // to the row, not the object.
            last = division.get();
            row.Append(std::move(division));
        } else if (c.texts[0].empty()) {
            // FillLeft would clear the row and, with no tokens, leave it without a node.
            // FillWithText is used instead, as an empty formula still needs a text for the caret.
            FillWithText(*tree, u"");
        } else {
            // FillLeft works on the first row of whatever node it gets, so the root serves as well
            // as an equation.
            FillLeft(*tree, *root, c.texts[0]);
        }
        CFormulaTree& made = *tree;
        window_.AppendFormula(std::move(tree));
        // Laid out before the caret's stop list is read, since the stops come from the layout.
        made.Relayout(RelayoutReason::Layout);
        // The caret at the formula's last stop: in the empty
        // denominator for the fraction.
        CFormulaCaret& caret = window_.GetCaret();
        const CaretStopList& stops = caret.GetStopList(made.GetKey());
        caret.SetCurrentStop(stops.GetAt(stops.GetCount() - 1));
        if (c.caretInStructure) {
            CFormulaNode* denominator = last->GetRows().GetAt(1)->GetAt(0);
            // FillLeft filled row 0 alone, so row 1 still has the placeholder it was created with.
            // The check guards the case itself: with a filled denominator it would prove nothing.
            ASSERT_TRUE(denominator->IsEmptyPlaceholder());
            caret.PlaceAtNode(denominator, false, CARET_IN_TEXT, 0, 0);
        }
    }
    // The texts are copied before the conversion is inserted, so the comparison below does not
    // depend on the old nodes still being there.
    const std::vector<std::u16string> before = [&] {
        std::vector<std::u16string> texts;
        for (std::int32_t i = 0; i < window_.GetFormulaCount(); ++i) {
            std::u16string text;
            std::int32_t index = 0;
            AppendDisplayText(*window_.GetFormula(i)->GetRoot(), &text, &index);
            texts.push_back(text);
        }
        return texts;
    }();
    // Called after the setup's guard has been released. Both categories are empty, as just the
    // place of the new equation matters here.
    commands_.InsertConversion(Unit(u"1000", u"km"), u"", Unit(u"1", u"m"), u"");
    ASSERT_EQ(window_.GetFormulaCount(), c.formulas);
    CFormulaTree& converted = *window_.GetFormula(c.equationAt);
    ASSERT_NE(EquationOf(converted), nullptr);
    // With the equation at 0 there is no earlier formula to compare, since the empty one was
    // filled.
    if (c.equationAt > 0) {
        std::u16string text;
        std::int32_t index = 0;
        AppendDisplayText(*window_.GetFormula(0)->GetRoot(), &text, &index);
        EXPECT_EQ(text, before[0]) << "the caret's formula is left as it was";
    }
    // The caret must move to the conversion, also when that is a new formula.
    EXPECT_EQ(window_.GetCaret().GetCaretFormulaKey(), converted.GetKey());
}

INSTANTIATE_TEST_SUITE_P(Formulas, ConversionPlaceTest, test::Rows(kConversionCases),
                         test::RowNames(kConversionCases, [](const ConversionCase& c) {
                             return std::string(c.what);
                         }));

TEST_F(ResultMenuTest, KilometresToMetresIsOneUndoGroupWithTheFormulaAdded) {
    CFormulaTree& first = AddEquation(u"2", {RESULT_TYPE_REAL});
    WaitAndShow(first);
    // The caret stands in a formula that is not empty, so the conversion must be added as a second
    // one.
    CaretOn(*EquationOf(first));
    const std::int32_t groups = window_.GetHistory().GetGroupCount();
    commands_.InsertConversion(Unit(u"1000", u"km"), u"length", Unit(u"1", u"m"), kBuiltin);
    ASSERT_EQ(window_.GetFormulaCount(), 2);
    CFormulaTree& conversion = *window_.GetFormula(1);
    // The new formula's key is not yet known to the engine; announcing it comes before the
    // relayout that asks for its result.
    window_.GetEngine().AnnounceFormulas({first.GetKey(), conversion.GetKey()});
    {
        CriticalSectionGuard guard(window_.GetLock());
        conversion.Relayout(RelayoutReason::Calculate);
    }
    WaitAndShow(conversion);
    std::u16string left;
    std::int32_t index = 0;
    // The text and the running index are carried from node to node, so the whole left row ends up
    // as one string.
    for (std::int32_t i = 0; i < EquationOf(conversion)->GetLeftRow()->GetCount(); ++i)
        AppendDisplayText(*EquationOf(conversion)->GetLeftRow()->GetAt(i), &left, &index);
    EXPECT_EQ(left, u"1 unit(km, length)") << "1 km, the category below";
    // 1 km is 1000 m, shown as 1 times 10 to the power 3.
    EXPECT_EQ(Shown(*ResultOf(conversion)), u"1. * (pow(10, (3))) m");
    // Adding the formula and filling it with the equation must count as one group, so that a
    // single undo takes back both.
    EXPECT_EQ(window_.GetHistory().GetGroupCount(), groups + 1);

    CriticalSectionGuard guard(window_.GetLock());
    ASSERT_TRUE(window_.GetHistory().Undo());
    EXPECT_EQ(window_.GetFormulaCount(), 1) << "the added formula goes with the equation";
}

struct CoefficientCase {
    const char* what;
    CoeffMeasure<Real> target;
    // The fraction in lowest terms: 0.3048 is 3048/10000, and dividing both by 8 gives 381/1250.
    std::u16string rational;
    // True where the coefficient is a whole number, which of these rows holds for the 1000 of km
    // alone.
    bool integerUnit;
};
// The first two rows write the same coefficient differently and must end in the same fraction. The
// denominator 1250 is no power of two, so it cannot come from taking the stored binary value
// literally.
const CoefficientCase kCoefficientCases[] = {
    {"ft as its document text", Unit(u"3.0480000000000000e-01", u"ft"), u"381/1250", false},
    {"ft as the binary fraction nearest to 0.3048", Unit(u"0.3048", u"ft"), u"381/1250", false},
    {"in: 2.54e-2", Unit(u"2.54e-2", u"in"), u"127/5000", false},
    {"km: 1000 is whole", Unit(u"1000", u"km"), u"1000", true},
};

class ExactCoefficientTest : public ResultMenuTest,
                             public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ExactCoefficientTest, FeetGetTheExactDecimalCoefficientAndNoIntegerUnit) {
    const CoefficientCase& c = kCoefficientCases[GetParam()];
    SCOPED_TRACE(c.what);
    {
        CriticalSectionGuard guard(window_.GetLock());
        window_.ClearDocument();
        // An empty formula is set up at index 0 with the caret in it, so the conversion fills it
        // and the result can be read from formula 0.
        window_.AppendFormula(std::make_unique<CFormulaTree>(&window_, false));
        CFormulaTree& empty = *window_.GetFormula(0);
        FillWithText(empty, u"");
        empty.Relayout(RelayoutReason::Layout);
        window_.GetCaret().SetCurrentStop(window_.GetCaret().GetStopList(empty.GetKey()).GetAt(0));
    }
    // Metres are the source and the row's unit is the target; the result must carry the target.
    commands_.InsertConversion(Unit(u"1", u"m"), kBuiltin, c.target, kBuiltin);
    CNumberTypeFormulaNode* result = ResultOf(*window_.GetFormula(0));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*result->GetUnitText(), kBuiltin);
    // The real coefficient is turned into an exact fraction for the rational form, so that
    // rational results in this unit bring in no rounding error.
    EXPECT_EQ(result->GetRationalUnit()->coefficient.ToText(), c.rational);
    EXPECT_EQ(result->GetRationalUnit()->measure, c.target.measure);
    // An integer form cannot hold 381/1250, so its measure must stay empty unless the coefficient
    // is whole. The complex form takes the unit in every row.
    EXPECT_EQ(!result->GetIntegerUnit()->measure.IsEmpty(), c.integerUnit);
    EXPECT_EQ(result->GetComplexUnit()->measure, c.target.measure);
}

INSTANTIATE_TEST_SUITE_P(Units, ExactCoefficientTest, test::Rows(kCoefficientCases),
                         test::RowNames(kCoefficientCases, [](const CoefficientCase& c) {
                             return std::string(c.what);
                         }));

TEST_F(ResultMenuTest, UnknownUnitsAndHugePowersCrashNothing) {
    // A name that no unit has, and powers of 1073741824 in both signs, large enough that adding or
    // multiplying them soon leaves 32 bits.
    const CoeffMeasure<Real> bad[] = {Unit(u"1", u"nosuchunit"), Unit(u"1", u"m", 1 << 30),
                                      Unit(u"1", u"m", -(1 << 30))};
    for (const CoeffMeasure<Real>& unit : bad) {
        // Each round works on a new equation, so a bad unit left by one round is not in the
        // formula the next one starts from.
        CFormulaTree& tree = AddEquation(u"2 * m", {RESULT_TYPE_REAL});
        WaitAndShow(tree);
        CNumberTypeFormulaNode* result = ResultOf(tree);
        const MenuTarget target{tree.GetKey(), result->GetNodeId()};
        {
            // As a document could store it.
            CriticalSectionGuard guard(window_.GetLock());
            // Set directly on the node and not through a command, so nothing on the way can turn
            // it down.
            result->SetUnit(unit);
            tree.Relayout(RelayoutReason::StoredResult);
        }
        // The result is fetched again after the relayout before the caret goes into it.
        CaretOn(*ResultOf(tree));
        // The return values are ignored here and below: the menu may have any content and a
        // command may refuse, as long as each call comes back.
        commands_.BuildContextMenu();
        commands_.Run(WindowCommand::AngleDegrees, target);
        units_->answer = UnitChoice{u"", unit, {}, {}, {}};
        commands_.OnChangeUnit(target);
        // The wait also shows that the worker still stores a result for a formula with such a
        // unit.
        WaitAndShow(tree);
        // First the bad unit on both sides, then as the target alone, so a good source does not
        // hide a problem with the target.
        commands_.InsertConversion(unit, u"", unit, u"");
        commands_.InsertConversion(Unit(u"1", u"m"), u"", unit, u"");
    }
    // Getting here is the whole check, as a crash would have ended the run earlier.
    SUCCEED();
}

}  // namespace
}  // namespace tq::test
