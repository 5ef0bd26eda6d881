// The program end to end on a display of its own: `tarquil` runs on an Xvfb
// server the test starts (a free display number, a temporary home whose
// profile shows the single-formula window), on an empty document saved
// beforehand, and its keys arrive through the X server (XTEST, by xdotool).
// After each step the screen is grabbed until the pixels of the result 5
// show where the program's Qt drawing puts them here, offscreen, from the
// same keys: 2+3= typed; saved, a new document, the file opened again
// through the open dialog; the pointer rested on the formula, which shows a
// balloon; the formula copied and pasted into the single-formula window;
// "si" typed in a new document, which shows the popup of names; a new
// document with a:=3 Return a*2= typed, whose second formula shows 6; below
// it units and a constant from the shipped values, 5 km/h=, c*1 s= and
// 1 ft=, the last two changed to the Rational type through their results'
// menus (the values checked against Debian's `units` in the offscreen run); a
// second `tarquil doc.tqx`, which hands the file over and ends, the first
// asking whether to save (answered No on the prompt found by its title);
// typing once more and a close request as a window manager sends it, the
// prompt again, No, and the program ends with 0, its place kept. A tray
// (trayer) runs on the display: the frame's icon shows in it, and clicks on
// the icon hide and restore the frame. A
// missing tool fails the test: CI installs them.
//
// The second test runs the installed program: `cmake --install` into a
// temporary prefix made read-only, started with a fresh home and XDG
// folders and no profile, on a display without a tray or a window manager.
// It chooses Length in the units bar's quantity list, types a travel time
// by a speed, changes the result's unit through the result's menu and the
// unit-choice dialog, saves through the save dialog, closes the frame as a
// title bar's close button does, and starts again with the path as the
// desktop entry passes it: the same formula shows, pixel for pixel, and
// pixel for pixel as tq_render_document draws the saved file offscreen,
// whose result's digits are those of Debian's `units`.
//
// The third starts the program at a scale factor of 2 with a stored
// rectangle larger than the screen it then sees: the frame opens on it.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "controls/CCaptionComboBox.h"
#include "e2e/DisplayUnitsExpected.inc"
#include "formula/window_ui/CSingleFormulaFrame.h"
#include "shell/ProgramFixture.h"
#include "support/CaseRows.h"
#include "support/TestSupport.h"
#include "units_ui/CUnitConversionDialogBar.h"

namespace tq {
namespace {

#include "TripExpected.inc"

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Each step may take this long before the test fails: only a failure
// reaches it, also on a machine loaded many times over.
constexpr milliseconds kStepLimit{30000};

int Remaining(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<milliseconds::rep>(left.count(), 0));
}

std::string Output(QProcess& process) {
    return (process.readAllStandardOutput() + process.readAllStandardError()).toStdString();
}

// Runs a tool to its end within the step limit: its standard output, or
// nothing with the reason in `error`.
std::optional<QByteArray> RunTool(const QString& program, const QStringList& arguments,
                                  const QProcessEnvironment& environment, std::string& error) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(static_cast<int>(kStepLimit.count()))) {
        error = program.toStdString() + " " + arguments.join(' ').toStdString() +
                " did not end in time";
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = program.toStdString() + " " + arguments.join(' ').toStdString() +
                " failed: " + process.readAllStandardError().toStdString();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// Whether `process` ends within the step limit. One that ended while the
// test was waiting on something else has been reaped already, and
// waitForFinished() alone calls that a failure.
bool Ends(QProcess& process) {
    return process.state() == QProcess::NotRunning ||
           process.waitForFinished(static_cast<int>(kStepLimit.count()));
}

// Ends a child process with the test, however the test ends.
class EndsWithTheTest {
public:
    explicit EndsWithTheTest(QProcess& process) : process_(process) {}
    ~EndsWithTheTest() {
        process_.kill();
        process_.waitForFinished();
    }
    EndsWithTheTest(const EndsWithTheTest&) = delete;
    EndsWithTheTest& operator=(const EndsWithTheTest&) = delete;

private:
    QProcess& process_;
};

// Starts Xvfb at `screen` (96 dpi, no TCP) on a display number it chooses,
// which it writes to its standard output once it accepts clients: `number`.
void StartServer(QProcess& server, QSize screen, QByteArray& number) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb is missing (package xvfb; `make deps` installs it)";
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                        QStringLiteral("-dpi"), QStringLiteral("96"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted(static_cast<int>(kStepLimit.count())));
    const auto deadline = Clock::now() + kStepLimit;
    while (!number.contains('\n')) {
        ASSERT_TRUE(server.waitForReadyRead(Remaining(deadline)))
            << "Xvfb told no display: " << server.readAllStandardError().toStdString();
        number += server.readAllStandardOutput();
    }
}

// Starts the program in `folder` with `environment`; the caller's
// EndsWithTheTest ends it.
void StartProgram(QProcess& program, const QProcessEnvironment& environment,
                  const std::filesystem::path& folder, const QStringList& arguments = {}) {
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QString::fromStdString(folder.string()));
    program.start(QStringLiteral(TQ_TARQUIL), arguments);
    ASSERT_TRUE(program.waitForStarted(static_cast<int>(kStepLimit.count())));
}

// Whether `screen` holds the pixels of `expected` with its top left within
// `slack` pixels of `at`: each channel within a tolerance, all but one pixel
// in fifty.
bool ShowsNear(const QImage& screen, const QImage& expected, QPoint at, int slack) {
    constexpr int kTolerance = 48;
    const int allowed = expected.width() * expected.height() / 50;
    for (int dy = -slack; dy <= slack; ++dy) {
        for (int dx = -slack; dx <= slack; ++dx) {
            const QPoint origin = at + QPoint(dx, dy);
            if (!screen.rect().contains(QRect(origin, expected.size())))
                continue;
            int wrong = 0;
            for (int y = 0; y < expected.height() && wrong <= allowed; ++y) {
                for (int x = 0; x < expected.width(); ++x) {
                    const QRgb want = expected.pixel(x, y);
                    const QRgb got = screen.pixel(origin.x() + x, origin.y() + y);
                    if (std::abs(qRed(want) - qRed(got)) > kTolerance ||
                        std::abs(qGreen(want) - qGreen(got)) > kTolerance ||
                        std::abs(qBlue(want) - qBlue(got)) > kTolerance)
                        ++wrong;
                }
            }
            if (wrong <= allowed)
                return true;
        }
    }
    return false;
}

// How many pixels of `area` differ between two grabs of the screen.
int Differing(const QImage& before, const QImage& after, const QRect& area) {
    const QRect inside = area.intersected(before.rect()).intersected(after.rect());
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
    return count;
}

// The tools on the test's display: xdotool for windows and keys, the grab
// for the screen; each call ends within the step limit.
class ScreenSession {
public:
    ScreenSession(QProcessEnvironment environment, QString xdotool)
        : environment_(std::move(environment)),
          toolEnvironment_(environment_),
          xdotool_(std::move(xdotool)) {
        // xdotool reads typed text in the locale's encoding; ours is UTF-8
        // whatever locale the test was started in.
        toolEnvironment_.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    }

    const QProcessEnvironment& Environment() const { return environment_; }
    // Why the last call failed.
    const std::string& Error() const { return error_; }

    bool Xdotool(const QStringList& arguments, QByteArray* output = nullptr) {
        const auto result = RunTool(xdotool_, arguments, toolEnvironment_, error_);
        if (result && output)
            *output = *result;
        return result.has_value();
    }
    // The first shown window whose title matches `name`; empty when none
    // shows within the step limit.
    QString FindWindow(const QString& name) {
        QByteArray found;
        if (!Xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                      QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name},
                     &found))
            return {};
        return QString::fromUtf8(found.split('\n').front().trimmed());
    }
    bool Focus(const QString& window) {
        return Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    }
    // Keys as xdotool names them, one after another: "ctrl+a ctrl+c".
    bool Keys(const QString& keys) {
        return Xdotool(
            QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")} +
            keys.split(u' '));
    }
    bool Type(const QString& text) {
        return Xdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), text});
    }
    std::optional<QPoint> WindowAt(const QString& window) {
        QByteArray geometry;
        if (!Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window},
                     &geometry))
            return std::nullopt;
        QPoint at;
        for (const QByteArray& line : geometry.split('\n')) {
            if (line.startsWith("X="))
                at.setX(line.mid(2).toInt());
            if (line.startsWith("Y="))
                at.setY(line.mid(2).toInt());
        }
        return at;
    }
    // The whole screen; null when the grab failed.
    QImage Grab(const QString& file) {
        QImage screen;
        if (!RunTool(QStringLiteral(TQ_SCREEN_GRAB), {file}, environment_, error_) ||
            !screen.load(file))
            return {};
        return screen.convertToFormat(QImage::Format_RGB32);
    }
    // A right click at `at`, then the screen grabbed into `screen` until a
    // menu shows below the click; false when none shows within the limit.
    bool RightClickMenu(QPoint at, const QString& file, QImage& screen, milliseconds limit) {
        const QImage before = screen;
        if (!Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                      QStringLiteral("click"), QStringLiteral("3")}))
            return false;
        return QTest::qWaitFor(
            [&] {
                screen = Grab(file);
                return !screen.isNull() &&
                       Differing(before, screen, QRect(at, QSize(120, 100))) > 500;
            },
            static_cast<int>(limit.count()));
    }

private:
    QProcessEnvironment environment_;
    QProcessEnvironment toolEnvironment_;
    QString xdotool_;
    std::string error_;
};

class DisplayTest : public test::ProgramFixture {
protected:
    // A result as the program draws it, cut from an offscreen run of the
    // same keys, and where it stands in its top-level window.
    struct Reference {
        QImage pixels;
        QPoint inWindow;
        // The middle of the equation's first element, in the window.
        QPoint leftSide;
    };
    // The results of kUnitFormulas, and the last two's once made Rational.
    struct UnitReferences {
        Reference speed;
        Reference light;
        Reference foot;
        Reference rationalLight;
        Reference rationalFoot;
        // Where, in the window, the constant's and then the foot's result
        // stands when its menu is asked for (a change above moves it).
        std::array<QPoint, 2> changedAt;
    };
    // Typed one a line below a:=3 and a*2=, as a new user would.
    static constexpr const char* kUnitFormulas[] = {"5 km/h=", "c*1 s=", "1 ft="};
    static constexpr std::int32_t kFirstUnitFormula = 2;

