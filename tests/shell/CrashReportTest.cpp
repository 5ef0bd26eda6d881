// Crash reports left by child processes that crash: one report per crash,
// named by the local time, holding the reason and a backtrace, and the
// process ending by the signal it would have ended by without them.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ScopedEnvironment.h"
#include "support/TestSupport.h"

// Spawns a child for each way of crashing, waits for it to end and then inspects the files it
// left. The fixture sets XDG_STATE_HOME to a temporary folder before the first Spawn(), and the
// child inherits it through environ, so the reports land where Reports() looks. Each Spawn() is
// paired with one EndingSignal(), which must come before the reports are read, because a child
// still running may not have written its own yet.
extern char** environ;

namespace tq {
namespace {

namespace fs = std::filesystem;

// The fields have fixed widths and run from year to second, fifteen characters in all, so
// comparing two stamps as strings compares their times.
std::string LocalStamp(std::time_t when) {
    std::tm fields{};
    localtime_r(&when, &fields);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &fields);
    return stamp;
}

class CrashReportTest : public ::testing::Test {
protected:
    CrashReportTest() : state_("XDG_STATE_HOME", dir_.Path().c_str()) {}

    // Returns without waiting, which lets two children run at once. The argument vector needs
    // writable strings and a closing null pointer, hence the local copies of both strings.
    pid_t Spawn(const char* mode) {
        pid_t pid = 0;
        char program[] = TQ_CRASH_CHILD;
        std::string argument = mode;
        char* arguments[] = {program, argument.data(), nullptr};
        EXPECT_EQ(posix_spawn(&pid, program, nullptr, nullptr, arguments, environ), 0);
        return pid;
    }
    // The signal that ended the child; 0 when it exited.
    static int EndingSignal(pid_t pid) {
        int status = 0;
        // Waiting also reaps the child, so this may be called once for each pid.
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    // The folder is tested first because iterating over a missing one throws; no folder gives an
    // empty list.
    std::vector<fs::path> Reports() const {
        std::vector<fs::path> reports;
        if (fs::exists(dir_.Path() / "Tarquil"))
            for (const auto& entry : fs::directory_iterator(dir_.Path() / "Tarquil"))
                reports.push_back(entry.path());
        return reports;
    }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Declared before state_, whose initialiser takes this folder's path: members are constructed
    // in the order of their declaration.
    test::TempDir dir_;
    test::ScopedEnvironment state_;
};

TEST_F(CrashReportTest, EachCrashLeavesOneReportAndEndsByItsSignal) {
    // An exception that nobody catches and std::terminate both end in abort(), hence SIGABRT. A
    // stack that runs out touches memory it may not use, hence SIGSEGV as in the first row.
    const struct {
        const char* mode;
        int signal;
        const char* reason;
    } crashes[] = {
        {"segv", SIGSEGV, "reason: fatal signal 11 (SIGSEGV)"},
        {"event", SIGABRT, "reason: exception in an event handler: thrown by a handler"},
        {"terminate", SIGABRT, "reason: std::terminate"},
        {"thread-overflow", SIGSEGV, "reason: fatal signal 11 (SIGSEGV)"},
    };
    const std::regex name(R"(\d{8}-\d{6}(-\d+)?\.dmp)");
    for (const auto& crash : crashes) {
        // Removes the report of the previous row; otherwise the second row would find two files
        // where one is expected.
        fs::remove_all(dir_.Path() / "Tarquil");
        const std::string before = LocalStamp(std::time(nullptr));
        EXPECT_EQ(EndingSignal(Spawn(crash.mode)), crash.signal) << crash.mode;
        const std::string after = LocalStamp(std::time(nullptr));
        const std::vector<fs::path> reports = Reports();
        ASSERT_EQ(reports.size(), 1u) << crash.mode;
        const std::string file = reports[0].filename().string();
        EXPECT_TRUE(std::regex_match(file, name)) << file;
        // The first fifteen characters are the stamp without any number after it. It must lie
        // between the times taken before the spawn and after the child's end.
        EXPECT_GE(file.substr(0, 15), before);
        EXPECT_LE(file.substr(0, 15), after);
        // Readable and writable by the owner and closed to group and others. The mask leaves
        // special bits out of the comparison.
        EXPECT_EQ(fs::status(reports[0]).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        const std::string text = Read(reports[0]);
        EXPECT_NE(text.find(crash.reason), std::string::npos) << text;
        const std::size_t backtrace = text.find("backtrace:\n");
        ASSERT_NE(backtrace, std::string::npos) << text;
        // The heading takes 11 characters, so more than 20 from its start means at least ten
        // characters of frames.
        EXPECT_GT(text.size(), backtrace + 20) << "frames follow";
    }
}

// Both children are started before either is waited for, so their reports may carry the same
// second. Two files at the end show that neither replaced the other.
TEST_F(CrashReportTest, TwoCrashesAtOnceLeaveTwoReports) {
    const pid_t first = Spawn("segv");
    const pid_t second = Spawn("segv");
    EXPECT_EQ(EndingSignal(first), SIGSEGV);
    EXPECT_EQ(EndingSignal(second), SIGSEGV);
    EXPECT_EQ(Reports().size(), 2u);
}

}  // namespace
}  // namespace tq
