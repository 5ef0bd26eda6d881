/*
 * Drives a shown CFormulaWnd with key events and checks what reaches the system clipboard and what
 * comes back from it. The tests on ClipboardWndTest work in a single window and compare the texts
 * of its formulas after copies, cuts, pastes and undos. The table tests type into one
 * RoundTripWindow and paste into another, so the clipboard's text carries the formula between
 * them, and compare the results shown in both. Those results arrive later through the event loop,
 * so Result has to wait for them. The clipboard is shared by the whole process, which is why the
 * fixtures clear it first.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <memory>

#include "engine/ParserString.h"
#include "formula/ShownResult.h"
#include "formula/nodes/EngineTextVisitor.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/nodes/kinds/StructureParts.h"
#include "formula/window/ShownWindow.h"
#include "formula/window/WindowDocument.h"
#include "formula/window/WindowFixture.h"
#include "formula/window_ui/CFormulaWnd.h"
#include "settings/ShippedValues.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

// The window on the screen with one empty formula, the caret in it, and
// the system clipboard emptied.
class ClipboardWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test::ShowWithOneEmptyFormula(window_));
        QGuiApplication::clipboard()->clear();
    }
    std::vector<std::u16string> Texts() { return test::FormulaTexts(window_.GetState()); }
    static QString ClipboardText() { return QGuiApplication::clipboard()->text(); }
    // True when the clipboard carries the program's own format and not just text. The pointer
    // belongs to the clipboard, so it is used at once and not kept: a later change may delete it.
    static bool HoldsFormulas() {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasFormat(QtClipboard::kFormulasMimeType);
    }

    // Declared before the window, so the services exist when it is built and are destroyed after
    // it.
    test::FormulaServices services_;
    CFormulaWnd window_;
};

TEST_F(ClipboardWndTest, EveryClipboardKeyCopiesCutsOrPastes) {
    QTest::keyClicks(&window_, "abc");
    QGuiApplication::clipboard()->setText("hello");
    QTest::keyClick(&window_, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardText(), "hello") << "nothing selected: the clipboard stays";
    EXPECT_FALSE(window_.CanCopy());

    // Each press takes one more letter into the selection here: from the end of abc the first
    // selects c, the second bc.
    QTest::keyClick(&window_, Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
    QTest::keyClick(&window_, Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(window_.CanCopy());
    EXPECT_TRUE(window_.CanCut());
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } copies[] = {{Qt::Key_C, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ControlModifier}};
    for (const auto& copy : copies) {
        // Emptied before each key, or the second key would pass on what the first one left.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&window_, copy.key, copy.modifiers);
        EXPECT_EQ(ClipboardText(), "bc");
        EXPECT_TRUE(HoldsFormulas());
    }
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"abc"}) << "a copy leaves the document";

    QTest::keyClick(&window_, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"a"});
    EXPECT_TRUE(window_.CanPaste());
    // The cut left the caret after a, so the pasted bc becomes a further factor and the text gains
    // a multiplication sign: a*bc.
    QTest::keyClick(&window_, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"a*bc"})
        << "the own format pasted back: a part goes in as it was";
    QTest::keyClick(&window_, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"a*bc*bc"});

    QTest::keyClick(&window_, Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
    QTest::keyClick(&window_, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"a*bc*b"});
    EXPECT_EQ(ClipboardText(), "c");
    QTest::keyClick(&window_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"a*bc*bc"}) << "a cut is one undo step";
}

TEST_F(ClipboardWndTest, TextAndPicturesFromOtherProgramsPaste) {
    QGuiApplication::clipboard()->setText("a\nb");
    QTest::keyClick(&window_, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"a", u"b"}))
        << "pasted into an empty formula, the formulas take its place";
    QTest::keyClick(&window_, Qt::Key_Z, Qt::ControlModifier);
    // An empty formula reads as a single blank in these texts, not as an empty string.
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u" "})) << "and an undo brings it back";
    QTest::keyClick(&window_, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"a", u"b"}));

    // Width and height differ, so the width check below would notice the two being swapped.
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgb(0, 128, 0));
    QGuiApplication::clipboard()->setImage(image);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
    EXPECT_TRUE(window_.CanPaste());
    QTest::keyClick(&window_, Qt::Key_V, Qt::ControlModifier);
    // The search ends at the first formula that holds a picture, so the test does not depend on
    // which formula the paste puts it in.
    const CFormulaNode* picture = nullptr;
    for (std::int32_t i = 0; i < window_.GetState().GetFormulaCount() && !picture; ++i)
        picture = window_.GetState().GetFormula(i)->FindNodeOfType(NODE_TYPE_PICTURE);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetOwnRect().Width(), 3);
}

TEST_F(ClipboardWndTest, WholeFormulasCopyAsLinesAndPasteBackAsFormulas) {
    QTest::keyClicks(&window_, "a");
    QGuiApplication::clipboard()->setText("b\r\nc");
    // With the caret in front of a, the two lines become formulas before it. The pair \r\n counts
    // as one line break: three formulas result, not four.
    QTest::keyClick(&window_, Qt::Key_Home);
    QTest::keyClick(&window_, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(Texts(), (std::vector<std::u16string>{u"b", u"c", u"a"}));
    QTest::keyClick(&window_, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&window_, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardText(), "b\nc\na");
    // Moving the caret drops the selection made by Ctrl+A, so the paste adds its three formulas to
    // the three already there.
    QTest::keyClick(&window_, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&window_, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"b", u"c", u"a", u"b", u"c", u"a"}));
}

// Whole formulas copied in the program's own form.
TEST_F(ClipboardWndTest, FormulasPastedIntoAnEmptyFormulaLeaveNoneBehind) {
    QTest::keyClicks(&window_, "b");
    QTest::keyClick(&window_, Qt::Key_Return);
    QTest::keyClicks(&window_, "c");
    QTest::keyClick(&window_, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&window_, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(HoldsFormulas());
    // Everything is still selected, so the caret goes to the end of the document first; Return
    // there opens an empty third formula.
    QTest::keyClick(&window_, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&window_, Qt::Key_End);
    QTest::keyClick(&window_, Qt::Key_Return);
    ASSERT_EQ(Texts(), (std::vector<std::u16string>{u"b", u"c", u" "}));
    QTest::keyClick(&window_, Qt::Key_V, Qt::ControlModifier);
    // Four formulas and not five: the pasted two took the place of the empty one.
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"b", u"c", u"b", u"c"}));
}

// An equation is a formula of its own: pasted at the end of a formula, it
// follows that formula rather than going into it.
TEST_F(ClipboardWndTest, ACopiedEquationPastedAtAFormulasEndIsNotNestedInIt) {
    QTest::keyClicks(&window_, "1/7=");
    QTest::keyClick(&window_, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&window_, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(HoldsFormulas());
    QTest::keyClick(&window_, Qt::Key_End);
    QTest::keyClick(&window_, Qt::Key_V, Qt::ControlModifier);
    const FormulaWindowState& state = window_.GetState();
    ASSERT_EQ(state.GetFormulaCount(), 2) << testing::PrintToString(Texts());
    for (std::int32_t i = 0; i < 2; ++i) {
        // Each formula's top row must hold the equation and nothing beside it, so neither copy
        // sits next to or inside other content.
        const NodeRow& row = *state.GetFormula(i)->GetRoot()->GetRows().GetAt(0);
        ASSERT_EQ(row.GetCount(), 1) << "formula " << i;
        EXPECT_EQ(row.GetAt(0)->GetType(), NODE_TYPE_EQUATION) << "formula " << i;
    }
    EXPECT_EQ(Texts()[0], Texts()[1]);
    QTest::keyClick(&window_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(state.GetFormulaCount(), 1);
}

// One step of typing: characters, or a key with its modifiers.
struct Stroke {
    // When this is set, key and modifiers are not looked at. The pointer is not owned, so the
    // characters must outlive the stroke, as a literal does.
    const char* text = nullptr;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
Stroke Chars(const char* text) {
    return {text};
}
Stroke Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {nullptr, key, modifiers};
}

// A formula typed, or, for a structure whose parts no key reaches, made of
// texts in its parts and then followed by the typed keys.
struct RoundTrip {
    const char* name;
    std::vector<Stroke> strokes;
    // The text a copy gives, up to its results.
    std::u16string_view copied;
    // False where the text writes out what the engine reads without a sign
    // (operands side by side are a product, a whole number before a
    // fraction a mixed number: a sum), which the pasted formula then shows,
    // or where the typed formula holds brackets that a fraction's bar makes
    // redundant and the paste leaves out.
    bool sameEngineText = true;
    // NODE_TYPE_NONE means the formula is typed from empty. With another type the structure is
    // built directly, and only then are the parts used, in the order its node takes them.
    FormulaNodeType made = NODE_TYPE_NONE;
    std::vector<std::u16string_view> parts = {};
};

std::string Narrow(std::u16string_view text) {
    return QString::fromStdU16String(std::u16string(text)).toStdString();
}

// A window on the screen with the shipped units and constants, holding one
// formula with the caret at its end.
class RoundTripWindow {
public:
    explicit RoundTripWindow(FormulaNodeType made = NODE_TYPE_NONE,
                             const std::vector<std::u16string_view>& parts = {}) {
        document_.NewDocument();
        FormulaWindowState& state = window.GetState();
        // The window must hold just the formula made below: the constructor reads it back as
        // formula 0, and Equation, EngineText and Text accept a count of one only.
        state.ClearDocument();
        auto tree = std::make_unique<CFormulaTree>(&state, false);
        if (made == NODE_TYPE_NONE) {
            test::FillWithText(*tree, u"");
        } else {
            CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
            NodeRow& row = *root->GetRows().GetAt(0);
            row.DeleteAll();
            row.Append(test::MakeWithTextArguments(*tree, root, made, parts));
        }
        tree->Relayout(RelayoutReason::Layout);
        state.AppendFormula(std::move(tree));
        window.resize(600, 300);
        window.show();
        window.ShowDocument();
        window.setFocus();
        // The caret starts at the formula's first stop. For a structure built from parts, typing
        // has to go on behind it, so Ctrl+End moves the caret there and a typed = follows the
        // structure.
        CFormulaCaret& caret = state.GetCaret();
        caret.SetCurrentStop(caret.GetStopList(state.GetFormula(0)->GetKey()).GetAt(0));
        if (made != NODE_TYPE_NONE)
            QTest::keyClick(&window, Qt::Key_End, Qt::ControlModifier);
    }
    void Type(const std::vector<Stroke>& strokes) {
        for (const Stroke& stroke : strokes) {
            if (stroke.text)
                QTest::keyClicks(&window, stroke.text);
            else
                QTest::keyClick(&window, stroke.key, stroke.modifiers);
        }
    }
    // Null unless the window holds exactly one formula with an equation in it. Callers look it up
    // afresh rather than keep the pointer, since typing, pasting or a new result may change the
    // tree.
    CEquationFormulaNode* Equation() {
        const FormulaWindowState& state = window.GetState();
        return state.GetFormulaCount() == 1
                   ? dynamic_cast<CEquationFormulaNode*>(
                         state.GetFormula(0)->FindNodeOfType(NODE_TYPE_EQUATION))
                   : nullptr;
    }
    // What the formula's result shows once the engine has sent it.
    std::u16string Result() {
        std::u16string shown;
        // Without an equation no result can come, so a marker text is returned at once and not
        // after the full wait.
        if (!Equation())
            return u"<no equation>";
        (void)QTest::qWaitFor(
            [&] {
                // Runs repeatedly while events are processed, for at most a minute. A missing
                // result, ~ and ... all mean waiting on. After a timeout the last text seen is
                // returned, so the comparison in the test shows where the window stood.
                CEquationFormulaNode* equation = Equation();
                CNumberTypeFormulaNode* result = equation ? equation->GetResult(0) : nullptr;
                shown = result ? test::ShownResult(*result) : u"<none>";
                return result && shown != u"~" && shown != u"...";
            },
            60000);
        return shown;
    }
    // The engine's text of the equation's left side, or of the formula.
    std::u16string EngineText() {
        const FormulaWindowState& state = window.GetState();
        if (state.GetFormulaCount() != 1)
            return u"<not one formula>";
        // Only the left side is taken from an equation, so comparing two formulas leaves their
        // results out. Without an equation the formula's whole first row is read.
        CEquationFormulaNode* equation = Equation();
        ParserString text;
        RowToParserString(
            equation ? equation->GetLeftRow() : state.GetFormula(0)->GetRoot()->GetRows().GetAt(0),
            &text);
        return text.GetText();
    }
    std::u16string Text() {
        const std::vector<std::u16string> texts = test::FormulaTexts(window.GetState());
        return texts.size() == 1 ? texts[0] : u"<not one formula>";
    }

    // Has to come before document_, which is bound to this window's state when it is built;
    // members are built in the order they are declared.
    CFormulaWnd window;

private:
    WindowDocument document_{window.GetState()};
};

class ClipboardRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override {
        QGuiApplication::clipboard()->clear();
        services_.settings->AutoCalcDelay = 1;
        RegisterShippedValues(services_.settings->IncludeFiles,
                              services_.settings->UseIncludeFiles);
    }
    test::FormulaServices services_;
};

constexpr auto kCtrl = Qt::ControlModifier;
constexpr auto kShift = Qt::ShiftModifier;
// Takes the caret out of the part it stands in: in 2^10 it leaves the exponent, so the = typed
// next lands behind the power and not in it. Defined above the table, whose rows copy it when they
// are initialised.
const Stroke kRight = Key(Qt::Key_Right);
// The row "root of a degree" types 27, selects both digits with two Shift+Left, makes the root
// with Ctrl+Shift+R, types the degree 3 and leaves with two Right presses, giving root(27,3) = 3.
// The integral's parts begin with its limits 0 and 1, while its text begins with the variable; x
// from 0 to 1 gives 0.5. A row whose text ends in = and a blank claims nothing about the value.
const RoundTrip kRoundTrips[] = {
    {"number and unit", {Chars("80 km/h=")}, u"80*(km/h) = 80. unit(km/h, Travel)", false},
    {"mixed number", {Chars("2 3/4=")}, u"(2+3/4) = 2.75", false},
    {"fraction and unit", {Chars("3/4"), kRight, Chars(" h=")}, u"3/4*h = 45.", false},
    {"unit with a power",
     {Chars("9.81 m/s^2"), kRight, kRight, Chars("=")},
     u"9.81*(m/(pow(s, (2)))) = 9.81",
     false},
    {"sum and product", {Chars("1+2*3-4=")}, u"1+2*3-4 = 3."},
    {"product of a fraction", {Chars("2*3/4=")}, u"2*(3/4) = 1.5"},
    {"fraction of a sum", {Chars("(1+2)/3=")}, u"(1+2)/3 = 1.", false},
    {"brackets", {Chars("(1+2)*3=")}, u"(1+2)*3 = 9."},
    {"power", {Chars("2^10"), kRight, Chars("=")}, u"(pow(2, (10))) = 1.02"},
    {"square root", {Key(Qt::Key_R, kCtrl), Chars("2"), kRight, Chars("=")}, u"sqrt(2) = 1.41"},
    {"root of a degree",
     {Chars("27"), Key(Qt::Key_Left, kShift), Key(Qt::Key_Left, kShift),
      Key(Qt::Key_R, kCtrl | kShift), Chars("3"), kRight, kRight, Chars("=")},
     u"root(27,3) = 3."},
    {"subscript",
     {Chars("x"), Key(Qt::Key_L, kCtrl), Chars("1"), kRight, Chars("=")},
     u"unit(x, 1) = "},
    {"indexed name",
     {Chars("x"), Key(Qt::Key_L, kCtrl), Chars("12"), kRight, Chars("=")},
     u"unit(x, 12) = "},
    {"log to a base", {Chars("=")}, u"log(2, 8) = 3.", true, NODE_TYPE_LOG, {u"2", u"8"}},
    {"sum over a range",
     {Chars("=")},
     u"sum(i,1,10,i) = 55.",
     true,
     NODE_TYPE_SUM,
     {u"i", u"1", u"10", u"i"}},
    {"product over a range",
     {Chars("=")},
     u"prod(k,1,5,k) = 120.",
     true,
     NODE_TYPE_PRODUCT,
     {u"k", u"1", u"5", u"k"}},
    {"integral",
     {Chars("=")},
     u"(int(x, (0), (1), (x))) = 0.5",
     true,
     NODE_TYPE_INTEGRAL,
     {u"0", u"1", u"x", u"x"}},
    {"derivative", {Chars("=")}, u"(diff(x, (x))) = ", true, NODE_TYPE_DIFFERENCIAL, {u"x", u"x"}},
    {"factorial", {Chars("5!=")}, u"(fact(5)) = 120."},
    {"modulus", {Chars("|-3"), kRight, Chars("=")}, u"(abs(-3)) = 3."},
    {"definition", {Chars("a:=3")}, u"a:=3"},
    {"function definition", {Chars("f(x):=x^2")}, u"f(x):=(pow(x, (2)))"},
};

class CopiedRoundTripTest : public ClipboardRoundTripTest,
                            public ::testing::WithParamInterface<std::size_t> {};

// Every kind of structure, copied whole (Ctrl+A, Ctrl+C) and pasted back as
// the text alone, as from another program: the copied text is the maths in
// the engine's syntax, and the pasted formula computes the same result, is
// read by the engine as the original (but for a sign the text writes out)
// and copies to the same text.
TEST_P(CopiedRoundTripTest, CopiedTextPastesBackAsTheSameFormulaWithTheSameResult) {
    const RoundTrip& c = kRoundTrips[GetParam()];
    SCOPED_TRACE(c.name);
    RoundTripWindow typed(c.made, c.parts);
    typed.Type(c.strokes);
    // Waited for before the copy, because the copied text carries the result after its equals
    // sign.
    const std::u16string result = typed.Result();
    QTest::keyClick(&typed.window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&typed.window, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QString::fromStdU16String(std::u16string(c.copied))))
        << copied.toStdString();
    // As another program offers it: text alone.
    QGuiApplication::clipboard()->setText(copied);
    // setText replaced the whole content of the clipboard, the own format included, so this window
    // has to build the formula by reading the text.
    RoundTripWindow pasted;
    QTest::keyClick(&pasted.window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Narrow(pasted.Result()), Narrow(result));
    if (c.sameEngineText) {
        EXPECT_EQ(Narrow(pasted.EngineText()), Narrow(typed.EngineText()));
    }
    EXPECT_EQ(Narrow(pasted.Text()), copied.toStdString()) << "copied again";
}

INSTANTIATE_TEST_SUITE_P(Structures, CopiedRoundTripTest, test::Rows(kRoundTrips),
                         test::RowNames(kRoundTrips,
                                        [](const RoundTrip& c) { return std::string(c.name); }));

// Text as other programs write it, blanks and all: a number before a unit
// multiplies it, as typed into a formula.
struct PastedCase {
    const char* pasted;
    const char* typed;
};
// The result of each row must hold km, which the test asks for: 80 km/h, 5 km/h, and 1.5 h * 4
// km/h, which is 6 km.
constexpr PastedCase kPastedCases[] = {
    {"80 km/h =", "80 km/h="},
    {"5 km/h =", "5 km/h="},
    {"1.5 h * 4 km/h =", "1.5 h*4 km/h="},
};

class PastedTextTest : public ClipboardRoundTripTest,
                       public ::testing::WithParamInterface<std::size_t> {};

TEST_P(PastedTextTest, TextFromAnotherProgramPastesAsTheFormulaTypedSo) {
    const PastedCase& c = kPastedCases[GetParam()];
    SCOPED_TRACE(c.pasted);
    std::u16string typedResult;
    {
        // The typing window is gone before the pasting one is shown; only its result is kept.
        RoundTripWindow typed;
        typed.Type({Chars(c.typed)});
        typedResult = typed.Result();
    }
    QGuiApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
    RoundTripWindow pasted;
    QTest::keyClick(&pasted.window, Qt::Key_V, Qt::ControlModifier);
    const std::u16string result = pasted.Result();
    EXPECT_EQ(Narrow(result), Narrow(typedResult));
    // Two equal failures, such as the marker for no equation in both windows, would satisfy the
    // comparison above; asking for the unit rules that out.
    EXPECT_NE(result.find(u"km"), std::u16string::npos) << Narrow(result);
}

INSTANTIATE_TEST_SUITE_P(OtherPrograms, PastedTextTest, test::Rows(kPastedCases),
                         test::RowNames(kPastedCases,
                                        [](const PastedCase& c) { return std::string(c.pasted); }));

}  // namespace
}  // namespace tq