    // A result's text split into its number and its unit: "5. unit(km/h,
    // Travel)" (a unit of several names in its text form), "381/1250 m".
    struct ShownValue {
        QString whole;
        QString number;
        QString unit;
    };
    static ShownValue Split(const QString& shown) {
        ShownValue value{shown, {}, {}};
        if (const qsizetype at = shown.indexOf(QStringLiteral("unit(")); at >= 0) {
            value.number = shown.left(at).trimmed();
            value.unit = shown.mid(at + 5).section(u',', 0, 0).trimmed();
        } else if (const qsizetype blank = shown.lastIndexOf(u' '); blank >= 0) {
            value.number = shown.left(blank).trimmed();
            value.unit = shown.mid(blank + 1);
        }
        return value;
    }
    // Whether a decimal or a fraction, "a/b" or the blank-joined numerator
    // and denominator a result shows, is `decimal` exactly.
    static bool IsExactly(const QString& shown, const QString& decimal) {
        const auto fraction = [](QString text, QString& numerator, QString& denominator) {
            text.remove(u'*');
            const QStringList parts =
                text.contains(u'/') ? text.split(u'/') : text.split(u' ', Qt::SkipEmptyParts);
            if (parts.size() == 1) {
                const qsizetype point = parts[0].indexOf(u'.');
                numerator = QString(parts[0]).remove(u'.');
                denominator = QStringLiteral("1") +
                              QString(point < 0 ? 0 : parts[0].size() - point - 1, u'0');
                return true;
            }
            if (parts.size() != 2)
                return false;
            numerator = parts[0].trimmed();
            denominator = parts[1].trimmed();
            return true;
        };
        QString a, b, c, d;
        if (!fraction(shown, a, b) || !fraction(decimal, c, d))
            return false;
        bool ok[4] = {};
        // Small enough here for 64 bits: a/b == c/d as a*d == c*b.
        const qlonglong values[] = {a.toLongLong(&ok[0]), b.toLongLong(&ok[1]),
                                    c.toLongLong(&ok[2]), d.toLongLong(&ok[3])};
        return ok[0] && ok[1] && ok[2] && ok[3] && values[1] != 0 &&
               values[0] * values[3] == values[2] * values[1];
    }

    // The first result of a formula of `formulas`, cut from a grab of it.
    static void Cut(CFormulaWnd& formulas, QWidget& top, Reference& reference,
                    std::int32_t index = 0) {
        CFormulaTree& formula = *formulas.GetState().GetFormula(index);
        const auto* equation =
            static_cast<CEquationFormulaNode*>(formula.FindNodeOfType(NODE_TYPE_EQUATION));
        ASSERT_NE(equation, nullptr);
        const NodeRect sign = equation->GetOwnRect().RoundedPixels();
        const NodeRect result = equation->GetResult(0)->GetSubtreeRect().RoundedPixels();
        ASSERT_GE(result.left, sign.right - 1) << "the result stands right of the \"=\"";
        // A column off each side: the caret may stand beside the result.
        const QRect cut(result.left + 1, result.top, result.Width() - 2, result.Height());
        const QImage shot = formulas.grab().toImage().convertToFormat(QImage::Format_RGB32);
        reference.pixels = shot.copy(cut);
        reference.inWindow = formulas.mapTo(&top, cut.topLeft());
        const NodeRect first =
            equation->GetRows().GetAt(0)->GetAt(0)->GetSubtreeRect().RoundedPixels();
        reference.leftSide =
            formulas.mapTo(&top, QPoint(first.left + 2, (first.top + first.bottom) / 2));
        const QRgb background = shot.pixel(1, 1);
        int ink = 0;
        for (int y = 0; y < reference.pixels.height(); ++y)
            for (int x = 0; x < reference.pixels.width(); ++x)
                ink += reference.pixels.pixel(x, y) != background ? 1 : 0;
        ASSERT_GT(ink, 10) << "the reference shows no result";
    }

    // Offscreen, the program's own run of what the screen will see: the
    // empty document saved at `document` (which the program on the screen
    // then opens, so that its Save needs no dialog), 2+3= typed in the main
    // window, and that formula copied into the single-formula window; then,
    // in a new start, a:=3 Return a*2= typed, and below it the formulas of
    // units, the last two's results then made Rational.
    void MakeReferences(const std::filesystem::path& document, Reference& main, Reference& single,
                        Reference& defined, UnitReferences& units) {
        Start();
        std::u16string path = document.u16string();
        ASSERT_TRUE(Window().GetDocument().SaveDocument(path));
        QTest::keyClicks(&Formulas(), "2+3=");
        ASSERT_NE(Equation(), nullptr);
        ASSERT_TRUE(WaitForTheResult());
        ASSERT_PRED1(ShowsFive, ShownResult());
        ASSERT_NO_FATAL_FAILURE(Cut(Formulas(), Window(), main));

        CSingleFormulaFrame& frame = *app_->GetSingleFormulaFrame();
        frame.ShowFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        QTest::keyClick(&Formulas(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&Formulas(), Qt::Key_C, Qt::ControlModifier);
        CSingleFormulaWnd& formula = frame.GetFormulaWindow();
        QTest::keyClick(&formula, Qt::Key_V, Qt::ControlModifier);
        const auto result = [&]() -> CNumberTypeFormulaNode* {
            const auto* equation = static_cast<CEquationFormulaNode*>(
                formula.GetState().GetFormula(0)->FindNodeOfType(NODE_TYPE_EQUATION));
            return equation ? equation->GetResult(0) : nullptr;
        };
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return result() && ShowsFive(Shown(*result())); }, kPatience))
            << "the single formula shows no 5: "
            << (result() ? QString::fromStdU16String(Shown(*result())).toStdString() : "no result")
            << " stored " << (result() && Stored(*result()));
        ASSERT_NO_FATAL_FAILURE(Cut(formula, frame, single));
        Stop();

        Start();
        QTest::keyClicks(&Formulas(), "a:=3");
        QTest::keyClick(&Formulas(), Qt::Key_Return);
        QTest::keyClicks(&Formulas(), "a*2=");
        const auto product = [&]() -> CNumberTypeFormulaNode* {
            CEquationFormulaNode* equation = State().GetFormulaCount() > 1 ? Equation(1) : nullptr;
            return equation ? equation->GetResult(0) : nullptr;
        };
        ASSERT_TRUE(WaitForTheResult(product));
        const std::u16string six = Shown(*product());
        ASSERT_TRUE(six == u"6" || six == u"6.") << QString::fromStdU16String(six).toStdString();
        ASSERT_NO_FATAL_FAILURE(Cut(Formulas(), Window(), defined, 1));
        ASSERT_NO_FATAL_FAILURE(MakeUnitReferences(units));
        Stop();
    }

    // The formulas of units typed below the two of the definition, each
    // result checked against the reference values and cut; then the
    // constant's and the foot's results changed to Rational, as their
    // menu's Result type > Rational does, and cut again.
    void MakeUnitReferences(UnitReferences& units) {
        const auto result = [&](std::int32_t index) -> CNumberTypeFormulaNode* {
            CEquationFormulaNode* equation =
                State().GetFormulaCount() > index ? Equation(index) : nullptr;
            return equation ? equation->GetResult(0) : nullptr;
        };
        const auto shown = [&](std::int32_t index) {
            return QString::fromStdU16String(Shown(*result(index)));
        };
        for (const char* keys : kUnitFormulas) {
            QTest::keyClick(&Formulas(), Qt::Key_Return);
            QTest::keyClicks(&Formulas(), keys);
        }
        for (std::int32_t i = 0; i < 3; ++i)
            ASSERT_TRUE(WaitForTheResult([&] { return result(kFirstUnitFormula + i); }))
                << kUnitFormulas[i];
        // 5 km/h, in the units typed.
        const ShownValue speed = Split(shown(kFirstUnitFormula));
        EXPECT_EQ(speed.unit, QStringLiteral("km/h")) << speed.whole.toStdString();
        EXPECT_EQ(speed.number.toDouble(), std::stod(kFiveKmPerHourInKmPerHour))
            << speed.whole.toStdString();
        EXPECT_EQ(Split(shown(kFirstUnitFormula + 1)).unit, QStringLiteral("m"));
        EXPECT_EQ(Split(shown(kFirstUnitFormula + 2)).unit, QStringLiteral("m"));
        ASSERT_NO_FATAL_FAILURE(Cut(Formulas(), Window(), units.speed, kFirstUnitFormula));
        ASSERT_NO_FATAL_FAILURE(Cut(Formulas(), Window(), units.light, kFirstUnitFormula + 1));
        ASSERT_NO_FATAL_FAILURE(Cut(Formulas(), Window(), units.foot, kFirstUnitFormula + 2));

        // The caret on the result, its type changed, the caret to the end.
        for (const std::int32_t index : {kFirstUnitFormula + 1, kFirstUnitFormula + 2}) {
            const NodeRect rect = result(index)->GetSubtreeRect().RoundedPixels();
            const QPoint at(rect.left + 4, (rect.top + rect.bottom) / 2);
            units.changedAt[static_cast<std::size_t>(index - kFirstUnitFormula - 1)] =
                Formulas().mapTo(&Window(), at);
            QTest::mouseClick(&Formulas(), Qt::LeftButton, {}, at);
            ASSERT_TRUE(Formulas().RunCommand(WindowCommand::ResultTypeRational));
            QTest::keyClick(&Formulas(), Qt::Key_End, Qt::ControlModifier);
            ASSERT_TRUE(WaitForTheResult([&] { return result(index); }));
            ASSERT_EQ(result(index)->GetType(), NODE_TYPE_RATIONAL_NUMBER_TYPE);
        }
        // 299792458 m, every digit; 0.3048 m exactly.
        const ShownValue light = Split(shown(kFirstUnitFormula + 1));
        EXPECT_EQ(light.unit, QStringLiteral("m")) << light.whole.toStdString();
        EXPECT_TRUE(IsExactly(light.number, QString::fromLatin1(kLightSecondInM)))
            << light.whole.toStdString() << " is not " << kLightSecondInM;
        const ShownValue foot = Split(shown(kFirstUnitFormula + 2));
        EXPECT_EQ(foot.unit, QStringLiteral("m")) << foot.whole.toStdString();
        EXPECT_TRUE(IsExactly(foot.number, QString::fromLatin1(kFootInM)))
            << foot.whole.toStdString() << " is not " << kFootInM << " exactly";
        ASSERT_NO_FATAL_FAILURE(
            Cut(Formulas(), Window(), units.rationalLight, kFirstUnitFormula + 1));
        ASSERT_NO_FATAL_FAILURE(
            Cut(Formulas(), Window(), units.rationalFoot, kFirstUnitFormula + 2));
    }
};

