#include "shell/FrameUpdateRunner.h"

#include <QDateTime>

#include "update/CUpdateAgent.h"
#include "update/UpdateStart.h"

namespace tq {

FrameUpdateRunner::FrameUpdateRunner(CriticalSection& lock, HttpFactory http)
    : lock_(lock), http_(std::move(http)) {
    if (!http_)
        http_ = [] { return std::make_unique<CurlHttpClient>(); };
}

FrameUpdateRunner::~FrameUpdateRunner() {
    Stop();
}

void FrameUpdateRunner::Start() {
    auto config = PrepareUpdateRun(*settings_,
                                   static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch()));
    if (!config)
        return;
    if (!agent_)
        agent_ = std::make_unique<CUpdateAgent>(http_(), &lock_, registration_.Handle());
    agent_->Start(std::move(*config));
}

void FrameUpdateRunner::Stop() {
    if (!agent_)
        return;
    agent_->Cancel();
    agent_->Join();
}

void FrameUpdateRunner::Post(const WindowMessage& message) {
    if (message.id != WM_UPDATE_AGENT_DONE)
        return;
    // On the worker: only queued; a runner destroyed meanwhile drops it with
    // its pending calls.
    QMetaObject::invokeMethod(
        this, [this] { Finish(); }, Qt::QueuedConnection);
}

void FrameUpdateRunner::Finish() {
    if (!agent_)
        return;
    auto outcome = agent_->TakeOutcome();
    if (!outcome)
        return;
    // The settings are the UI thread's: the worker only hands the paths over.
    RegisterNewValues(*settings_, *outcome);
    if (finished_)
        finished_(*outcome);
}

}  // namespace tq
