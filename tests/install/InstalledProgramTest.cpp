// The program as `cmake --install` puts it into a temporary DESTDIR: the
// desktop's validators accept its entry and metadata, the MIME type of .tqx
// and its default application resolve through that tree, the icon resolves
// by name, and the installed program starts from there with its resource
// library, takes a second start's document and ends on SIGTERM.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QIcon>
#include <QLocalSocket>
#include <QMimeDatabase>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "support/TestSupport.h"

namespace tq {
namespace {

namespace fs = std::filesystem;

// Milliseconds, as Qt's wait functions take them: 30 seconds. The limit holds for one wait, not
// for a whole test, so a test with several program runs can take a multiple of it.
constexpr int kPatience = 30000;
constexpr char kApplicationId[] = "org.tarquil.Tarquil";

// The status is the program's exit code, or -2 when it crashed. It stays -1 when the program did
// not start or did not end within kPatience, so a check for 0 rules out all of these.
struct Outcome {
    int status = -1;
    std::string output;
};

Outcome Execute(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                const fs::path& folder = fs::current_path()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QString::fromStdString(folder.string()));
    process.start(program, arguments);
    Outcome run;
    if (!process.waitForFinished(kPatience)) {
        // Kill and then wait again, so that the child is gone before the QProcess is destroyed.
        process.kill();
        process.waitForFinished();
        run.output = "did not end in time";
        return run;
    }
    // Standard error follows standard output and is not interleaved with it. A test that compares
    // the output exactly therefore also demands that nothing was written to standard error.
    run.output = (process.readAllStandardOutput() + process.readAllStandardError()).toStdString();
    // An exit code means nothing after a crash, so that case gets a value of its own.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    return run;
}

QString Q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

class InstalledProgramTest : public ::testing::Test {
protected:
    // Runs once before the first test, so all tests share one installed tree. The result is only
    // kept here; SetUp() checks it for each test.
    static void SetUpTestSuite() {
        destination_ = std::make_unique<test::TempDir>();
        // This copy is taken before XDG_DATA_DIRS is changed below, so cmake still sees the
        // system's value. Environments copied after that change carry the installed tree's share
        // folder instead.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // DESTDIR goes in front of the prefix: with /usr/local the program lands in <temporary
        // folder>/usr/local/bin, which is where Prefix() looks.
        environment.insert(QStringLiteral("DESTDIR"), Q(destination_->Path()));
        installed_ = Execute(QStringLiteral("cmake"),
                             {QStringLiteral("--install"), QStringLiteral(TQ_BUILD_DIR),
                              QStringLiteral("--prefix"), QStringLiteral("/usr/local")},
                             environment);
        // What a package's installation runs after unpacking.
        Execute(QStringLiteral("update-mime-database"), {Q(Share() / "mime")});
        // Writes the cache that maps MIME types to desktop entries. The outcome of both update
        // commands is dropped, so a failure shows only in the tests that depend on them.
        Execute(QStringLiteral("update-desktop-database"), {Q(Share() / "applications")});
        // The process's own MIME database and icon themes read these first.
        setenv("XDG_DATA_DIRS", Share().c_str(), 1);
    }
    static void TearDownTestSuite() { destination_.reset(); }

    // Dereferences destination_, so this and the paths built on it are valid only between
    // SetUpTestSuite() and TearDownTestSuite().
    static fs::path Prefix() { return destination_->Path() / "usr/local"; }
    static fs::path Share() { return Prefix() / "share"; }
    static fs::path Entry() {
        return Share() / "applications" / (std::string(kApplicationId) + ".desktop");
    }

    // A fatal failure in SetUp() skips the test's body, so after a failed installation every test
    // reports cmake's output instead of missing files.
    void SetUp() override { ASSERT_EQ(installed_.status, 0) << installed_.output; }

    // A home of its own for a program run: nothing of the user's is used.
    QProcessEnvironment Home(const fs::path& home) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), Q(home));
        for (const char* folder : {"config", "data", "state", "runtime"})
            fs::create_directories(home / folder);
        // The XDG base directory rules want the runtime folder open to its owner alone, mode 0700.
        fs::permissions(home / "runtime", fs::perms::owner_all);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Q(home / "config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), Q(home / "data"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), Q(home / "state"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Q(home / "runtime"));
        // Qt's offscreen platform lets the program run without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }

    // Static, because GoogleTest builds a new fixture object for each test.
    static inline std::unique_ptr<test::TempDir> destination_;
    static inline Outcome installed_;
};

TEST_F(InstalledProgramTest, TheProgramAndItsDataAreInPlace) {
    EXPECT_TRUE(fs::exists(Prefix() / "bin/tarquil"));
    EXPECT_TRUE(fs::exists(Share() / "tarquil/TarquilENG.rcc"));
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        // An image that is missing or cannot be decoded is null and has the size 0x0, so the size
        // check covers that too.
        const QImage icon(Q(Share() / "icons/hicolor" / folder / "apps/tarquil.png"));
        EXPECT_EQ(icon.size(), QSize(size, size)) << folder;
    }
}