TEST_F(DisplayTest, TheResultIsDrawnAfterTypingSavingOpeningAndPastingIntoTheSingleWindow) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    ASSERT_FALSE(trayer.isEmpty()) << "trayer is missing (`make deps` installs it)";
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is missing (`make deps` installs it)";
    ASSERT_TRUE(QFileInfo(QStringLiteral(TQ_TARQUIL)).isExecutable()) << TQ_TARQUIL;
    ASSERT_TRUE(QFileInfo(QStringLiteral(TQ_SCREEN_GRAB)).isExecutable()) << TQ_SCREEN_GRAB;

    test::TempDir home;
    const std::filesystem::path document = home.Path() / "doc.tqx";
    Reference main;
    Reference single;
    Reference defined;
    UnitReferences units;
    ASSERT_NO_FATAL_FAILURE(MakeReferences(document, main, single, defined, units));
    const auto emptySize = std::filesystem::file_size(document);

    // A server on a display number it chooses, which it writes to its
    // standard output once it accepts clients.
    QProcess server;
    const EndsWithTheTest endServer(server);
    QByteArray number;
    ASSERT_NO_FATAL_FAILURE(StartServer(server, QSize(800, 600), number));

    for (const char* folder : {"config", "data", "state", "runtime"})
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString((home.Path() / folder).string())));
    // The profile shows the single-formula window from the start.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString((home.Path() / "config/Tarquil").string())));
    QFile profile(QString::fromStdString((home.Path() / "config/Tarquil/Tarquil.ini").string()));
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
    profile.write("[Interface]\nShowSingleFormulaWnd=1\n");
    profile.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + number.trimmed());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.Path().string()));
    const std::pair<const char*, const char*> folders[] = {{"XDG_CONFIG_HOME", "config"},
                                                           {"XDG_DATA_HOME", "data"},
                                                           {"XDG_STATE_HOME", "state"},
                                                           {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& [variable, folder] : folders)
        environment.insert(QString::fromUtf8(variable),
                           QString::fromStdString((home.Path() / folder).string()));
    QFile::setPermissions(QString::fromStdString((home.Path() / "runtime").string()),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ScreenSession display(environment, xdotool);

    // The tray, at the screen's top left, before the program looks for one.
    QProcess tray;
    tray.setProcessEnvironment(environment);
    tray.start(trayer, {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                        QStringLiteral("left"), QStringLiteral("--widthtype"),
                        QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("60"),
                        QStringLiteral("--height"), QStringLiteral("24")});
    const EndsWithTheTest endTray(tray);
    ASSERT_TRUE(tray.waitForStarted(static_cast<int>(kStepLimit.count())));
    const QString panel = display.FindWindow(QStringLiteral("^panel$"));
    ASSERT_FALSE(panel.isEmpty()) << "trayer shows no panel: " << display.Error();

    QProcess program;
    const EndsWithTheTest endProgram(program);
    ASSERT_NO_FATAL_FAILURE(StartProgram(program, environment, home.Path(),
                                         {QString::fromStdString(document.string())}));

    const QString window = display.FindWindow(QStringLiteral("^Tarquil - doc\\.tqx$"));
    ASSERT_FALSE(window.isEmpty())
        << "no window Tarquil - doc.tqx was shown: " << display.Error() << "\n"
        << Output(program);
    // Started once, as itself: the process the test started is the program,
    // under its own name (what `pgrep -x tarquil` matches), not re-executed.
    const std::string proc = "/proc/" + std::to_string(program.processId());
    EXPECT_EQ(std::filesystem::read_symlink(proc + "/exe"), std::filesystem::canonical(TQ_TARQUIL));
    std::ifstream comm(proc + "/comm");
    std::string name;
    std::getline(comm, name);
    EXPECT_EQ(name, "tarquil");

    ASSERT_TRUE(display.Focus(window)) << display.Error();
    const std::optional<QPoint> windowAt = display.WindowAt(window);
    ASSERT_TRUE(windowAt) << display.Error();

    // The screen, grabbed again and again until `where` shows the reference
    // (or no longer does), or the step's time is up; `where` is asked anew
    // each time, for a window that moves.
    const QString grabbed = QString::fromStdString((home.Path() / "screen.png").string());
    QImage screen;
    const auto shows = [&](const Reference& reference, const std::function<QPoint()>& where,
                           bool wanted = true) {
        return QTest::qWaitFor(
            [&] {
                screen = display.Grab(grabbed);
                return !screen.isNull() && ShowsNear(screen, reference.pixels,
                                                     where() + reference.inWindow, 3) == wanted;
            },
            static_cast<int>(2 * kStepLimit.count()));
    };
    const auto inMain = [&] { return *windowAt; };
    const auto shot = [&](const char* name) {
        if (const char* folder = std::getenv("TARQUIL_SHOTS"))
            screen.save(QString::fromUtf8(folder) + QStringLiteral("/") + QString::fromUtf8(name));
    };

    ASSERT_TRUE(display.Type(QStringLiteral("2+3="))) << display.Error();
    ASSERT_TRUE(shows(main, inMain)) << "no 5 drawn right of the \"=\"\n" << Output(program);
    shot("display-2+3=.png");

    // Saved in place (the document has its path), a new document, and the
    // file opened again through the open dialog, where its name is typed.
    ASSERT_TRUE(display.Keys(QStringLiteral("ctrl+s"))) << display.Error();
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::file_size(document) != emptySize; },
                                static_cast<int>(kStepLimit.count())))
        << "Ctrl+S wrote nothing to " << document;
    ASSERT_TRUE(display.Keys(QStringLiteral("ctrl+n"))) << display.Error();
    ASSERT_TRUE(shows(main, inMain, false)) << "the new document still shows the 5";
    ASSERT_TRUE(display.Keys(QStringLiteral("ctrl+o"))) << display.Error();
    const QString dialog = display.FindWindow(QStringLiteral("^Open$"));
    ASSERT_FALSE(dialog.isEmpty()) << "Ctrl+O shows no open dialog: " << display.Error();
    ASSERT_TRUE(display.Focus(dialog)) << display.Error();
    ASSERT_TRUE(display.Type(QString::fromStdString(document.string()))) << display.Error();
    ASSERT_TRUE(display.Keys(QStringLiteral("Return"))) << display.Error();
    ASSERT_TRUE(shows(main, inMain)) << "the opened document shows no 5\n" << Output(program);
    shot("display-opened.png");

    // The pointer rests on the formula: a balloon shows below the point.
    const QPoint rest = *windowAt + main.leftSide;
    const QImage beforeRest = display.Grab(grabbed);
    ASSERT_FALSE(beforeRest.isNull()) << display.Error();
    ASSERT_TRUE(display.Xdotool(
        {QStringLiteral("mousemove"), QString::number(rest.x()), QString::number(rest.y())}))
        << display.Error();
    const QRect belowPoint(rest.x() - 40, rest.y() + 2, 160, 60);
    const bool balloon = QTest::qWaitFor(
        [&] {
            screen = display.Grab(grabbed);
            return !screen.isNull() && Differing(beforeRest, screen, belowPoint) > 300;
        },
        static_cast<int>(2 * kStepLimit.count()));
    // The value follows once the engine has it; the balloon is shown
    // again around it (the picture is taken either way).
    const bool valued = QTest::qWaitFor(
        [&] {
            const QImage again = display.Grab(grabbed);
            if (again.isNull() || Differing(screen, again, belowPoint) < 10)
                return false;
            screen = again;
            return true;
        },
        static_cast<int>(kStepLimit.count()));
    (void)valued;
    shot("display-balloon.png");
    EXPECT_TRUE(balloon) << "no balloon below the resting pointer\n" << Output(program);
    ASSERT_TRUE(display.Xdotool(
        {QStringLiteral("mousemove"), QStringLiteral("795"), QStringLiteral("595")}))
        << display.Error();

    // The formula copied whole and pasted into the single-formula window,
    // whose frame is the other window titled Tarquil.
    ASSERT_TRUE(display.Focus(window)) << display.Error();
    ASSERT_TRUE(display.Keys(QStringLiteral("ctrl+a ctrl+c"))) << display.Error();
    const QString frame = display.FindWindow(QStringLiteral("^Tarquil$"));
    ASSERT_FALSE(frame.isEmpty()) << "no single-formula window is shown: " << display.Error();
    ASSERT_TRUE(display.Focus(frame)) << display.Error();
    // Without a window manager nothing keeps it above the main frame, which
    // covers the same corner.
    ASSERT_TRUE(display.Xdotool({QStringLiteral("windowraise"), frame})) << display.Error();
    ASSERT_TRUE(display.Keys(QStringLiteral("ctrl+v"))) << display.Error();
    // The frame fits itself to the pasted formula at the screen's corner.
    const auto inFrame = [&] { return display.WindowAt(frame).value_or(QPoint(-9999, -9999)); };
    const bool pasted = shows(single, inFrame);
    shot("display-single.png");
    EXPECT_TRUE(pasted) << "no 5 drawn in the single-formula window\n" << Output(program);

    // The frame's icon sits in the tray (trayer's panel holds it); a click on
    // it hides the frame, another brings it back.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return display.Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--name"), QStringLiteral("^tarquil$")});
        },
        static_cast<int>(kStepLimit.count())))
        << "no tray icon: " << display.Error();
    const std::optional<QPoint> trayAt = display.WindowAt(panel);
    ASSERT_TRUE(trayAt) << display.Error();
    const QStringList clickIcon = {QStringLiteral("mousemove"), QString::number(trayAt->x() + 12),
                                   QString::number(trayAt->y() + 12), QStringLiteral("click"),
                                   QStringLiteral("1")};
    const auto frameShown = [&] {
        return display.Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--name"), QStringLiteral("^Tarquil - doc\\.tqx$")});
    };
    screen = display.Grab(grabbed);
    shot("display-frame.png");
    ASSERT_TRUE(display.Xdotool(clickIcon)) << display.Error();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !frameShown(); }, static_cast<int>(kStepLimit.count())))
        << "a click on the tray icon did not hide the frame\n"
        << Output(program);
    ASSERT_TRUE(display.Xdotool(clickIcon)) << display.Error();
    EXPECT_TRUE(QTest::qWaitFor(frameShown, static_cast<int>(kStepLimit.count())))
        << "a second click did not restore the frame\n"
        << Output(program);
    EXPECT_EQ(program.state(), QProcess::Running) << "hidden in the tray, still running";

    // In a new document "si" typed: the popup of names below the formula.
    ASSERT_TRUE(display.Focus(window)) << display.Error();
    ASSERT_TRUE(display.Keys(QStringLiteral("ctrl+n"))) << display.Error();
    ASSERT_TRUE(shows(main, inMain, false)) << "the new document still shows the 5";
    const QImage beforeTyping = display.Grab(grabbed);
    ASSERT_FALSE(beforeTyping.isNull()) << display.Error();
    ASSERT_TRUE(display.Type(QStringLiteral("si"))) << display.Error();
    const QPoint line = *windowAt + main.leftSide;
    const QRect belowLine(line.x() - 10, line.y() + 16, 120, 80);
    const bool popup = QTest::qWaitFor(
        [&] {
            screen = display.Grab(grabbed);
            return !screen.isNull() && Differing(beforeTyping, screen, belowLine) > 1000;
        },
        static_cast<int>(2 * kStepLimit.count()));
    shot("display-suggest.png");
    EXPECT_TRUE(popup) << "no popup of names below the formula\n" << Output(program);

    // A definition typed as text is, and is used by the formula below it;
    // typed where "si" stood, so no save prompt comes between.
    ASSERT_TRUE(display.Focus(window)) << display.Error();
    ASSERT_TRUE(display.Keys(QStringLiteral("Escape End BackSpace BackSpace"))) << display.Error();
    ASSERT_TRUE(display.Type(QStringLiteral("a:=3"))) << display.Error();
    ASSERT_TRUE(display.Keys(QStringLiteral("Return"))) << display.Error();
    ASSERT_TRUE(display.Type(QStringLiteral("a*2="))) << display.Error();
    const bool defines = shows(defined, inMain);
    shot("display-defined.png");
    EXPECT_TRUE(defines) << "no 6 drawn right of a*2=\n" << Output(program);
    ASSERT_EQ(program.state(), QProcess::Running) << Output(program);

    // Below, units and a constant from the shipped values, one a line.
    for (const char* keys : kUnitFormulas) {
        ASSERT_TRUE(display.Keys(QStringLiteral("Return"))) << display.Error();
        ASSERT_TRUE(display.Type(QString::fromLatin1(keys))) << display.Error();
    }
    const bool speed = shows(units.speed, inMain);
    shot("display-units.png");
    EXPECT_TRUE(speed) << "no 5 km/h drawn right of 5 km/h=\n" << Output(program);
    ASSERT_TRUE(shows(units.light, inMain)) << "no metres drawn right of c*1 s=";
    ASSERT_TRUE(shows(units.foot, inMain)) << "no metres drawn right of 1 ft=";
    // The constant's and the foot's results made Rational by their menus:
    // Result type, Rational.
    const struct {
        QPoint inWindow;
        const Reference* rational;
        const char* shot;
        const char* expected;
    } changes[] = {
        {units.changedAt[0], &units.rationalLight, "display-rational-light.png", "299792458 m"},
        {units.changedAt[1], &units.rationalFoot, "display-rational-foot.png", "0.3048 m"},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.expected);
        const QPoint at = *windowAt + change.inWindow;
        ASSERT_TRUE(display.RightClickMenu(at, grabbed, screen, kStepLimit))
            << "no menu below the right click " << display.Error();
        shot("display-result-menu.png");
        // The pointer away, so that no balloon covers the formula.
        ASSERT_TRUE(display.Xdotool(
            {QStringLiteral("mousemove"), QStringLiteral("795"), QStringLiteral("595")}))
            << display.Error();
        ASSERT_TRUE(display.Keys(QStringLiteral("t t"))) << display.Error();
        ASSERT_TRUE(display.Focus(window)) << display.Error();
        ASSERT_TRUE(display.Keys(QStringLiteral("ctrl+End"))) << display.Error();
        const bool rational = shows(*change.rational, inMain);
        shot(change.shot);
        EXPECT_TRUE(rational) << "no " << change.expected << " as a Rational drawn\n"
                              << Output(program);
    }

    // The save prompt: the window titled as the program that is neither the
    // single-formula frame nor the main frame (titled so too while its
    // document is new); empty when none shows within the step limit.
    const auto findPrompt = [&] {
        QString prompt;
        const bool found = QTest::qWaitFor(
            [&] {
                QByteArray found;
                if (!display.Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--name"), QStringLiteral("^Tarquil$")},
                                     &found))
                    return false;
                for (const QByteArray& id : found.split('\n'))
                    if (const QString candidate = QString::fromUtf8(id.trimmed());
                        !candidate.isEmpty() && candidate != frame && candidate != window)
                        prompt = candidate;
                return !prompt.isEmpty();
            },
            static_cast<int>(kStepLimit.count()));
        return found ? prompt : QString();
    };
    const auto answerNo = [&](const QString& prompt) {
        return display.Focus(prompt) && display.Keys(QStringLiteral("n"));
    };
    const auto titled = [&](const QString& title) {
        return QTest::qWaitFor(
            [&] {
                QByteArray name;
                return display.Xdotool({QStringLiteral("getwindowname"), window}, &name) &&
                       QString::fromUtf8(name.trimmed()) == title;
            },
            static_cast<int>(kStepLimit.count()));
    };

    // A second start with the saved document hands it to the first and
    // ends; the first asks whether to save the typed document, and on No
    // opens the file.
    QProcess second;
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(QString::fromStdString(home.Path().string()));
    second.start(QStringLiteral(TQ_TARQUIL), {QString::fromStdString(document.string())});
    const EndsWithTheTest endSecond(second);
    ASSERT_TRUE(second.waitForStarted(static_cast<int>(kStepLimit.count())));
    const QString handoverPrompt = findPrompt();
    screen = display.Grab(grabbed);
    shot("display-handover-prompt.png");
    ASSERT_FALSE(handoverPrompt.isEmpty())
        << "the hand-over shows no save prompt: " << display.Error() << "\n"
        << Output(program);
    ASSERT_TRUE(answerNo(handoverPrompt)) << display.Error();
    ASSERT_TRUE(Ends(second)) << "the second start did not end\n" << Output(second);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << Output(second);
    EXPECT_TRUE(titled(QStringLiteral("Tarquil - doc.tqx")))
        << "the handed-over document is not the frame's\n"
        << Output(program);
    ASSERT_TRUE(shows(main, inMain)) << "the handed-over document shows no 5";
    shot("display-handed-over.png");

    // Typed once more and closed as a window manager's close box closes:
    // the prompt again, and No ends the program, its place kept.
    ASSERT_TRUE(display.Focus(window)) << display.Error();
    ASSERT_TRUE(display.Keys(QStringLiteral("ctrl+End Return"))) << display.Error();
    ASSERT_TRUE(display.Type(QStringLiteral("7"))) << display.Error();
    std::string error;
    ASSERT_TRUE(RunTool(QStringLiteral(TQ_CLOSE_WINDOW), {window}, environment, error)) << error;
    const QString closePrompt = findPrompt();
    screen = display.Grab(grabbed);
    shot("display-close-prompt.png");
    ASSERT_FALSE(closePrompt.isEmpty())
        << "closing shows no save prompt: " << display.Error() << "\n"
        << Output(program);
    ASSERT_TRUE(answerNo(closePrompt)) << display.Error();
    ASSERT_TRUE(Ends(program)) << "No did not end the program\n" << Output(program);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << Output(program);
    QSettings kept(profile.fileName(), QSettings::IniFormat);
    kept.beginGroup(QStringLiteral("Position"));
    EXPECT_EQ(kept.childKeys().size(), 4) << "the profile keeps no Position";
}

