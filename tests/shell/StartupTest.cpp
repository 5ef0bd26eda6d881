// Start-up through the program's own routine on the offscreen screen, with
// faked stop messages, tray and frame: the exit status of each way it ends,
// the autorun switch, the start-up document, the tear-down's records, and
// the hand-over from second starts that are real processes of the program.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <QApplication>
#include <QLocalSocket>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "ProgramFixture.h"
#include "ScopedEnvironment.h"
#include "platform/Profile.h"
#include "resources/CStringTable.h"
#include "support/RecordedBoxes.h"

namespace tq {
namespace {

namespace fs = std::filesystem;
using Outcome = CTarquilApp::Outcome;

// What the faked desktop answers, and what start-up showed.
struct Desktop {
    // Selects how MakeFrame fails: kFile throws a filesystem_error, kOther a runtime_error, kNone
    // builds the frame. Start-up answers the two exceptions with different messages.
    enum class Fault : std::uint8_t { kNone, kFile, kOther };
    bool tray = true;
    Fault frameFault = Fault::kNone;
    // Unset means the folder the base services give; a test sets it to make the resources
    // unavailable.
    std::optional<fs::path> installFolder;
    std::shared_ptr<const UserIds> ids = std::make_shared<UserIds>();
    std::vector<std::u16string> stops;
    std::vector<std::u16string> warnings;
    // Numbers of the message boxes the frame's formula state raises, in order. They outlast a
    // single app, so a test that launches again clears them before it compares.
    std::vector<std::int32_t> boxes;
};

class FakeServices final : public StartupServices {
public:
    explicit FakeServices(Desktop& desktop) : desktop_(desktop) {}
    void ShowStopMessage(const std::u16string& text) override { desktop_.stops.push_back(text); }
    void ShowWarningMessage(const std::u16string& text) override {
        desktop_.warnings.push_back(text);
    }
    bool IsTrayAvailable() const override { return desktop_.tray; }
    std::unique_ptr<CMainFrame> MakeFrame() override {
        // Both throws come before the base call, so a faked failure leaves no frame behind.
        if (desktop_.frameFault == Desktop::Fault::kFile)
            throw fs::filesystem_error("bars", std::make_error_code(std::errc::io_error));
        if (desktop_.frameFault == Desktop::Fault::kOther)
            throw std::runtime_error("bars");
        // The frame is the program's own; only its message boxes are exchanged. This happens
        // before start-up receives the frame, so a failed open of the start-up document is already
        // recorded as a number instead of waiting for a click.
        auto frame = StartupServices::MakeFrame();
        frame->GetFormulaWindow().GetState().SetMessageBoxes(
            std::make_unique<test::RecordedBoxes>(desktop_.boxes));
        return frame;
    }
    std::shared_ptr<const UserIds> GetUserIds() const override { return desktop_.ids; }
    fs::path GetInstallFolder() const override {
        return desktop_.installFolder ? *desktop_.installFolder
                                      : StartupServices::GetInstallFolder();
    }

private:
    Desktop& desktop_;
};

// Another peer's answer about who is at the other end.
class StrangerIds final : public UserIds {
public:
    // Differs from Own() whatever the connection, so a comparison of the two users fails although
    // both ends of the test run under one user.
    std::optional<uid_t> PeerOf(int) const override { return Own() + 1; }
};

std::u16string ResourceText(std::int32_t id) {
    return StringTableRef()->GetString(id);
}

class StartupTest : public test::ProgramFixture {
protected:
    Outcome Launch(const std::vector<std::u16string>& parameters = {}) {
        // The new app is constructed before the assignment destroys the old one. Tests that launch
        // repeatedly therefore call app_.reset() first, so that the old instance has finished its
        // tear-down and its profile records before the next one exists.
        app_ = std::make_unique<CTarquilApp>(std::make_unique<FakeServices>(desktop_));
        return app_->InitInstance(parameters);
    }
    void SetOption(const char16_t* section, const char16_t* key, std::int32_t value) {
        Profile::Application()->WriteInt(section, key, value);
    }
    // A saved document: a new one, holding one empty formula.
    fs::path Document(const fs::path& file) {
        fs::create_directories(file.parent_path());
        // Only the call that finds no template launches an app, and it ends by resetting app_. A
        // test must therefore make its first document before its own Launch; later calls merely
        // copy the file and leave a running app alone.
        if (!fs::exists(template_)) {
            EXPECT_EQ(Launch(), Outcome::kRun);
            std::u16string path = template_.u16string();
            EXPECT_TRUE(Window().GetDocument().SaveDocument(path));
            // Ends this instance so that the launch under test does not find it running. The
            // tear-down also writes window options to the profile, which is why tests set their
            // options after calling Document.
            app_.reset();
        }
        fs::copy_file(template_, file, fs::copy_options::overwrite_existing);
        return file;
    }
    std::u16string Title() const { return Window().windowTitle().toStdU16String(); }

