/*
 * Fetches a map of remote values through the page and answers lookups from memory. `poll` drives
 * it: with no request in flight it decides whether to start one, otherwise it checks the request
 * and turns a finished one into new values or a failure. `getRemoteValue` touches no network, but
 * the missing keys it notes after an answer are what make `poll` ask again. `initialize` has to
 * come first, since `poll` does nothing before it.
 */
#include "web/FetchAnalyticsClient.h"

#include <algorithm>
#include <cmath>

#include "engine/WebAddress.h"
#include "web/WebBridge.h"

namespace hl {

namespace {

// The address as safe to log: scheme, host and port; no user name or password, path, query or
// fragment, since any of them may carry a key.
std::string shown(std::string_view url) {
    const std::size_t scheme = url.find("://");
    std::string_view rest = url.substr(scheme == std::string_view::npos ? 0 : scheme + 3);
    // A browser reads a backslash as a slash, so it ends the host too.
    const std::size_t end = rest.find_first_of("/\\?#");
    std::string_view host = rest.substr(0, end);
    // The last @ is the one that counts, so a password that itself contains an @ is dropped whole.
    if (const std::size_t at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
    return printableForLog(std::string(url.substr(0, scheme == std::string_view::npos ? 0 : scheme + 3)) +
                               std::string(host),
                           120);
}

}  // namespace

FetchAnalyticsClient::FetchAnalyticsClient(std::string url, Log& log) : FetchAnalyticsClient(std::move(url), log, Limits{}) {}

FetchAnalyticsClient::FetchAnalyticsClient(std::string url, Log& log, Limits limits)
    : url_(std::move(url)), log_(log), limits_(limits), retryDelay_(limits.firstRetry) {
    shownAddress_ = shown(url_);
}

FetchAnalyticsClient::~FetchAnalyticsClient() {
    // An id of 0 means nothing is in flight, so there is nothing to cancel.
    if (request_) hlweb_fetch_cancel(request_);
}

void FetchAnalyticsClient::initialize() {
    if (initialized_) return;
    initialized_ = true;
    if (url_.empty()) {
        // Ends the asking for good: `poll` returns at once from here on, and lookups give their
        // fallback.
        done_ = true;
        return;
    }
    if (!isWebAddress(url_)) {
        log_.line("remote values: the address is not http:// or https://; keeping the defaults");
        done_ = true;
        return;
    }
}

std::string FetchAnalyticsClient::getRemoteValue(std::string_view key, std::string_view fallback) const {
    const auto it = values_.find(key);
    if (it != values_.end()) return it->second;
    // Before the first answer every key is missing, which says nothing about the server, so only
    // later misses are noted.
    if (answered_) lacking_.note(key);
    return std::string(fallback);
}

void FetchAnalyticsClient::start(double now) {
    const int timeoutMs = static_cast<int>(std::lround(limits_.requestTimeout * 1000.0));
    request_ = hlweb_fetch_start(url_.c_str(), timeoutMs, static_cast<int>(kRemoteValuesMaxBytes));
    nextAttempt_ = now;
}

void FetchAnalyticsClient::fail(const std::string& why, double now) {
    if (why != lastFailure_) log_.line("remote values: " + shownAddress_ + ": " + why + "; asking again later");
    lastFailure_ = why;
    // The delay is used before it doubles: with the default limits, failures in a row wait 2, 4,
    // 8, 16, 32 and then 60 seconds.
    nextAttempt_ = now + retryDelay_;
    retryDelay_ = std::min(retryDelay_ * 2.0, limits_.longestRetry);
}

void FetchAnalyticsClient::poll(double now) {
    if (!initialized_ || done_) return;
    if (!request_) {
        if (now < nextAttempt_) return;
        if (answered_) {
            // Asked again only once the game has asked for a key the answer lacked.
            if (lacking_.empty()) return;
            const std::string why = "remote values: " + shownAddress_ + ": " + lacking_.take();
            if (why != lastLacking_) log_.line(why);
            lastLacking_ = why;
        }
        start(now);
        return;
    }
    int status = 0;
    const int state = hlweb_fetch_state(request_, &status);
    if (state == 0) return;
    const std::string body = takeWebString(hlweb_fetch_take(request_));
    // Cleared before the checks below because the failure paths return early; a stale id would
    // make the next `poll` query a finished request instead of starting a new one.
    request_ = 0;
    if (state < 0) {
        fail(printableForLog(body.empty() ? "request failed" : body, 80), now);
        return;
    }
    if (status < 200 || status > 299) {
        fail("answered HTTP " + std::to_string(status), now);
        return;
    }
    std::string error;
    std::optional<RemoteValueMap> values = parseRemoteValues(body, error);
    if (!values) {
        fail("the answer is not usable (" + error + ")", now);
        return;
    }
    // Text in `error` beside a usable map is only logged; the values are still taken.
    if (!error.empty()) log_.line("remote values: " + error);
    // The new answer replaces the old map whole, so a key that only the earlier answer had falls
    // back again.
    values_ = std::move(*values);
    answered_ = true;
    lacking_.clear();
    nextAttempt_ = now + retryDelay_;
    // Success does not reset the delay, which it shares with `fail`: after one failure, the wait
    // set here is 4 seconds by default, and the next is 8.
    retryDelay_ = std::min(retryDelay_ * 2.0, limits_.longestRetry);
    const std::string arrived = "remote values: " + std::to_string(values_.size()) + " value(s) from " + shownAddress_;
    if (arrived != lastArrival_) log_.line(arrived);
    lastArrival_ = arrived;
}

}  // namespace hl