// The program as `cmake --install` puts it under `prefix`, made read-only
// for as long as this lives (writable again after, so it can be removed).
class ReadOnlyInstall {
public:
    explicit ReadOnlyInstall(std::filesystem::path prefix) : prefix_(std::move(prefix)) {}
    ~ReadOnlyInstall() { SetWritable(true); }
    ReadOnlyInstall(const ReadOnlyInstall&) = delete;
    ReadOnlyInstall& operator=(const ReadOnlyInstall&) = delete;

    // The install's output; empty when it succeeded.
    std::string Install() {
        QProcess install;
        install.start(QStringLiteral("cmake"),
                      {QStringLiteral("--install"), QStringLiteral(TQ_BUILD_DIR),
                       QStringLiteral("--prefix"), QString::fromStdString(prefix_.string())});
        if (!install.waitForFinished(static_cast<int>(4 * kStepLimit.count())) ||
            install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0)
            return "cmake --install failed: " + Output(install);
        SetWritable(false);
        return {};
    }

private:
    void SetWritable(bool writable) {
        namespace fs = std::filesystem;
        std::error_code ignored;
        const auto change = [&](const fs::path& path) {
            fs::permissions(
                path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                writable ? fs::perm_options::add : fs::perm_options::remove, ignored);
        };
        if (!fs::exists(prefix_))
            return;
        change(prefix_);
        for (auto it = fs::recursive_directory_iterator(prefix_, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored))
            if (!it->is_symlink())
                change(it->path());
    }

    std::filesystem::path prefix_;
};

// Every path under `folder`, with its size, in order.
std::vector<std::string> Listing(const std::filesystem::path& folder) {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        paths.push_back(entry.path().string() + " " +
                        (entry.is_regular_file() ? std::to_string(entry.file_size()) : "-"));
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Whether `file` holds `text` as the document stores its texts (UTF-16).
bool Holds(const std::filesystem::path& file, std::u16string_view text) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string wanted;
    for (const char16_t unit : text) {
        wanted += static_cast<char>(unit & 0xff);
        wanted += static_cast<char>(unit >> 8);
    }
    return bytes.find(wanted) != std::string::npos;
}

