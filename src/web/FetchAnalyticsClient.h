#pragma once
// The browser's analytics client: asks the remote-values address with the page's fetch, so the
// game's getter never waits for the network and no frame waits for an answer.
//
// initialize() starts one request when the address is http:// or https://; poll(), once per
// frame on the main loop, looks whether it finished. An answer that is one JSON object of values
// is taken and ends the asking, unless the game goes on asking for a key it lacked (a server's
// passing fault answered {"error": "busy"}): then it is asked again, less often each time;
// anything else (an error status, garbage, a refused connection,
// no answer within the request timeout) is logged once per kind in a row and asked again after
// a wait that doubles from 2 s up to 60 s. The page's own timer aborts a hanging request.
#include <string>
#include <string_view>

#include "frontend/RemoteValues.h"
#include "platform/Analytics.h"
#include "platform/Log.h"

namespace hl {

class FetchAnalyticsClient : public AnalyticsClient {
public:
    struct Limits {
        double requestTimeout = 10.0;  // seconds
        double firstRetry = 2.0;
        double longestRetry = 60.0;
    };
    // `url` "" fetches nothing; anything but http(s) is refused with one log line. `log` is
    // borrowed and must outlive the client.
    FetchAnalyticsClient(std::string url, Log& log);
    FetchAnalyticsClient(std::string url, Log& log, Limits limits);
    ~FetchAnalyticsClient() override;
    FetchAnalyticsClient(const FetchAnalyticsClient&) = delete;
    FetchAnalyticsClient& operator=(const FetchAnalyticsClient&) = delete;

    // Starts asking. Only the first call does anything. Returns at once.
    void initialize() override;
    std::string getRemoteValue(std::string_view key, std::string_view fallback) const override;
    // Once per frame with the page's clock in seconds; never blocks.
    void poll(double now);

private:
    void start(double now);
    void fail(const std::string& why, double now);

    const std::string url_;
    std::string shownAddress_;
    Log& log_;
    const Limits limits_;
    bool initialized_ = false;
    bool done_ = false;
    int request_ = 0;          // the page's id of the request in flight, 0 for none
    double nextAttempt_ = -1.0;  // when to ask again; < 0 asks at the next poll
    double retryDelay_;
    std::string lastFailure_;
    std::string lastArrival_, lastLacking_;
    RemoteValueMap values_;
    bool answered_ = false;  // values_ came from an answer
    mutable LackingKeys lacking_;  // asked for since, not in values_
};

}  // namespace hl
