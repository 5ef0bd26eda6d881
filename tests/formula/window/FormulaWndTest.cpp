#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/EngineMessages.h"
#include "formula/ShownResult.h"
#include "formula/document/DocumentArchive.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/FormulaWindowsMessenger.h"
#include "formula/nodes/kinds/CBraceFormulaNodes.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/window/MemoryClipboard.h"
#include "formula/window/ShownWindow.h"
#include "formula/window/WindowDocument.h"
#include "formula/window/WindowFixture.h"
#include "formula/window_ui/CFormulaWnd.h"
#include "support/CaseRows.h"
#include "support/RecordedBoxes.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

// Keeps the messages that reach the window on its thread.
class RecordingWnd final : public CFormulaWnd {
public:
    std::vector<WindowMessage> received;

protected:
    void HandleMessage(const WindowMessage& message) override { received.push_back(message); }
};

TEST(FormulaWndTest, MessagesPostedFromAnyThreadArriveAsEventsOfTheWindowsThread) {
    test::FormulaServices services;
    auto window = std::make_unique<RecordingWnd>();
    const WindowHandle handle = window->GetMessageHandle();
    EXPECT_EQ(window->GetState().GetEngineWindow().GetHandle(), handle)
        << "the engine posts where the widget receives";

    std::thread worker([&] { EXPECT_TRUE(PostWindowMessage(handle, WM_FORMULA_RESULT, 7, 1)); });
    worker.join();
    EXPECT_TRUE(window->received.empty()) << "not before the event loop delivers it";
    QCoreApplication::sendPostedEvents(window.get());
    ASSERT_EQ(window->received.size(), 1u);
    EXPECT_EQ(window->received[0], (WindowMessage{WM_FORMULA_RESULT, 7, 1}));

    EXPECT_TRUE(PostWindowMessage(handle, WM_FORMULA_CALC_STARTED, 7, 3));
    window.reset();  // with a message still queued
    EXPECT_FALSE(PostWindowMessage(handle, WM_FORMULA_RESULT, 7, 1)) << "the window is gone";
    QCoreApplication::sendPostedEvents();
}

TEST(FormulaWndTest, ANoticeEqualToTheLastOneQueuedForItsFormulaIsNotQueuedAgain) {
    test::FormulaServices services;
    RecordingWnd window;
    const WindowHandle handle = window.GetMessageHandle();
    const auto stored = EncodeFormulaResult({.stored = true});
    const auto recalculate = EncodeFormulaResult({.recalculate = true});
    const WindowMessage storedIn7{WM_FORMULA_RESULT, 7, stored};
    const WindowMessage recalculateIn7{WM_FORMULA_RESULT, 7, recalculate};
    const WindowMessage storedIn8{WM_FORMULA_RESULT, 8, stored};
    const WindowMessage started{WM_FORMULA_CALC_STARTED, 7, 3};
    const WindowMessage restyleAll{WM_FORMULA_RESTYLE, 0, 0};
    const WindowMessage restyle7{WM_FORMULA_RESTYLE, 7, 0};
    struct Round {
        std::vector<WindowMessage> posted;
        std::vector<WindowMessage> received;
    };
    const Round rounds[] = {
        // Results stored one after another in one formula while the window
        // was busy: one layout for all.
        {{storedIn7, storedIn7, storedIn7}, {storedIn7}},
        // Another kind between them, another formula, or another message
        // keeps its place and order.
        {{storedIn7, storedIn7, recalculateIn7, storedIn7, storedIn8, storedIn7},
         {storedIn7, recalculateIn7, storedIn7, storedIn8}},
        {{started, started, storedIn7, started}, {started, started, storedIn7, started}},
        // Once handled, the same notice queues again.
        {{storedIn7}, {storedIn7}},
        // Every definition laid out asks for a restyle of all formulas: one
        // waiting does for all asked before it is handled.
        {{restyleAll, storedIn7, restyleAll, restyle7, restyleAll, restyle7},
         {restyleAll, storedIn7, restyle7}},
        {{restyleAll}, {restyleAll}},
    };
    for (const Round& round : rounds) {
        window.received.clear();
        std::thread worker([&] {
            for (const WindowMessage& m : round.posted)
                EXPECT_TRUE(PostWindowMessage(handle, m.id, m.wParam, m.lParam));
        });
        worker.join();
        QCoreApplication::sendPostedEvents(&window);
        EXPECT_EQ(window.received, round.received);
    }
}

TEST(FormulaWndTest, TheWindowHoldsItsFormulasOnTheScreensFonts) {
    test::FormulaServices services;
    CFormulaWnd window;
    FormulaWindowState& state = window.GetState();
    auto tree = std::make_unique<CFormulaTree>(&state, false);
    test::FillWithText(*tree, u"abc");
    CFormulaTree* formula = tree.get();
    state.AppendFormula(std::move(tree));
    formula->Relayout(RelayoutReason::Layout);
    EXPECT_GT(formula->GetRect().Width(), 0);
    EXPECT_EQ(state.GetCaret().GetStopList(formula->GetKey()).GetCount(), 6)
        << "before, four text stops, after";
    EXPECT_TRUE(window.IsCaretShown());
}

// A shown window of 400 x 300 holding one empty formula, the caret in it.
class ShownWndTest : public ::testing::Test {
protected:
    explicit ShownWndTest(CalcServiceRef::Worker worker = CalcServiceRef::Worker::kStarted)
        : window_(nullptr, worker) {}
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(test::ShowWithOneEmptyFormula(window_)); }
    std::u16string Text() {
        std::u16string text;
        std::int32_t position = 0;
        AppendDisplayText(*window_.GetState().GetFormula(0)->GetRoot(), &text, &position);
        return text;
    }

    test::FormulaServices services_;
    CFormulaWnd window_;
};