    // The program as a process of its own, on the test's folders.
    std::unique_ptr<QProcess> Program(const QStringList& arguments, const fs::path& folder) {
        auto process = std::make_unique<QProcess>();
        // Read at the time of the call, so variables this process has set by then reach the child.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process->setProcessEnvironment(environment);
        // Relative arguments depend on this folder; the hand-over tests pass bare file names and
        // expect them to be looked up here.
        process->setWorkingDirectory(QString::fromStdString(folder.string()));
        process->start(QStringLiteral(TQ_TARQUIL), arguments);
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
        // Started does not mean ready: callers that need the socket wait for Listening() as well.
        // A process still running when the pointer is dropped is killed by QProcess.
        EXPECT_TRUE(process->waitForStarted(kPatience));
        return process;
    }
    // Runs a second start to its end, the event loop running meanwhile.
    int RunSecond(const QStringList& arguments, const fs::path& folder) {
        auto process = Program(arguments, folder);
        // The first instance is often the app in this very process and can answer only while its
        // event loop runs. A blocking waitForFinished would leave the two waiting for each other
        // until the time limit.
        if (!QTest::qWaitFor([&] { return process->state() == QProcess::NotRunning; }, kPatience))
            return -1;
        // Negative values lie outside the exit codes a process can return: -1 is a start that did
        // not end in time, -2 one that crashed. A test expecting 0 thus tells these apart from a
        // refusal, which gives 1.
        return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -2;
    }
    fs::path SocketFile() const { return config_.RuntimeFolder() / "Tarquil_Present"; }
    // Waits until an instance listens on the socket (a connection closed
    // unsent, which it drops after its time limit).
    ::testing::AssertionResult Listening() const {
        const QString path = QString::fromStdString(SocketFile().string());
        // Connecting is the test, not the presence of the file, since a killed instance leaves its
        // socket file behind.
        if (QTest::qWaitFor(
                [&] {
                    // A new socket for each try, so that a refused attempt has no effect on the
                    // next. One try blocks for at most 100 ms, and qWaitFor repeats it up to the
                    // overall limit.
                    QLocalSocket probe;
                    probe.connectToServer(path);
                    return probe.waitForConnected(100);
                },
                kPatience))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no instance listens";
    }

