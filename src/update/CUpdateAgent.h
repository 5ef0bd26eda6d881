#pragma once
// Brings the data files in the user's data folder up to date from the update
// server the user names: one run per Start on a worker of its own, at most
// once per UTC day. The worker works on copies and touches neither settings
// nor profile; the owner reads the outcome on its own thread after the notice.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/CriticalSection.h"
#include "platform/HttpClient.h"
#include "platform/Thread.h"
#include "platform/WindowMessages.h"
#include "update/UpdateManifest.h"

namespace tq {

// An update run ended: wParam 1 when the server answered or nothing was
// due, 0 otherwise; lParam 0. The outcome waits in the agent.
inline constexpr WindowMessageId WM_UPDATE_AGENT_DONE = MessageInRange(MessageRange::kUpdate, 0);

struct UpdateRunConfig {
    std::string server;                 // https, ending with "/"
    std::string programId;              // the "guid" of the query
    std::string version;                // the data version the downloads lie below
    std::filesystem::path userData;     // written into
    std::filesystem::path installData;  // shipped files, read only
    std::uint32_t lastUpdate = 0;       // seconds since 1970, UTC
    std::uint32_t now = 0;
    ManifestLimits manifestLimits;
    std::size_t maxFileBytes = 32u << 20;
    std::size_t maxRunBytes = 256u << 20;
    // For the whole run: a server trickling its answers cannot hold the
    // worker for longer.
    std::chrono::milliseconds maxRunTime = std::chrono::minutes(20);
};

enum class UpdateStatus : std::uint8_t {
    NotDue,       // asked already today
    Updated,      // the manifest was read and walked
    NoAnswer,     // no usable answer from the server
    BadManifest,  // refused whole; nothing changed
    Cancelled,
};

struct UpdateOutcome {
    UpdateStatus status = UpdateStatus::NotDue;
    // Values files that were missing and are now downloaded, in manifest
    // order: the owner registers them as include files.
    std::vector<std::filesystem::path> newValues;
    std::size_t replaced = 0;
    std::size_t failed = 0;
};

// True when `server` is a usable address: https with a host. Empty: off.
bool IsUpdateServerAddress(const std::string& server);
// True when `last` lies on an earlier or later UTC day than `now`.
bool IsUpdateDue(std::uint32_t last, std::uint32_t now);
// The standard CRC-32 of a file, read in pieces; nothing when unreadable.
std::optional<std::uint32_t> FileCrc32(const std::filesystem::path& file);
// The address of the query, every value percent-encoded.
std::string UpdateQueryAddress(const UpdateRunConfig& config);
// The address of a manifest entry's download, every segment percent-encoded.
std::string UpdateFileAddress(const UpdateRunConfig& config, const std::string& path);

// One run, on the calling thread. `lock` is held only around each write.
UpdateOutcome RunUpdate(const UpdateRunConfig& config, HttpClient& http, CriticalSection* lock,
                        const std::atomic<bool>& cancel);

class CUpdateAgent {
public:
    // At the end of a run WM_UPDATE_AGENT_DONE is posted to `owner` (a gone
    // owner drops it); `lock` is the owner's, taken around each write.
    CUpdateAgent(std::unique_ptr<HttpClient> http, CriticalSection* lock, WindowHandle owner);
    // Cancels and joins.
    ~CUpdateAgent();
    CUpdateAgent(const CUpdateAgent&) = delete;
    CUpdateAgent& operator=(const CUpdateAgent&) = delete;

    // Starts a run; false, doing nothing, while one is running.
    bool Start(UpdateRunConfig config);
    void Cancel() { cancel_ = true; }
    void Join() { worker_.Join(); }
    // The last run's outcome, once its notice came; nothing before.
    std::optional<UpdateOutcome> TakeOutcome();

private:
    std::unique_ptr<HttpClient> http_;
    CriticalSection* lock_;
    WindowHandle owner_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> running_{false};
    std::mutex outcomeMutex_;
    std::optional<UpdateOutcome> outcome_;
    Thread worker_;
};

}  // namespace tq