TEST_F(InstalledProgramTest, TheHelpPageLinksToTheGuideAndEveryPictureItShows) {
    const fs::path help = Share() / "tarquil/help/index.html";
    std::ifstream page(help);
    const std::string html((std::istreambuf_iterator<char>(page)),
                           std::istreambuf_iterator<char>());
    const std::string link = "href=\"";
    const std::size_t at = html.find(link + "../../doc/tarquil/user-guide.md\"");
    ASSERT_NE(at, std::string::npos) << "the help page links to the guide";
    // The link's own relative path, resolved from the help page's folder as a browser would:
    // share/tarquil/help leads to share/doc/tarquil/user-guide.md.
    const fs::path guide = help.parent_path() / "../../doc/tarquil/user-guide.md";
    std::ifstream in(guide);
    ASSERT_TRUE(in) << guide;
    // Each picture the guide shows, `![...](pictures/x.png)`, is installed beside it.
    int pictures = 0;
    for (std::string line; std::getline(in, line);) {
        const std::size_t open = line.find("](pictures/");
        if (open == std::string::npos)
            continue;
        // For "![a](pictures/x.png)", open is 3 and the closing bracket is at 19, so 14 characters
        // from 5 on give "pictures/x.png". Only the first picture of a line is looked at.
        const std::string name = line.substr(open + 2, line.find(')', open) - open - 2);
        EXPECT_FALSE(QImage(Q(guide.parent_path() / name)).isNull()) << name;
        ++pictures;
    }
    // Without a least count the test would pass on a guide in which the search found no picture at
    // all.
    EXPECT_GT(pictures, 5);
}

TEST_F(InstalledProgramTest, TheValidatorsAcceptTheEntryAndTheMetadata) {
    const Outcome entry = Execute(QStringLiteral("desktop-file-validate"), {Q(Entry())});
    EXPECT_EQ(entry.status, 0) << entry.output;
    // The validator can print warnings and still exit with 0; the empty output rules those out as
    // well.
    EXPECT_EQ(entry.output, "");
    const Outcome metadata =
        Execute(QStringLiteral("appstreamcli"),
                {QStringLiteral("validate"), QStringLiteral("--no-net"),
                 Q(Share() / "metainfo" / (std::string(kApplicationId) + ".metainfo.xml"))});
    EXPECT_EQ(metadata.status, 0) << metadata.output;
}

TEST_F(InstalledProgramTest, DocumentsAreOfTheProgramsTypeAndOpenWithIt) {
    // MatchExtension goes by the name alone, so x.tqx need not exist here. xdg-mime below gets a
    // real file.
    EXPECT_EQ(QMimeDatabase()
                  .mimeTypeForFile(QStringLiteral("x.tqx"), QMimeDatabase::MatchExtension)
                  .name(),
              QStringLiteral("application/x-tarquil-document"));

    test::TempDir home;
    std::ofstream(home.Path() / "x.tqx") << "TQXF";
    QProcessEnvironment environment = Home(home.Path());
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), Q(Share()));
    environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    const Outcome type =
        Execute(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("filetype"), Q(home.Path() / "x.tqx")},
                environment);
    EXPECT_EQ(type.status, 0) << type.output;
    EXPECT_EQ(type.output, "application/x-tarquil-document\n");
    const Outcome application = Execute(QStringLiteral("xdg-mime"),
                                        {QStringLiteral("query"), QStringLiteral("default"),
                                         QStringLiteral("application/x-tarquil-document")},
                                        environment);
    EXPECT_EQ(application.status, 0) << application.output;
    EXPECT_EQ(application.output, std::string(kApplicationId) + ".desktop\n");
}

TEST_F(InstalledProgramTest, TheIconResolvesByName) {
    // The theme's index comes with the system's hicolor package; the icon
    // only from the installed tree.
    QIcon::setThemeSearchPaths({Q(Share() / "icons"), QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    // A copy of the icon in the system's theme could satisfy the checks below without the
    // installed one.
    ASSERT_FALSE(fs::exists("/usr/share/icons/hicolor/48x48/apps/tarquil.png"));
    EXPECT_TRUE(QIcon::hasThemeIcon(QStringLiteral("tarquil")));
    EXPECT_FALSE(QIcon::fromTheme(QStringLiteral("tarquil")).pixmap(48).isNull());
}

TEST_F(InstalledProgramTest, TheInstalledProgramRunsFromItsOwnTree) {
    test::TempDir home;
    const QProcessEnvironment environment = Home(home.Path());
    // Declared after home, so on an early return from a failed assertion the QProcess is destroyed
    // first, which kills a program still running before its folder goes.
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(Q(Prefix() / "bin/tarquil"), {});
    ASSERT_TRUE(program.waitForStarted(kPatience));
    // It listens once its resource library loaded and the options are read.
    const QString socket = Q(home.Path() / "runtime/Tarquil_Present");
    // The wait also ends when the program has exited, so a failed start does not use up the whole
    // patience. The assertion after it tells the two cases apart.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QLocalSocket probe;
            probe.connectToServer(socket);
            return probe.waitForConnected(100) || program.state() == QProcess::NotRunning;
        },
        kPatience));
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();

    // A second start of the installed program finds it and hands over.
    fs::copy_file(fs::path(TQ_SOURCE_DIR) / "fuzz/corpus/document_archive/document-2",
                  home.Path() / "kept.tqx");
    // The relative name resolves against the working folder, home. A second start that stayed open
    // instead of handing over would run into the time limit and give -1.
    const Outcome second = Execute(Q(Prefix() / "bin/tarquil"), {QStringLiteral("kept.tqx")},
                                   environment, home.Path());
    EXPECT_EQ(second.status, 0) << second.output;
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(kPatience));
    // SIGTERM left to its default action would count as a crash exit, so a normal exit with 0
    // shows that the program handles the signal.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // Checked after the program has ended, so files written only on the way out count too.
    EXPECT_TRUE(fs::exists(home.Path() / "config/Tarquil/Tarquil.ini"));
    EXPECT_TRUE(fs::exists(home.Path() / "data/Tarquil/SingleFormula.tqx"));
}

}  // namespace
}  // namespace tq