    Desktop desktop_;
    fs::path template_ = config_.Home() / "template.tqx";
};

TEST_F(StartupTest, EachFailureEndsWithStatusOneAfterItsMessage) {
    test::TempDir empty;
    // An existing folder without any files, so start-up stops at its resources. The expected text
    // below is a literal for that reason: it cannot depend on a string table that was not loaded.
    desktop_.installFolder = empty.Path();
    EXPECT_EQ(Launch(), Outcome::kFailure);
    EXPECT_EQ(desktop_.stops, std::vector<std::u16string>{u"Resource file error!"});
    EXPECT_EQ(app_->GetMainWindow(), nullptr);
    // Later launches need the real resources again, both to get as far as the frame and to look up
    // the expected texts.
    desktop_.installFolder.reset();

    const struct {
        Desktop::Fault fault;
        std::int32_t text;
    } faults[] = {{Desktop::Fault::kFile, 61203}, {Desktop::Fault::kOther, 302}};
    for (const auto& fault : faults) {
        app_.reset();
        desktop_.stops.clear();
        desktop_.frameFault = fault.fault;
        EXPECT_EQ(Launch(), Outcome::kFailure);
        ASSERT_EQ(desktop_.stops.size(), 1u);
        EXPECT_EQ(desktop_.stops[0], ResourceText(fault.text));
        // Without this check a missing string would pass unnoticed, as an empty message would
        // equal an empty expected text.
        EXPECT_FALSE(desktop_.stops[0].empty());
        EXPECT_EQ(app_->GetMainWindow(), nullptr);
    }
    EXPECT_EQ(CTarquilApp::ExitStatus(Outcome::kFailure), 1);
    // kEnd is a wanted end, such as an autorun without a tray, so it must not look like an error
    // to whatever started the program.
    EXPECT_EQ(CTarquilApp::ExitStatus(Outcome::kEnd), 0);
}

TEST_F(StartupTest, AutorunSitsInTheTrayOrEndsWhenThereIsNone) {
    // With the switch the main window stays hidden either way; this option alone decides whether
    // the single formula frame shows. The two launches also cover both spellings, with a slash and
    // with a dash.
    SetOption(u"Interface", u"ShowSingleFormulaWnd", 1);
    ASSERT_EQ(Launch({u"/autorun"}), Outcome::kRun);
    EXPECT_FALSE(Window().isVisible());
    EXPECT_TRUE(app_->GetSingleFormulaFrame()->isVisible());
    app_.reset();

    SetOption(u"Interface", u"ShowSingleFormulaWnd", 0);
    ASSERT_EQ(Launch({u"-autorun"}), Outcome::kRun);
    EXPECT_FALSE(Window().isVisible());
    EXPECT_FALSE(app_->GetSingleFormulaFrame()->isVisible());
    app_.reset();

    desktop_.tray = false;
    EXPECT_EQ(Launch({u"/autorun"}), Outcome::kEnd);
    EXPECT_EQ(app_->GetMainWindow(), nullptr);
    app_.reset();
    desktop_.tray = true;
    // The tray exists this time but the option turns the icon off. The result is the same kEnd,
    // since an autorun without an icon would have nothing to sit in.
    SetOption(u"System", u"TrayIcon", 0);
    EXPECT_EQ(Launch({u"/autorun"}), Outcome::kEnd);
    app_.reset();
    // The default of -1 makes a missing key fail too, so the 0 must really be stored.
    EXPECT_EQ(Profile::Application()->GetInt(u"Interface", u"ShowSingleFormulaWnd", -1), 0)
        << "an autorun that ended changed no option";

    // Without the switch the window shows, hidden in the tray only when the
    // options say so and a tray is there.
    SetOption(u"System", u"TrayIcon", 1);
    SetOption(u"Interface", u"ShowMainWnd", 0);
    ASSERT_EQ(Launch(), Outcome::kRun);
    EXPECT_FALSE(Window().isVisible());
    app_.reset();
    // ShowMainWnd is still 0, but without a tray the window shows all the same; hidden, it would
    // leave the user no way to reach the program.
    desktop_.tray = false;
    ASSERT_EQ(Launch(), Outcome::kRun);
    EXPECT_TRUE(Window().isVisible());
}

TEST_F(StartupTest, EveryOtherParameterIsAPathAndTheLastOpens) {
    // Names close to the switch: "a" and "run" are pieces of "autorun", and "-a" starts like
    // "-autorun". A comparison by prefix or part would take them for the switch and open nothing.
    for (const char* name : {"a", "run", "-a", "other.tqx"})
        Document(config_.Home() / "docs" / name);
    // The parameters are bare names, so the working folder decides what they mean, while GetPath
    // must give the full path. The folder belongs to the whole process and is put back for the
    // tests that follow.
    const fs::path before = fs::current_path();
    fs::current_path(config_.Home() / "docs");
    for (const char16_t* name : {u"a", u"run", u"-a"}) {
        ASSERT_EQ(Launch({name}), Outcome::kRun) << testing::PrintToString(name);
        EXPECT_EQ(Window().GetDocument().GetPath(), (config_.Home() / "docs" / name).u16string());
        EXPECT_EQ(Title(), std::u16string(u"Tarquil - ") + name);
        EXPECT_TRUE(Window().isVisible());
        app_.reset();
    }
    ASSERT_EQ(Launch({u"a", u"other.tqx"}), Outcome::kRun);
    fs::current_path(before);
    EXPECT_EQ(Title(), u"Tarquil - other.tqx");
    EXPECT_TRUE(desktop_.boxes.empty());
}

TEST_F(StartupTest, AStartupPathThatIsNoRegularFileFailsAtOnce) {
    const fs::path pipe = config_.Home() / "pipe.tqx";
    // Opening a pipe for reading waits until a writer comes, and /dev/zero has no end. Start-up
    // would hang on either if it began to read before checking the kind of file.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const fs::path& path : {pipe, config_.Home(), fs::path("/dev/zero")}) {
        desktop_.boxes.clear();
        // A document that cannot be opened does not fail the start: the outcome is kRun, with one
        // message and a new document of one formula.
        ASSERT_EQ(Launch({path.u16string()}), Outcome::kRun) << path;
        // The open names its reason (no regular file), as every failed open does.
        EXPECT_EQ(desktop_.boxes, std::vector<std::int32_t>{61204}) << path;
        EXPECT_EQ(Window().GetDocument().GetPath(), u"") << "a new document";
        EXPECT_EQ(State().GetFormulaCount(), 1);
        app_.reset();
    }
}

TEST_F(StartupTest, TheTearDownRecordsTheWindowsAndTheLastDocument) {
    const fs::path document = Document(config_.Home() / "last.tqx");
    // The option says hidden, but with no tray the window is shown. The 1 expected at the end can
    // therefore only come from the tear-down recording what was on screen, not from a value left
    // untouched.
    SetOption(u"Interface", u"ShowMainWnd", 0);
    desktop_.tray = false;
    ASSERT_EQ(Launch({document.u16string()}), Outcome::kRun);
    app_->GetSingleFormulaFrame()->ShowFrame();
    // Gives the single formula window some content before the tear-down, whose SingleFormula.tqx
    // is checked below.
    QTest::keyClicks(&app_->GetSingleFormulaFrame()->GetFormulaWindow(), "7");
    const bool quits = QApplication::quitOnLastWindowClosed();
    // Closing the program's windows could otherwise make Qt quit the application the tests
    // themselves run in. The setting is global, so the former value is restored right after.
    QApplication::setQuitOnLastWindowClosed(false);
    EXPECT_TRUE(Window().close());
    QApplication::setQuitOnLastWindowClosed(quits);
    // The records are read only after the app is gone, so whatever its destruction writes is
    // included.
    app_.reset();
    const std::shared_ptr<Profile> profile = Profile::Application();
    EXPECT_EQ(profile->GetInt(u"Interface", u"ShowMainWnd", -1), 1);
    EXPECT_EQ(profile->GetInt(u"Interface", u"ShowSingleFormulaWnd", -1), 1);
    EXPECT_EQ(profile->GetString(u"Profile", u"LastFileName"), document.u16string());
    EXPECT_TRUE(fs::exists(config_.DataFolder() / "Tarquil" / "SingleFormula.tqx"));
}

// SIGTERM to the real program: the close without a question, status 0.
TEST_F(StartupTest, SigtermEndsTheProgramAsACloseDoesWithStatusZero) {
    const fs::path document = Document(config_.Home() / "kept.tqx");
    // Set after Document, whose own launch and tear-down write this same key.
    SetOption(u"Interface", u"ShowSingleFormulaWnd", 1);
    // The program is a separate process and sees only what has reached the profile file, so the
    // option must be on disk before it starts.
    Profile::Application()->Flush();
    auto program = Program({QString::fromStdString(document.string())}, config_.Home());
    // The handlers come before the socket.
    ASSERT_TRUE(Listening());
    ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
    // Blocking is fine here, unlike in RunSecond: the program talks to no instance in this
    // process.
    ASSERT_TRUE(program->waitForFinished(kPatience));
    // A process ended by the signal itself would be reported as a crash, so NormalExit shows that
    // the program handled SIGTERM.
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
    // Read anew from the file, because another process wrote these records and this process's own
    // Profile object may hold older values.
    const Profile profile(config_.ProfileFile());
    EXPECT_EQ(profile.GetInt(u"Interface", u"ShowMainWnd", -1), 1);
    EXPECT_EQ(profile.GetInt(u"Interface", u"ShowSingleFormulaWnd", -1), 1);
    EXPECT_EQ(profile.GetString(u"Profile", u"LastFileName"), document.u16string());
    EXPECT_TRUE(fs::exists(config_.DataFolder() / "Tarquil" / "SingleFormula.tqx"));
}

TEST_F(StartupTest, ASecondStartHandsItsDocumentToTheFirst) {
    const fs::path other = config_.Home() / "other";
    Document(other / "a.tqx");
    ASSERT_EQ(Launch(), Outcome::kRun);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));

    // From another folder: that folder's a.tqx.
    EXPECT_EQ(RunSecond({QStringLiteral("a.tqx")}, other), 0);
    // The second start ends once its path is delivered, which may be before the first has opened
    // the document; hence the wait for the title.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Title() == u"Tarquil - a.tqx"; }, kPatience));
    EXPECT_EQ(Window().GetDocument().GetPath(), (other / "a.tqx").u16string());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Window()));
    EXPECT_EQ(State().GetSettings()->RecentFiles.front(), (other / "a.tqx").u16string());

    // Hidden in the tray: shown with the document.
    Document(other / "b.tqx");
    // Document above only copied the existing template, so the same first instance is still
    // running and is now hidden.
    Window().hide();
    EXPECT_EQ(RunSecond({QStringLiteral("b.tqx")}, other), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Title() == u"Tarquil - b.tqx"; }, kPatience));
    EXPECT_TRUE(Window().isVisible());
}

