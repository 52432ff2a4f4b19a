#pragma once
// The desktop's analytics client: fetches the remote values over HTTP or HTTPS on a worker
// thread, so the game's getter never waits for the network.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "frontend/RemoteValues.h"
#include "platform/Analytics.h"
#include "platform/Log.h"

namespace hl {

class CurlAnalyticsClient : public AnalyticsClient {
public:
    struct Limits {
        std::chrono::milliseconds connectTimeout{5000};
        std::chrono::milliseconds totalTimeout{10000};  // per request, redirects included
        std::size_t maxBytes = kRemoteValuesMaxBytes;   // a longer answer is cut off and refused
        long maxRedirects = 3;
        // Waits between failed requests: the first, then doubling up to the longest.
        std::chrono::milliseconds firstRetry{2000};
        std::chrono::milliseconds longestRetry{60000};
        // A file of trusted authorities in place of the system's (tests with their own
        // authority); "" trusts the system's. Verification itself is never switched off.
        std::string caFile;
    };

    // `url` is the remote-values address from the settings: "" fetches nothing; anything but
    // an http:// or https:// address is refused with one log line. `log` is borrowed, must
    // outlive the client, and is written only from poll() (and from initialize()), on the
    // calling thread, never from the worker.
    CurlAnalyticsClient(std::string url, Log& log);
    CurlAnalyticsClient(std::string url, Log& log, Limits limits);
    // Stops the worker within a fraction of a second, even while a request hangs.
    ~CurlAnalyticsClient() override;
    CurlAnalyticsClient(const CurlAnalyticsClient&) = delete;
    CurlAnalyticsClient& operator=(const CurlAnalyticsClient&) = delete;

    // Starts the worker, which asks the address until one answer is a JSON object, waiting
    // longer after each failure (see Limits). Only the first call does anything. Returns at once.
    // While the game goes on asking for a key that answer lacked (a server's passing fault
    // answered {"error": "busy"}), the worker asks the address again, less often each time.
    void initialize() override;
    // The value received for `key`, or `fallback` before the answer has arrived or when it
    // has no value for the key. Never waits for the network: the worker holds the lock only
    // to hand over a finished map.
    std::string getRemoteValue(std::string_view key, std::string_view fallback) const override;

    // Once per frame on the main loop: writes the worker's diagnostics to the log (one line
    // per kind of failure in a row, and one when the values arrive). Never blocks.
    void poll();
    // True while the worker thread exists (tests: no address, no thread).
    bool workerRunning() const { return worker_.joinable(); }

    // One request on the calling thread, blocking for at most the limits' total timeout (and
    // the connect timeout within it). Writes one line to `log`: what arrived, or why nothing
    // did. Returns nothing when the address is refused or the answer is not usable.
    static std::optional<RemoteValueMap> fetchOnce(const std::string& url, Log& log, const Limits& limits);
    // Whether `url` is an http or https address with a host, as a fetch would try it.
    static bool canFetch(const std::string& url);

private:
    void run();
    void queueLine(std::string line);

    const std::string url_;
    std::string shownAddress_;  // the address without credentials, query or fragment
    Log& log_;
    const Limits limits_;
    bool initialized_ = false;
    void* multi_ = nullptr;  // the worker's CURLM; created and freed on the owning thread

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    RemoteValueMap values_;               // guarded by mutex_
    bool answered_ = false;               // guarded by mutex_: values_ came from an answer
    mutable LackingKeys lacking_;         // guarded by mutex_: asked for since, not in values_
    std::vector<std::string> pending_;    // guarded by mutex_: lines for poll()
    std::vector<std::string> delivering_; // main loop only
    std::atomic<bool> hasPending_{false};
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

}  // namespace hl
