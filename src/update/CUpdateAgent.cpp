/*
 * Fetches a manifest from the update server, compares the CRC-32 of each accepted entry with the
 * copy on disk and downloads what differs into the user's data folder. RunUpdate does this on the
 * calling thread with the address builders and FileCrc32; CUpdateAgent runs it on a worker that
 * uses http_, lock_ and cancel_ of the agent. The result crosses threads through outcome_ under
 * outcomeMutex_: the worker stores it, clears running_ and then posts the notice, after which
 * TakeOutcome hands it out once.
 */
#include "update/CUpdateAgent.h"

#include <zlib.h>

#include <array>
#include <fstream>
#include <optional>
#include <utility>

#include "platform/AtomicFile.h"

namespace tq {
namespace {

// Works byte by byte, so a blank (0x20) becomes "%20". A "/" is encoded too, which is why
// UpdateFileAddress splits a path before calling this.
std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // A negative char would be undefined input for isalnum and a negative index into kHex.
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0x0F];
        }
    }
    return out;
}

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint32_t>(crc32_z(crc32_z(0, nullptr, 0), bytes.data(), bytes.size()));
}

bool IsRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

bool IsUpdateServerAddress(const std::string& server) {
    return IsHttpsAddress(server);
}

// Compares day numbers, not elapsed time: 86399 and 86400 lie on days 0 and 1, so one second is
// enough. A clock set back to an earlier day also counts as due.
bool IsUpdateDue(std::uint32_t last, std::uint32_t now) {
    constexpr std::uint32_t kDay = 24 * 60 * 60;
    return last / kDay != now / kDay;
}

std::optional<std::uint32_t> FileCrc32(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    uLong crc = crc32_z(0, nullptr, 0);
    std::array<char, 1 << 16> buffer;
    while (in) {
        in.read(buffer.data(), buffer.size());
        // The last read usually comes up short and ends the loop, but its gcount bytes still
        // belong to the sum.
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(buffer.data()),
                      static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad())
        return std::nullopt;
    return static_cast<std::uint32_t>(crc);
}

std::string UpdateQueryAddress(const UpdateRunConfig& config) {
    return config.server + "tarquil_update.php?guid=" + PercentEncode(config.programId) +
           "&version=" + PercentEncode(config.version);
}

std::string UpdateFileAddress(const UpdateRunConfig& config, const std::string& path) {
    std::string url =
        config.server + "sites/default/files/tqx_update/" + PercentEncode(config.version);
    std::size_t start = 0;
    while (start <= path.size()) {
        // Without a further "/" find gives npos, which min turns into the path's end; start then
        // passes the size and the loop stops. "values/a b.tqx" adds "/values/a%20b.tqx".
        const std::size_t end = std::min(path.find('/', start), path.size());
        url += '/';
        url += PercentEncode(std::string_view(path).substr(start, end - start));
        start = end + 1;
    }
    return url;
}

