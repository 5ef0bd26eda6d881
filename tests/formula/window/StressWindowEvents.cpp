// Random key and mouse events, sent as QTest sends them, to the formula
// window's widget on the offscreen platform, over documents of every kind:
// the documents folder's files "document*" (every kind of node and result),
// an empty one, a long one, a wide one and free text. The events: characters
// with and without modifiers and repeat counts, composed text, every editing
// and movement key, presses, releases, clicks, double clicks and drags of
// each button, the wheel, clicks on the scroll bars, resizing, focus and the
// pointer leaving. After each event the window's posted events are
// delivered (the paint among them) and the window's invariants must hold;
// each broken one names itself and aborts. The engine runs no worker, so
// that a seed and a count always give the same run.
//
//   stress_window_events [--seed N] [--events N] [--documents DIR]
//                        [--trace-from N]
//
// --trace-from prints every event from that one on, to find the event a
// failure follows.

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "WindowInvariants.h"
#include "formula/FormulaFakes.h"
#include "formula/window/OneTextFormula.h"
#include "formula/window/WindowDocument.h"
#include "formula/window_ui/CFormulaWnd.h"

namespace {

using namespace tq;

// A document stays this many events before the next one opens.
constexpr std::int64_t kEventsPerDocument = 400;
// A second relayout of the caret's formula is checked this often (it costs
// a layout).
constexpr std::int64_t kRelayoutCheckEvery = 97;

struct Options {
    std::uint64_t seed = 1;
    std::int64_t events = 20000;
    std::filesystem::path documents = TQ_STRESS_DOCUMENTS;
    std::int64_t traceFrom = -1;
};

bool ReadOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--seed")
            options.seed = std::strtoull(value, nullptr, 10);
        else if (name == "--events")
            options.events = std::strtoll(value, nullptr, 10);
        else if (name == "--documents")
            options.documents = value;
        else if (name == "--trace-from")
            options.traceFrom = std::strtoll(value, nullptr, 10);
        else
            return false;
    }
    return argc % 2 == 1 && options.events >= 0;
}

// Characters a user types, and some no keyboard gives.
constexpr char16_t kTyped[] = {
    u'0',   u'1',   u'2',   u'5',   u'9',   u'.',   u',',   u' ',   u'x',   u'y',   u'a',   u'e',
    u'E',   u'i',   u'j',   u'Z',   u'_',   u'\'',  u'"',   u'+',   u'-',   u'*',   u'/',   u'^',
    u'=',   u'(',   u')',   u'[',   u']',   u'{',   u'}',   u'|',   u'!',   u':',   u';',   u'<',
    u'>',   u'%',   u'$',   u'\\',  0x0401, 0x0436, 0x03C0, 0x03B1, 0x00B2, 0x00E9, 0x00B0, 0x2212,
    0x221A, 0x4E2D, 0x05D0, 0x0301, 0xFFFD, 0x00A0, u'~',   u'#',   u'@',   u'&',   u'?',   u'`'};

constexpr Qt::Key kKeys[] = {
    Qt::Key_Left,        Qt::Key_Right,   Qt::Key_Up,         Qt::Key_Down,
    Qt::Key_Home,        Qt::Key_End,     Qt::Key_PageUp,     Qt::Key_PageDown,
    Qt::Key_Backspace,   Qt::Key_Delete,  Qt::Key_Return,     Qt::Key_Enter,
    Qt::Key_Tab,         Qt::Key_Backtab, Qt::Key_Escape,     Qt::Key_Space,
    Qt::Key_Insert,      Qt::Key_F2,      Qt::Key_Menu,       Qt::Key_Z,
    Qt::Key_Y,           Qt::Key_A,       Qt::Key_C,          Qt::Key_V,
    Qt::Key_X,           Qt::Key_B,       Qt::Key_Plus,       Qt::Key_Minus,
    Qt::Key_Equal,       Qt::Key_Slash,   Qt::Key_Asterisk,   Qt::Key_ParenLeft,
    Qt::Key_BracketLeft, Qt::Key_Bar,     Qt::Key_AsciiCircum};

