#pragma once
// One HTTPS GET at a time into memory, for the update agent: verified TLS,
// https only, redirects only to the host asked, a size cap, stall limits, a
// deadline and a cancel flag. An interface so that tests stand in a server of
// their own.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tq {

enum class HttpError : std::uint8_t {
    None,
    NotHttps,  // the address or a redirect is not https
    Transfer,  // no connection, TLS refused, stalled or cut short
    TooLarge,  // the body passed the cap
    Cancelled,
    TimedOut,   // the deadline passed
    OtherHost,  // a redirect leads to another host or port
};

using HttpDeadline = std::chrono::steady_clock::time_point;

struct HttpResult {
    HttpError error = HttpError::None;
    long status = 0;
    std::vector<std::uint8_t> body;
    std::string detail;  // the transfer library's words, for a log

    // A whole body answered with status 200.
    bool Ok() const { return error == HttpError::None && status == 200; }
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Fetches `url` whole, giving up past `maxBytes`, at `deadline` or once
    // `cancel` is set.
    virtual HttpResult Get(const std::string& url, std::size_t maxBytes, HttpDeadline deadline,
                           const std::atomic<bool>& cancel) = 0;
};

// True for an absolute https address with a host.
bool IsHttpsAddress(const std::string& url);
// True when both addresses name the same host and port.
bool IsSameHost(const std::string& url, const std::string& other);

// The limits of a transfer; tests shorten them.
struct HttpTimeouts {
    long connectSeconds = 15;
    long lowSpeedBytesPerSecond = 1024;
    long lowSpeedSeconds = 30;
    long maxRedirects = 5;
};

// Over libcurl. `trustStore` (a PEM file of CA certificates) replaces the
// system's when given.
class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(std::filesystem::path trustStore = {}, HttpTimeouts timeouts = {});
    HttpResult Get(const std::string& url, std::size_t maxBytes, HttpDeadline deadline,
                   const std::atomic<bool>& cancel) override;

private:
    std::filesystem::path trustStore_;
    HttpTimeouts timeouts_;
};

}  // namespace tq