// At the screen's device pixel ratio (2 in the suite's run under
// QT_SCALE_FACTOR=2): the picture holds that many pixels per logical pixel
// and the glyphs are drawn at them. A picture drawn at 96 dpi and scaled up
// would make every aligned 2 x 2 block of one colour.
TEST_F(ShownWndTest, FormulasArePaintedAtTheScreensDevicePixels) {
    const bool doubled = qgetenv("QT_SCALE_FACTOR") == "2";
    const double ratio = window_.devicePixelRatioF();
    if (doubled) {
        ASSERT_EQ(ratio, 2.0);
    }
    QTest::keyClicks(&window_, "2+3");
    const QImage shot = window_.grab().toImage();
    const int scale = static_cast<int>(ratio);
    EXPECT_EQ(shot.size(), QSize(400 * scale, 300 * scale));
    EXPECT_EQ(window_.GetBackBuffer().Image().width, 400 * scale);
    EXPECT_EQ(window_.GetBackBuffer().Image().height, 300 * scale);
    if (const char* path = std::getenv("TARQUIL_WINDOW_SHOT"))
        shot.save(QString::fromUtf8(path) + QStringLiteral(".dpr%1.png").arg(scale));
    const NodeRect formula = window_.GetState().GetFormula(0)->GetRect();
    EXPECT_EQ(formula.left, 5) << "measures stay in logical pixels";
    int inked = 0;
    int mixed = 0;
    for (int y = formula.top * scale; y + 1 < formula.bottom * scale; y += 2)
        for (int x = formula.left * scale; x + 1 < formula.right * scale; x += 2) {
            const QRgb corner = shot.pixel(x, y);
            const bool uniform = shot.pixel(x + 1, y) == corner && shot.pixel(x, y + 1) == corner &&
                                 shot.pixel(x + 1, y + 1) == corner;
            inked += corner != qRgb(255, 255, 255);
            mixed += !uniform;
        }
    EXPECT_GT(inked, 0);
    if (scale >= 2) {
        EXPECT_GT(mixed, inked / 4) << "the glyphs were scaled up, not drawn at the device pixels";
    }
}

TEST_F(ShownWndTest, KeysTypedIntoTheWidgetReachTheFormula) {
    QTest::keyClicks(&window_, "2+3");
    EXPECT_EQ(Text(), u"2+3");
    // The formula stands at (5, 5) of the picture, the rest is background.
    const QImage shot = window_.grab().toImage();
    EXPECT_EQ(shot.size(), QSize(400, 300));
    EXPECT_EQ(shot.pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(399, 299), qRgb(255, 255, 255));
    bool drawn = false;
    const NodeRect formula = window_.GetState().GetFormula(0)->GetRect();
    EXPECT_EQ(formula.left, 5);
    EXPECT_EQ(formula.top, 5);
    for (int y = formula.top; y < formula.bottom; ++y)
        for (int x = formula.left; x < formula.right; ++x)
            drawn = drawn || shot.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(window_.GetBackBuffer().GetGeneration(), 1) << "one buffer for every paint";
    if (const char* path = std::getenv("TARQUIL_WINDOW_SHOT"))
        shot.save(path);

    QTest::keyClick(&window_, Qt::Key_Backspace);
    EXPECT_EQ(Text(), u"2+");
    QTest::keyClick(&window_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), u"2+3");
    QTest::keyClick(&window_, Qt::Key_Left);
    QTest::keyClick(&window_, Qt::Key_X);
    EXPECT_EQ(Text(), u"2+x3") << "the caret moved left of the 3";
    QTest::keyClick(&window_, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(Text(), u"2+x3") << "a Control combination types nothing";
    EXPECT_TRUE(window_.IsCaretShown());
}

TEST_F(ShownWndTest, ARepeatCountTypesAsManyStepsAndControlKeysStayOutOfFreeText) {
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x", true, 3);
    QCoreApplication::sendEvent(&window_, &repeated);
    EXPECT_EQ(Text(), u"xxx");
    EXPECT_EQ(window_.GetState().GetHistory().GetGroupCount(), 3);
    QKeyEvent outside(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier, "\x02");
    QCoreApplication::sendEvent(&window_, &outside);
    EXPECT_FALSE(outside.isAccepted()) << "outside free text it goes on to the parent";

    // A formula of free text, the caret in it.
    FormulaWindowState& state = window_.GetState();
    auto tree = std::make_unique<CFormulaTree>(&state, false);
    CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
    NodeRow& row = *root->GetRows().GetAt(0);
    row.DeleteAll();
    auto free = tree->CreateNode(root, NODE_TYPE_TEXT_STRING, 0);
    free->SetText(u"t");
    CFormulaNode* text = free.get();
    row.Append(std::move(free));
    tree->Relayout(RelayoutReason::Layout);
    state.AppendFormula(std::move(tree));
    window_.ShowDocument();
    state.GetCaret().PlaceAtNode(text, false, CARET_IN_TEXT, 1, 0);
    ASSERT_NE(state.GetCaret().GetCurrentStop(), nullptr);

    QKeyEvent inside(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier, "\x02");
    QCoreApplication::sendEvent(&window_, &inside);
    EXPECT_TRUE(inside.isAccepted()) << "swallowed in free text";
    QTest::keyClick(&window_, Qt::Key_Plus, Qt::NoModifier);
    QKeyEvent yo(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x0401)));
    QCoreApplication::sendEvent(&window_, &yo);
    std::u16string typed;
    std::int32_t position = 0;
    text = state.GetFormula(1)->GetRoot()->GetRows().GetAt(0)->GetAt(0);
    AppendDisplayText(*text, &typed, &position);
    EXPECT_EQ(typed, u"t+\u0401") << "free text takes every character as it is";
}