// A fresh profile under `home`: the home and empty XDG folders, no
// Tarquil.ini, and no display.
QProcessEnvironment FreshProfile(const std::filesystem::path& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.string()));
    const std::pair<const char*, const char*> folders[] = {{"XDG_CONFIG_HOME", "config"},
                                                           {"XDG_DATA_HOME", "data"},
                                                           {"XDG_STATE_HOME", "state"},
                                                           {"XDG_CACHE_HOME", "cache"},
                                                           {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& [variable, folder] : folders) {
        QDir().mkpath(QString::fromStdString((home / folder).string()));
        environment.insert(QString::fromUtf8(variable),
                           QString::fromStdString((home / folder).string()));
    }
    QFile::setPermissions(QString::fromStdString((home / "runtime").string()),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

// A saved document as tq_render_document draws it offscreen at 96 dpi, and
// what its results show.
struct Rendered {
    QImage pixels;
    std::vector<QString> results;
};

// Runs tq_render_document on `document` in a fresh profile under `scratch`:
// what it drew and read, or nothing with the reason in `error`.
std::optional<Rendered> RenderSaved(const std::filesystem::path& document,
                                    const std::filesystem::path& scratch, std::string& error) {
    const QString picture = QString::fromStdString((scratch / "rendered.png").string());
    const auto texts =
        RunTool(QStringLiteral(TQ_RENDER_DOCUMENT),
                {QString::fromStdString(document.string()), picture}, FreshProfile(scratch), error);
    if (!texts)
        return std::nullopt;
    Rendered rendered;
    if (!rendered.pixels.load(picture)) {
        error = "tq_render_document wrote no picture";
        return std::nullopt;
    }
    rendered.pixels = rendered.pixels.convertToFormat(QImage::Format_RGB32);
    // A blank picture would show anywhere.
    int ink = 0;
    for (int y = 0; y < rendered.pixels.height(); ++y)
        for (int x = 0; x < rendered.pixels.width(); ++x)
            ink += rendered.pixels.pixel(x, y) != rendered.pixels.pixel(0, 0) ? 1 : 0;
    if (ink < 100) {
        error = "tq_render_document drew no formula";
        return std::nullopt;
    }
    for (const QString& line : QString::fromUtf8(*texts).split(u'\n'))
        if (line.startsWith(QStringLiteral("result ")))
            rendered.results.push_back(line.section(u' ', 2));
    return rendered;
}

// Where `part` shows unchanged, pixel for pixel, with its top left inside
// `origins`; nothing when it shows nowhere there.
std::optional<QPoint> FindExactly(const QImage& screen, const QImage& part, const QRect& origins) {
    for (int y = origins.top(); y <= origins.bottom(); ++y) {
        for (int x = origins.left(); x <= origins.right(); ++x) {
            if (!screen.rect().contains(QRect(QPoint(x, y), part.size())))
                continue;
            bool same = true;
            for (int py = 0; py < part.height() && same; ++py)
                for (int px = 0; px < part.width() && same; ++px)
                    same = (screen.pixel(x + px, y + py) & 0xffffff) ==
                           (part.pixel(px, py) & 0xffffff);
            if (same)
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// Whether every digit of the decimal `shown` ("37.3", "60.") is the
// reference's, rounded at the last digit shown.
::testing::AssertionResult DigitsOf(const QString& shown, const char* reference) {
    static const QRegularExpression decimal(QStringLiteral("^\\d+(\\.(\\d*))?$"));
    const QRegularExpressionMatch match = decimal.match(shown);
    if (!match.hasMatch())
        return ::testing::AssertionFailure() << shown.toStdString() << " is no decimal";
    const auto places = static_cast<int>(match.capturedLength(2));
    QString wanted = QString::number(QString::fromLatin1(reference).toDouble(), 'f', places);
    if (places == 0 && match.hasCaptured(1))
        wanted += u'.';
    if (wanted != shown)
        return ::testing::AssertionFailure() << shown.toStdString() << " shown where " << reference
                                             << " rounds to " << wanted.toStdString();
    return ::testing::AssertionSuccess();
}

TEST_F(DisplayTest, TheInstalledProgramConvertsATripSavesItAndShowsItAgainPixelForPixel) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is missing (`make deps` installs it)";

    test::TempDir root;
    // A path with a space and a letter outside ASCII, as desktops pass them.
    const std::filesystem::path prefix = root.Path() / "prefix";
    const std::filesystem::path home = root.Path() / "home";
    const std::filesystem::path document = home / u8"trip å b.tqx";
    ReadOnlyInstall installed(prefix);
    {
        const std::string failure = installed.Install();
        ASSERT_TRUE(failure.empty()) << failure;
    }
    const QString program = QString::fromStdString((prefix / "bin/tarquil").string());
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    // Root writes through the permissions: what the prefix holds is compared
    // at the end too.
    const std::vector<std::string> shipped = Listing(prefix);

    // Offscreen, the same steps in the program of the build tree: the units
    // bar's quantity with Length chosen, where the result "60 km" stands and
    // how it looks, and the band of the formula.
    Reference length;
    Reference trip;
    QRect band;
    {
        Start();
        CCaptionComboBox& quantity = Window().GetBars().unitConversion->QuantityBox();
        quantity.showPopup();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(quantity.view()->window()));
        const int row = quantity.findText(QStringLiteral("Length"));
        ASSERT_GE(row, 0) << "the units bar offers no Length";
        quantity.view()->setCurrentIndex(quantity.view()->model()->index(row, 0));
        QTest::keyClick(quantity.view(), Qt::Key_Return);
        ASSERT_EQ(quantity.currentText(), QStringLiteral("Length"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Formulas().hasFocus(); }, kPatience))
            << "the formulas did not take the focus back";
        length.pixels = quantity.grab().toImage().convertToFormat(QImage::Format_RGB32);
        length.inWindow = quantity.mapTo(&Window(), QPoint(0, 0));

        QTest::keyClicks(&Formulas(), "3/4");
        QTest::keyClick(&Formulas(), Qt::Key_Right);
        QTest::keyClicks(&Formulas(), "h*80 km/h");
        QTest::keyClick(&Formulas(), Qt::Key_Right);
        QTest::keyClicks(&Formulas(), "=");
        ASSERT_TRUE(WaitForTheResult());
        // 3/4 h at 80 km/h is 60 km.
        ASSERT_EQ(ShownResult().substr(0, 3), u"60.")
            << QString::fromStdU16String(ShownResult()).toStdString();
        ASSERT_NE(ShownResult().find(u"km"), std::u16string::npos);
        ASSERT_NO_FATAL_FAILURE(Cut(Formulas(), Window(), trip));
        const NodeRect whole = Equation()->GetSubtreeRect().RoundedPixels();
        band = QRect(Formulas().mapTo(&Window(), QPoint(0, whole.top - 2)),
                     QSize(Formulas().width(), whole.Height() + 4));
        Stop();
    }

    QProcess server;
    const EndsWithTheTest endServer(server);
    QByteArray number;
    ASSERT_NO_FATAL_FAILURE(StartServer(server, QSize(800, 600), number));

    // A fresh profile: empty XDG folders, no Tarquil.ini.
    QProcessEnvironment environment = FreshProfile(home);
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + number.trimmed());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"),
                       QString::fromStdString((prefix / "share").string()));
    ScreenSession display(environment, xdotool);

    const QString grabbed = QString::fromStdString((root.Path() / "screen.png").string());
    QImage screen;
    const auto shot = [&](const char* name) {
        if (const char* folder = std::getenv("TARQUIL_SHOTS"))
            screen.save(QString::fromUtf8(folder) + QStringLiteral("/") + QString::fromUtf8(name));
    };

    // Start: the main window, titled for a new document.
    QProcess first;
    first.setProcessEnvironment(environment);
    first.setWorkingDirectory(QString::fromStdString(home.string()));
    first.start(program, {});
    const EndsWithTheTest endFirst(first);
    ASSERT_TRUE(first.waitForStarted(static_cast<int>(kStepLimit.count())));
    const QString window = display.FindWindow(QStringLiteral("^Tarquil"));
    ASSERT_FALSE(window.isEmpty()) << "no main window: " << display.Error() << "\n"
                                   << Output(first);
    ASSERT_TRUE(display.Focus(window)) << display.Error();
    const std::optional<QPoint> windowAt = display.WindowAt(window);
    ASSERT_TRUE(windowAt) << display.Error();
    const auto inMain = [&] { return *windowAt; };
    const auto shows = [&](const Reference& reference, bool wanted = true) {
        return QTest::qWaitFor(
            [&] {
                screen = display.Grab(grabbed);
                return !screen.isNull() && ShowsNear(screen, reference.pixels,
                                                     inMain() + reference.inWindow, 3) == wanted;
            },
            static_cast<int>(2 * kStepLimit.count()));
    };

    // The units bar offers Length: its quantity list opened by a click,
    // Length typed into it and taken; the bar then shows it as its quantity.
    const QPoint quantity =
        *windowAt + length.inWindow + QPoint(length.pixels.width() / 2, length.pixels.height() / 2);
    const QImage beforeList = display.Grab(grabbed);
    ASSERT_FALSE(beforeList.isNull()) << display.Error();
    ASSERT_TRUE(display.Xdotool({QStringLiteral("mousemove"), QString::number(quantity.x()),
                                 QString::number(quantity.y()), QStringLiteral("click"),
                                 QStringLiteral("1")}))
        << display.Error();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            screen = display.Grab(grabbed);
            return !screen.isNull() &&
                   Differing(beforeList, screen,
                             QRect(quantity + QPoint(-40, length.pixels.height()), QSize(80, 80))) >
                       500;
        },
        static_cast<int>(kStepLimit.count())))
        << "a click on the units bar's quantity opens no list";
    ASSERT_TRUE(display.Type(QStringLiteral("Length"))) << display.Error();
    screen = display.Grab(grabbed);
    shot("installed-quantities.png");
    ASSERT_TRUE(display.Keys(QStringLiteral("Return"))) << display.Error();
    ASSERT_TRUE(display.Xdotool(
        {QStringLiteral("mousemove"), QStringLiteral("1020"), QStringLiteral("760")}))
        << display.Error();
    ASSERT_TRUE(shows(length)) << "the units bar shows no Length as its quantity\n"
                               << Output(first);
    shot("installed-length.png");

    // 3/4 h at 80 km/h, the fraction typed as a fraction: 60 km.
    ASSERT_TRUE(display.Type(QStringLiteral("3/4"))) << display.Error();
    ASSERT_TRUE(display.Keys(QStringLiteral("Right"))) << display.Error();
    ASSERT_TRUE(display.Type(QStringLiteral("h*80 km/h"))) << display.Error();
    ASSERT_TRUE(display.Keys(QStringLiteral("Right"))) << display.Error();
    ASSERT_TRUE(display.Type(QStringLiteral("="))) << display.Error();
    ASSERT_TRUE(shows(trip)) << "no 60 km drawn right of the \"=\"\n" << Output(first);
    shot("installed-60km.png");

    // The result's menu by a right click on it, its Unit item by its key,
    // and mi chosen in the unit-choice dialog.
    const QPoint result = *windowAt + trip.inWindow + QPoint(4, trip.pixels.height() / 2);
    ASSERT_TRUE(display.RightClickMenu(result, grabbed, screen, kStepLimit))
        << "no menu below the right click " << display.Error();
    shot("installed-result-menu.png");
    // The pointer away, so that no balloon covers the formula.
    ASSERT_TRUE(display.Xdotool(
        {QStringLiteral("mousemove"), QStringLiteral("1020"), QStringLiteral("760")}))
        << display.Error();
    ASSERT_TRUE(display.Keys(QStringLiteral("u"))) << display.Error();
    const QString units = display.FindWindow(QStringLiteral("^Unit$"));
    ASSERT_FALSE(units.isEmpty()) << "no unit-choice dialog: " << display.Error();
    ASSERT_TRUE(display.Focus(units)) << display.Error();
    screen = display.Grab(grabbed);
    shot("installed-unit-choice.png");
    // The units list by its label's key (Alt+U); its rows: no unit, km, mi.
    ASSERT_TRUE(display.Keys(QStringLiteral("alt+u Home Down Down Return"))) << display.Error();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !display.Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--name"), QStringLiteral("^Unit$")});
        },
        static_cast<int>(kStepLimit.count())))
        << "the unit-choice dialog stays open";
    ASSERT_TRUE(shows(trip, false)) << "the result still shows 60 km";

    // Saved under a new name through the save dialog; the empty formula
    // below takes the caret, out of the pictures.
    ASSERT_TRUE(display.Focus(window)) << display.Error();
    ASSERT_TRUE(display.Keys(QStringLiteral("ctrl+End Return ctrl+s"))) << display.Error();
    const QString save = display.FindWindow(QStringLiteral("^Save As$"));
    ASSERT_FALSE(save.isEmpty()) << "Ctrl+S shows no save dialog: " << display.Error();
    ASSERT_TRUE(display.Focus(save)) << display.Error();
    // The path pasted, not typed: a letter the keymap lacks is typed through
    // a key remapped for a moment, and a loaded machine can read the key
    // after the mapping went back.
    {
        const std::filesystem::path pathText = root.Path() / "path.txt";
        std::ofstream(pathText, std::ios::binary) << document.string();
        const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
        ASSERT_FALSE(xclip.isEmpty()) << "xclip is missing (`make deps` installs it)";
        std::string error;
        ASSERT_TRUE(RunTool(xclip,
                            {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                             QStringLiteral("-i"), QString::fromStdString(pathText.string())},
                            display.Environment(), error))
            << error;
    }
    ASSERT_TRUE(display.Keys(QStringLiteral("ctrl+v Return"))) << display.Error();
    ASSERT_FALSE(display.FindWindow(QStringLiteral("^Tarquil - trip å b\\.tqx$")).isEmpty())
        << "the title names no saved document: " << display.Error();
    // The result may still have been on its way when the file was written:
    // saved again until the file holds it. A fresh profile shows three
    // significant digits: 37.3 of the reference's 37.28227153424 (mi is the
    // mile's symbol).
    const QString threeDigits =
        QString::number(QString::fromLatin1(kTripInMiles).toDouble(), 'g', 3);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (Holds(document, threeDigits.toStdU16String()) && Holds(document, u"mi"))
                return true;
            // The save dialog took the focus with it: no window manager gives it back.
            display.Focus(window);
            display.Keys(QStringLiteral("ctrl+s"));
            return false;
        },
        static_cast<int>(2 * kStepLimit.count())))
        << "the saved document holds no " << threeDigits.toStdString() << " mi";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            screen = display.Grab(grabbed);
            return !screen.isNull() &&
                   Differing(screen, display.Grab(grabbed), band.translated(*windowAt)) == 0;
        },
        static_cast<int>(kStepLimit.count())));
    const QImage before = screen.copy(band.translated(*windowAt));
    shot("installed-37mi.png");

    // Our own drawing of the saved file, offscreen at 96 dpi with the caret
    // on an empty formula below, shows on the screen pixel for pixel; every
    // digit its result shows is the reference's.
    std::string error;
    const std::optional<Rendered> rendered = RenderSaved(document, root.Path() / "render", error);
    ASSERT_TRUE(rendered) << error;
    ASSERT_EQ(rendered->results.size(), 1u);
    // The number, then the unit's text form: "37.3 unit(mi, Travel)".
    const QString& shownResult = rendered->results.front();
    EXPECT_TRUE(DigitsOf(shownResult.section(u' ', 0, 0), kTripInMiles));
    EXPECT_EQ(shownResult.section(u' ', 1), QStringLiteral("unit(mi, Travel)"));
    const QRect around = band.translated(*windowAt).adjusted(0, -8, 0, 8);
    EXPECT_TRUE(FindExactly(screen, rendered->pixels, around))
        << "the screen differs from the offscreen drawing of the saved file";

    // The frame closed as its title bar's button does: the program ends.
    QProcess close;
    close.setProcessEnvironment(environment);
    close.start(QStringLiteral(TQ_CLOSE_WINDOW), {window});
    ASSERT_TRUE(close.waitForFinished(static_cast<int>(kStepLimit.count())) &&
                close.exitCode() == 0)
        << Output(close);
    ASSERT_TRUE(first.waitForFinished(static_cast<int>(kStepLimit.count())))
        << "the program did not end when its frame closed";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0) << Output(first);

    // Started again as the desktop entry's Exec line does (`tarquil %f`):
    // the same formula, pixel for pixel.
    QProcess second;
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(QString::fromStdString(home.string()));
    second.start(program, {QString::fromStdString(document.string())});
    const EndsWithTheTest endSecond(second);
    ASSERT_TRUE(second.waitForStarted(static_cast<int>(kStepLimit.count())));
    const QString again = display.FindWindow(QStringLiteral("^Tarquil - trip å b\\.tqx$"));
    ASSERT_FALSE(again.isEmpty()) << "the document did not open: " << display.Error() << "\n"
                                  << Output(second);
    ASSERT_TRUE(display.Focus(again)) << display.Error();
    ASSERT_TRUE(display.Keys(QStringLiteral("ctrl+End"))) << display.Error();
    const std::optional<QPoint> againAt = display.WindowAt(again);
    ASSERT_TRUE(againAt) << display.Error();
    // The pointer over the empty page below the formulas, where it marks no
    // caret stop (a freshly mapped window can mark one where it last was).
    const QPoint empty = *againAt + QPoint(400, 450);
    ASSERT_TRUE(display.Xdotool(
        {QStringLiteral("mousemove"), QString::number(empty.x()), QString::number(empty.y())}))
        << display.Error();
    const bool same = QTest::qWaitFor(
        [&] {
            screen = display.Grab(grabbed);
            return !screen.isNull() && screen.copy(band.translated(*againAt)) == before;
        },
        static_cast<int>(2 * kStepLimit.count()));
    shot("installed-reopened.png");
    EXPECT_TRUE(same) << "the reopened formula differs from the saved one\n" << Output(second);
    EXPECT_TRUE(
        FindExactly(screen, rendered->pixels, band.translated(*againAt).adjusted(0, -8, 0, 8)))
        << "the reopened formula differs from the offscreen drawing of the saved file";

    // Nothing was written beside the program; the profile is the user's.
    EXPECT_EQ(Listing(prefix), shipped);
    EXPECT_TRUE(std::filesystem::exists(home / "config/Tarquil/Tarquil.ini"));
}

