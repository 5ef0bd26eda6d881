/*
 * Lets code that downloads run without a network. A test registers answers with Serve or Answer,
 * Get looks each one up by its exact address, and Requests returns the addresses asked for, in
 * order. Registering takes no lock, so answers must be in place before another thread calls Get.
 */
#pragma once
// A server in memory: answers by address and records every request.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/HttpClient.h"

namespace tq::test {

class FakeHttpClient : public HttpClient {
public:
    // Registers a 200 answer.
    void Serve(const std::string& url, const std::string& body) {
        HttpResult result;
        result.status = 200;
        result.body.assign(body.begin(), body.end());
        answers_[url] = std::move(result);
    }
    void Answer(const std::string& url, HttpResult result) { answers_[url] = std::move(result); }

    HttpResult Get(const std::string& url, std::size_t maxBytes, HttpDeadline,
                   const std::atomic<bool>& cancel) override {
        std::lock_guard<std::mutex> guard(mutex_);
        // Recorded before the cancel check, so a cancelled request is counted too.
        requests_.push_back(url);
        if (cancel)
            return Failure(HttpError::Cancelled);
        auto found = answers_.find(url);
        if (found == answers_.end())
            return Status(404);
        // A body of exactly maxBytes still passes. The limit applies whatever status was
        // registered.
        if (found->second.body.size() > maxBytes)
            return Failure(HttpError::TooLarge);
        return found->second;
    }
    static HttpResult Failure(HttpError error) {
        HttpResult result;
        result.error = error;
        return result;
    }
    static HttpResult Status(long status) {
        HttpResult result;
        result.status = status;
        return result;
    }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> guard(mutex_);
        return requests_;
    }

private:
    std::mutex mutex_;
    std::map<std::string, HttpResult> answers_;
    std::vector<std::string> requests_;
};

}  // namespace tq::test