// The formula's root row.
const NodeRow& RowOf(const CFormulaTree& formula) {
    return *formula.GetRoot()->GetRows().GetAt(0);
}

// Saves the widget's picture where TARQUIL_WINDOW_SHOTS names a folder.
void SaveShot(CFormulaWnd& window, const char* name) {
    if (const char* folder = std::getenv("TARQUIL_WINDOW_SHOTS"))
        window.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

TEST_F(ShownWndTest, TheEqualsKeyMakesAnEquationOfTheWholeFormula) {
    QTest::keyClicks(&window_, "2+3=");
    const CFormulaTree& formula = *window_.GetState().GetFormula(0);
    ASSERT_EQ(RowOf(formula).GetCount(), 1);
    const CFormulaNode& equation = *RowOf(formula).GetAt(0);
    ASSERT_EQ(equation.GetType(), NODE_TYPE_EQUATION);
    const NodeRow& left = *equation.GetRows().GetAt(0);
    ASSERT_EQ(left.GetCount(), 3) << "2 + 3, not 2 + (3 = ...)";
    EXPECT_EQ(left.GetAt(0)->GetText(), u"2");
    EXPECT_EQ(left.GetAt(1)->GetType(), NODE_TYPE_PLUS);
    EXPECT_EQ(left.GetAt(2)->GetText(), u"3");
    SaveShot(window_, "equation");
    QTest::keyClick(&window_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), u"2+3") << "one undo removes the equation";
}

// The first result a formula shows, in its window; empty while it has none.
std::u16string FirstResult(const CFormulaTree& formula) {
    const CFormulaNode* node = nullptr;
    for (const FormulaNodeType type :
         {NODE_TYPE_AUTO_ADVANCE, NODE_TYPE_REAL_NUMBER_TYPE, NODE_TYPE_INTEGER_NUMBER_TYPE,
          NODE_TYPE_RATIONAL_NUMBER_TYPE, NODE_TYPE_COMPLEX_NUMBER_TYPE})
        if (!node)
            node = formula.FindNodeOfType(type);
    return node ? test::ShownResult(static_cast<const CNumberTypeFormulaNode&>(*node)) : u"";
}

// A whole number as an Integer or a Real result shows it.
bool ShowsWhole(const std::u16string& shown, std::u16string_view number) {
    return shown == number || shown == std::u16string(number) + u".";
}

// The definition "name := value" typed as a person does, the assignment
// inserted by its command.
void TypeDefinition(CFormulaWnd& window, const char* name, const char* value) {
    QTest::keyClicks(&window, name);
    ASSERT_TRUE(window.RunCommand(static_cast<WindowCommand>(34361)));
    QTest::keyClicks(&window, value);
}

// The assignment that is the formula's only element, its value row's
// texts.
std::u16string DefinedValue(const CFormulaTree& formula) {
    if (RowOf(formula).GetCount() != 1 ||
        RowOf(formula).GetAt(0)->GetType() != NODE_TYPE_ASSIGNMENT)
        return u"<not one definition>";
    const NodeRow& value = *RowOf(formula).GetAt(0)->GetRows().GetAt(1);
    std::u16string text;
    for (std::int32_t i = 0; i < value.GetCount(); ++i)
        text += value.GetAt(i)->IsEmptyPlaceholder() ? u"_" : value.GetAt(i)->GetText();
    return text;
}

// Delete after Home and Backspace after End take one character of the
// text at the formula's edge, not the formula.
TEST_F(ShownWndTest, HomeDeleteAndEndBackspaceTakeOneCharacter) {
    QTest::keyClicks(&window_, "123+456");
    QTest::keyClick(&window_, Qt::Key_Home);
    QTest::keyClick(&window_, Qt::Key_Delete);
    EXPECT_EQ(Text(), u"23+456");
    QTest::keyClick(&window_, Qt::Key_End);
    QTest::keyClick(&window_, Qt::Key_Backspace);
    EXPECT_EQ(Text(), u"23+45");

    QTest::keyClick(&window_, Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(TypeDefinition(window_, "a", "3"));
    const CFormulaTree& definition = *window_.GetState().GetFormula(1);
    ASSERT_EQ(DefinedValue(definition), u"3");
    QTest::keyClick(&window_, Qt::Key_End);
    QTest::keyClick(&window_, Qt::Key_Backspace);
    EXPECT_EQ(DefinedValue(definition), u"_") << "the value's one character went";
    EXPECT_EQ(window_.GetState().GetFormulaCount(), 2);
}

// The value of a definition edited in place: the definition stays whole
// and every use of it calculates with the new value.
TEST_F(ShownWndTest, EditingADefinitionsValueKeepsItWhole) {
    ASSERT_NO_FATAL_FAILURE(TypeDefinition(window_, "a", "3"));
    QTest::keyClick(&window_, Qt::Key_Return);
    QTest::keyClicks(&window_, "a*2=");
    const FormulaWindowState& state = window_.GetState();
    ASSERT_EQ(state.GetFormulaCount(), 2);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ShowsWhole(FirstResult(*state.GetFormula(1)), u"6"); }, 60000))
        << "a*2 shows " << testing::PrintToString(FirstResult(*state.GetFormula(1)));

    QTest::keyClick(&window_, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&window_, Qt::Key_End);
    QTest::keyClick(&window_, Qt::Key_Left);
    QTest::keyClick(&window_, Qt::Key_Backspace);
    QTest::keyClick(&window_, Qt::Key_5);
    EXPECT_EQ(DefinedValue(*state.GetFormula(0)), u"5");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ShowsWhole(FirstResult(*state.GetFormula(1)), u"10"); }, 60000))
        << "a*2 shows " << testing::PrintToString(FirstResult(*state.GetFormula(1)));
}