constexpr Qt::KeyboardModifiers kModifiers[] = {Qt::NoModifier,
                                                Qt::NoModifier,
                                                Qt::ShiftModifier,
                                                Qt::ControlModifier,
                                                Qt::AltModifier,
                                                Qt::ControlModifier | Qt::ShiftModifier,
                                                Qt::ControlModifier | Qt::AltModifier};

constexpr Qt::MouseButton kButtons[] = {Qt::LeftButton, Qt::LeftButton, Qt::LeftButton,
                                        Qt::RightButton, Qt::MiddleButton};

class Stress {
public:
    explicit Stress(const Options& options)
        : options_(options), random_(options.seed), document_(window_.GetState()) {
        // The folder holds clipboard bodies as well.
        for (const auto& entry : std::filesystem::directory_iterator(options.documents))
            if (entry.is_regular_file() && entry.path().filename().string().starts_with("document"))
                files_.push_back(entry.path());
        // Directory order is the file system's: sorted, the run is the same
        // everywhere.
        std::sort(files_.begin(), files_.end());
        window_.resize(400, 300);
        window_.show();
        window_.activateWindow();
        window_.setFocus();
        // A modal box or menu would wait for a user that never comes: any
        // that opens is closed from its own event loop and counted.
        QObject::connect(&closer_, &QTimer::timeout, [this] {
            for (QWidget* open :
                 {QApplication::activeModalWidget(), QApplication::activePopupWidget()})
                if (open && open != &window_) {
                    open->close();
                    ++closedModals_;
                }
        });
        closer_.start(200);
    }

