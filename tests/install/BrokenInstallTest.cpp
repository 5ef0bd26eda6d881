// The real program in a tree laid out as an installation (bin/tarquil,
// share/tarquil) that lacks a part: without a resource library it can use,
// wherever it looks, it says so and ends with status 1, at once and without
// a crash (on a display, after its box is closed); without the shipped
// values and tasks it runs as usual. Without a display to show on, it says
// so and ends with status 1.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "support/CaseRows.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

namespace fs = std::filesystem;

// Milliseconds, the longest that one wait may take. The waits return as soon as their event comes,
// so a large value slows only a failing run.
constexpr int kPatience = 30000;
// Looked for as a part of the joined output, so text around it does not matter.
constexpr char kStopMessage[] = "Resource file error!";

QString Q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

fs::path BuiltProgramFolder() {
    return fs::path(TQ_BUILD_DIR) / "bin";
}

// Every regular file under `folder`.
std::vector<std::string> FilesUnder(const fs::path& folder) {
    // A missing folder gives an empty list, since the iterator then starts at its end; an error on
    // the way ends the walk with what was found so far.
    std::vector<std::string> files;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(folder, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_regular_file())
            files.push_back(it->path().string());
    return files;
}

// Lays out the installation under root_, with the program but without a resource library. A test
// adds the parts it wants present, then calls Start and waits for the program itself.
class BrokenInstallTest : public ::testing::Test {
protected:
    fs::path Bin() const { return root_.Path() / "bin"; }
    fs::path Share() const { return root_.Path() / "share/tarquil"; }
    fs::path Home() const { return root_.Path() / "home"; }

    void SetUp() override {
        fs::create_directories(Bin());
        fs::create_directories(Share());
        // A link where the file system allows it: the program is large.
        std::error_code linked;
        // A hard link has a path of its own in this tree. A symbolic link would resolve to the
        // build folder, where a whole TarquilENG.rcc lies. Linking fails across file systems, and
        // then the copy steps in.
        fs::create_hard_link(BuiltProgramFolder() / "tarquil", Bin() / "tarquil", linked);
        if (linked)
            fs::copy_file(BuiltProgramFolder() / "tarquil", Bin() / "tarquil");
        for (const char* folder : {"config", "data", "state", "runtime"})
            fs::create_directories(Home() / folder);
        // A runtime folder has to belong to its user alone (mode 0700); Qt checks this.
        fs::permissions(Home() / "runtime", fs::perms::owner_all);
    }