// A result that arrives above the caret's formula in a full window, two
// lines high, pushes the caret's line down: the view follows it.
TEST_F(ShownWndTest, TheViewFollowsTheCaretWhenAResultAboveGrows) {
    const FormulaPlacement& placement = window_.GetPlacement();
    const auto caretLine = [&] {
        return window_.GetState().GetCaret().GetCurrentStop()->GetCaretLine().RoundedPixels();
    };
    // Formulas down to the window's lower edge.
    while (caretLine().bottom < placement.GetClientHeight() - 30) {
        QTest::keyClicks(&window_, "1");
        QTest::keyClick(&window_, Qt::Key_Return);
    }
    QTest::keyClicks(&window_, "sqrt(-9)=");
    const std::int32_t index = window_.GetState().GetFormulaCount() - 1;
    const CFormulaTree& root = *window_.GetState().GetFormula(index);
    const std::int32_t before = root.GetRect().Height();
    QTest::keyClick(&window_, Qt::Key_End);
    QTest::keyClick(&window_, Qt::Key_Return);
    QTest::keyClicks(&window_, "5+5=");
    ASSERT_LE(caretLine().bottom, placement.GetClientHeight()) << "in view while typing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.GetRect().Height() > before; }, 60000))
        << "the root's result grew no taller";
    QCoreApplication::sendPostedEvents();
    EXPECT_GE(caretLine().top, 0);
    EXPECT_LE(caretLine().bottom, placement.GetClientHeight()) << "the caret slid out of view";
    SaveShot(window_, "caret-followed");
}

// The result notices of an equation, handled while the keys are first typed,
// take node ids; redone in quick succession, the steps run before those of
// the redone equation are handled, and the deletion must still make its text
// under the id the typing after it names.
TEST_F(ShownWndTest, ARedoneDeletionMakesItsTextUnderTheIdItFirstHad) {
    for (const int key : {int{']'}, int{'='}, int{Qt::Key_Backspace}, int{'1'}}) {
        QTest::keyClick(&window_, static_cast<Qt::Key>(key));
        QCoreApplication::sendPostedEvents();
    }
    const std::u16string typed = Text();
    CCommandHistory& history = window_.GetState().GetHistory();
    ASSERT_EQ(history.GetGroupCount(), 4);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&window_, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(history.GetGroupCount(), 0);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&window_, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(history.GetGroupCount(), 4);
    EXPECT_EQ(Text(), typed);
}

// A fraction typed behind a factor multiplies it unless both are whole
// numbers written out: "/" takes the element before it as numerator.
TEST(FormulaWndFractionTest, AFractionTypedBehindAFactorMultipliesIt) {
    struct Typed {
        const char* keys;
        std::u16string shown;
    };
    for (const Typed& c :
         {Typed{"6 m/2 m=", u"3."}, Typed{"2 pi/4=", u"1.57"}, Typed{"2 3/4=", u"2.75"}}) {
        SCOPED_TRACE(c.keys);
        test::FormulaServices services;
        CFormulaWnd window(nullptr, CalcServiceRef::Worker::kStarted);
        ASSERT_NO_FATAL_FAILURE(test::ShowWithOneEmptyFormula(window));
        QTest::keyClicks(&window, c.keys);
        FormulaWindowState& state = window.GetState();
        const auto shown = [&]() -> std::u16string {
            CriticalSectionGuard guard(state.GetLock());
            const auto* equation = static_cast<CEquationFormulaNode*>(
                state.GetFormula(0)->FindNodeOfType(NODE_TYPE_EQUATION));
            if (!equation || !equation->GetResult(0))
                return {};
            return test::ShownResult(*equation->GetResult(0));
        };
        // The limit only ends a hung test.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return shown().starts_with(c.shown) || shown().starts_with(u"<"); }, 60000));
        EXPECT_TRUE(shown().starts_with(c.shown))
            << QString::fromStdU16String(shown()).toStdString();
        if (const char* folder = std::getenv("TARQUIL_WINDOW_SHOTS"))
            window.grab().save(QString::fromUtf8(folder) + "/fraction-" +
                               QString::number(c.shown.size()) + ".png");
    }
}

// Without the engine's worker: results stay pending, the same keys always
// have the same effect.
class QuietWndTest : public ShownWndTest {
protected:
    QuietWndTest() : ShownWndTest(CalcServiceRef::Worker::kNone) {}
    // A key, and the notices it posted handled.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&window_, static_cast<Qt::Key>(key), modifiers);
        QCoreApplication::sendPostedEvents();
    }
};