// Paths as a desktop's file manager passes them (the entry's `%f`): whole,
// with blanks and letters outside ASCII, in folders named so too.
TEST_F(StartupTest, APathWithBlanksAndLettersOutsideAsciiOpensAtStartAndByTheHandOver) {
    const fs::path folder = config_.Home() / u8"Mes calculs à faire";
    const fs::path first = Document(folder / u8"trajet 5 km ü ß.tqx");
    const fs::path second = Document(folder / u8"Größe × 2 ø.tqx");
    ASSERT_EQ(Launch({first.u16string()}), Outcome::kRun);
    EXPECT_EQ(Window().GetDocument().GetPath(), first.u16string());
    EXPECT_EQ(Title(), u"Tarquil - trajet 5 km ü ß.tqx");
    EXPECT_TRUE(desktop_.boxes.empty());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));

    // A second start, from elsewhere, with the whole path; then from the
    // folder with the name alone.
    EXPECT_EQ(RunSecond({QString::fromStdString(second.string())}, config_.Home()), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Title() == u"Tarquil - Größe × 2 ø.tqx"; }, kPatience))
        << QString::fromStdU16String(Title()).toStdString();
    EXPECT_EQ(Window().GetDocument().GetPath(), second.u16string());
    EXPECT_EQ(RunSecond({QStringLiteral("trajet 5 km ü ß.tqx")}, folder), 0);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Title() == u"Tarquil - trajet 5 km ü ß.tqx"; }, kPatience));
    EXPECT_EQ(Window().GetDocument().GetPath(), first.u16string());
    EXPECT_EQ(State().GetSettings()->RecentFiles.front(), first.u16string());
    EXPECT_TRUE(desktop_.boxes.empty());
    // The program started below must be the first instance itself; with this app still running it
    // would hand over its document and end.
    app_.reset();

    // The real program, its argument as bytes in a session whose locale
    // names no encoding: the document it ends with is the one it was given.
    Profile::Application()->Flush();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // LC_ALL overrides LANG and the other locale variables, so the session's own UTF-8 setting
    // cannot help the program read its argument.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TQ_TARQUIL), {QString::fromStdString(second.string())});
    ASSERT_TRUE(program.waitForStarted(kPatience));
    ASSERT_TRUE(Listening());
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(kPatience));
    EXPECT_EQ(program.exitCode(), 0);
    // A letter such as "ö" is two bytes in UTF-8. Had the program decoded them one by one or
    // replaced them, the recorded name would differ from the path given.
    EXPECT_EQ(Profile(config_.ProfileFile()).GetString(u"Profile", u"LastFileName"),
              second.u16string());
}