// A frame started at a scale factor of 2 whose profile holds the rectangle
// of a larger screen (1260 x 1100, its top 100 pixels above the screen) opens
// wholly on the screen, its menu bar and toolbar there, as the screen's
// grab shows: neither that rectangle nor the default one fits as it is.
TEST_F(DisplayTest, AtScaleTwoAnOversizedStoredRectangleFitsTheScreen) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is missing (`make deps` installs it)";
    ASSERT_TRUE(QFileInfo(QStringLiteral(TQ_TARQUIL)).isExecutable()) << TQ_TARQUIL;

    // 1000 pixels high: 500 at a scale factor of 2, less than the default
    // rectangle's 550.
    const QSize screenSize(1280, 1000);
    QProcess server;
    const EndsWithTheTest endServer(server);
    QByteArray number;
    ASSERT_NO_FATAL_FAILURE(StartServer(server, screenSize, number));

    test::TempDir root;
    const std::filesystem::path home = root.Path() / "home";
    QProcessEnvironment environment = FreshProfile(home);
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + number.trimmed());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    {
        const std::filesystem::path ini = home / "config" / "Tarquil" / "Tarquil.ini";
        std::filesystem::create_directories(ini.parent_path());
        QSettings profile(QString::fromStdString(ini.string()), QSettings::IniFormat);
        profile.setValue(QStringLiteral("Position/left"), 0);
        profile.setValue(QStringLiteral("Position/top"), -100);
        profile.setValue(QStringLiteral("Position/right"), 1260);
        profile.setValue(QStringLiteral("Position/bottom"), 1000);
        profile.sync();
        ASSERT_EQ(profile.status(), QSettings::NoError);
    }
    ScreenSession display(environment, xdotool);

    QProcess program;
    const EndsWithTheTest endProgram(program);
    ASSERT_NO_FATAL_FAILURE(StartProgram(program, environment, home));
    const QString window = display.FindWindow(QStringLiteral("^Tarquil"));
    ASSERT_FALSE(window.isEmpty()) << "no main window: " << display.Error() << "\n"
                                   << Output(program);

    // Where the X server has the window, in its pixels, once it has one.
    QRect placed;
    const auto readPlace = [&] {
        QByteArray geometry;
        if (!display.Xdotool(
                {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window},
                &geometry))
            return false;
        for (const QByteArray& line : geometry.split('\n')) {
            const QList<QByteArray> pair = line.split('=');
            if (pair.size() != 2)
                continue;
            const int value = pair[1].toInt();
            if (pair[0] == "X")
                placed.moveLeft(value);
            else if (pair[0] == "Y")
                placed.moveTop(value);
            else if (pair[0] == "WIDTH")
                placed.setWidth(value);
            else if (pair[0] == "HEIGHT")
                placed.setHeight(value);
        }
        return placed.isValid();
    };
    ASSERT_TRUE(QTest::qWaitFor(readPlace, static_cast<int>(kStepLimit.count())))
        << display.Error();
    const QString grabbed = QString::fromStdString((root.Path() / "screen.png").string());
    const QImage screen = display.Grab(grabbed);
    ASSERT_FALSE(screen.isNull()) << display.Error();
    if (const char* folder = std::getenv("TARQUIL_SHOTS"))
        screen.save(QString::fromUtf8(folder) + QStringLiteral("/scale-two-fitted.png"));
    EXPECT_TRUE(QRect(QPoint(0, 0), screenSize).contains(placed))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
    // The menu bar's first row is drawn: not the screen's black.
    int drawn = 0;
    for (int x = placed.left(); x < placed.left() + 200 && x < screen.width(); ++x)
        drawn += (screen.pixel(x, std::max(placed.top(), 0) + 10) & 0xffffff) != 0 ? 1 : 0;
    EXPECT_GT(drawn, 150) << "no menu bar at the window's top";
    // Quit, as the File menu's key says.
    ASSERT_TRUE(display.Focus(window)) << display.Error();
    ASSERT_TRUE(display.Keys(QStringLiteral("ctrl+q"))) << display.Error();
    EXPECT_TRUE(Ends(program)) << Output(program);
}