    // Fresh home and XDG folders, the offscreen screen.
    QProcessEnvironment Environment() const {
        // Starts from the caller's variables, so that PATH and library paths still hold, then
        // points the home and XDG folders into the tree, away from the user's own settings.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), Q(Home()));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Q(Home() / "config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), Q(Home() / "data"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), Q(Home() / "state"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Q(Home() / "runtime"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }
    void Start(QProcess& program, const QStringList& arguments = {}) const {
        Start(program, Environment(), arguments);
    }
    // Returns without waiting for the program to be up; callers follow with waitForStarted or
    // waitForFinished. The environment and folder must be set before start, as they have no effect
    // on a running process.
    void Start(QProcess& program, const QProcessEnvironment& environment,
               const QStringList& arguments = {}) const {
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(Q(Home()));
        program.start(Q(Bin() / "tarquil"), arguments);
    }

    test::TempDir root_;
};

// Replaces what the file held. The stream is a temporary, closed at the end of the statement, so
// the bytes are on file before the program starts.
void Write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// A broken install: what a row leaves in place of the resource library,
// beside the program or in share, given the library's whole bytes.
struct BrokenCase {
    // Names the test and its trace, and picks out the row that root must skip.
    const char* name;
    // Runs after the test has cleared both places for the library, so a row adds just its own
    // breakage.
    std::function<void(const fs::path& bin, const fs::path& share, const std::string& whole)> make;
};

const BrokenCase kBrokenCases[] = {
    {"none anywhere", [](const fs::path&, const fs::path&, const std::string&) {}},
    {"a text in share",
     [](const fs::path&, const fs::path& share, const std::string&) {
         Write(share / "TarquilENG.rcc", "not a resource library\n");
     }},
    {"an empty file beside the program",
     [](const fs::path& bin, const fs::path&, const std::string&) {
         Write(bin / "TarquilENG.rcc", "");
     }},
    {"its first half beside the program",
     [](const fs::path& bin, const fs::path&, const std::string& whole) {
         // Cut by whole division: 1001 bytes would leave 500.
         Write(bin / "TarquilENG.rcc", whole.substr(0, whole.size() / 2));
     }},
    {"its header alone in share",
     [](const fs::path&, const fs::path& share, const std::string& whole) {
         Write(share / "TarquilENG.rcc", whole.substr(0, 20));
     }},
    {"a folder in its place in share",
     [](const fs::path&, const fs::path& share, const std::string&) {
         fs::create_directories(share / "TarquilENG.rcc");
     }},
    // Root reads through the permissions: the case needs a user.
    {"an unreadable file in share",
     [](const fs::path&, const fs::path& share, const std::string& whole) {
         // Written first, as the permissions set next would keep the file from being opened.
         Write(share / "TarquilENG.rcc", whole);
         fs::permissions(share / "TarquilENG.rcc", fs::perms::none);
     }},
};

// The parameter is an index into kBrokenCases.
class BrokenLibraryTest : public BrokenInstallTest,
                          public ::testing::WithParamInterface<std::size_t> {};

TEST_P(BrokenLibraryTest, WithoutAUsableResourceLibraryTheProgramSaysSoAndEndsWithOne) {
    const BrokenCase& broken = kBrokenCases[GetParam()];
    const fs::path library = BuiltProgramFolder() / "TarquilENG.rcc";
    std::string whole;
    {
        // The block closes the library before the cases are made. A missing file reads as empty
        // and is caught by the size check below.
        std::ifstream in(library, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // With more than 1000 bytes, the half and the 20-byte header are sure to be shorter than the
    // whole; with none, the cut rows would be the same as the empty file.
    ASSERT_GT(whole.size(), 1000u);
    SCOPED_TRACE(broken.name);
    // Matches the row by its name, so the two texts must change together.
    if (std::string(broken.name) == "an unreadable file in share" && ::geteuid() == 0)
        GTEST_SKIP() << "root reads through the permissions";
    for (const fs::path& part :
         {Bin() / "TarquilENG.rcc", Share() / "TarquilENG.rcc", Home() / "state"}) {
        std::error_code ignored;
        // Gives back access before removal, since a row may have taken it. The parts may well not
        // exist, so both calls take an error code instead of throwing.
        fs::permissions(part, fs::perms::owner_all, ignored);
        fs::remove_all(part, ignored);
    }
    // The loop above removed this folder along with the library's two places.
    fs::create_directories(Home() / "state");
    broken.make(Bin(), Share(), whole);

    QProcess program;
    Start(program);
    ASSERT_TRUE(program.waitForFinished(kPatience)) << "no end: it waits on a box no one sees";
    const std::string output =
        (program.readAllStandardOutput() + program.readAllStandardError()).toStdString();
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(program.exitCode(), 1) << output;
    EXPECT_NE(output.find(kStopMessage), std::string::npos) << output;
    EXPECT_EQ(FilesUnder(Home() / "state"), std::vector<std::string>{}) << "no crash report";
}

INSTANTIATE_TEST_SUITE_P(Libraries, BrokenLibraryTest, test::Rows(kBrokenCases),
                         test::RowNames(kBrokenCases,
                                        [](const BrokenCase& c) { return std::string(c.name); }));

TEST_F(BrokenInstallTest, WithoutTheShippedValuesAndTasksTheProgramRuns) {
    // The library is whole here, so the absent values and tasks are the one thing lacking.
    fs::copy_file(BuiltProgramFolder() / "TarquilENG.rcc", Share() / "TarquilENG.rcc");
    ASSERT_FALSE(fs::exists(Share() / "values"));
    ASSERT_FALSE(fs::exists(Share() / "tasks"));
    QProcess program;
    Start(program);
    ASSERT_TRUE(program.waitForStarted(kPatience));
    // It listens once its resource library is read.
    const QString socket = Q(Home() / "runtime/Tarquil_Present");
    // Tries a fresh socket each time, giving it up to 100 ms. The wait also ends when the program
    // has quit, so an early end is reported at once by the state check below and not after 30
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QLocalSocket probe;
            probe.connectToServer(socket);
            return probe.waitForConnected(100) || program.state() == QProcess::NotRunning;
        },
        kPatience));
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    // SIGTERM unhandled would end the process by signal, which QProcess reports as CrashExit; the
    // normal exit with 0 below shows that the program shuts itself down.
    ASSERT_TRUE(program.waitForFinished(kPatience));
    const std::string output =
        (program.readAllStandardOutput() + program.readAllStandardError()).toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << output;
    EXPECT_EQ(output.find("tarquil:"), std::string::npos) << "no stop message: " << output;
    EXPECT_TRUE(fs::exists(Home() / "config/Tarquil/Tarquil.ini"));
}