// A file named as a document that holds none: its message, at start-up over
// a new document, and handed over by a second start over the open one,
// which stays.
TEST_F(StartupTest, AFileThatIsNoDocumentGivesItsMessageAtStartAndWhenHandedOver) {
    const fs::path kept = Document(config_.Home() / "kept.tqx");
    const fs::path note = config_.Home() / u8"a note é.tqx";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the launch reads it.
    std::ofstream(note) << "A note, not a document.\n";
    ASSERT_EQ(Launch({note.u16string()}), Outcome::kRun);
    EXPECT_EQ(desktop_.boxes, std::vector<std::int32_t>{61203});
    EXPECT_EQ(Window().GetDocument().GetPath(), u"") << "a new document";
    EXPECT_EQ(Title(), u"Tarquil");
    EXPECT_EQ(State().GetFormulaCount(), 1);
    app_.reset();

    // Drops the first launch's entry; otherwise the wait for a message further down would end at
    // once on the old one.
    desktop_.boxes.clear();
    ASSERT_EQ(Launch({kept.u16string()}), Outcome::kRun);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    // Status 0 means the path was delivered, not that it could be opened. The message belongs to
    // the first instance, which does the opening.
    EXPECT_EQ(RunSecond({QString::fromStdString(note.string())}, config_.Home()), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop_.boxes.empty(); }, kPatience));
    EXPECT_EQ(desktop_.boxes, std::vector<std::int32_t>{61203});
    EXPECT_EQ(Window().GetDocument().GetPath(), kept.u16string());
    EXPECT_EQ(Title(), u"Tarquil - kept.tqx");
}

