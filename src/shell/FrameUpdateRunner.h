#pragma once
// The frame's side of the update agent: a run started once the frame shows,
// its notice taken on the UI thread, where the new values files are
// registered, and the run cancelled and joined before the frame goes.

#include <QObject>
#include <functional>
#include <memory>

#include "platform/CriticalSection.h"
#include "platform/HttpClient.h"
#include "platform/WindowMessages.h"
#include "settings/CSettings.h"
#include "update/CUpdateAgent.h"

namespace tq {

class FrameUpdateRunner final : public QObject, private MessageTarget {
public:
    using HttpFactory = std::function<std::unique_ptr<HttpClient>()>;

    // `lock` is the frame's, taken by the agent around each file it writes.
    // `http` null: the system's TLS client over libcurl.
    FrameUpdateRunner(CriticalSection& lock, HttpFactory http = nullptr);
    // Cancels and joins a run still going.
    ~FrameUpdateRunner() override;

    // A run when the options ask for one and it is due (at most one a day).
    void Start();
    // Cancels a run and waits for its worker; its notice is then dropped.
    void Stop();
    // Called on the UI thread after a run's outcome was registered.
    void SetFinishedHandler(std::function<void(const UpdateOutcome&)> finished) {
        finished_ = std::move(finished);
    }

private:
    void Post(const WindowMessage& message) override;
    void Finish();

    CriticalSection& lock_;
    HttpFactory http_;
    SettingsRef settings_;
    std::function<void(const UpdateOutcome&)> finished_;
    MessageTargetRegistration registration_{*this};
    // Last: cancelled and joined before the registration it posts to goes.
    std::unique_ptr<CUpdateAgent> agent_;
};

}  // namespace tq
