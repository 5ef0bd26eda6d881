// The frame's update run: started only when the options ask and it is due,
// its new values files registered on the UI thread once its notice arrives.

#include <gtest/gtest.h>

#include <QTest>
#include <boost/crc.hpp>

#include "settings/ScopedUserConfig.h"
#include "shell/FrameUpdateRunner.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

// Hands the runner a server that lists one values file and serves it; the
// requests stay readable after the agent owns the client.
class OneFileServer {
public:
    explicit OneFileServer(std::string body) : body_(std::move(body)) {}
    FrameUpdateRunner::HttpFactory Factory() {
        return [this] {
            auto http = std::make_unique<Recorder>(*this);
            boost::crc_32_type crc;
            crc.process_bytes(body_.data(), body_.size());
            manifest_ =
                "<tqx_version>1</tqx_version><dir name=\"values\"><dir name=\"Units\"><file "
                "crc=\"" +
                std::to_string(crc.checksum()) + "\">new.tqx</file></dir></dir>";
            return http;
        };
    }
    int Requests() const { return requests_; }

private:
    class Recorder final : public HttpClient {
    public:
        explicit Recorder(OneFileServer& server) : server_(server) {}
        HttpResult Get(const std::string& url, std::size_t, HttpDeadline,
                       const std::atomic<bool>&) override {
            ++server_.requests_;
            HttpResult result;
            result.status = 200;
            const std::string& body =
                url.find("tarquil_update") != std::string::npos ? server_.manifest_ : server_.body_;
            result.body.assign(body.begin(), body.end());
            return result;
        }

    private:
        OneFileServer& server_;
    };

    std::string body_;
    std::string manifest_;
    std::atomic<int> requests_{0};
};

TEST(FrameUpdate, ANewValuesFileIsRegisteredOnTheUiThreadAfterTheNotice) {
    test::ScopedUserConfig user;
    SettingsRef settings;
    settings->CheckForUpdates = 1;
    settings->UpdateServer = u"https://updates.example/";
    settings->IncludeFiles = {};
    settings->UseIncludeFiles = {};
    CriticalSection lock;
    OneFileServer server("furlong := 201.168 m\n");
    FrameUpdateRunner runner(lock, server.Factory());

    std::optional<UpdateOutcome> seen;
    runner.SetFinishedHandler([&](const UpdateOutcome& outcome) { seen = outcome; });
    runner.Start();
    // Only a failing run waits this long.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.has_value(); }, 30'000));

    EXPECT_EQ(seen->status, UpdateStatus::Updated);
    ASSERT_EQ(settings->IncludeFiles.size(), 1u);
    EXPECT_TRUE(settings->IncludeFiles[0].ends_with(u"/Units/new.tqx"))
        << Utf16ToUtf8(settings->IncludeFiles[0]);
    EXPECT_EQ(settings->UseIncludeFiles, std::vector<std::int32_t>{1});
    EXPECT_NE(settings->LastUpdate, 0u);

    // The same day again asks nothing.
    const int requests = server.Requests();
    runner.Start();
    runner.Stop();
    EXPECT_EQ(server.Requests(), requests);
}

TEST(FrameUpdate, NothingIsAskedWhileTheOptionIsOffOrNoServerIsNamed) {
    test::ScopedUserConfig user;
    SettingsRef settings;
    CriticalSection lock;
    OneFileServer server("x := 1\n");
    for (const auto& [check, address] :
         {std::pair{0, u"https://updates.example/"}, std::pair{1, u""}}) {
        settings->CheckForUpdates = check;
        settings->UpdateServer = address;
        FrameUpdateRunner runner(lock, server.Factory());
        runner.Start();
    }
    EXPECT_EQ(server.Requests(), 0);
    EXPECT_EQ(settings->LastUpdate, 0u);
}

}  // namespace
}  // namespace tq