// The program on an Xvfb display of its own with a fresh profile, started on
// a saved document and focused, for a walk of a new user's keys; what it
// saved read back through tq_render_document.
class KeyWalkTest : public DisplayTest {
protected:
    void TearDown() override {
        for (QProcess* process : {&program_, &server_}) {
            process->kill();
            process->waitForFinished();
        }
    }

    // An empty document saved at `document_` by the program itself.
    void SaveEmptyDocument() {
        Start();
        std::u16string path = document_.u16string();
        ASSERT_TRUE(Window().GetDocument().SaveDocument(path));
        Stop();
    }

    void StartOnDisplay() {
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is missing (`make deps` installs it)";
        QByteArray number;
        ASSERT_NO_FATAL_FAILURE(StartServer(server_, QSize(800, 600), number));
        QProcessEnvironment environment = FreshProfile(home_.Path() / "profile");
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + number.trimmed());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        display_.emplace(environment, xdotool);
        program_.setProcessEnvironment(environment);
        program_.start(QStringLiteral(TQ_TARQUIL), {QString::fromStdString(document_.string())});
        ASSERT_TRUE(program_.waitForStarted(static_cast<int>(kStepLimit.count())));
        window_ = display_->FindWindow(QStringLiteral("^Tarquil - walk\\.tqx$"));
        ASSERT_FALSE(window_.isEmpty()) << display_->Error() << "\n" << Output(program_);
        ASSERT_TRUE(display_->Focus(window_)) << display_->Error();
        const std::optional<QPoint> at = display_->WindowAt(window_);
        ASSERT_TRUE(at) << display_->Error();
        windowAt_ = *at;
    }

    // Saved in place with Ctrl+S and read back: each formula's display text
    // and what each result shows.
    std::optional<std::vector<QString>> SavedLines() {
        const auto before = std::filesystem::last_write_time(document_);
        if (!display_->Keys(QStringLiteral("ctrl+s")) ||
            !QTest::qWaitFor([&] { return std::filesystem::last_write_time(document_) != before; },
                             static_cast<int>(kStepLimit.count())))
            return std::nullopt;
        const QString picture = QString::fromStdString((home_.Path() / "saved.png").string());
        std::string error;
        const auto lines = RunTool(QStringLiteral(TQ_RENDER_DOCUMENT),
                                   {QString::fromStdString(document_.string()), picture},
                                   FreshProfile(home_.Path() / "render"), error);
        if (!lines)
            return std::nullopt;
        std::vector<QString> read;
        for (const QString& line : QString::fromUtf8(*lines).split(u'\n'))
            if (!line.isEmpty())
                read.push_back(line);
        return read;
    }

    test::TempDir home_;
    std::filesystem::path document_ = home_.Path() / "walk.tqx";
    QProcess server_;
    QProcess program_;
    std::optional<ScreenSession> display_;
    QString window_;
    QPoint windowAt_;
};

TEST_F(KeyWalkTest, EscInTheListOfNamesClosesItAndTypingGoesOnInTheWord) {
    ASSERT_NO_FATAL_FAILURE(SaveEmptyDocument());
    ASSERT_NO_FATAL_FAILURE(StartOnDisplay());
    ASSERT_TRUE(display_->Type(QStringLiteral("co"))) << display_->Error();
    ASSERT_TRUE(display_->Keys(QStringLiteral("Escape"))) << display_->Error();
    ASSERT_TRUE(display_->Type(QStringLiteral("Q"))) << display_->Error();
    const auto lines = SavedLines();
    ASSERT_TRUE(lines) << "Ctrl+S saved nothing to read\n" << Output(program_);
    ASSERT_FALSE(lines->empty());
    EXPECT_EQ(lines->front().toStdString(), "text 0 coQ");
}

TEST_F(KeyWalkTest, ARootOfDegreeThreeOfTwentySevenTypedWithKeysOnlyShowsThree) {
    // Offscreen, the same keys: the result 3 as the program draws it.
    Reference three;
    Start();
    std::u16string path = document_.u16string();
    ASSERT_TRUE(Window().GetDocument().SaveDocument(path));
    QTest::keyClick(&Formulas(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClicks(&Formulas(), "27");
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&Formulas(), Qt::Key_Left);
    QTest::keyClicks(&Formulas(), "3=");
    ASSERT_TRUE(WaitForTheResult());
    ASSERT_EQ(ShownResult().substr(0, 1), u"3")
        << QString::fromStdU16String(ShownResult()).toStdString();
    ASSERT_NO_FATAL_FAILURE(Cut(Formulas(), Window(), three));
    Stop();

    ASSERT_NO_FATAL_FAILURE(StartOnDisplay());
    ASSERT_TRUE(display_->Keys(QStringLiteral("ctrl+shift+r"))) << display_->Error();
    ASSERT_TRUE(display_->Type(QStringLiteral("27"))) << display_->Error();
    ASSERT_TRUE(display_->Keys(QStringLiteral("Left Left Left"))) << display_->Error();
    ASSERT_TRUE(display_->Type(QStringLiteral("3="))) << display_->Error();
    const QString grabbed = QString::fromStdString((home_.Path() / "screen.png").string());
    QImage screen;
    const bool shown = QTest::qWaitFor(
        [&] {
            screen = display_->Grab(grabbed);
            return !screen.isNull() &&
                   ShowsNear(screen, three.pixels, windowAt_ + three.inWindow, 3);
        },
        static_cast<int>(2 * kStepLimit.count()));
    if (const char* folder = std::getenv("TARQUIL_SHOTS"))
        screen.save(QString::fromUtf8(folder) + QStringLiteral("/display-root.png"));
    EXPECT_TRUE(shown) << "no 3 drawn right of the root's \"=\"\n" << Output(program_);
    const auto lines = SavedLines();
    ASSERT_TRUE(lines) << "Ctrl+S saved nothing to read\n" << Output(program_);
    EXPECT_NE(std::find(lines->begin(), lines->end(), QStringLiteral("result 0 3.")), lines->end())
        << lines->front().toStdString();
}

TEST_F(KeyWalkTest, ALongDocumentTakesKeysWhileItsResultsArriveAndSavesWhole) {
    // Offscreen, the result the typed formula shows, as the reference.
    Reference product;
    Start();
    QTest::keyClicks(&Formulas(), "7*6=");
    ASSERT_TRUE(WaitForTheResult());
    ASSERT_NO_FATAL_FAILURE(Cut(Formulas(), Window(), product));
    Stop();

    // Ten thousand formulas of the generated mix: arithmetic, units,
    // definitions and their uses, a user function, fractions, long sums.
    constexpr int kFormulas = 10000;
    std::string error;
    ASSERT_TRUE(RunTool(
        QStringLiteral(TQ_MAKE_DOCUMENT),
        {QStringLiteral(TQ_RESOURCES), QString::fromStdString((home_.Path() / "make").string()),
         QStringLiteral("--long=7,%1").arg(kFormulas), QString::fromStdString(document_.string())},
        FreshProfile(home_.Path() / "make"), error))
        << error;
    ASSERT_NO_FATAL_FAILURE(StartOnDisplay());
    ASSERT_TRUE(display_->Keys(QStringLiteral("ctrl+End Return"))) << display_->Error();
    ASSERT_TRUE(display_->Type(QStringLiteral("7*6="))) << display_->Error();

    // The typed formula's result is drawn at the left margin's column, at
    // whatever height the document's end stands.
    const QString grabbed = QString::fromStdString((home_.Path() / "screen.png").string());
    QImage screen;
    const auto showsTheProduct = [&] {
        screen = display_->Grab(grabbed);
        if (screen.isNull())
            return false;
        for (int y = windowAt_.y(); y < screen.height(); y += 5)
            if (ShowsNear(screen, product.pixels, QPoint(windowAt_.x() + product.inWindow.x(), y),
                          3))
                return true;
        return false;
    };
    const bool shown = QTest::qWaitFor(showsTheProduct, static_cast<int>(4 * kStepLimit.count()));
    if (const char* folder = std::getenv("TARQUIL_SHOTS"))
        screen.save(QString::fromUtf8(folder) + QStringLiteral("/display-long.png"));
    EXPECT_TRUE(shown) << "no 42 drawn after the typed 7*6=\n" << Output(program_);

    // Saved while results may still arrive: every formula, the typed one last.
    const auto before = std::filesystem::last_write_time(document_);
    ASSERT_TRUE(display_->Keys(QStringLiteral("ctrl+s"))) << display_->Error();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return std::filesystem::last_write_time(document_) != before; },
                        static_cast<int>(2 * kStepLimit.count())))
        << "Ctrl+S saved nothing\n"
        << Output(program_);
    program_.kill();
    program_.waitForFinished();
    Start({document_.u16string()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return State().GetFormulaCount() == kFormulas + 1; },
                                static_cast<int>(2 * kStepLimit.count())))
        << State().GetFormulaCount();
    const std::u16string typed = Text(kFormulas);
    EXPECT_EQ(QString::fromStdU16String(typed.substr(0, 5)).toStdString(), "7*6 =")
        << QString::fromStdU16String(typed).toStdString();
    Stop();
}