TEST_F(StartupTest, HandoversWaitForAnOpenMessageBoxAndKeepTheirOrder) {
    const fs::path other = config_.Home() / "other";
    Document(other / "one.tqx");
    Document(other / "two.tqx");
    ASSERT_EQ(Launch(), Outcome::kRun);
    const std::u16string before = Title();
    QMessageBox box(QMessageBox::Information, QStringLiteral("Tarquil"), QStringLiteral("About"),
                    QMessageBox::Ok, &Window());
    box.setWindowModality(Qt::ApplicationModal);
    // show() rather than exec(), so that the test goes on while the box is modal. The assertion
    // after it makes sure the box really blocks before any path arrives.
    box.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &box);

    EXPECT_EQ(RunSecond({QStringLiteral("one.tqx")}, other), 0);
    EXPECT_EQ(RunSecond({QStringLiteral("two.tqx")}, other), 0);
    // Both second starts have already ended with 0: the first instance accepts paths under the box
    // and merely holds them back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app_->GetHandover().Waiting() == 2; }, kPatience));
    EXPECT_EQ(Title(), before) << "nothing opened under the box";

    box.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app_->GetHandover().Waiting() == 0; }, kPatience));
    // The paths are opened in order of arrival, one.tqx and then two.tqx, so the title shows the
    // later one. The recent files list the newest first, which turns the order round: two.tqx at
    // 0, one.tqx at 1.
    EXPECT_EQ(Title(), u"Tarquil - two.tqx");
    const std::vector<std::u16string>& recent = State().GetSettings()->RecentFiles;
    ASSERT_GE(recent.size(), 2u);
    EXPECT_EQ(recent[0], (other / "two.tqx").u16string());
    EXPECT_EQ(recent[1], (other / "one.tqx").u16string());
}