UpdateOutcome RunUpdate(const UpdateRunConfig& config, HttpClient& http, CriticalSection* lock,
                        const std::atomic<bool>& cancel) {
    UpdateOutcome outcome;
    // An unusable address leaves by the same door as a run that is not due, with the default
    // status NotDue.
    if (!IsUpdateServerAddress(config.server) || !IsUpdateDue(config.lastUpdate, config.now))
        return outcome;

    const HttpDeadline deadline = std::chrono::steady_clock::now() + config.maxRunTime;
    HttpResult answer =
        http.Get(UpdateQueryAddress(config), config.manifestLimits.maxBytes, deadline, cancel);
    // Tested before the answer, since a cancelled request would otherwise be reported as NoAnswer.
    if (cancel) {
        outcome.status = UpdateStatus::Cancelled;
        return outcome;
    }
    if (!answer.Ok()) {
        outcome.status = UpdateStatus::NoAnswer;
        return outcome;
    }
    const ManifestResult parsed = ParseManifest(answer.body, config.manifestLimits);
    if (parsed.error != ManifestError::None) {
        outcome.status = UpdateStatus::BadManifest;
        return outcome;
    }
    outcome.status = UpdateStatus::Updated;
    std::size_t budget = config.maxRunBytes;
    for (const ManifestEntry& entry : parsed.manifest.entries) {
        if (cancel) {
            outcome.status = UpdateStatus::Cancelled;
            break;
        }
        const std::filesystem::path target = config.userData / entry.path;
        const std::filesystem::path shipped = config.installData / entry.path;
        // A user's file takes the shipped one's place.
        const std::filesystem::path& current = IsRegularFile(target) ? target : shipped;
        // True only when neither the user's folder nor the install folder has the file.
        const bool missing = !IsRegularFile(current);
        // An unreadable file yields nullopt, which equals no CRC, so it is downloaded again.
        if (!missing && FileCrc32(current) == entry.crc)
            continue;
        const std::size_t cap = std::min(config.maxFileBytes, budget);
        HttpResult body = http.Get(UpdateFileAddress(config, entry.path), cap, deadline, cancel);
        // Only a whole 200 answer of the listed CRC replaces anything: an
        // error page or a cut transfer must not take a data file's place.
        if (!body.Ok() || Crc32(body.body) != entry.crc) {
            ++outcome.failed;
            // All requests share one deadline, so after a timeout the remaining entries would fail
            // as well.
            if (body.error == HttpError::Cancelled || body.error == HttpError::TimedOut)
                break;
            if (body.error == HttpError::TooLarge && cap < config.maxFileBytes)
                break;  // the run's allowance is spent
            continue;
        }
        // Relies on Get keeping the body within cap, which is at most budget; a longer body would
        // wrap the unsigned count.
        budget -= body.body.size();
        std::error_code error;
        std::filesystem::create_directories(target.parent_path(), error);
        {
            OptionalCriticalSectionGuard guard(lock);
            if (!error)
                error = WriteFileAtomically(target, body.body);
        }
        if (error) {
            ++outcome.failed;
            continue;
        }
        ++outcome.replaced;
        if (missing && entry.path.starts_with("values/"))
            outcome.newValues.push_back(target);
    }
    // Catches a cancel that came during the last entry; the counts and newValues gathered so far
    // stay in the outcome.
    if (cancel)
        outcome.status = UpdateStatus::Cancelled;
    return outcome;
}

CUpdateAgent::CUpdateAgent(std::unique_ptr<HttpClient> http, CriticalSection* lock,
                           WindowHandle owner)
    : http_(std::move(http)), lock_(lock), owner_(owner) {}

CUpdateAgent::~CUpdateAgent() {
    // The worker uses this object's members, so it must have ended before they are destroyed;
    // cancelling first shortens the wait.
    Cancel();
    Join();
}

bool CUpdateAgent::Start(UpdateRunConfig config) {
    if (running_.exchange(true))
        return false;
    // running_ is cleared before the old worker posts its notice, so that thread may still be
    // finishing here.
    worker_.Join();
    worker_ = Thread([this, config = std::move(config)] {
        UpdateOutcome outcome = RunUpdate(config, *http_, lock_, cancel_);
        const bool answered = outcome.status == UpdateStatus::NotDue ||
                              outcome.status == UpdateStatus::Updated ||
                              outcome.status == UpdateStatus::BadManifest;
        {
            // Stored before running_ is cleared and the notice posted, so an owner acting on the
            // notice finds it.
            std::lock_guard<std::mutex> guard(outcomeMutex_);
            outcome_ = std::move(outcome);
        }
        running_ = false;
        // Posted, never sent: the owner may be waiting for this thread.
        PostWindowMessage(owner_, WM_UPDATE_AGENT_DONE, answered ? 1 : 0, 0);
    });
    return true;
}

std::optional<UpdateOutcome> CUpdateAgent::TakeOutcome() {
    std::lock_guard<std::mutex> guard(outcomeMutex_);
    return std::exchange(outcome_, std::nullopt);
}

}  // namespace tq