// The peak memory of a running process in kB (VmHWM); -1 when unknown.
long PeakKilobytes(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// A file far larger than any document, named on the command line or as the
// last document of the profile: the program refuses it before reading it,
// says so at once and goes on with a new document, small and whole.
struct OversizedCase {
    const char* what;
    std::uintmax_t size;
    bool asLastDocument;
};

const OversizedCase kOversizedCases[] = {
    {"64 GB named on the command line", std::uintmax_t{64} << 30, false},
    {"2 GB as the last document", std::uintmax_t{2} << 30, true},
};

class OversizedDocumentTest : public DisplayTest,
                              public ::testing::WithParamInterface<std::size_t> {};

TEST_P(OversizedDocumentTest, AtStartGivesAMessageAndANewDocument) {
    const OversizedCase& c = kOversizedCases[GetParam()];
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is missing (`make deps` installs it)";

    QProcess server;
    const EndsWithTheTest endServer(server);
    QByteArray number;
    ASSERT_NO_FATAL_FAILURE(StartServer(server, QSize(800, 600), number));

    // What the program may take at most: reading the file would take
    // gigabytes. AddressSanitizer's shadow memory and quarantine add their
    // own share to a sanitized build.
#if defined(__SANITIZE_ADDRESS__)
    constexpr long kMostKilobytes = 900 * 1024;
#else
    constexpr long kMostKilobytes = 300 * 1024;
#endif
    test::TempDir home;
    const std::filesystem::path huge = home.Path() / "huge.tqx";
    std::ofstream{huge};
    std::filesystem::resize_file(huge, c.size);
    QProcessEnvironment environment = FreshProfile(home.Path());
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + number.trimmed());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QStringList arguments;
    if (c.asLastDocument) {
        QSettings profile(
            QString::fromStdString((home.Path() / "config/Tarquil/Tarquil.ini").string()),
            QSettings::IniFormat);
        profile.setValue(QStringLiteral("Profile/LastFileName"),
                         QString::fromStdString(huge.string()));
        profile.sync();
    } else {
        arguments << QString::fromStdString(huge.string());
    }
    ScreenSession display(environment, xdotool);

    QProcess program;
    const EndsWithTheTest endProgram(program);
    const auto started = Clock::now();
    ASSERT_NO_FATAL_FAILURE(StartProgram(program, environment, home.Path(), arguments));

    // The message comes before the frame shows, titled with the
    // program's name alone.
    const QString message = display.FindWindow(QStringLiteral("^Tarquil$"));
    const auto waited = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
    ASSERT_FALSE(message.isEmpty()) << "no message was shown: " << display.Error() << "\n"
                                    << Output(program);
    // How soon it spoke is a figure for the reader, not a pass mark:
    // a busy machine must not fail the test.
    RecordProperty(std::string("message_ms_") + (c.asLastDocument ? "last" : "argument"),
                   static_cast<int>(waited.count()));
    const long peak = PeakKilobytes(program.processId());
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, kMostKilobytes) << "kB at the message";

    ASSERT_TRUE(display.Focus(message)) << display.Error();
    ASSERT_TRUE(display.Keys(QStringLiteral("Return"))) << display.Error();
    // The frame of a new document, also titled with the name alone.
    QString frame;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            frame = display.FindWindow(QStringLiteral("^Tarquil$"));
            return !frame.isEmpty() && frame != message;
        },
        static_cast<int>(kStepLimit.count())))
        << "no frame after the message: " << display.Error() << "\n"
        << Output(program);
    EXPECT_LT(PeakKilobytes(program.processId()), kMostKilobytes) << "kB with the frame";
    EXPECT_EQ(program.state(), QProcess::Running) << Output(program);

    const std::filesystem::path reports = home.Path() / "state" / "Tarquil";
    std::vector<std::string> dumps;
    if (std::filesystem::exists(reports))
        for (const auto& entry : std::filesystem::directory_iterator(reports))
            if (entry.path().extension() == ".dmp")
                dumps.push_back(entry.path().filename().string());
    EXPECT_TRUE(dumps.empty()) << dumps.front();
}

INSTANTIATE_TEST_SUITE_P(Files, OversizedDocumentTest, test::Rows(kOversizedCases),
                         test::RowNames(kOversizedCases, [](const OversizedCase& c) {
                             return std::string(c.what);
                         }));

// Where `part` shows within `slack` pixels of a point of the band `along`
// (left to right); nothing when it shows nowhere there.
std::optional<QPoint> FindAlong(const QImage& screen, const QImage& part, const QRect& along) {
    constexpr int kSlack = 3;
    for (int x = along.left(); x <= along.right(); x += 2 * kSlack + 1)
        for (int y = along.top(); y <= along.bottom(); y += 2 * kSlack + 1)
            if (ShowsNear(screen, part, QPoint(x, y), kSlack))
                return QPoint(x, y);
    return std::nullopt;
}

// A speed typed as a new user types it, its formula copied whole with
// Ctrl+A Ctrl+C and read from the clipboard by another program (xclip): a
// product in the engine's own syntax. Pasted into a new document, it shows
// the same result.
TEST_F(DisplayTest, ASpeedCopiedAsTextAndPastedIntoANewDocumentShowsTheSameResult) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is missing (`make deps` installs it)";
    ASSERT_FALSE(xclip.isEmpty()) << "xclip is missing (`make deps` installs it)";

    // Offscreen, the program's own drawing of the result.
    Reference speed;
    {
        Start();
        QTest::keyClicks(&Formulas(), "80 km/h=");
        ASSERT_TRUE(WaitForTheResult());
        ASSERT_NE(ShownResult().find(u"km"), std::u16string::npos)
            << QString::fromStdU16String(ShownResult()).toStdString();
        ASSERT_NO_FATAL_FAILURE(Cut(Formulas(), Window(), speed));
        Stop();
    }

    QProcess server;
    const EndsWithTheTest endServer(server);
    QByteArray number;
    ASSERT_NO_FATAL_FAILURE(StartServer(server, QSize(800, 600), number));
    test::TempDir root;
    const std::filesystem::path home = root.Path() / "home";
    QProcessEnvironment environment = FreshProfile(home);
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + number.trimmed());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    ScreenSession display(environment, xdotool);

    QProcess program;
    const EndsWithTheTest endProgram(program);
    ASSERT_NO_FATAL_FAILURE(StartProgram(program, environment, home));
    const QString window = display.FindWindow(QStringLiteral("^Tarquil"));
    ASSERT_FALSE(window.isEmpty()) << "no main window: " << display.Error() << "\n"
                                   << Output(program);
    ASSERT_TRUE(display.Focus(window)) << display.Error();
    const std::optional<QPoint> windowAt = display.WindowAt(window);
    ASSERT_TRUE(windowAt) << display.Error();

    const QString grabbed = QString::fromStdString((root.Path() / "screen.png").string());
    QImage screen;
    const auto shot = [&](const char* name) {
        if (const char* folder = std::getenv("TARQUIL_SHOTS"))
            screen.save(QString::fromUtf8(folder) + QStringLiteral("/") + QString::fromUtf8(name));
    };
    // The result's line, wide enough for a formula drawn otherwise.
    const QPoint typedAt = *windowAt + speed.inWindow;
    const QRect line(QPoint(*windowAt + QPoint(0, speed.inWindow.y() - 10)), QSize(600, 20));
    const auto showsResult = [&](bool wanted) {
        return QTest::qWaitFor(
            [&] {
                screen = display.Grab(grabbed);
                return !screen.isNull() &&
                       FindAlong(screen, speed.pixels, line).has_value() == wanted;
            },
            static_cast<int>(2 * kStepLimit.count()));
    };

    ASSERT_TRUE(display.Type(QStringLiteral("80 km/h="))) << display.Error();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            screen = display.Grab(grabbed);
            return !screen.isNull() && ShowsNear(screen, speed.pixels, typedAt, 3);
        },
        static_cast<int>(2 * kStepLimit.count())))
        << "the typed speed shows no result\n"
        << Output(program);
    shot("copy-typed.png");

    ASSERT_TRUE(display.Keys(QStringLiteral("ctrl+a ctrl+c"))) << display.Error();
    QString copied;
    std::string error;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto text = RunTool(
                xclip,
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")},
                environment, error);
            copied = text ? QString::fromUtf8(*text) : QString();
            return copied.startsWith(QStringLiteral("80"));
        },
        static_cast<int>(kStepLimit.count())))
        << "the clipboard holds no copied formula: [" << copied.toStdString() << "] " << error;
    EXPECT_TRUE(copied.startsWith(QStringLiteral("80*(km/h) = 80"))) << copied.toStdString();

    // A new document; the typed one is not kept (No on the save prompt, the
    // window titled as the program that is not the main frame).
    ASSERT_TRUE(display.Keys(QStringLiteral("ctrl+n"))) << display.Error();
    QString prompt;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QByteArray found;
            if (!display.Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--name"), QStringLiteral("^Tarquil$")},
                                 &found))
                return false;
            for (const QByteArray& id : found.split('\n'))
                if (const QString candidate = QString::fromUtf8(id.trimmed());
                    !candidate.isEmpty() && candidate != window)
                    prompt = candidate;
            return !prompt.isEmpty();
        },
        static_cast<int>(kStepLimit.count())))
        << "Ctrl+N shows no save prompt: " << display.Error();
    ASSERT_TRUE(display.Focus(prompt) && display.Keys(QStringLiteral("n"))) << display.Error();
    ASSERT_TRUE(display.Focus(window)) << display.Error();
    ASSERT_TRUE(showsResult(false)) << "the new document still shows the result";
    ASSERT_TRUE(display.Keys(QStringLiteral("ctrl+v"))) << display.Error();
    ASSERT_TRUE(showsResult(true)) << "the pasted formula shows another result\n"
                                   << Output(program);
    shot("copy-pasted.png");
}

}  // namespace
}  // namespace tq