// After an open the engine knows no result: undoing the deletion of an
// equation shows its integer result first as nothing, then, once
// calculated, as pending. Numbered anew, that display would push the
// formula's id counter past where the first run deleted, the redone
// deletion would make its text under another id, and the paste after it
// would no longer find its caret there.
TEST_F(QuietWndTest, ARedoneDeletionAfterOpenMakesItsTextUnderTheIdItFirstHad) {
    Key('1');
    Key('=');
    ASSERT_TRUE(window_.RunCommand(WindowCommand::AddResultInteger));
    QCoreApplication::sendPostedEvents();
    WindowDocument document(window_.GetState());
    test::TempDir dir;
    std::u16string path = (dir.Path() / "results.tqx").u16string();
    ASSERT_TRUE(document.SaveDocument(path));
    ASSERT_TRUE(document.OpenDocument(path));
    window_.ShowDocument();
    QCoreApplication::sendPostedEvents();

    Key(Qt::Key_Home);
    Key(Qt::Key_Delete);
    test::MemoryClipboard offered;
    offered.held.text = u"3\n4";
    ASSERT_TRUE(window_.GetClipboard().Paste(offered));
    QCoreApplication::sendPostedEvents();
    const FormulaWindowState& state = window_.GetState();
    const std::int32_t formulas = state.GetFormulaCount();
    ASSERT_GT(formulas, 1);
    const std::u16string pasted = Text();
    CCommandHistory& history = window_.GetState().GetHistory();
    ASSERT_EQ(history.GetGroupCount(), 2);

    for (int i = 0; i < 2; ++i)
        Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(history.GetGroupCount(), 0);
    ASSERT_EQ(state.GetFormulaCount(), 1);
    for (int i = 0; i < 2; ++i)
        Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(history.GetGroupCount(), 2) << "the paste is redone";
    EXPECT_EQ(state.GetFormulaCount(), formulas);
    EXPECT_EQ(Text(), pasted);
}

// A long document is read whole before the one on the screen goes: damage
// in its very last formula (its framing, its bytes, or a shape only the
// formula's check refuses) refuses it all, with its message, and the person
// goes on typing in the document as it was.
TEST_F(QuietWndTest, ALongDocumentDamagedInItsLastFormulaIsRefusedWholeAndTheOpenOneKept) {
    std::vector<std::int32_t> shown;
    FormulaWindowState& state = window_.GetState();
    state.SetMessageBoxes(std::make_unique<test::RecordedBoxes>(shown));
    Key('1');
    Key('+');
    const std::u16string typed = Text();
    const std::int32_t groups = state.GetHistory().GetGroupCount();
    ASSERT_TRUE(state.IsModified());

    const std::filesystem::path long_ = std::string(TQ_LONG_DOCUMENTS) + "/long-2000.tqx";
    std::ifstream in(long_, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    // The document again with one more formula, whose root holds a results
    // list as an element: every byte in its place, the kind out of it.
    std::vector<std::uint8_t> misshapen;
    {
        // Key 0: formulas that never reach the engine.
        std::vector<std::unique_ptr<CFormulaTree>> formulas = ReadDocument(
            bytes, [&] { return std::make_unique<CFormulaTree>(&state, std::int32_t{0}); });
        ASSERT_EQ(formulas.size(), 2000u);
        auto last = std::make_unique<CFormulaTree>(&state, std::int32_t{0});
        CFormulaNode* root = last->CreateRoot(NODE_TYPE_ROOT);
        root->GetRows().GetAt(0)->Append(
            last->CreateNode(root, NODE_TYPE_RESULTS_UNIFICATION, root->GetSizeLevel()));
        formulas.push_back(std::move(last));
        std::vector<const CFormulaTree*> written;
        for (const auto& formula : formulas)
            written.push_back(formula.get());
        misshapen = WriteDocument(written);
    }
    std::vector<std::uint8_t> trailing = bytes;
    trailing.push_back(0);
    const std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 1);
    const struct {
        const char* what;
        const std::vector<std::uint8_t>& content;
    } damaged[] = {
        {"a byte after the last formula", trailing},
        {"the last byte missing", cut},
        {"a last formula of a shape its kinds do not take", misshapen},
    };

    test::TempDir dir;
    for (const auto& [what, content] : damaged) {
        SCOPED_TRACE(what);
        const std::filesystem::path file = dir.Path() / "damaged.tqx";
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(content.data()),
                   static_cast<std::streamsize>(content.size()));
        WindowDocument document(state);
        EXPECT_FALSE(document.OpenDocument(file.u16string()));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(shown, std::vector<std::int32_t>{WindowDocument::kOpenFailedText});
        shown.clear();
        EXPECT_EQ(state.GetFormulaCount(), 1);
        EXPECT_EQ(Text(), typed);
        EXPECT_EQ(state.GetHistory().GetGroupCount(), groups);
        EXPECT_TRUE(state.IsModified());
    }
    Key('2');
    EXPECT_EQ(Text(), typed + u"2");
}