TEST_F(StartupTest, ASecondStartWithoutAPathOrWithAStrangerShows276AndFails) {
    ASSERT_EQ(Launch(), Outcome::kRun);
    const std::u16string title = Title();
    // Declared before the app that uses it, and so destroyed after it: FakeServices keeps only a
    // reference.
    Desktop secondDesktop;
    CTarquilApp second(std::make_unique<FakeServices>(secondDesktop));
    // With no path there is nothing to hand over, so the start is refused with message 276 and
    // builds no window.
    EXPECT_EQ(second.InitInstance({}), Outcome::kFailure);
    EXPECT_EQ(secondDesktop.stops, std::vector<std::u16string>{ResourceText(276)});
    EXPECT_EQ(second.GetMainWindow(), nullptr);

    Desktop strangerDesktop;
    // Only the starting side is given the false answer. It takes the running instance for another
    // user's and must keep its path to itself.
    strangerDesktop.ids = std::make_shared<StrangerIds>();
    CTarquilApp stranger(std::make_unique<FakeServices>(strangerDesktop));
    EXPECT_EQ(stranger.InitInstance({u"/tmp/x.tqx"}), Outcome::kFailure);
    EXPECT_EQ(strangerDesktop.stops, std::vector<std::u16string>{ResourceText(276)});
    // Lets the event loop run once, so that a path wrongly sent would have a chance to show in the
    // title or the queue.
    QTest::qWait(0);
    EXPECT_EQ(Title(), title) << "the first is unchanged";
    EXPECT_EQ(app_->GetHandover().Waiting(), 0u);
}

// No folder leaves room for the socket: the program runs, and says once
// that a second start will not find it.
TEST_F(StartupTest, WithoutASocketTheProgramRunsAndSaysSoOnce) {
    fs::path deep = config_.Home() / "deep";
    // Each round adds 24 bytes, the 23 of the name and a slash, until the socket's full path
    // exceeds the limit. It ends between 1 and 24 bytes too long, however short the home folder
    // is.
    while ((deep / SingleInstance::kSocketName).native().size() <=
           SingleInstance::kMaxSocketPathBytes)
        deep /= "a-folder-of-a-long-name";
    fs::create_directories(deep);
    fs::permissions(deep, fs::perms::owner_all);
    // All three variables point to the long folder, since one left on a short path could still
    // give the socket a place.
    const test::ScopedEnvironment runtime("XDG_RUNTIME_DIR", deep.c_str());
    const test::ScopedEnvironment tmpdir("TMPDIR", deep.c_str());
    const test::ScopedEnvironment state("XDG_STATE_HOME", deep.c_str());
    ASSERT_EQ(Launch(), Outcome::kRun);
    EXPECT_EQ(app_->GetInstance()->GetRole(), SingleInstance::Role::kAlone);
    // Comparing the whole list checks the count as well: a second warning would fail here.
    EXPECT_EQ(desktop_.warnings, std::vector<std::u16string>{ResourceText(61311)});
    EXPECT_TRUE(desktop_.stops.empty());
}

// The real program, offscreen, where no tray can be had.
TEST_F(StartupTest, AnAutorunWithoutATrayEndsWithStatusZero) {
    EXPECT_EQ(RunSecond({QStringLiteral("/autorun")}, config_.Home()), 0);
    EXPECT_FALSE(fs::exists(SocketFile())) << "no instance stays";
}