    // False when the documents folder holds no document.
    bool Run() {
        if (files_.empty()) {
            std::fprintf(stderr, "no documents in %s\n", options_.documents.c_str());
            return false;
        }
        const auto start = std::chrono::steady_clock::now();
        for (event_ = 0; event_ < options_.events; ++event_) {
            if (event_ % kEventsPerDocument == 0)
                OpenNext();
            const std::string what = SendEvent();
            if (options_.traceFrom >= 0 && event_ >= options_.traceFrom)
                std::fprintf(stderr, "%lld: %s\n", static_cast<long long>(event_), what.c_str());
            QCoreApplication::sendPostedEvents();
            Check();
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf(
            "%lld events, seed %llu: %.1f s (%.0f events/s), %lld documents, %lld modal "
            "windows closed\n",
            static_cast<long long>(options_.events), static_cast<unsigned long long>(options_.seed),
            took.count(),
            took.count() > 0 ? static_cast<double>(options_.events) / took.count() : 0.0,
            static_cast<long long>(opened_), static_cast<long long>(closedModals_));
        return true;
    }

private:
    std::int64_t Below(std::int64_t bound) {
        return std::uniform_int_distribution<std::int64_t>(0, bound - 1)(random_);
    }
    template <typename T, std::size_t N>
    const T& Pick(const T (&items)[N]) {
        return items[Below(static_cast<std::int64_t>(N))];
    }

    // A point in the widget or up to 30 pixels around it.
    QPoint Point() {
        return {static_cast<int>(Below(window_.width() + 60)) - 30,
                static_cast<int>(Below(window_.height() + 60)) - 30};
    }

    // The documents in turn, by chance: one of the folder's, a new one, or
    // one made here.
    void OpenNext() {
        ++opened_;
        FormulaWindowState& state = window_.GetState();
        const std::int64_t made = 4;
        const std::int64_t choice = Below(static_cast<std::int64_t>(files_.size()) + made);
        if (choice < static_cast<std::int64_t>(files_.size())) {
            if (!document_.OpenDocument(files_[static_cast<std::size_t>(choice)].u16string())) {
                // The folder's files are documents: one that does not open
                // is a fault of its own.
                std::fprintf(stderr, "%s\n", files_[static_cast<std::size_t>(choice)].c_str());
                fuzz::Require(false, "a document of the folder opens");
            }
        } else if (choice == static_cast<std::int64_t>(files_.size())) {
            document_.NewDocument();
        } else {
            document_.NewDocument();
            CriticalSectionGuard guard(state.GetLock());
            state.GetCaret().ClearCurrentStop();
            state.ClearDocument();
            const std::int64_t kind = choice - static_cast<std::int64_t>(files_.size()) - 1;
            if (kind == 0) {
                // Long: many formulas to scroll over.
                for (int i = 0; i < 150; ++i)
                    state.AppendFormula(test::OneTextFormula(
                        &state, std::u16string(1 + i % 7, static_cast<char16_t>(u'a' + i % 26))));
            } else if (kind == 1) {
                // Wide: one line far past the window, another of blanks.
                state.AppendFormula(test::OneTextFormula(&state, std::u16string(600, u'7')));
                state.AppendFormula(test::OneTextFormula(&state, std::u16string(40, u' ')));
            } else {
                // Free text beside formulas of one text.
                state.AppendFormula(
                    test::OneTextFormula(&state, u"free text, 2+3", NODE_TYPE_TEXT_STRING));
                state.AppendFormula(test::OneTextFormula(&state, u"ab"));
                state.AppendFormula(test::OneTextFormula(&state, u""));
            }
            for (std::int32_t i = 0; i < state.GetFormulaCount(); ++i)
                state.GetFormula(i)->Relayout(RelayoutReason::Layout);
            CFormulaCaret& caret = state.GetCaret();
            caret.SetCurrentStop(caret.GetStopList(state.GetFormula(0)->GetKey()).GetAt(0));
        }
        window_.ShowDocument();
    }

    // Sends one event; says what it was.
    std::string SendEvent() {
        const std::int64_t kind = Below(100);
        const Qt::KeyboardModifiers modifiers = Pick(kModifiers);
        if (kind < 30) {
            const char16_t typed = Pick(kTyped);
            const QString text{QChar(typed)};
            const auto key = static_cast<Qt::Key>(QChar(typed).toUpper().unicode());
            const Qt::KeyboardModifiers shift = Below(4) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
            QTest::sendKeyEvent(QTest::Click, &window_, key, text, shift);
            return "type U+" + Hex(typed) + (shift ? " with Shift" : "");
        }
        if (kind < 52) {
            const Qt::Key key = Pick(kKeys);
            QTest::keyClick(&window_, key, modifiers);
            return "key " + Hex(static_cast<std::uint32_t>(key)) + " modifiers " +
                   Hex(static_cast<std::uint32_t>(modifiers.toInt()));
        }
        if (kind < 54) {
            // A held key repeating: one event with its count.
            const char16_t typed = Pick(kTyped);
            const int count = 2 + static_cast<int>(Below(4));
            QKeyEvent repeated(QEvent::KeyPress, static_cast<int>(QChar(typed).toUpper().unicode()),
                               Qt::NoModifier, QString(QChar(typed)), true,
                               static_cast<quint16>(count));
            QApplication::sendEvent(&window_, &repeated);
            return "repeat U+" + Hex(typed) + " " + std::to_string(count) + " times";
        }
        if (kind < 56) {
            QString text;
            for (std::int64_t i = Below(4); i >= 0; --i)
                text += QChar(Pick(kTyped));
            QInputMethodEvent composed;
            composed.setCommitString(text);
            QApplication::sendEvent(&window_, &composed);
            return "composed text of " + std::to_string(text.size());
        }
        if (kind < 84) {
            const Qt::MouseButton button = Pick(kButtons);
            const QPoint at = Point();
            const Qt::KeyboardModifiers held =
                Below(5) == 0 ? Qt::ShiftModifier : Qt::KeyboardModifiers();
            const std::string where = " at " + std::to_string(at.x()) + "," +
                                      std::to_string(at.y()) + " button " +
                                      std::to_string(static_cast<int>(button));
            switch (Below(5)) {
                case 0:
                    QTest::mousePress(&window_, button, held, at);
                    return "press" + where;
                case 1:
                    QTest::mouseRelease(&window_, button, held, at);
                    return "release" + where;
                case 2:
                    QTest::mouseClick(&window_, button, held, at);
                    return "click" + where;
                case 3:
                    QTest::mouseDClick(&window_, button, held, at);
                    return "double click" + where;
                default:
                    QTest::mouseMove(&window_, at);
                    return "move" + where;
            }
        }
        if (kind < 90) {
            // Notches, a touchpad's small steps, and sideways.
            const int delta = static_cast<int>(Below(961)) - 480;
            const bool sideways = Below(6) == 0;
            const QPoint angle = sideways ? QPoint(delta, 0) : QPoint(0, delta);
            const QPointF at = Point();
            QWheelEvent wheel(at, window_.mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(&window_, &wheel);
            return "wheel " + std::to_string(delta) + (sideways ? " sideways" : "");
        }
        if (kind < 95) {
            // On a scroll bar: its arrows, its track and its slider.
            const QList<QScrollBar*> bars = window_.findChildren<QScrollBar*>();
            QScrollBar* bar = bars[static_cast<qsizetype>(Below(bars.size()))];
            const QPoint at(static_cast<int>(Below(std::max(bar->width(), 1))),
                            static_cast<int>(Below(std::max(bar->height(), 1))));
            const bool vertical = bar->orientation() == Qt::Vertical;
            const std::string where = std::string(vertical ? " vertical" : " horizontal") +
                                      " bar at " + std::to_string(at.x()) + "," +
                                      std::to_string(at.y());
            switch (Below(3)) {
                case 0:
                    QTest::mousePress(bar, Qt::LeftButton, {}, at);
                    return "press" + where;
                case 1:
                    QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
                    return "release" + where;
                default:
                    QTest::mouseClick(bar, Qt::LeftButton, {}, at);
                    return "click" + where;
            }
        }
        if (kind < 97) {
            const int width = 1 + static_cast<int>(Below(600));
            const int height = 1 + static_cast<int>(Below(450));
            window_.resize(width, height);
            return "resize to " + std::to_string(width) + "x" + std::to_string(height);
        }
        if (kind < 98) {
            QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
            QApplication::sendEvent(&window_, &out);
            QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
            QApplication::sendEvent(&window_, &in);
            return "focus out and in";
        }
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&window_, &leave);
        return "pointer leaves";
    }

    void Check() {
        FormulaWindowState& state = window_.GetState();
        CriticalSectionGuard guard(state.GetLock());
        fuzz::CheckWindow(state, window_.GetPlacement());
        if (event_ % kRelayoutCheckEvery != 0)
            return;
        const CaretStop* stop = state.GetCaret().GetCurrentStop();
        const CFormulaNode* node = stop ? stop->GetNode() : nullptr;
        const std::int32_t index = node ? state.DocumentIndexOf(node->GetFormulaKey()) : -1;
        if (index < 0)
            return;
        // A result reads the engine's records at each layout, and a layout
        // after a submission finds records the one before it did not: the
        // check starts from a layout of its own.
        CFormulaTree& formula = *state.GetFormula(index);
        formula.Relayout(RelayoutReason::Layout);
        fuzz::CheckRelayoutStable(formula);
    }

    static std::string Hex(std::uint32_t value) {
        char text[16];
        std::snprintf(text, sizeof text, "%X", value);
        return text;
    }

    Options options_;
    std::mt19937_64 random_;
    test::FormulaServices services_;
    CFormulaWnd window_{nullptr, CalcServiceRef::Worker::kNone};
    WindowDocument document_;
    std::vector<std::filesystem::path> files_;
    QTimer closer_;
    std::int64_t event_ = 0;
    std::int64_t opened_ = 0;
    std::int64_t closedModals_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--seed N] [--events N] [--documents DIR] [--trace-from N]\n",
                     argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Stress stress(options);
    return stress.Run() ? 0 : 1;
}
