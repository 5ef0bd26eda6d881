// Edit sequences through the formula window's widget on the offscreen
// platform, from a new document: typed characters and the keys of the key
// map, clicks and drags over the document, commands by id (insertions,
// result options, added and changed results, undo and redo), a unit
// conversion, copy, cut and paste in the own format and as text, New, and
// save followed by open; and typing, keys, copy and paste in the
// single-formula window beside it. After every step both windows'
// invariants and their selections' hold, the engine keeps nothing of nodes
// their documents lost, the single-formula window keeps its one formula,
// and a command the window refused or a copy changed nothing. At the end,
// in each window, undoing everything gives the document the last New or
// open left, and redoing as many steps gives the last one, compared by
// saved bytes.

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "FuzzInput.h"
#include "WidgetEnvironment.h"
#include "WindowEnvironment.h"
#include "WindowInvariants.h"
#include "formula/document/DocumentArchive.h"
#include "formula/window/WindowCommands.h"

namespace {

using namespace tq;

constexpr int kMaxSteps = 40;
// The steps of the main window, and of the single-formula window.
constexpr std::size_t kMainChoices = 13;
constexpr std::size_t kSingleChoices = 4;

constexpr char16_t kTyped[] = {u'1', u'2', u'.', u' ',   u'x',   u'a',   u'e',   u'E',
                               u'i', u'_', u'+', u'-',   u'*',   u'/',   u'^',   u'=',
                               u'(', u')', u'[', u']',   u'|',   u'!',   u',',   u'\'',
                               u'"', u';', u'<', 0x03C0, 0x0436, 0x00B2, 0x2212, 0x221A};

// The key map's keys; the context menu's key is left out (its menu would
// wait for a user).
constexpr Qt::Key kKeys[] = {
    Qt::Key_Left,   Qt::Key_Right,  Qt::Key_Up,       Qt::Key_Down,        Qt::Key_Home,
    Qt::Key_End,    Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Backspace,   Qt::Key_Delete,
    Qt::Key_Return, Qt::Key_Tab,    Qt::Key_Backtab,  Qt::Key_Escape,      Qt::Key_Space,
    Qt::Key_Insert, Qt::Key_F2,     Qt::Key_Z,        Qt::Key_Y,           Qt::Key_A,
    Qt::Key_C,      Qt::Key_V,      Qt::Key_X,        Qt::Key_B,           Qt::Key_Plus,
    Qt::Key_Minus,  Qt::Key_Equal,  Qt::Key_Slash,    Qt::Key_AsciiCircum, Qt::Key_ParenLeft};

constexpr Qt::KeyboardModifiers kModifiers[] = {Qt::NoModifier, Qt::ShiftModifier,
                                                Qt::ControlModifier, Qt::AltModifier,
                                                Qt::ControlModifier | Qt::ShiftModifier};

constexpr WindowCommand kCommands[] = {WindowCommand::Undo,
                                       WindowCommand::Redo,
                                       WindowCommand::AddResultAuto,
                                       WindowCommand::AddResultReal,
                                       WindowCommand::AddResultInteger,
                                       WindowCommand::AddResultRational,
                                       WindowCommand::AddResultComplex,
                                       WindowCommand::ResultTypeAuto,
                                       WindowCommand::ResultTypeReal,
                                       WindowCommand::ResultTypeInteger,
                                       WindowCommand::ResultTypeRational,
                                       WindowCommand::ResultTypeComplex,
                                       WindowCommand::ResultPrecision,
                                       WindowCommand::AngleRadians,
                                       WindowCommand::AngleDegrees,
                                       WindowCommand::AngleGrads,
                                       WindowCommand::ComplexForm0,
                                       WindowCommand::ComplexForm1,
                                       WindowCommand::ComplexForm2,
                                       WindowCommand::NotationBin,
                                       WindowCommand::NotationOct,
                                       WindowCommand::NotationDec,
                                       WindowCommand::NotationHex,
                                       WindowCommand::FractionType0,
                                       WindowCommand::FractionType1,
                                       WindowCommand::SelectAll,
                                       WindowCommand::FirstFormula,
                                       WindowCommand::LastFormula,
                                       WindowCommand::SelectGrowBackward,
                                       WindowCommand::SelectGrowForward};

constexpr const char16_t* kUnits[] = {u"m", u"km", u"ft", u"s", u"kg"};
constexpr const char16_t* kCoefficients[] = {u"1", u"1000", u"0.3048", u"2.5e-3"};

CoeffMeasure<Real> UnitFrom(fuzz::Input& in) {
    CoeffMeasure<Real> unit;
    (void)unit.coefficient.SetFromText(kCoefficients[in.Choice(std::size(kCoefficients))]);
    unit.measure.InsertSorted(kUnits[in.Choice(std::size(kUnits))], 1);
    return unit;
}

// A point over the window or a little beside it.
QPoint PointFrom(fuzz::Input& in, const QWidget& widget) {
    return {static_cast<int>(in.Byte() * (widget.width() + 20) / 256) - 10,
            static_cast<int>(in.Byte() * (widget.height() + 20) / 256) - 10};
}

std::u16string TextFrom(fuzz::Input& in) {
    std::u16string text;
    for (std::size_t n = in.Choice(12); n > 0 && !in.AtEnd(); --n) {
        const std::uint8_t b = in.Byte();
        text.push_back(b % 5 == 0 ? u'\n' : kTyped[b % std::size(kTyped)]);
    }
    return text;
}

std::vector<std::uint8_t> Saved(FormulaWindowState& state) {
    CriticalSectionGuard guard(state.GetLock());
    std::vector<const CFormulaTree*> formulas;
    for (std::int32_t i = 0; i < state.GetFormulaCount(); ++i)
        formulas.push_back(state.GetFormula(i));
    return WriteDocument(formulas);
}

void Check(CFormulaWnd& window) {
    FormulaWindowState& state = window.GetState();
    CriticalSectionGuard guard(state.GetLock());
    if (std::getenv("TQ_FUZZ_TRACE"))
        std::fprintf(stderr, "groups %d, redo %d:\n%s", state.GetHistory().GetGroupCount(),
                     state.GetHistory().CanRedo() ? 1 : 0, fuzz::DumpDocument(state).c_str());
    fuzz::CheckWindow(state, window.GetPlacement());
    fuzz::CheckSelection(state);
    fuzz::CheckEngineKeys(state);
    if (state.GetKind() == FormulaWindowKind::kSingleFormula)
        fuzz::Require(
            state.GetFormulaCount() == 1 && state.GetFormula(0)->GetKey() == kSingleFormulaKey,
            "the single-formula window keeps one formula under its key");
}

std::string Dump(FormulaWindowState& state) {
    CriticalSectionGuard guard(state.GetLock());
    return fuzz::DumpDocument(state);
}

void Type(CFormulaWnd& window, fuzz::Input& in) {
    const char16_t typed = kTyped[in.Choice(std::size(kTyped))];
    QTest::sendKeyEvent(QTest::Click, &window,
                        static_cast<Qt::Key>(QChar(typed).toUpper().unicode()),
                        QString(QChar(typed)), Qt::NoModifier);
}

void PressKey(CFormulaWnd& window, fuzz::Input& in) {
    const Qt::Key key = kKeys[in.Choice(std::size(kKeys))];
    const Qt::KeyboardModifiers modifiers = kModifiers[in.Choice(std::size(kModifiers))];
    if (std::getenv("TQ_FUZZ_TRACE"))
        std::fprintf(stderr, "key %x with %x\n", static_cast<unsigned>(key),
                     static_cast<unsigned>(modifiers.toInt()));
    QTest::keyClick(&window, key, modifiers);
}

// The own format alone, the text alone, or text of the input's.
void Paste(CFormulaWnd& window, fuzz::WidgetEnvironment& env, fuzz::Input& in) {
    test::MemoryClipboard offered;
    const std::size_t form = in.Choice(3);
    if (form == 0)
        offered.held.formulas = env.clipboard.held.formulas;
    else if (form == 1)
        offered.held.text = env.clipboard.held.text;
    else
        offered.held.text = TextFrom(in);
    const std::string before = Dump(window.GetState());
    if (!window.GetClipboard().Paste(offered))
        fuzz::Require(Dump(window.GetState()) == before, "a refused paste changes nothing");
}

void Copy(CFormulaWnd& window, fuzz::WidgetEnvironment& env) {
    const std::string before = Dump(window.GetState());
    window.GetClipboard().Copy(env.clipboard);
    fuzz::Require(Dump(window.GetState()) == before, "a copy changes nothing");
}

// One step in the main window; true when it replaced the document.
bool MainStep(std::size_t choice, fuzz::WidgetEnvironment& env, fuzz::Input& in,
              const std::u16string& file) {
    CFormulaWnd& window = env.main;
    FormulaWindowState& state = window.GetState();
    switch (choice) {
        case 0:
            Type(window, in);
            return false;
        case 1:
            PressKey(window, in);
            return false;
        case 2:
            QTest::mouseClick(&window, Qt::LeftButton,
                              in.Byte() % 4 == 0 ? Qt::ShiftModifier : Qt::NoModifier,
                              PointFrom(in, window));
            return false;
        case 3: {
            const QPoint from = PointFrom(in, window);
            const QPoint to = PointFrom(in, window);
            QTest::mousePress(&window, Qt::LeftButton, {}, from);
            QTest::mouseMove(&window, to);
            QTest::mouseRelease(&window, Qt::LeftButton, {}, to);
            return false;
        }
        case 4:
        case 5: {
            const WindowCommand command = in.Choice(2) == 0
                                              ? kCommands[in.Choice(std::size(kCommands))]
                                              : fuzz::InsertCommandFrom(in);
            if (in.Choice(2) == 0)
                env.precisionAnswer.reset();
            else
                env.precisionAnswer = static_cast<std::int32_t>(in.Byte()) - 8;
            if (std::getenv("TQ_FUZZ_TRACE"))
                std::fprintf(stderr, "command %d\n", static_cast<int>(command));
            const std::string before = Dump(state);
            if (!window.RunCommand(command))
                fuzz::Require(Dump(state) == before, "a refused command changes nothing");
            return false;
        }
        case 6:
            Copy(window, env);
            return false;
        case 7:
            window.GetClipboard().Cut(env.clipboard);
            return false;
        case 8:
        case 9:
            Paste(window, env, in);
            return false;
        case 10:
            env.document.NewDocument();
            window.ShowDocument();
            return true;
        case 11: {
            std::u16string path = file;
            fuzz::Require(env.document.SaveDocument(path), "a document saves");
            fuzz::Require(env.document.OpenDocument(path), "a saved document opens");
            std::filesystem::remove(std::filesystem::path(path));
            window.ShowDocument();
            return true;
        }
        default: {
            const CoeffMeasure<Real> source = UnitFrom(in);
            const CoeffMeasure<Real> target = UnitFrom(in);
            window.GetResultCommands().InsertConversion(source, u"", target, u"");
            return false;
        }
    }
}

// One step in the single-formula window: typing, keys, copy and paste.
void SingleStep(std::size_t choice, fuzz::WidgetEnvironment& env, fuzz::Input& in) {
    CSingleFormulaWnd& window = env.single;
    switch (choice) {
        case 0:
            Type(window, in);
            break;
        case 1:
            PressKey(window, in);
            break;
        case 2:
            Copy(window, env);
            break;
        default:
            Paste(window, env, in);
            break;
    }
}

// Undoing every step gives the document at `start`, redoing them all the one
// at `last`, each step one undo group. Both were taken with the notices
// handled, and so is each comparison: a formula a command lays out and
// calculates shows its new result's display only once the notice of that
// calculation is handled (an integer result nothing before), at the first
// run as at an undo or a redo. The undos and redos themselves run back to
// back, with the notices still queued.
void CheckUndoRedo(CFormulaWnd& window, const std::vector<std::uint8_t>& start) {
    FormulaWindowState& state = window.GetState();
    CCommandHistory& history = state.GetHistory();
    if (history.GetGroupCount() >= CCommandHistory::kGroupLimit)
        return;
    const std::vector<std::uint8_t> last = Saved(state);
    std::int32_t undone = 0;
    while (history.CanUndo()) {
        const std::int32_t groups = history.GetGroupCount();
        window.RunCommand(WindowCommand::Undo);
        fuzz::Require(history.GetGroupCount() < groups, "an undo takes a step back");
        ++undone;
        Check(window);
    }
    QCoreApplication::sendPostedEvents();
    if (std::getenv("TQ_FUZZ_TRACE") && Saved(state) != start) {
        const std::vector<std::uint8_t> now = Saved(state);
        for (std::size_t i = 0; i < std::max(now.size(), start.size()); ++i)
            if (i >= now.size() || i >= start.size() || now[i] != start[i])
                std::fprintf(stderr, "byte %zu: %d -> %d\n", i, i < start.size() ? start[i] : -1,
                             i < now.size() ? now[i] : -1);
    }
    fuzz::Require(Saved(state) == start, "undoing everything gives the document back");
    for (; undone > 0; --undone) {
        const std::int32_t groups = history.GetGroupCount();
        window.RunCommand(WindowCommand::Redo);
        fuzz::Require(history.GetGroupCount() > groups, "a redo takes a step forward");
        Check(window);
    }
    QCoreApplication::sendPostedEvents();
    fuzz::Require(Saved(state) == last, "redoing everything gives the document again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WidgetEnvironment& env = fuzz::Widgets();
    CFormulaWnd& window = env.main;
    CSingleFormulaWnd& single = env.single;
    const std::u16string file =
        (std::filesystem::temp_directory_path() /
         ("tq-fuzz-widget-" + std::to_string(static_cast<long>(getpid())) + ".tqx"))
            .u16string();

    QTest::mouseRelease(&window, Qt::LeftButton);
    env.document.NewDocument();
    window.ShowDocument();
    window.resize(400, 300);
    single.GetDocument().New();
    single.ShowDocument();
    env.clipboard.held = {};
    QGuiApplication::clipboard()->clear();
    QCoreApplication::sendPostedEvents();
    // The documents as the last New or open left them.
    std::vector<std::uint8_t> start = Saved(window.GetState());
    const std::vector<std::uint8_t> singleStart = Saved(single.GetState());

    fuzz::Input in(data, size);
    for (int step = 0; step < kMaxSteps && !in.AtEnd(); ++step) {
        // Bytes up to kMainChoices * 16 - 1 choose a step in the main window
        // evenly, the rest one in the single-formula window.
        const std::uint8_t choice = in.Byte();
        if (std::getenv("TQ_FUZZ_TRACE"))
            std::fprintf(stderr, "step %d: %s %d\n", step,
                         choice < kMainChoices * 16 ? "main" : "single",
                         static_cast<int>(choice < kMainChoices * 16 ? choice % kMainChoices
                                                                     : choice % kSingleChoices));
        bool replaced = false;
        if (choice < kMainChoices * 16) {
            replaced = MainStep(choice % kMainChoices, env, in, file);
        } else {
            SingleStep(choice % kSingleChoices, env, in);
        }
        QCoreApplication::sendPostedEvents();
        if (replaced) {
            // The main window's New and open make the shared engine forget
            // everything: the single formula is calculated again, as the
            // program does. The new start is taken once the window has shown
            // the document (its results laid out as they are saved).
            single.Recalculate();
            QCoreApplication::sendPostedEvents();
            start = Saved(window.GetState());
        }
        Check(window);
        Check(single);
    }
    QTest::mouseRelease(&window, Qt::LeftButton);
    QCoreApplication::sendPostedEvents();

    CheckUndoRedo(window, start);
    CheckUndoRedo(single, singleStart);
    return 0;
}
