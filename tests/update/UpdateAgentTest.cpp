/*
 * Runs the updater against an in-memory server and a temporary folder. Most tests serve a manifest
 * at the query address and file bodies at their own addresses, call RunUpdate on the test's
 * thread, and then compare the outcome, the files on disk and the recorded requests. The tests of
 * CUpdateAgent go through its background run instead: Start, Join, then the posted notice and
 * TakeOutcome. Answers must be registered before a run starts.
 */
#include <gtest/gtest.h>

#include <boost/crc.hpp>

#include <condition_variable>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/RecordingMessageTarget.h"
#include "support/TestSupport.h"
#include "update/CUpdateAgent.h"
#include "update/FakeHttpClient.h"

namespace tq {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kDay = 24 * 60 * 60;

// Computed with Boost, so the checksums in the manifests do not depend on the updater's own
// FileCrc32.
std::uint32_t Crc(const std::string& text) {
    boost::crc_32_type crc;
    crc.process_bytes(text.data(), text.size());
    return crc.checksum();
}

std::string Read(const fs::path& file) {
    // Binary mode keeps every byte as stored, which the comparisons of contents and checksums
    // need.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Every file below `folder`, relative, with its contents.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    // A folder that does not exist gives an empty map, where the iterator would throw. Empty
    // folders leave no trace in the result either.
    if (fs::exists(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[entry.path().lexically_relative(folder).string()] = Read(entry.path());
    return files;
}

class UpdateAgentTest : public ::testing::Test {
protected:
    UpdateAgentTest() {
        config_.server = "https://update.example/";
        // Braces, a blank and an ampersand must be percent-encoded in the query; the blank in the
        // version must be as well, there and in file addresses.
        config_.programId = "{A1B2} x&y";
        config_.version = "1.2 en";
        // The fixture creates neither folder, so a run has to cope with both missing.
        config_.userData = dir_.Path() / "data" / "Tarquil";
        config_.installData = dir_.Path() / "install";
        config_.lastUpdate = 0;
        // One hour into a UTC day, so a time up to 3600 seconds earlier still falls on the same
        // day.
        config_.now = 20'000 * kDay + 3600;
    }

    std::string FileUrl(const std::string& path) { return UpdateFileAddress(config_, path); }
    void ServeManifest(const std::string& body) {
        http_.Serve(UpdateQueryAddress(config_), "<tqx_version>1.2</tqx_version>" + body);
    }
    // Runs to the end on the calling thread with a cancel flag that stays false. The lock is
    // passed but not held.
    UpdateOutcome Run() {
        std::atomic<bool> cancel{false};
        return RunUpdate(config_, http_, &lock_, cancel);
    }

    test::TempDir dir_;
    UpdateRunConfig config_;
    test::FakeHttpClient http_;
    CriticalSection lock_;
};

TEST_F(UpdateAgentTest, AFirstRunInstallsMissingFilesAndListsNewValues) {
    const std::string u = "u := 1\n", t = "task\n";
    ServeManifest("<dir name=\"values\"><dir name=\"Units\"><file crc=\"" + std::to_string(Crc(u)) +
                  "\">u.tqx</file></dir></dir><dir name=\"tasks\"><dir name=\"A\"><file crc=\"" +
                  std::to_string(Crc(t)) + "\">t.tqx</file></dir></dir>");
    http_.Serve(FileUrl("values/Units/u.tqx"), u);
    http_.Serve(FileUrl("tasks/A/t.tqx"), t);

    const UpdateOutcome outcome = Run();
    EXPECT_EQ(outcome.status, UpdateStatus::Updated);
    EXPECT_EQ(Read(config_.userData / "values/Units/u.tqx"), u);
    EXPECT_EQ(Read(config_.userData / "tasks/A/t.tqx"), t);
    // Only the file below values is listed; the one below tasks is installed without being
    // reported.
    EXPECT_EQ(outcome.newValues, std::vector<fs::path>{config_.userData / "values/Units/u.tqx"});
    const auto requests = http_.Requests();
    // The query comes first, then one download per file.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0],
              "https://update.example/tarquil_update.php?guid=%7BA1B2%7D%20x%26y&version=1.2%20en");
    EXPECT_EQ(requests[1],
              "https://update.example/sites/default/files/tqx_update/1.2%20en/values/Units/u.tqx");
}

TEST_F(UpdateAgentTest, AsksAtMostOnceAUtcDayAndNeverWithoutAnHttpsServer) {
    // Days are compared, not elapsed seconds: now - 3000 is 600 seconds after midnight, so it is
    // the same day and not due. The last row has a stored time far ahead of the clock, and that
    // counts as due instead of blocking updates until then.
    const struct {
        std::uint32_t last;
        std::uint32_t now;
        bool due;
    } days[] = {
        {0, config_.now, true},
        {config_.now - 3000, config_.now, false},
        {0x80000001u, 0x80000001u + 60, false},  // 2038: no wrap to 1901
        {0x80000001u, 0x80000001u + kDay, true},
        {0xFFFFFFFFu, 0xFFFFFFFFu, false},  // 2106
        {0xFFFFFFFFu, config_.now, true},
    };
    for (const auto& d : days)
        EXPECT_EQ(IsUpdateDue(d.last, d.now), d.due) << d.last << " " << d.now;

    // The scheme must be https in either case, and the host must not be empty, which rules out the
    // last entry.
    const struct {
        const char* address;
        bool ok;
    } addresses[] = {{"https://h/", true},
                     {"https://127.0.0.1:8443/", true},
                     {"HTTPS://h/", true},
                     {"http://h/", false},
                     {"http://127.0.0.1:8443/", false},
                     {"ftp://h/", false},
                     {"file:///etc/", false},
                     {"", false},
                     {"https:///x", false}};
    for (const auto& a : addresses)
        EXPECT_EQ(IsUpdateServerAddress(a.address), a.ok) << a.address;

    config_.lastUpdate = config_.now - 60;
    EXPECT_EQ(Run().status, UpdateStatus::NotDue);
    // Due by date again, so only the http scheme can stop this second run.
    config_.lastUpdate = 0;
    config_.server = "http://update.example/";
    EXPECT_EQ(Run().status, UpdateStatus::NotDue);
    EXPECT_TRUE(http_.Requests().empty());
}

TEST_F(UpdateAgentTest, ReplacesAChangedFileAndLeavesAnUnchangedOneAlone) {
    const std::string oldText = "old\n", newText = "new\n", same = "same\n";
    Write(config_.userData / "values/a.tqx", oldText);
    // This copy exists only in the install folder. Its checksum matches the manifest, so no copy
    // is made in the user's folder.
    Write(config_.installData / "values/b.tqx", same);
    ServeManifest("<dir name=\"values\"><file crc=\"" + std::to_string(Crc(newText)) +
                  "\">a.tqx</file><file crc=\"" + std::to_string(Crc(same)) +
                  "\">b.tqx</file></dir>");
    http_.Serve(FileUrl("values/a.tqx"), newText);

    const UpdateOutcome outcome = Run();
    EXPECT_EQ(Read(config_.userData / "values/a.tqx"), newText);
    EXPECT_FALSE(fs::exists(config_.userData / "values/b.tqx")) << "the shipped one is current";
    EXPECT_TRUE(outcome.newValues.empty()) << "replacements are registered already";
    // The query and a.tqx; b.tqx is never asked for.
    EXPECT_EQ(http_.Requests().size(), 2u);
}

TEST_F(UpdateAgentTest, AFailedDownloadChangesNothing) {
    const std::string oldText = "old\n", good = "good body\n";
    HttpResult cut;
    cut.error = HttpError::Transfer;  // a body cut short
    cut.status = 200;
    HttpResult notFound;
    notFound.status = 404;
    // The body has the right checksum, so the status alone must reject it.
    notFound.body.assign(good.begin(), good.end());
    HttpResult wrongCrc;
    wrongCrc.status = 200;
    wrongCrc.body.assign({'b', 'a', 'd'});
    HttpResult huge;
    huge.status = 200;
    huge.body.assign(64, 'x');
    const HttpResult answers[] = {notFound, cut, wrongCrc, huge};
    // The 64 bytes of the last answer exceed this, and the fake client reports TooLarge. The ten
    // bytes of the good body would fit.
    config_.maxFileBytes = 32;

    for (const HttpResult& answer : answers) {
        // Written anew for each answer, so every round covers both a file to replace and a file to
        // add.
        Write(config_.userData / "values/a.tqx", oldText);
        ServeManifest("<dir name=\"values\"><file crc=\"" + std::to_string(Crc(good)) +
                      "\">a.tqx</file><file crc=\"" + std::to_string(Crc(good)) +
                      "\">new.tqx</file></dir>");
        http_.Answer(FileUrl("values/a.tqx"), answer);
        http_.Answer(FileUrl("values/new.tqx"), answer);
        const UpdateOutcome outcome = Run();
        EXPECT_EQ(outcome.failed, 2u);
        EXPECT_TRUE(outcome.newValues.empty());
        EXPECT_EQ(Snapshot(config_.userData),
                  (std::map<std::string, std::string>{{"values/a.tqx", oldText}}))
            << "old file whole, no temporary file";
    }
}

TEST_F(UpdateAgentTest, AHostileManifestWritesNothingOutsideTheDataFolders) {
    const std::string body = "x";
    const std::string crc = std::to_string(Crc(body));
    // Four entries that must be skipped: a file outside any folder, a folder named "..", a file
    // name that climbs upwards and an absolute path.
    ServeManifest("<file crc=\"" + crc + "\">top.tqx</file>" + "<dir name=\"..\"><file crc=\"" +
                  crc + "\">escape.tqx</file></dir>" + "<dir name=\"values\"><file crc=\"" + crc +
                  "\">../../escape.tqx</file><file crc=\"" + crc + "\">/tmp/abs.tqx</file></dir>");
    // Whatever address the agent might build, the server would answer.
    for (const char* path : {"top.tqx", "../escape.tqx", "values/../../escape.tqx"})
        http_.Serve(FileUrl(path), body);

    Run();
    EXPECT_EQ(http_.Requests().size(), 1u) << "only the query";
    // Taken from the temporary folder above both data folders, so a file that climbed out of them
    // would show up.
    EXPECT_EQ(Snapshot(dir_.Path()).size(), 0u);
}

TEST_F(UpdateAgentTest, ABadManifestIsRefusedWhole) {
    // The folder element is never closed. This must be told apart from the status 500 below, which
    // counts as no answer.
    http_.Serve(UpdateQueryAddress(config_), "<tqx_version>1</tqx_version><dir name=\"values\">");
    EXPECT_EQ(Run().status, UpdateStatus::BadManifest);
    HttpResult error;
    error.status = 500;
    http_.Answer(UpdateQueryAddress(config_), error);
    EXPECT_EQ(Run().status, UpdateStatus::NoAnswer);
    EXPECT_EQ(Snapshot(dir_.Path()).size(), 0u);
}

// A server that holds the first download until the test lets it go.
class StallingHttpClient : public test::FakeHttpClient {
public:
    HttpResult Get(const std::string& url, std::size_t maxBytes, HttpDeadline deadline,
                   const std::atomic<bool>& cancel) override {
        // File addresses contain this text and the query address does not, so the manifest still
        // arrives through the base class.
        if (url.find("tqx_update") != std::string::npos) {
            std::unique_lock<std::mutex> guard(mutex_);
            stalled_ = true;
            changed_.notify_all();
            // Waiting releases the mutex, so WaitUntilStalled and Wake can take it. The cancel
            // flag does not signal the condition; after setting it, somebody must call Wake.
            changed_.wait(guard, [&] { return cancel.load(); });
            return Failure(HttpError::Cancelled);
        }
        return FakeHttpClient::Get(url, maxBytes, deadline, cancel);
    }
    void WaitUntilStalled() {
        std::unique_lock<std::mutex> guard(mutex_);
        changed_.wait(guard, [&] { return stalled_; });
    }
    void Wake() {
        // Taking the mutex keeps the notification from falling between the waiter's look at the
        // flag and its going to sleep. Call this after the cancel flag is set, or the waiter finds
        // it false and sleeps on.
        std::lock_guard<std::mutex> guard(mutex_);
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stalled_ = false;
};

TEST_F(UpdateAgentTest, AStalledDownloadHoldsNoLockAndExitCancelsAndJoins) {
    auto stalling = std::make_unique<StallingHttpClient>();
    // The agent takes ownership of the client, so this reference may be used only while the agent
    // lives, which is why the calls below stay inside its block.
    StallingHttpClient& http = *stalling;
    http.Serve(
        UpdateQueryAddress(config_),
        "<tqx_version>1</tqx_version><dir name=\"values\"><file crc=\"1\">a.tqx</file></dir>");
    RecordingMessageTarget owner;
    {
        CUpdateAgent agent(std::move(stalling), &lock_, owner.Handle());
        ASSERT_TRUE(agent.Start(config_));
        // Without this wait the checks below could run before the download has begun and would
        // prove nothing about it.
        http.WaitUntilStalled();
        EXPECT_FALSE(agent.Start(config_)) << "one run at a time";
        EXPECT_TRUE(lock_.TryEnter()) << "the lock is free during the transfer";
        // Given back at once, so that the run can take it if it needs to.
        lock_.Leave();
        agent.Cancel();
        http.Wake();
        agent.Join();
        const auto outcome = agent.TakeOutcome();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->status, UpdateStatus::Cancelled);
    }
    // The number is 0 although the query was answered, because the run ended as cancelled. It is
    // read after Join, when the run has ended.
    EXPECT_EQ(owner.Take(), (std::vector<WindowMessage>{{WM_UPDATE_AGENT_DONE, 0, 0}}));
    EXPECT_EQ(Snapshot(dir_.Path()).size(), 0u);
}

TEST_F(UpdateAgentTest, TheNoticeOfARunThatReachedTheServerCarriesOne) {
    ServeManifest("");
    auto http = std::make_unique<test::FakeHttpClient>();
    http->Serve(UpdateQueryAddress(config_), "<tqx_version>1</tqx_version>");
    RecordingMessageTarget owner;
    CUpdateAgent agent(std::move(http), &lock_, owner.Handle());
    ASSERT_TRUE(agent.Start(config_));
    agent.Join();
    EXPECT_EQ(owner.Take(), (std::vector<WindowMessage>{{WM_UPDATE_AGENT_DONE, 1, 0}}));
    EXPECT_EQ(agent.TakeOutcome()->status, UpdateStatus::Updated);
    ASSERT_TRUE(agent.Start(config_)) << "a new run once the last has ended";
    agent.Join();
    // An owner that is gone drops the notice.
    auto gone = std::make_unique<RecordingMessageTarget>();
    const WindowHandle handle = gone->Handle();
    gone.reset();
    // This agent has no lock, its owner's handle is dead, and its server answers 404 to
    // everything. The run must still end and leave an outcome to take.
    CUpdateAgent orphan(std::make_unique<test::FakeHttpClient>(), nullptr, handle);
    ASSERT_TRUE(orphan.Start(config_));
    orphan.Join();
    EXPECT_TRUE(orphan.TakeOutcome());
}

TEST(UpdateCrc, MatchesTheStandardCheckValue) {
    test::TempDir dir;
    Write(dir.Path() / "check", "123456789");
    // The published CRC-32 check value for the digits 1 to 9.
    EXPECT_EQ(FileCrc32(dir.Path() / "check"), 0xCBF43926u);
    // A missing file gives no value instead of 0, since 0 is a valid checksum, that of an empty
    // file.
    EXPECT_EQ(FileCrc32(dir.Path() / "missing"), std::nullopt);
}

}  // namespace
}  // namespace tq
