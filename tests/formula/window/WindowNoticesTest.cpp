/*
 * Checks that messages about queued, stored and running calculations, changed styles and error
 * marks reach the right formulas of a window and move only what has to move. The first tests hand
 * such messages straight to the handler on the window's model and compare rectangles, texts and
 * marks before and after, with no waiting. The next group drives typing, Enter and undo as
 * commands against a fake popup whose fields script what it offers and which name is chosen. The
 * last group shows a real widget, where messages come through Qt's event queue from the engine's
 * worker or from the test, so these tests wait on a condition or flush posted events before they
 * look.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/EngineMessages.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/FormulaWindowsMessenger.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/window/FakePopup.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/FormulaWindowMessages.h"
#include "formula/window/MouseCaret.h"
#include "formula/window/OneWindowMessenger.h"
#include "formula/window/WindowFixture.h"
#include "formula/window/WindowInput.h"
#include "formula/window/WindowNotices.h"
#include "formula/window_ui/CFormulaWnd.h"
#include "suggest/SuggestMessages.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

// Fills a row from a formula's text: numbers and names split at '+'.
void FillRow(CFormulaTree& tree, CFormulaNode& owner, NodeRow& row, std::u16string_view text) {
    // What the row held goes first, so it ends with just the nodes made here. "1+1" becomes a
    // text, a plus and a text at indices 0, 1 and 2; an empty text still gives one empty leaf, and
    // "2+" ends in an empty leaf after the plus.
    row.DeleteAll();
    for (std::size_t at = 0;;) {
        // Without a further '+', find returns npos, which min cuts down to the text's length; the
        // last piece then ends exactly there and the loop stops on that same value.
        const std::size_t plus = std::min(text.find(u'+', at), text.size());
        auto leaf = tree.CreateNode(&owner, NODE_TYPE_EDIT_STRING, owner.GetSizeLevel());
        leaf->SetText(text.substr(at, plus - at));
        row.Append(std::move(leaf));
        if (plus == text.size())
            break;
        row.Append(tree.CreateNode(&owner, NODE_TYPE_PLUS, owner.GetSizeLevel()));
        at = plus + 1;
    }
}

// A document formula of one structure of `type` whose rows hold the texts
// (an equation: its left side; a definition: its name and expression),
// laid out without calculating.
CFormulaTree& AppendStructure(FormulaWindowState& window, FormulaNodeType type,
                              std::initializer_list<std::u16string_view> rows) {
    auto tree = std::make_unique<CFormulaTree>(&window, false);
    CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
    NodeRow& main = *root->GetRows().GetAt(0);
    main.DeleteAll();
    std::unique_ptr<CFormulaNode> node = tree->CreateNode(root, type, 0);
    // Texts fill the rows from row 0 on, so a caller passes no more of them than the structure has
    // rows. Rows beyond the texts, such as an equation's results, stay as CreateNode made them.
    std::int32_t r = 0;
    for (std::u16string_view text : rows)
        FillRow(*tree, *node, *node->GetRows().GetAt(r++), text);
    main.Append(std::move(node));
    // Taken before the move, which leaves `tree` empty; the formula itself stays at its address,
    // so the reference holds as long as the window keeps the formula.
    CFormulaTree& made = *tree;
    window.AppendFormula(std::move(tree));
    // The reason is Layout, not Calculate, so that a test decides for itself when work goes to the
    // engine.
    made.Relayout(RelayoutReason::Layout);
    return made;
}

CFormulaTree& AppendEquation(FormulaWindowState& window, std::u16string_view left) {
    return AppendStructure(window, NODE_TYPE_EQUATION, {left});
}

// The formula as display text; a result waiting for its value shows "~".
std::u16string TextOf(const CFormulaTree& tree) {
    std::u16string text;
    std::int32_t index = 0;
    AppendDisplayText(*tree.GetRoot(), &text, &index);
    return text;
}

// Waits for the engine's notices to arrive and be handled, never on time
// alone: the limit only ends a hung test.
template <typename Condition>
bool Eventually(Condition condition) {
    // qWaitFor runs the event loop between its looks at the condition, and that is what delivers
    // the posted notices. It returns false after a minute, so callers assert on the result.
    return QTest::qWaitFor(condition, 60000);
}

// --- The notices on the window's model ---

class WindowNoticesTest : public test::WindowFixture {
protected:
    WindowNoticesTest() { placement_.Resize(400, 300); }

    // The order of these members matters: the mouse caret is built on the placement, and the
    // notices on both, so each must be declared after what it uses.
    FormulaPlacement placement_{window_};
    MouseCaret mouse_{window_, placement_};
    WindowNotices notices_{window_, placement_, mouse_};
};

// A key with all bits set names every formula in a result notice. A restyle notice uses 0 for the
// same purpose.
constexpr WParam kAll = static_cast<WParam>(-1);

// One notice and the indices of the formulas it must lay out again. An empty set also means that
// the handler is expected to return false, since the key led to no formula.
struct NoticeCase {
    const char* what;
    WParam key;
    LParam flags;
    std::set<std::int32_t> laidOut;
    // When set, the key is that of the document's formula of this index.
    std::optional<std::int32_t> formula = std::nullopt;
};
// The key alone picks the formulas: a stored result (0x100), a queued one (0) and a request to
// calculate (0x0101) all lead to a layout. Where the last column gives an index, the 0 in the key
// column is replaced, because a document formula's key is known only once the formula exists.
const NoticeCase kNoticeCases[] = {
    {"an include formula's", 0x10005, 0x100, {}},
    {"the preview's", 0x8000000, 0x100, {}},
    {"a key no formula holds", 0x7777, 0x100, {}},
    {"the single formula's names the first", 0x8000001, 0x100, {0}},
    {"a document formula's", 0, 0x100, {1}, 1},
    {"a queued one's", 0, 0, {2}, 2},
    {"every formula's", kAll, 0x0101, {0, 1, 2}},
};

// The parameter is an index into the table, not the row itself.
class ResultNoticeTest : public WindowNoticesTest,
                         public ::testing::WithParamInterface<std::size_t> {};

// Each formula's text is lengthened behind the layout's back: only a
// formula laid out again is as wide as its new text.
TEST_P(ResultNoticeTest, AResultNoticeLaysOutTheFormulaItNames) {
    const NoticeCase& c = kNoticeCases[GetParam()];
    const WParam all = kAll;
    Document({u"a", u"b", u"c"});
    const WParam key = c.formula ? static_cast<WParam>(Formula(*c.formula).GetKey()) : c.key;
    SCOPED_TRACE(c.what);
    std::vector<std::int32_t> widths;
    for (std::int32_t i = 0; i < window_.GetFormulaCount(); ++i) {
        Text(i)->SetText(Text(i)->GetText() + u"w");
        // Read after the text grew, yet still the old width, as a rectangle changes only in a
        // layout. With the key of "b", widths 0 and 2 must stay equal to these and width 1 must
        // differ.
        widths.push_back(Formula(i).GetRect().Width());
    }
    EXPECT_EQ(notices_.Handle({WM_FORMULA_RESULT, key, c.flags}), !c.laidOut.empty());
    for (std::int32_t i = 0; i < window_.GetFormulaCount(); ++i)
        EXPECT_EQ(Formula(i).GetRect().Width() != widths[static_cast<std::size_t>(i)],
                  c.laidOut.count(i) == 1)
            << i;
    // Laid out, or not, the formulas stand one below another.
    notices_.Handle({WM_FORMULA_RESULT, all, 0});
}

INSTANTIATE_TEST_SUITE_P(Keys, ResultNoticeTest, test::Rows(kNoticeCases),
                         test::RowNames(kNoticeCases,
                                        [](const NoticeCase& c) { return std::string(c.what); }));

// Formulas far below the client area move only when the document is placed
// again after a result that changed its height, and then only those near the
// view: the others take their places when a scroll brings them near.
TEST_F(WindowNoticesTest, OnlyAResultThatChangesTheHeightPlacesTheDocumentNearTheView) {
    // Each call of Document adds to the formulas already there, so this leaves sixty of them,
    // indices 0 to 59.
    for (int i = 0; i < 60; ++i)
        Document({u"a"});
    const auto notice = [&](std::int32_t index) {
        notices_.Handle({WM_FORMULA_RESULT, static_cast<WParam>(Formula(index).GetKey()), 0x100});
    };
    // One notice before the measurement, so that any placing it causes is already part of `placed`
    // and cannot be mistaken for an effect of the second one.
    notice(1);
    const std::int32_t placed = Formula(59).originY;
    // If the last formula lay nearer than two client heights, the later checks that it was not
    // moved would say nothing about the band.
    ASSERT_GT(placed, 2 * placement_.GetClientHeight()) << "beyond the placement band";
    // The shift by 7 is a marker: placing the formula again would set it back to `placed`, so
    // finding the 7 later proves that nobody placed it. The rectangles and originY are moved
    // separately and must agree.
    Formula(59).Offset(0, 7);
    Formula(59).originY += 7;
    notice(1);
    EXPECT_EQ(Formula(59).originY, placed + 7) << "the height stayed";

    // The first formula becomes a fraction behind the layout's back.
    CFormulaTree& first = Formula(0);
    CFormulaNode* root = first.GetRoot();
    std::unique_ptr<CFormulaNode> fraction = first.CreateNode(root, NODE_TYPE_DIVISION, 0);
    for (std::int32_t r = 0; r < 2; ++r)
        FillRow(first, *fraction, *fraction->GetRows().GetAt(r), u"1");
    root->GetRows().GetAt(0)->ReplaceAt(0, std::move(fraction));
    // The fraction is already in the row, but without a layout the rectangle still has the old
    // height, so the difference taken after the notice is the growth the notice caused.
    const std::int32_t before = first.GetRect().Height();
    notice(0);
    const std::int32_t taller = first.GetRect().Height() - before;
    ASSERT_GT(taller, 0);
    EXPECT_EQ(Formula(1).originY, first.GetRect().bottom + FormulaPlacement::kGap);
    EXPECT_EQ(Formula(59).originY, placed + 7) << "far below the view: not moved";

    // Scrolling to the end brings the last formula near the view, where it has to be placed at
    // last; the marker of 7 must vanish then.
    placement_.ScrollVertically(ScrollAction::Track, placement_.Vertical().Limit());
    // The expected place is added up from scratch: the margin less the scroll position, then the
    // height and one gap for each of the 59 formulas above. This also takes in the first formula's
    // growth, which the last one had not followed so far.
    std::int32_t top = FormulaPlacement::kMargin - placement_.Vertical().position;
    for (std::int32_t i = 0; i < 59; ++i)
        top += Formula(i).GetRect().Height() + FormulaPlacement::kGap;
    EXPECT_EQ(Formula(59).originY, top) << "in view, where the heights above put it";
}

TEST_F(WindowNoticesTest, NoticeOfAllWithRecalculationCalculatesEveryFormula) {
    AppendEquation(window_, u"1+1");
    AppendEquation(window_, u"2");
    placement_.PlaceAll();
    // Take empties the list, so messages from building and placing the formulas are dropped and
    // those read below come from the notice alone.
    messages_.Take();
    EXPECT_TRUE(notices_.Handle({WM_FORMULA_RESULT, static_cast<WParam>(-1), 0x0101}));
    // Each submission tells the window its result is on the way.
    std::set<WParam> queued;
    // Only notices whose flags decode to the default value count as queued, and the set folds
    // repeated ones for the same formula into one key. Both keys must turn up, since a request for
    // all has to submit each equation.
    for (const WindowMessage& m : messages_.Take())
        if (m.id == WM_FORMULA_RESULT && DecodeFormulaResult(m.lParam) == FormulaResultNotice{})
            queued.insert(m.wParam);
    EXPECT_EQ(queued, (std::set<WParam>{static_cast<WParam>(Formula(0).GetKey()),
                                        static_cast<WParam>(Formula(1).GetKey())}));

    // The same key without the lowest flag bit: the formulas are still laid out, hence the true
    // result, but nothing is submitted.
    EXPECT_TRUE(notices_.Handle({WM_FORMULA_RESULT, static_cast<WParam>(-1), 0x0100}));
    EXPECT_TRUE(messages_.Take().empty()) << "a stored result calculates nothing";
}

TEST_F(WindowNoticesTest, ARestyleMarksTheFormulasForTheirNextPaint) {
    Document({u"a", u"b"});
    EXPECT_TRUE(notices_.Handle({WM_FORMULA_RESTYLE, static_cast<WParam>(Formula(1).GetKey()), 0}));
    EXPECT_FALSE(Formula(0).IsRestyled());
    EXPECT_TRUE(Formula(1).IsRestyled());
    EXPECT_FALSE(notices_.Handle({WM_FORMULA_RESTYLE, 0x7777, 0}));
    // The mark from the first notice is taken away, or the check after the notice for all formulas
    // would pass without that notice having done anything to this one.
    Formula(1).ClearRestyled();
    EXPECT_TRUE(notices_.Handle({WM_FORMULA_RESTYLE, 0, 0}));
    EXPECT_TRUE(Formula(0).IsRestyled());
    EXPECT_TRUE(Formula(1).IsRestyled());
}

// Every definition laid out restyles all formulas: those in view take the
// styles at once, those far below when they are next laid out or painted,
// so that the restyle costs the view, not the document.
TEST_F(WindowNoticesTest, ARestyleOfAllReachesFormulasOutOfViewWhenTheyAreLaidOut) {
    for (int i = 0; i < 60; ++i)
        Document({u"a"});
    placement_.PlaceAll();
    // A reference into the settings the window reads its styles from, so assigning to it changes
    // the style without telling the window; the notice has to do that.
    ColorRef& colour = services_.settings->Format.TextColor;
    const ColorRef before = colour;
    // The exclusive or with a value other than zero always gives a different colour, whatever the
    // settings hold.
    const ColorRef after = before ^ Rgb(1, 2, 3);
    colour = after;
    EXPECT_TRUE(notices_.Handle({WM_FORMULA_RESTYLE, 0, 0}));
    EXPECT_EQ(Text(0)->GetTextColor(), after) << "in view";
    EXPECT_EQ(Text(59)->GetTextColor(), before) << "far below, not yet shown";
    EXPECT_TRUE(Formula(59).IsRestyled());
    // The mark left by the notice is what makes this layout take the new colour, although the
    // layout itself is asked for an ordinary reason.
    Formula(59).Relayout(RelayoutReason::Layout);
    EXPECT_EQ(Text(59)->GetTextColor(), after);
    colour = before;
}

TEST_F(WindowNoticesTest, AnEvaluationUnderWayMarksItsEquation) {
    CFormulaTree& formula = AppendEquation(window_, u"2+3");
    placement_.PlaceAll();
    auto* equation = static_cast<CEquationFormulaNode*>(formula.FindNodeOfType(NODE_TYPE_EQUATION));
    ASSERT_NE(equation, nullptr);
    const auto key = static_cast<WParam>(formula.GetKey());
    // The left side "2+3" is a text, a plus and a text, so index 2 is the "3". The notice names
    // this inner node, and the handler must climb from it to the equation around it.
    const LParam inside = equation->GetRows().GetAt(0)->GetAt(2)->GetNodeId();

    EXPECT_TRUE(notices_.Handle({WM_FORMULA_CALC_STARTED, key, inside}));
    EXPECT_TRUE(equation->IsCalculating());
    EXPECT_FALSE(notices_.Handle({WM_FORMULA_CALC_FINISHED, key, 9999})) << "no such node";
    EXPECT_TRUE(equation->IsCalculating());
    EXPECT_FALSE(notices_.Handle({WM_FORMULA_CALC_FINISHED, 0x7777, inside})) << "no such formula";
    // Climbing from the root meets no equation, so the notice is refused and the mark stays until
    // the proper one below.
    EXPECT_FALSE(notices_.Handle({WM_FORMULA_CALC_FINISHED, key, formula.GetRoot()->GetNodeId()}))
        << "the root lies above every equation";
    EXPECT_TRUE(notices_.Handle({WM_FORMULA_CALC_FINISHED, key, inside}));
    EXPECT_FALSE(equation->IsCalculating());
}

TEST_F(WindowNoticesTest, ClearingMarksTakesTheFormulasErrorMarks) {
    Document({u"a", u"b"});
    // The mark sits in formula 1 while the first notice names formula 0; a handler that ignored
    // the key would clear it too early.
    Formula(1).MarkErrorNode(Text(1)->GetNodeId());
    ASSERT_TRUE(Text(1)->GetErrorMark());
    notices_.Handle({WM_FORMULA_CLEAR_MARKS, static_cast<WParam>(Formula(0).GetKey()), 0});
    EXPECT_TRUE(Text(1)->GetErrorMark()) << "another formula's";
    notices_.Handle({WM_FORMULA_CLEAR_MARKS, static_cast<WParam>(Formula(1).GetKey()), 0});
    EXPECT_FALSE(Text(1)->GetErrorMark());
}

// --- Suggestions and Enter on the window's model ---

using test::FakePopup;
using test::Name;
using test::Structure;

class WindowSuggestionsTest : public test::WindowFixture {
protected:
    WindowSuggestionsTest() {
        auto popup = std::make_unique<FakePopup>();
        // The window owns the popup from here on. The raw pointer lets a test script and inspect
        // it, and is good only while the window keeps this popup.
        popup_ = popup.get();
        window_.SetSuggestionPopup(std::move(popup));
        placement_.Resize(400, 300);
    }
    // Each character goes in as a keystroke of its own, so a word of two letters also asks for
    // suggestions twice.
    void Type(std::u16string_view text) {
        for (char16_t c : text)
            input_.TypeCharacter(c);
    }
    std::u16string TextAt(std::int32_t index) const { return TextOf(Formula(index)); }
    void Undo() { input_.RunCommand(WindowCommand::Undo); }

    FormulaPlacement placement_{window_};
    WindowInput input_{window_, placement_};
    FakePopup* popup_ = nullptr;
};

TEST_F(WindowSuggestionsTest, TypingOffersTheWordLeftOfTheCaret) {
    Document({u"xy"});
    // With the caret between "x" and "y", typing "s" gives "xsy": the typed part ends at the caret
    // ("xs"), while the word runs on to its end.
    PlaceCaret(0, CARET_IN_TEXT, 1);
    Type(u"s");
    ASSERT_EQ(popup_->requests.size(), 1u);
    const FakePopup::Request& asked = popup_->requests.back();
    EXPECT_EQ(asked.typed, u"xs");
    EXPECT_EQ(asked.word, u"xsy");
    const NodeRect line = caret_.GetCurrentStop()->GetCaretLine().RoundedPixels();
    EXPECT_EQ(asked.at, (gfx::Point{line.left, line.bottom}));
    EXPECT_EQ(asked.lineHeight, line.Height());
    EXPECT_EQ(popup_->hidden, 1) << "nothing to offer";

    // With something to offer, the next request shows the popup. Down, Down, Up then goes from
    // entry 0 to 1, 2 and back to 1, and the caret stays at 3, after "xsi".
    popup_->entries = 3;
    Type(u"i");
    EXPECT_EQ(popup_->requests.back().typed, u"xsi");
    EXPECT_TRUE(popup_->shown);
    input_.RunCommand(WindowCommand::CaretDown);
    input_.RunCommand(WindowCommand::CaretDown);
    input_.RunCommand(WindowCommand::CaretUp);
    EXPECT_EQ(popup_->selected, 1) << "the keys choose among the names";
    EXPECT_EQ(Caret(), (CaretAt{0, CARET_IN_TEXT, 3})) << "and leave the caret";

    // Any other caret command leaves the popup and moves the caret, here before the "x". Asking
    // again from there finds no typed part, but still the whole word "xsiy".
    input_.RunCommand(WindowCommand::CaretRowStart);
    EXPECT_FALSE(popup_->shown);
    EXPECT_TRUE(input_.RunCommand(WindowCommand::ShowSuggestions));
    EXPECT_EQ(popup_->requests.back().typed, u"") << "nothing left of the caret";
    EXPECT_EQ(popup_->requests.back().word, u"xsiy");
}

TEST_F(WindowSuggestionsTest, AChosenNameReplacesWhatMatchedAsOneUndoStep) {
    Document({u"2"});
    PlaceCaret(0, CARET_IN_TEXT, 1);
    Type(u" co");
    ASSERT_EQ(TextAt(0), u"2*co") << "the blank began a word of its own";
    // No entries were set, so typing did not open the popup; it is opened by hand, because Enter
    // takes a name only while the popup shows.
    popup_->shown = true;
    popup_->choice = Name(u"cos", u"co");
    input_.RunCommand(WindowCommand::AcceptSuggestion);
    EXPECT_EQ(TextAt(0), u"2*cos");
    EXPECT_EQ(Caret().kind, CARET_IN_TEXT);
    EXPECT_EQ(Caret().charIndex, 3) << "after the name";
    EXPECT_FALSE(popup_->shown);
    Type(u"x");
    EXPECT_EQ(TextAt(0), u"2*cosx");
    // The first undo takes back the "x", the second the name. If removing "co" and inserting "cos"
    // were two steps, the second undo would stop halfway.
    Undo();
    Undo();
    EXPECT_EQ(TextAt(0), u"2*co");
    EXPECT_EQ(window_.GetFormulaCount(), 1) << "Enter took the name, not a new formula";
}

TEST_F(WindowSuggestionsTest, AChosenNameFillsAnEmptyPlace) {
    Document({u""});
    PlaceCaret(0, CARET_BEFORE);
    popup_->choice = Name(u"pi", u"");
    // Accept is called directly, so the popup need not be showing. Nothing was matched, so nothing
    // is removed and the name goes in at the caret.
    input_.GetSuggestions().Accept();
    EXPECT_EQ(TextAt(0), u"pi");
    EXPECT_EQ(Caret(), (CaretAt{0, CARET_IN_TEXT, 2}));
}

// The caret keeps its distance to the end of the word when it stood after
// what matched; before it, its place.
TEST_F(WindowSuggestionsTest, TheCaretKeepsItsPlaceInTheWord) {
    struct Case {
        std::int32_t caret;
        std::int32_t after;
    };
    // In "absiny" the match "sin" covers places 2 to 5, and "sinh" makes the word one longer.
    // Carets 6 and 5 lie 0 and 1 from the end and become 7 and 6; caret 4 lies inside the match
    // and goes behind the name, to 6; carets 2 and 1 are not past the start of the match and stay.
    for (const Case c : {Case{6, 7}, Case{5, 6}, Case{4, 6}, Case{2, 2}, Case{1, 1}}) {
        SCOPED_TRACE(c.caret);
        // Document only adds, so without clearing, formula 0 would still be the one changed by the
        // case before.
        window_.ClearDocument();
        Document({u"absiny"});
        PlaceCaret(0, CARET_IN_TEXT, c.caret);
        popup_->choice = Name(u"sinh", u"sin");
        input_.GetSuggestions().Accept();
        EXPECT_EQ(TextAt(0), u"absinhy");
        EXPECT_EQ(Caret(), (CaretAt{0, CARET_IN_TEXT, c.after}));
    }
}

TEST_F(WindowSuggestionsTest, AStructureTakesTheWordsPlaceInOneUndoStep) {
    Document({u"2"});
    PlaceCaret(0, CARET_IN_TEXT, 1);
    Type(u"pl");
    popup_->shown = true;
    popup_->choice = Structure(WindowCommand::InsertPlus, u"pl");
    input_.RunCommand(WindowCommand::AcceptSuggestion);
    EXPECT_EQ(TextAt(0), u"2+");
    Undo();
    EXPECT_EQ(TextAt(0), u"2pl") << "the word and the structure went together";
}

// A structure its command does not insert: the word is gone, and the next
// keystroke is an undo step of its own.
TEST_F(WindowSuggestionsTest, AStructureThatIsNotInsertedLeavesNoGroupOpen) {
    Document({u""});
    PlaceCaret(0, CARET_BEFORE);
    Type(u"sq");
    popup_->shown = true;
    popup_->choice = Structure(static_cast<WindowCommand>(34399), u"sq");
    input_.RunCommand(WindowCommand::AcceptSuggestion);
    EXPECT_EQ(TextAt(0), u" ") << "an empty place";
    // If the failed insertion had left its undo group open, this keystroke would join it and the
    // first undo would already bring back "sq".
    Type(u"x");
    Undo();
    EXPECT_EQ(TextAt(0), u" ") << "only the keystroke";
    Undo();
    EXPECT_EQ(TextAt(0), u"sq");
}

TEST_F(WindowSuggestionsTest, EnterWithoutThePopupStartsAFormulaBelow) {
    Document({u"a", u"b"});
    PlaceCaret(0, CARET_IN_TEXT, 1);
    // The popup is not showing, so the same command that takes a name makes a formula instead. It
    // must add exactly one group, for one undo has to remove the new formula again.
    const std::int32_t groups = window_.GetHistory().GetGroupCount();
    input_.RunCommand(WindowCommand::AcceptSuggestion);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"a", u" ", u"b"}));
    EXPECT_EQ(Caret().formula, 1);
    EXPECT_EQ(window_.GetHistory().GetGroupCount(), groups + 1);
    EXPECT_EQ(Formula(1).originY, Formula(0).GetRect().bottom + FormulaPlacement::kGap);
    EXPECT_EQ(Formula(2).originY, Formula(1).GetRect().bottom + FormulaPlacement::kGap);
    Undo();
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"a", u"b"}));
}

// --- Through the widget, with the engine's worker ---

// Keeps the messages that reach the window, then handles them.
class NoticedWnd final : public CFormulaWnd {
public:
    std::vector<WindowMessage> received;

    std::int32_t Count(std::uint32_t id) const {
        return static_cast<std::int32_t>(std::count_if(
            received.begin(), received.end(), [&](const WindowMessage& m) { return m.id == id; }));
    }

protected:
    void HandleMessage(const WindowMessage& message) override {
        // Recorded before it is handled, so the list keeps the order of arrival even if handling
        // one message leads to another.
        received.push_back(message);
        CFormulaWnd::HandleMessage(message);
    }
};

using test::OneWindowMessenger;

class NoticeWndTest : public ::testing::Test {
protected:
    NoticeWndTest() {
        // The worker evaluates a millisecond after a submission.
        services_.settings->AutoCalcDelay = 1;
    }
    FormulaWindowState& State() { return window_->GetState(); }
    CFormulaTree& Formula(std::int32_t index) { return *State().GetFormula(index); }
    // Shown at 400 x 300 with the caret at the first formula's start.
    void Show() {
        window_->resize(400, 300);
        window_->show();
        window_->ShowDocument();
        window_->setFocus();
        // The first stop of the first formula is set directly, so the document must hold at least
        // one formula before Show is called. Setting it also counts as a change of the caret's
        // formula.
        CFormulaCaret& caret = State().GetCaret();
        caret.SetCurrentStop(caret.GetStopList(Formula(0).GetKey()).GetAt(0));
    }
    bool Shown(std::int32_t index) {
        return TextOf(Formula(index)).find(u'~') == std::u16string::npos;
    }

    test::FormulaServices services_;
    // Declared after the services, so these exist before the window is built and outlive it. The
    // short delay is set in the constructor's body, when the window already exists but nothing has
    // been submitted.
    std::unique_ptr<NoticedWnd> window_ = std::make_unique<NoticedWnd>();
};

TEST_F(NoticeWndTest, AResultArrivesAndTheFormulasBelowMakeRoomForIt) {
    // 1e44, shown with a raised power of ten: taller than while it waits.
    CFormulaTree& tall = AppendEquation(State(), u"1" + std::u16string(44, u'0'));
    CFormulaTree& sum = AppendEquation(State(), u"2+3");
    CFormulaTree& last = AppendEquation(State(), u"7");
    Show();
    const std::int32_t waiting = tall.GetRect().Height();
    for (CFormulaTree* tree : {&tall, &sum, &last})
        tree->Relayout(RelayoutReason::Calculate);
    ASSERT_TRUE(Eventually([&] { return Shown(0) && Shown(1) && Shown(2); }));
    // Only the first seven characters are compared, exactly the length of "2+3 = 5", so anything
    // shown after the value does not matter.
    EXPECT_EQ(TextOf(sum).substr(0, 7), u"2+3 = 5");
    // Without this growth the two checks below would hold even if no formula had been moved.
    ASSERT_GT(tall.GetRect().Height(), waiting);
    EXPECT_EQ(sum.originY, tall.GetRect().bottom + FormulaPlacement::kGap);
    EXPECT_EQ(last.originY, sum.GetRect().bottom + FormulaPlacement::kGap);

    // The value is drawn right of the sum's "=".
    const QImage shot = window_->grab().toImage();
    // The picture is written out only when the environment variable names a file; the test's
    // result does not depend on it.
    if (const char* path = std::getenv("TARQUIL_NOTICE_SHOT"))
        shot.save(path);
    const auto* equation =
        static_cast<const CEquationFormulaNode*>(sum.FindNodeOfType(NODE_TYPE_EQUATION));
    // Formula rectangles are in the window's own coordinates, so they index the grabbed picture
    // directly. One pixel that is not white inside the result's rectangle is enough.
    const NodeRect result = equation->GetResultsRow()->GetAt(0)->GetSubtreeRect().RoundedPixels();
    bool drawn = false;
    for (int y = result.top; y < result.bottom; ++y)
        for (int x = result.left; x < result.right; ++x)
            drawn = drawn || shot.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(drawn);
}

TEST_F(NoticeWndTest, WithoutAutomaticCalculationACaretMoveCalculatesTheVisibleFormulas) {
    services_.settings->AutoCalc = 0;
    // The left sides are single digits that repeat, 1 to 9 and then 0. Forty formulas are more
    // than fit in the window, so some stay out of sight to the end.
    for (int i = 1; i <= 40; ++i)
        AppendEquation(State(), std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
    CalcService& engine = State().GetEngine();
    const auto hasResults = [&](const std::vector<CFormulaTree*>& formulas) {
        return std::all_of(formulas.begin(), formulas.end(), [&](const CFormulaTree* tree) {
            return engine.HasResult(tree->GetKey());
        });
    };
    // The caret's first formula is a change of formula too.
    Show();
    // A copy, because the list of visible formulas changes with the scroll below.
    const std::vector<CFormulaTree*> first = State().GetVisibleFormulas();
    ASSERT_TRUE(Eventually([&] { return hasResults(first); }));

    // Scrolled into sight, formulas are announced but not calculated.
    QWheelEvent wheel(QPointF(50, 50), window_->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, -360), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // An angle of -360 is three wheel notches downwards, at Qt's 120 per notch. The posted events
    // are flushed right after, so the scroll's announcements are handled before the results are
    // looked up.
    QCoreApplication::sendEvent(window_.get(), &wheel);
    QCoreApplication::sendPostedEvents();
    const std::vector<CFormulaTree*> second = State().GetVisibleFormulas();
    std::set<WParam> lacking;
    for (const CFormulaTree* tree : second)
        if (!engine.HasResult(tree->GetKey()))
            lacking.insert(static_cast<WParam>(tree->GetKey()));
    // Both bounds are needed: with nothing lacking, the click would have nothing to calculate, and
    // with everything lacking, the test could not show that formulas with a result are left alone.
    ASSERT_FALSE(lacking.empty());
    ASSERT_LT(lacking.size(), second.size()) << "some were in sight before";

    // Counting starts here, so the caret change and evaluations that Show caused are not mixed
    // with those of the click.
    window_->received.clear();
    const NodeRect target = second.back()->GetRect();
    QTest::mouseClick(window_.get(), Qt::LeftButton, {},
                      QPoint(target.left + 1, (target.top + target.bottom) / 2));
    ASSERT_TRUE(Eventually([&] { return hasResults(second); }));
    std::set<WParam> evaluated;
    // A result can be stored before its notice has been handled, hence a second wait. It ends at
    // the expected number or more, so a surplus evaluation seen by then fails the comparison below
    // instead of running into the time limit.
    ASSERT_TRUE(Eventually([&] {
        evaluated.clear();
        for (const WindowMessage& m : window_->received)
            if (m.id == WM_FORMULA_CALC_FINISHED)
                evaluated.insert(m.wParam);
        return evaluated.size() >= lacking.size();
    }));
    EXPECT_EQ(evaluated, lacking) << "only those without a result";
    EXPECT_EQ(window_->Count(WM_CARET_FORMULA_CHANGED), 1);
    EXPECT_FALSE(engine.HasResult(Formula(39).GetKey())) << "out of sight";
}

TEST_F(NoticeWndTest, EnterStartsAFormulaOrTakesTheSuggestion) {
    AppendEquation(State(), u"1");
    Show();
    QTest::keyClick(window_.get(), Qt::Key_End);
    QTest::keyClick(window_.get(), Qt::Key_Return);
    ASSERT_EQ(State().GetFormulaCount(), 2);
    QTest::keyClicks(window_.get(), "2");
    EXPECT_EQ(TextOf(Formula(1)), u"2");

    auto popup = std::make_unique<FakePopup>();
    // The reference is taken before the popup is moved into the window, which owns it afterwards.
    FakePopup& offered = *popup;
    State().SetSuggestionPopup(std::move(popup));
    offered.entries = 1;
    offered.choice = Name(u"e", u"");
    QTest::keyClick(window_.get(), Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(offered.shown) << "asked for on a key";
    // Enter on the keypad has to act like Return: with the popup showing, it takes the name, so
    // the number of formulas stays 2.
    QTest::keyClick(window_.get(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(State().GetFormulaCount(), 2);
    EXPECT_FALSE(offered.shown);

    // The popup's own choice arrives as a posted notice.
    offered.shown = true;
    offered.choice = Name(u"2e", u"2");
    // Posting only queues the notice; it is handled once the wait below runs the event loop, and
    // the popup's hiding is the sign that this has happened.
    PostWindowMessage(window_->GetMessageHandle(), WM_SUGGEST_ACCEPT, 0, 0);
    ASSERT_TRUE(Eventually([&] { return !offered.shown; }));
    EXPECT_EQ(TextOf(Formula(1)), u"2e");
}

TEST_F(NoticeWndTest, ADefinitionRestylesTheWindowOncePerLayout) {
    OneWindowMessenger application(window_->GetMessageHandle());
    State().SetApplication(&application);
    CFormulaTree& definition = AppendStructure(State(), NODE_TYPE_ASSIGNMENT, {u"x", u"2"});
    AppendEquation(State(), u"x");
    Show();
    // Delivers what showing the document had posted, so that clearing the list drops it and the
    // counts below start from nothing.
    QCoreApplication::sendPostedEvents(window_.get());
    window_->received.clear();
    // The list is not cleared between the rounds, so the count must be 1 after the first layout
    // and 2 after the second: one notice each, never several.
    for (int layouts = 1; layouts <= 2; ++layouts) {
        definition.Relayout(RelayoutReason::Calculate);
        QCoreApplication::sendPostedEvents(window_.get());
        EXPECT_EQ(window_->Count(WM_FORMULA_RESTYLE), layouts);
    }
}

}  // namespace
}  // namespace tq