// A pasted or put back formula that the caret is not in shows its integer
// result as nothing until the notice of its calculation is handled, in the
// first run as in an undo or a redo: once the notices are handled, undoing
// the cut and the pastes gives the document as it was, and redoing them
// the document they made.
TEST_F(QuietWndTest, UndoneAndRedonePastesGiveTheDocumentAgainOnceTheirNoticesAreHandled) {
    Key('1');
    Key('=');
    ASSERT_TRUE(window_.RunCommand(WindowCommand::AddResultInteger));
    QCoreApplication::sendPostedEvents();
    Key(Qt::Key_End);
    Key(Qt::Key_Return);
    Key('2');
    const FormulaWindowState& state = window_.GetState();
    ASSERT_EQ(state.GetFormulaCount(), 2);
    const auto saved = [&] {
        std::vector<const CFormulaTree*> formulas;
        for (std::int32_t i = 0; i < state.GetFormulaCount(); ++i)
            formulas.push_back(state.GetFormula(i));
        return WriteDocument(formulas);
    };
    const std::vector<std::uint8_t> typed = saved();

    ASSERT_TRUE(window_.RunCommand(WindowCommand::SelectAll));
    test::MemoryClipboard clipboard;
    ASSERT_TRUE(window_.GetClipboard().Cut(clipboard));
    QCoreApplication::sendPostedEvents();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(window_.GetClipboard().Paste(clipboard));
        QCoreApplication::sendPostedEvents();
    }
    const std::vector<std::uint8_t> pasted = saved();

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(window_.RunCommand(WindowCommand::Undo));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(saved(), typed);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(window_.RunCommand(WindowCommand::Redo));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(saved(), pasted);
}

// The equation typed first is bracketed inside the second; a drag selects
// its result's value, which the command replaces by a result of another
// type. The old result, kept for undo, must leave the engine (the steps the
// widget fuzz target found).
TEST_F(ShownWndTest, AResultReplacedInsideBracketsLeavesTheEngine) {
    for (const char key : {'1', '=', '=', '1'}) {
        QTest::keyClick(&window_, key);
        QCoreApplication::sendPostedEvents();
    }
    QTest::mousePress(&window_, Qt::LeftButton, {}, QPoint(55, 10));
    QTest::mouseMove(&window_, QPoint(42, -10));
    QTest::mouseRelease(&window_, Qt::LeftButton, {}, QPoint(42, -10));
    FormulaWindowState& state = window_.GetState();
    const CFormulaTree& formula = *state.GetFormula(0);
    ASSERT_NE(formula.FindNodeOfType(NODE_TYPE_OPEN_BRACE), nullptr);
    ASSERT_TRUE(window_.RunCommand(WindowCommand::ResultTypeRational));
    const std::vector<ExpressionKey> keys = state.GetEngine().ListKeysOf(state.GetEngineWindow());
    EXPECT_FALSE(keys.empty());
    for (const ExpressionKey& key : keys)
        EXPECT_NE(formula.FindNode(key.nodeId), nullptr) << "node " << key.nodeId;
}

struct SignKeyCase {
    char key;
    FormulaNodeType type;
    std::int32_t square;  // of a bracket
};
constexpr SignKeyCase kSignKeyCases[] = {
    {'+', NODE_TYPE_PLUS, 0},           {'-', NODE_TYPE_MINUS, 0},
    {'*', NODE_TYPE_MULTIPLICATION, 0}, {'/', NODE_TYPE_DIVISION, 0},
    {'^', NODE_TYPE_POWER_TO, 0},       {'(', NODE_TYPE_OPEN_BRACE, 0},
    {')', NODE_TYPE_CLOSE_BRACE, 0},    {'[', NODE_TYPE_OPEN_BRACE, 1},
    {']', NODE_TYPE_CLOSE_BRACE, 1},    {',', NODE_TYPE_COMMA, 0},
    {'!', NODE_TYPE_FACTORIAL, 0},      {'|', NODE_TYPE_MODULUS, 0},
    {'=', NODE_TYPE_EQUATION, 0},
};

class SignKeysTest : public ShownWndTest, public ::testing::WithParamInterface<std::size_t> {};

// Each sign key after "ab": the structure it stands for, a bracket in its
// style; one undo takes it back.
TEST_P(SignKeysTest, SignKeysInsertTheirStructures) {
    const SignKeyCase& c = kSignKeyCases[GetParam()];
    QTest::keyClicks(&window_, "ab");
    const CFormulaTree& formula = *window_.GetState().GetFormula(0);
    SCOPED_TRACE(c.key);
    QTest::keyClick(&window_, c.key);
    const CFormulaNode* made = formula.FindNodeOfType(c.type);
    ASSERT_NE(made, nullptr);
    if (c.type == NODE_TYPE_OPEN_BRACE || c.type == NODE_TYPE_CLOSE_BRACE) {
        EXPECT_EQ(static_cast<const CBraceFormulaNode*>(made)->GetSquare(), c.square);
    }
    QTest::keyClick(&window_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), u"ab");
}

// Rows named by the key's character code: the signs themselves make no name.
INSTANTIATE_TEST_SUITE_P(Signs, SignKeysTest, test::Rows(kSignKeyCases),
                         test::RowNames(kSignKeyCases, [](const SignKeyCase& c) {
                             return "key " + std::to_string(static_cast<int>(c.key));
                         }));