// Every instance a process of its own.
TEST_F(StartupTest, AfterAKilledFirstTheNextStartIsTheFirst) {
    const fs::path document = Document(config_.Home() / "d.tqx");
    const QStringList path{QString::fromStdString(document.string())};
    auto killed = Program(path, config_.Home());
    ASSERT_TRUE(Listening());
    // On Unix this sends SIGKILL, which cannot be handled, so no tear-down runs and the socket
    // file stays.
    killed->kill();
    ASSERT_TRUE(killed->waitForFinished(kPatience));
    // The case under test needs this leftover; without it the next start would meet an ordinary
    // empty folder and prove nothing.
    ASSERT_TRUE(fs::exists(SocketFile())) << "left behind";

    auto next = Program(path, config_.Home());
    ASSERT_TRUE(Listening());
    // Had this start become a first instance itself, it would keep running and RunSecond would
    // return -1 at the time limit.
    EXPECT_EQ(RunSecond(path, config_.Home()), 0) << "handed to the next start";
    EXPECT_EQ(next->state(), QProcess::Running);
    ::kill(static_cast<pid_t>(next->processId()), SIGTERM);
    ASSERT_TRUE(next->waitForFinished(kPatience));
    EXPECT_EQ(next->exitCode(), 0);
}

TEST_F(StartupTest, TenStartsAtOnceGiveOneFirstInstance) {
    std::vector<std::unique_ptr<QProcess>> starts;
    // All documents are made before any process starts, because the first Document call runs an
    // instance in this process that the others could find.
    for (int i = 0; i < 10; ++i) {
        const fs::path document = Document(config_.Home() / ("d" + std::to_string(i) + ".tqx"));
        (void)document;
    }
    for (int i = 0; i < 10; ++i)
        starts.push_back(Program({QStringLiteral("d%1.tqx").arg(i)}, config_.Home()));
    const auto ended = [&] {
        int count = 0;
        for (const auto& start : starts)
            count += start->state() == QProcess::NotRunning ? 1 : 0;
        return count;
    };
    // Exactly nine must end. With two first instances the count would stop at 8; with none it
    // could reach 10.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended() == 9; }, kPatience)) << ended();
    QProcess* first = nullptr;
    for (const auto& start : starts) {
        if (start->state() == QProcess::NotRunning) {
            EXPECT_EQ(start->exitStatus(), QProcess::NormalExit);
            // Status 0 shows that the nine handed over their documents; a start that found the
            // first but failed to reach it would end with 1.
            EXPECT_EQ(start->exitCode(), 0);
        } else {
            first = start.get();
        }
    }
    ASSERT_NE(first, nullptr);
    ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
    ASSERT_TRUE(first->waitForFinished(kPatience));
    EXPECT_EQ(first->exitCode(), 0);
}

}  // namespace
}  // namespace tq

namespace tq {
namespace {

class RecordingFrame final : public ShellFrame {
public:
    void OpenHandedOverDocument(const std::u16string& path) override { opened.push_back(path); }
    void CloseWithoutPrompt() override {}
    std::vector<std::u16string> opened;
};

TEST(DocumentHandoverTest, PathsWaitForTheFrameAndForAnOpenMenuInTheirOrder) {
    DocumentHandover handover;
    RecordingFrame frame;
    // Nothing can be opened before SetFrame, so these paths stay queued. Setting the frame is
    // enough to have them delivered from the event loop, in the order they came.
    handover.Arrive(u"/one.tqx");
    handover.Arrive(u"/two.tqx");
    EXPECT_EQ(handover.Waiting(), 2u) << "no frame yet";
    handover.SetFrame(&frame);
    ASSERT_TRUE(QTest::qWaitFor([&] { return handover.Waiting() == 0; }));
    EXPECT_EQ(frame.opened, (std::vector<std::u16string>{u"/one.tqx", u"/two.tqx"}));

    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    // popup() returns at once, unlike exec(), so the test can let a path arrive while the menu is
    // open.
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == &menu; }));
    handover.Arrive(u"/three.tqx");
    QTest::qWait(0);
    EXPECT_EQ(frame.opened.size(), 2u) << "not under the menu";
    menu.close();
    // No further path arrives and SetFrame is not called again: the queue has to resume by itself
    // once the menu is closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.opened.size() == 3; }));
    EXPECT_EQ(frame.opened.back(), u"/three.tqx");
    // The frame is declared after the handover and so destroyed first; this keeps the handover
    // from holding a pointer to a frame that is gone.
    handover.SetFrame(nullptr);
}

}  // namespace
}  // namespace tq