TEST_F(BrokenInstallTest, WithoutADisplayTheProgramSaysSoAndEndsWithOne) {
    fs::copy_file(BuiltProgramFolder() / "TarquilENG.rcc", Share() / "TarquilENG.rcc");
    QProcessEnvironment environment = Environment();
    // Replaces the offscreen platform, which would need no display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // A display no server serves: no socket of that number exists.
    const QString display = QStringLiteral(":%1").arg(60000 + ::getpid() % 5000);
    // The number lies between 60000 and 64999: process 12345 gives ":62345". Dropping the colon
    // gives the socket name X62345.
    ASSERT_FALSE(fs::exists("/tmp/.X11-unix/X" + display.mid(1).toStdString()));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess program;
    Start(program, environment);
    ASSERT_TRUE(program.waitForFinished(kPatience));
    const std::string output =
        (program.readAllStandardOutput() + program.readAllStandardError()).toStdString();
    // Qt by itself aborts when its platform cannot start, which would count as a crash here; the
    // program has to end in an orderly way instead.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(program.exitCode(), 1) << output;
    EXPECT_NE(output.find("could not connect to display"), std::string::npos) << output;
    EXPECT_EQ(FilesUnder(Home() / "state"), std::vector<std::string>{}) << "no crash report";
}

// On a display of its own (Xvfb), the message shows in a box; its OK,
// pressed by the keyboard, ends the program with status 1.
TEST_F(BrokenInstallTest, OnADisplayTheMessageShowsInABoxWhoseOkEndsTheProgram) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    // A missing tool fails the test rather than skipping it.
    ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb is missing (`make deps` installs it)";
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is missing (`make deps` installs it)";
    QProcess server;
    // With -displayfd 1 the server picks a free display number and writes it to its standard
    // output once it is ready, so no number has to be guessed and parallel runs do not clash.
    server.start(xvfb,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted(kPatience));
    // The number may arrive in pieces, so reading goes on to the line's end. A timeout or a server
    // that quits also ends the loop, and the check after it tells.
    QByteArray number;
    while (!number.contains('\n') && server.waitForReadyRead(kPatience))
        number += server.readAllStandardOutput();
    ASSERT_TRUE(number.contains('\n')) << "Xvfb told no display";
    QProcessEnvironment environment = Environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The line's end is trimmed off: "99\n" becomes ":99".
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + number.trimmed());
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));

    // Declared after the server, so on an early return it is destroyed, and its process killed,
    // while the display still stands.
    QProcess program;
    Start(program, environment);
    ASSERT_TRUE(program.waitForStarted(kPatience));
    // Runs xdotool on the test's own display and returns its trimmed output. A failure, a timeout
    // and a silent success all give an empty array, so only the search below can be judged by its
    // result.
    const auto xdotoolRun = [&](const QStringList& arguments) {
        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start(xdotool, arguments);
        return tool.waitForFinished(kPatience) && tool.exitCode() == 0
                   ? tool.readAllStandardOutput().trimmed()
                   : QByteArray();
    };
    // With --sync the search waits until a visible window of exactly this title exists; kPatience
    // bounds it.
    const QByteArray box = xdotoolRun({QStringLiteral("search"), QStringLiteral("--sync"),
                                       QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                       QStringLiteral("^Tarquil$")});
    ASSERT_FALSE(box.isEmpty()) << "no box";
    EXPECT_EQ(program.state(), QProcess::Running) << "it waits for the box";
    // No window manager runs on this server to hand out the focus, so it is set before the key is
    // sent. The search may list several windows, one to a line; the first is taken.
    xdotoolRun({QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                QString::fromLatin1(box.split('\n').front())});
    xdotoolRun({QStringLiteral("key"), QStringLiteral("Return")});
    // Also the check on the two calls above, whose results go unread: a key that missed the box
    // leaves the program running.
    ASSERT_TRUE(program.waitForFinished(kPatience)) << "OK did not end it";
    const std::string output =
        (program.readAllStandardOutput() + program.readAllStandardError()).toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(program.exitCode(), 1) << output;
    EXPECT_NE(output.find(kStopMessage), std::string::npos) << output;
    // Stopped after the program has ended, as losing the display earlier would change how it ends.
    // The wait lets the process finish before its QProcess is destroyed.
    server.kill();
    server.waitForFinished();
}

}  // namespace
}  // namespace tq