// Fraction, power, root and a bracket pair typed into formulas of their own.
TEST_F(ShownWndTest, InsertedStructuresShowOnTheScreen) {
    FormulaWindowState& state = window_.GetState();
    for (int i = 0; i < 3; ++i) {
        auto tree = std::make_unique<CFormulaTree>(&state, false);
        test::FillWithText(*tree, u"");
        state.AppendFormula(std::move(tree));
    }
    state.RelayoutFrom(0, RelayoutReason::Layout);
    window_.ShowDocument();
    CFormulaCaret& caret = state.GetCaret();
    const auto into = [&](std::int32_t index) {
        caret.PlaceAtNode(RowOf(*state.GetFormula(index)).GetAt(0), false, CARET_BEFORE, -1, 0);
        ASSERT_NE(caret.GetCurrentStop(), nullptr);
    };
    QTest::keyClicks(&window_, "1/2");
    into(1);
    QTest::keyClicks(&window_, "x^2");
    into(2);
    window_.GetInput().RunCommand(static_cast<WindowCommand>(34305));
    QTest::keyClicks(&window_, "ab");
    into(3);
    QTest::keyClicks(&window_, "(a+b)*c");
    EXPECT_NE(state.GetFormula(0)->FindNodeOfType(NODE_TYPE_DIVISION), nullptr);
    EXPECT_NE(state.GetFormula(1)->FindNodeOfType(NODE_TYPE_POWER_TO), nullptr);
    EXPECT_NE(state.GetFormula(2)->FindNodeOfType(NODE_TYPE_SQUARE_ROOT), nullptr);
    std::u16string text;
    std::int32_t position = 0;
    AppendDisplayText(*state.GetFormula(3)->GetRoot(), &text, &position);
    EXPECT_EQ(text, u"(a+b)*c");
    // Each formula drew something of its own.
    const QImage shot = window_.grab().toImage();
    for (std::int32_t i = 0; i < 4; ++i) {
        const NodeRect rect = state.GetFormula(i)->GetRect();
        bool drawn = false;
        for (int y = rect.top; y < rect.bottom && !drawn; ++y)
            for (int x = rect.left; x < rect.right && !drawn; ++x)
                drawn = shot.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_TRUE(drawn) << i;
    }
    SaveShot(window_, "structures");
}

TEST_F(ShownWndTest, AComposedTextIsTypedCharacterByCharacter) {
    QInputMethodEvent composed;
    composed.setCommitString(QString::fromUtf16(u"a\u0436\u0401b"));
    QCoreApplication::sendEvent(&window_, &composed);
    EXPECT_EQ(Text(), u"a\u0436b") << "outside free text only what a key may type";
    EXPECT_EQ(window_.GetState().GetHistory().GetGroupCount(), 3);
}

TEST_F(ShownWndTest, TheScrollBarsStepByFiftyPixels) {
    FormulaWindowState& state = window_.GetState();
    for (int i = 0; i < 40; ++i) {
        auto tree = std::make_unique<CFormulaTree>(&state, false);
        test::FillWithText(*tree, u"y");
        tree->Relayout(RelayoutReason::Layout);
        state.AppendFormula(std::move(tree));
    }
    window_.ShowDocument();
    auto* bar = const_cast<QScrollBar*>(&window_.VerticalBar());
    const FormulaPlacement& placement = window_.GetPlacement();
    const std::pair<QAbstractSlider::SliderAction, std::int32_t> steps[] = {
        {QAbstractSlider::SliderPageStepAdd, 50},
        {QAbstractSlider::SliderSingleStepAdd, 100},
        {QAbstractSlider::SliderPageStepSub, 50},
        {QAbstractSlider::SliderSingleStepSub, 0},
        {QAbstractSlider::SliderSingleStepSub, 0},
        {QAbstractSlider::SliderToMaximum, bar->maximum()},
    };
    for (const auto& [action, position] : steps) {
        bar->triggerAction(action);
        EXPECT_EQ(placement.Vertical().position, position) << action;
        EXPECT_EQ(bar->value(), position);
        // The empty formula first, then the others of one height.
        const std::int32_t first = state.GetFormula(0)->GetRect().Height();
        const std::int32_t height = state.GetFormula(1)->GetRect().Height();
        for (const CFormulaTree* tree : state.GetVisibleFormulas()) {
            const std::int32_t i = state.DocumentIndexOf(tree->GetKey());
            if (i > 0) {
                EXPECT_EQ(tree->originY, 5 + first + 5 + (i - 1) * (height + 5) - position);
            }
        }
    }
}

TEST_F(ShownWndTest, APressPlacesTheCaret) {
    QTest::keyClicks(&window_, "123");
    CFormulaCaret& caret = window_.GetState().GetCaret();
    const CaretStop* stop = caret.FindStop(caret.GetCurrentStop()->GetNode(), CARET_IN_TEXT, 1);
    ASSERT_NE(stop, nullptr);
    const NodeRect line = stop->GetCaretLine().RoundedPixels();
    QTest::mouseClick(&window_, Qt::LeftButton, {},
                      QPoint(line.left, (line.top + line.bottom) / 2));
    QTest::keyClick(&window_, Qt::Key_0);
    EXPECT_EQ(Text(), u"1023");
    EXPECT_FALSE(window_.GetInput().IsSelecting()) << "released";
}

