/*
 * Fetches an https address into memory through libcurl, following redirects in a loop of its own
 * so that each target's scheme and host are checked before it is asked. One easy handle serves all
 * hops of a Get. OnData and OnProgress run inside curl_easy_perform and reach the call's state
 * through a Transfer on Get's stack. The deadline spans all hops together, while the connect and
 * low-speed limits start afresh with each.
 */
#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string_view>

namespace tq {
namespace {

struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// The callbacks' view of one Get; what it points to must outlive the transfer. tooLarge is needed
// because libcurl reports a refused write with the same code whatever its reason.
struct Transfer {
    std::vector<std::uint8_t>* body;
    std::size_t maxBytes;
    const std::atomic<bool>* cancel;
    bool tooLarge = false;
};

std::size_t OnData(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // Tested before copying, so the body never passes the cap: with 8 bytes held and a cap of 10,
    // a piece of 3 is refused whole. This also covers a response that declares no length.
    if (transfer->body->size() + bytes > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0;  // aborts the transfer
    }
    transfer->body->insert(transfer->body->end(), data, data + bytes);
    return bytes;
}

// A non-zero return makes curl_easy_perform end with CURLE_ABORTED_BY_CALLBACK, which Get turns
// into Cancelled.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancel->load() ? 1 : 0;
}

}  // namespace

bool IsHttpsAddress(const std::string& url) {
    constexpr std::string_view scheme = "https://";
    // Refuses the bare scheme too, so the character read after it below exists.
    if (url.size() <= scheme.size())
        return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (static_cast<char>(std::tolower(static_cast<unsigned char>(url[i]))) != scheme[i])
            return false;
    const char host = url[scheme.size()];
    return host != '/' && host != '?' && host != '#';
}

// Compares lower-cased "host:port" keys with the default port filled in, so an https address
// without a port matches the same host with :443.
bool IsSameHost(const std::string& url, const std::string& other) {
    const auto hostAndPort = [](const std::string& address) -> std::optional<std::string> {
        std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
        if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK)
            return std::nullopt;
        char* host = nullptr;
        char* port = nullptr;
        std::optional<std::string> key;
        if (curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(parsed.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            std::string text = host;
            for (char& c : text)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            key = text + ":" + port;
        }
        // The strings belong to libcurl's allocator and are copied into the key by now; one that
        // was not obtained is still null, which curl_free accepts.
        curl_free(host);
        curl_free(port);
        return key;
    };
    const std::optional<std::string> one = hostAndPort(url);
    // Without the first test, two addresses that both fail to parse would compare equal.
    return one && one == hostAndPort(other);
}

CurlHttpClient::CurlHttpClient(std::filesystem::path trustStore, HttpTimeouts timeouts)
    : trustStore_(std::move(trustStore)), timeouts_(timeouts) {}

HttpResult CurlHttpClient::Get(const std::string& url, std::size_t maxBytes, HttpDeadline deadline,
                               const std::atomic<bool>& cancel) {
    HttpResult result;
    if (!IsHttpsAddress(url)) {
        result.error = HttpError::NotHttps;
        return result;
    }
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) {
        result.error = HttpError::Transfer;
        return result;
    }
    Transfer transfer{&result.body, maxBytes, &cancel};
    char error[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are followed here, each checked: libcurl would follow one to
    // any host.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!trustStore_.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, trustStore_.c_str());
    // Keeps libcurl from using signals for its timeouts, which would disturb other threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeouts_.connectSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, timeouts_.lowSpeedBytesPerSecond);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, timeouts_.lowSpeedSeconds);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    curl_easy_setopt(c, CURLOPT_USERAGENT, "TarquilUpdateAgent");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    // libcurl calls the progress function, and so notices a cancel, only with this switched off.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

    // Drops the partial body, so a failed result never carries data that looks usable.
    const auto fail = [&](HttpError kind, std::string detail) {
        result.error = kind;
        result.detail = std::move(detail);
        result.body.clear();
        return result;
    };
    std::string address = url;
    for (long redirects = 0;; ++redirects) {
        // Rounded up because a CURLOPT_TIMEOUT_MS of 0 means no limit: 0.3 ms left becomes 1, not
        // 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return fail(HttpError::TimedOut, "deadline passed");
        curl_easy_setopt(c, CURLOPT_URL, address.c_str());
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        // Clears the previous hop's message, so that it cannot be reported for this one.
        error[0] = '\0';
        const CURLcode code = curl_easy_perform(c);
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
        if (code != CURLE_OK) {
            std::string detail = error[0] ? error : curl_easy_strerror(code);
            if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
                return fail(HttpError::TooLarge, std::move(detail));
            if (code == CURLE_ABORTED_BY_CALLBACK)
                return fail(HttpError::Cancelled, std::move(detail));
            if (code == CURLE_UNSUPPORTED_PROTOCOL)
                return fail(HttpError::NotHttps, std::move(detail));
            // The connect and low-speed limits give the same code, so the clock decides; before
            // the deadline it counts as Transfer.
            if (code == CURLE_OPERATION_TIMEDOUT && std::chrono::steady_clock::now() >= deadline)
                return fail(HttpError::TimedOut, std::move(detail));
            return fail(HttpError::Transfer, std::move(detail));
        }
        char* location = nullptr;
        curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
        if (result.status < 300 || result.status > 399 || !location)
            return result;
        // Copied because the handle owns the string and the next transfer may free it.
        const std::string next = location;
        // With a limit of 5, five redirects are followed and the sixth is refused.
        if (redirects == timeouts_.maxRedirects)
            return fail(HttpError::Transfer, "too many redirects");
        if (!IsHttpsAddress(next))
            return fail(HttpError::NotHttps, next);
        if (!IsSameHost(url, next))
            return fail(HttpError::OtherHost, next);
        // Otherwise the redirect's own body would precede the final one and count towards the cap.
        result.body.clear();
        address = next;
    }
}

}  // namespace tq
