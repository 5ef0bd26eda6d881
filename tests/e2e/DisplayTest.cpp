// The program end to end on a display of its own: `tarquil` runs on an Xvfb
// server the test starts (a free display number, a temporary home), the keys
// of 2+3= arrive through the X server (XTEST, by xdotool), and the screen is
// grabbed until right of the "=" the pixels of the result 5 show as the
// program's Qt drawing makes them here, offscreen, from the same keys. A
// missing tool fails the test: CI installs them.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "shell/ProgramFixture.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Each step may take this long before the test fails.
constexpr milliseconds kStepLimit{8000};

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

class DisplayTest : public test::ProgramFixture {
protected:
    // The result as the program draws it, cut from an offscreen run of the
    // same keys, and where it stands in the top-level window.
    struct Reference {
        QImage pixels;
        QPoint inWindow;
    };

    void MakeReference(Reference& reference) {
        Start();
        QTest::keyClicks(&Formulas(), "2+3=");
        ASSERT_NE(Equation(), nullptr);
        ASSERT_TRUE(WaitForTheResult());
        ASSERT_PRED1(ShowsFive, ShownResult());
        const NodeRect sign = Equation()->GetOwnRect();
        const NodeRect result = Equation()->GetResult(0)->GetSubtreeRect();
        ASSERT_GE(result.left, sign.right - 1) << "the result stands right of the \"=\"";
        // A column off each side: the caret may stand beside the result.
        const QRect cut(result.left + 1, result.top, result.Width() - 2, result.Height());
        const QImage shot = Formulas().grab().toImage().convertToFormat(QImage::Format_RGB32);
        reference.pixels = shot.copy(cut);
        reference.inWindow = Formulas().mapTo(&Window(), cut.topLeft());
        const QRgb background = shot.pixel(1, 1);
        int ink = 0;
        for (int y = 0; y < reference.pixels.height(); ++y)
            for (int x = 0; x < reference.pixels.width(); ++x)
                ink += reference.pixels.pixel(x, y) != background ? 1 : 0;
        ASSERT_GT(ink, 10) << "the reference shows no 5";
        Stop();
    }
};

TEST_F(DisplayTest, KeysThroughTheXServerGiveTheResultDrawnRightOfTheEquals) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb is missing (package xvfb; `make deps` installs it)";
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is missing (`make deps` installs it)";
    ASSERT_TRUE(QFileInfo(QStringLiteral(TQ_TARQUIL)).isExecutable()) << TQ_TARQUIL;
    ASSERT_TRUE(QFileInfo(QStringLiteral(TQ_SCREEN_GRAB)).isExecutable()) << TQ_SCREEN_GRAB;

    Reference reference;
    ASSERT_NO_FATAL_FAILURE(MakeReference(reference));

    // A server on a display number it chooses, which it writes to its
    // standard output once it accepts clients.
    QProcess server;
    server.start(xvfb,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("800x600x24"), QStringLiteral("-dpi"),
                  QStringLiteral("96"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    const EndsWithTheTest endServer(server);
    ASSERT_TRUE(server.waitForStarted(static_cast<int>(kStepLimit.count())));
    QByteArray number;
    const auto serverDeadline = Clock::now() + kStepLimit;
    while (!number.contains('\n')) {
        ASSERT_TRUE(server.waitForReadyRead(Remaining(serverDeadline)))
            << "Xvfb told no display: " << server.readAllStandardError().toStdString();
        number += server.readAllStandardOutput();
    }

    test::TempDir home;
    for (const char* folder : {"config", "data", "state", "runtime"})
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString((home.Path() / folder).string())));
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

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QString::fromStdString(home.Path().string()));
    program.start(QStringLiteral(TQ_TARQUIL), {});
    const EndsWithTheTest endProgram(program);
    ASSERT_TRUE(program.waitForStarted(static_cast<int>(kStepLimit.count())));

    std::string error;
    const auto found = RunTool(
        xdotool,
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
         QStringLiteral("--name"), QStringLiteral("^Tarquil$")},
        environment, error);
    ASSERT_TRUE(found.has_value()) << "no window Tarquil was shown: " << error << "\n"
                                   << Output(program);
    const QString window = QString::fromUtf8(found->split('\n').front().trimmed());
    ASSERT_TRUE(RunTool(xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window},
                        environment, error))
        << error;
    const auto geometry =
        RunTool(xdotool, {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window},
                environment, error);
    ASSERT_TRUE(geometry.has_value()) << error;
    QPoint windowAt;
    for (const QByteArray& line : geometry->split('\n')) {
        if (line.startsWith("X="))
            windowAt.setX(line.mid(2).toInt());
        if (line.startsWith("Y="))
            windowAt.setY(line.mid(2).toInt());
    }
    ASSERT_TRUE(RunTool(xdotool,
                        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"),
                         QStringLiteral("2+3=")},
                        environment, error))
        << error;

    // The screen, grabbed again and again until the result shows or the
    // time is up.
    const QString grabbed = QString::fromStdString((home.Path() / "screen.png").string());
    QImage screen;
    bool shown = false;
    const auto resultDeadline = Clock::now() + 2 * kStepLimit;
    while (!shown && Clock::now() < resultDeadline) {
        ASSERT_TRUE(RunTool(QStringLiteral(TQ_SCREEN_GRAB), {grabbed}, environment, error))
            << error;
        ASSERT_TRUE(screen.load(grabbed));
        screen = screen.convertToFormat(QImage::Format_RGB32);
        shown = ShowsNear(screen, reference.pixels, windowAt + reference.inWindow, 3);
    }
    if (const char* folder = std::getenv("TARQUIL_SHOTS"))
        screen.save(QString::fromUtf8(folder) + QStringLiteral("/display-2+3=.png"));
    EXPECT_EQ(program.state(), QProcess::Running) << Output(program);
    EXPECT_TRUE(shown) << "no 5 drawn right of the \"=\" within "
                       << std::chrono::duration_cast<std::chrono::seconds>(2 * kStepLimit).count()
                       << " s";
}

}  // namespace
}  // namespace tq