// Keys, buttons, the wheel and sizes at random (a fixed seed), on plain
// formulas, structures and free text: after each event the caret stands on a
// live stop of a document formula, the visible list holds document formulas
// in order, and the bars show the placement's ranges.
TEST_F(ShownWndTest, RandomInputKeepsTheWindowSound) {
    FormulaWindowState& state = window_.GetState();
    test::AppendStructure(state, NODE_TYPE_DIVISION, {u"1", u"x2"});
    test::AppendStructure(state, NODE_TYPE_SQUARE_ROOT, {u"ab"});
    auto tree = std::make_unique<CFormulaTree>(&state, false);
    CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
    root->GetRows().GetAt(0)->DeleteAll();
    auto free = tree->CreateNode(root, NODE_TYPE_TEXT_STRING, 0);
    free->SetText(u"free text");
    root->GetRows().GetAt(0)->Append(std::move(free));
    state.AppendFormula(std::move(tree));
    state.RelayoutFrom(0, RelayoutReason::Layout);
    window_.ShowDocument();

    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_1, {}},
        {Qt::Key_A, {}},
        {Qt::Key_Plus, {}},
        {Qt::Key_Minus, {}},
        {Qt::Key_Asterisk, {}},
        {Qt::Key_Slash, {}},
        {Qt::Key_AsciiCircum, {}},
        {Qt::Key_ParenLeft, {}},
        {Qt::Key_ParenRight, {}},
        {Qt::Key_BracketLeft, {}},
        {Qt::Key_BracketRight, {}},
        {Qt::Key_Comma, {}},
        {Qt::Key_Exclam, {}},
        {Qt::Key_Bar, {}},
        {Qt::Key_Equal, {}},
        {Qt::Key_Space, {}},
        {Qt::Key_Left, {}},
        {Qt::Key_Right, {}},
        {Qt::Key_Up, {}},
        {Qt::Key_Down, {}},
        {Qt::Key_Home, {}},
        {Qt::Key_End, {}},
        {Qt::Key_PageUp, {}},
        {Qt::Key_PageDown, {}},
        {Qt::Key_Backspace, {}},
        {Qt::Key_Delete, {}},
        {Qt::Key_Escape, {}},
        {Qt::Key_Z, Qt::ControlModifier},
        {Qt::Key_Y, Qt::ControlModifier},
        {Qt::Key_A, Qt::ControlModifier},
        {Qt::Key_Left, Qt::ShiftModifier},
        {Qt::Key_Right, Qt::ShiftModifier},
        {Qt::Key_Home, Qt::ControlModifier},
        {Qt::Key_End, Qt::ControlModifier},
    };
    std::mt19937 random(20261213);
    const auto pick = [&](int count) { return static_cast<int>(random() % count); };
    const auto point = [&] { return QPoint(pick(420) - 10, pick(320) - 10); };
    for (int event = 0; event < 20000; ++event) {
        switch (pick(9)) {
            case 0:
            case 1:
            case 2: {
                const auto& [key, modifiers] = keys[pick(std::size(keys))];
                QTest::keyClick(&window_, key, modifiers);
                break;
            }
            case 3:
                QTest::mousePress(&window_, pick(2) ? Qt::LeftButton : Qt::RightButton, {},
                                  point());
                break;
            case 4:
                QTest::mouseMove(&window_, point());
                break;
            case 5:
                QTest::mouseRelease(&window_, Qt::LeftButton, {}, point());
                break;
            case 6: {
                QWheelEvent wheel(QPointF(50, 50), window_.mapToGlobal(QPointF(50, 50)), QPoint(),
                                  QPoint(0, (pick(5) - 2) * 60), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(&window_, &wheel);
                break;
            }
            case 7:
                window_.resize(100 + pick(400), 50 + pick(300));
                break;
            default:
                window_.repaint();
                break;
        }
        SCOPED_TRACE(event);
        const CFormulaCaret& caret = state.GetCaret();
        if (const CaretStop* stop = caret.GetCurrentStop()) {
            const std::int32_t key = stop->GetNode()->GetFormulaKey();
            const CaretStopList* stops = caret.FindStopList(key);
            ASSERT_TRUE(stops && stops->IndexOf(stop) >= 0);
            ASSERT_GE(state.DocumentIndexOf(key), 0);
        }
        std::int32_t previous = -1;
        for (const CFormulaTree* visible : state.GetVisibleFormulas()) {
            const std::int32_t index = state.DocumentIndexOf(visible->GetKey());
            ASSERT_GT(index, previous);
            previous = index;
        }
        const FormulaPlacement& placement = window_.GetPlacement();
        ASSERT_EQ(window_.VerticalBar().maximum(), placement.Vertical().Limit());
        ASSERT_EQ(window_.VerticalBar().value(), placement.Vertical().position);
        ASSERT_EQ(window_.HorizontalBar().value(), placement.Horizontal().position);
        for (std::int32_t i = 0; i < state.GetFormulaCount(); ++i)
            ASSERT_TRUE(state.GetFormula(i)->CheckShape().IsSound());
    }
    EXPECT_GT(state.GetHistory().GetGroupCount(), 0) << "the keys did edit";
}

TEST_F(ShownWndTest, ScrollBarsFollowTheDocumentAndTheWheel) {
    EXPECT_FALSE(window_.VerticalBar().isVisible()) << "one short formula";
    FormulaWindowState& state = window_.GetState();
    for (int i = 0; i < 40; ++i) {
        auto tree = std::make_unique<CFormulaTree>(&state, false);
        test::FillWithText(*tree, u"y");
        tree->Relayout(RelayoutReason::Layout);
        state.AppendFormula(std::move(tree));
    }
    window_.ShowDocument();
    ASSERT_TRUE(window_.VerticalBar().isVisible());
    const FormulaPlacement& placement = window_.GetPlacement();
    EXPECT_EQ(placement.GetClientWidth(), 400 - window_.VerticalBar().width());
    EXPECT_EQ(window_.VerticalBar().maximum(), placement.Vertical().Limit());
    QWheelEvent wheel(QPointF(50, 50), window_.mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window_, &wheel);
    EXPECT_EQ(placement.Vertical().position, 50);
    EXPECT_EQ(window_.VerticalBar().value(), 50);
    window_.resize(400, 600);
    EXPECT_EQ(placement.GetClientHeight(), 600);
    EXPECT_EQ(
        state.GetFormula(40)->originY,
        5 + 40 * (state.GetFormula(0)->GetRect().Height() + 5) - placement.Vertical().position)
        << "every formula placed again";
}

}  // namespace
}  // namespace tq
