/*
 * Fetches a document of keys and values with libcurl, either repeatedly on a worker thread or once
 * on the caller's. initialize() checks the address and starts run(), which calls attempt() for
 * each request; describe() turns the result into an Outcome holding either values or a reason.
 * run() then swaps in the new values or queues a log line, which poll() later writes on its
 * caller's thread. Values, missing keys and queued lines are shared under one mutex. Shutdown must
 * wake the worker in both places it can wait, join it, and only then free the multi handle.
 */
#include "desktop/CurlAnalyticsClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/WebAddress.h"

namespace hl {

namespace {

constexpr const char* kPrefix = "remote values: ";

// libcurl's global set-up is done once and kept for the process: tearing it down while any
// other thread might still use libcurl is not safe, and the process ends soon after anyway.
bool curlReady() {
    // A function-local static is initialised once even when threads race here; later callers get
    // the first result, a failure included.
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

// The address as it may appear in the log: scheme, host and port only. Credentials, path,
// query and fragment are left out, since any of them may carry a key. Empty when `url` is not a well-formed http or https address.
std::string checkedAddress(const std::string& url) {
    if (!isWebAddress(url)) return {};
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parts(curl_url(), &curl_url_cleanup);
    if (!parts || curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
    auto part = [&](CURLUPart which) {
        char* text = nullptr;
        std::string out;
        // A part the address lacks, such as a port, makes curl_url_get fail and gives an empty
        // string. The text is libcurl's allocation, so curl_free must release it; it accepts the
        // null left by a failure.
        if (curl_url_get(parts.get(), which, &text, 0) == CURLUE_OK && text) out = text;
        curl_free(text);
        return out;
    };
    const std::string scheme = part(CURLUPART_SCHEME);
    const std::string host = part(CURLUPART_HOST);
    if ((scheme != "http" && scheme != "https") || host.empty()) return {};
    std::string shown = scheme + "://" + host;
    const std::string port = part(CURLUPART_PORT);
    if (!port.empty()) shown += ":" + port;
    return printableForLog(shown, 200);
}

// What the two libcurl callbacks share with attempt(). `stop` is borrowed and may be null, which
// means the request cannot be called off.
struct Transfer {
    std::string body;
    std::size_t maxBytes = 0;
    bool tooBig = false;
    const std::atomic<bool>* stop = nullptr;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // Checked before appending, so the body never grows past the limit: with 90 of 100 bytes held,
    // a block of 16 is refused whole. The flag lets describe() tell this abort from another write
    // error.
    if (t.body.size() + n > t.maxBytes) {
        t.tooBig = true;
        return 0;  // anything but n aborts the transfer
    }
    t.body.append(data, n);
    return n;
}

// A result other than 0 makes libcurl abort the transfer.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& t = *static_cast<Transfer*>(user);
    return t.stop && t.stop->load() ? 1 : 0;
}

// Holds `values` on success; otherwise `kind` and `message` say what went wrong.
struct Outcome {
    std::optional<RemoteValueMap> values;
    std::string kind;     // failures of the same kind in a row are logged once
    std::string message;  // safe to log
    std::string notes;    // skipped keys of a usable answer
};

// Tenths are cut, not rounded: 250 gives "250 ms", 1500 gives "1.5 s", and 1050 gives "1 s".
std::string seconds(std::chrono::milliseconds ms) {
    if (ms.count() < 1000) return std::to_string(ms.count()) + " ms";
    const long long whole = ms.count() / 1000;
    const long long tenths = (ms.count() % 1000) / 100;
    return tenths ? std::to_string(whole) + "." + std::to_string(tenths) + " s" : std::to_string(whole) + " s";
}

// Judges a finished request in layers: first the transfer itself, then the HTTP status, then the
// document. Each layer means something only if the one before it succeeded, so the body is parsed
// only after a complete 2xx answer.
Outcome describe(CURLcode code, const Transfer& t, long status, const CurlAnalyticsClient::Limits& limits) {
    Outcome o;
    if (code == CURLE_WRITE_ERROR && t.tooBig) {
        o.kind = "size";
        o.message = "the answer is larger than " + std::to_string(t.maxBytes) + " bytes; refused";
        return o;
    }
    switch (code) {
        case CURLE_OK: break;
        case CURLE_COULDNT_CONNECT:
            o.kind = "connect";
            o.message = "could not connect";
            return o;
        case CURLE_OPERATION_TIMEDOUT:
            o.kind = "timeout";
            o.message = "no complete answer within the time allowed (" + seconds(limits.connectTimeout) +
                        " to connect, " + seconds(limits.totalTimeout) + " in all)";
            return o;
        // Both callers of attempt() check the first address for http or https beforehand, so this
        // code is put down to a redirect.
        case CURLE_UNSUPPORTED_PROTOCOL:
            o.kind = "redirect";
            o.message = "the server sent us on to an address that is not http or https; not followed";
            return o;
        case CURLE_TOO_MANY_REDIRECTS:
            o.kind = "redirects";
            o.message = "more than " + std::to_string(limits.maxRedirects) + " redirects; not followed";
            return o;
        case CURLE_COULDNT_RESOLVE_HOST:
            o.kind = "resolve";
            o.message = "the host name could not be resolved";
            return o;
        case CURLE_PEER_FAILED_VERIFICATION:
            o.kind = "verify";
            o.message = "the server's certificate could not be verified";
            return o;
        case CURLE_SSL_CONNECT_ERROR:
            o.kind = "tls";
            o.message = "the secure connection could not be set up";
            return o;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            o.kind = "cut";
            o.message = "the connection broke off before the answer was complete";
            return o;
        default:
            o.kind = "curl" + std::to_string(static_cast<int>(code));
            o.message = std::string("the request failed: ") + curl_easy_strerror(code);
            return o;
    }
    if (status < 200 || status > 299) {
        o.kind = "status" + std::to_string(status);
        o.message = "the server answered HTTP " + std::to_string(status);
        return o;
    }
    std::string error;
    o.values = parseRemoteValues(t.body, error);
    if (!o.values) {
        o.kind = "document";
        o.message = "the answer is not usable: " + error;
    } else {
        // For a usable document the parser's text holds remarks on skipped keys, not a failure.
        o.notes = std::move(error);
    }
    return o;
}

// One request, driven through a multi handle so a shutdown can wake it at once
// (curl_multi_wakeup) instead of waiting for the next progress call, which libcurl makes only
// about once a second while nothing arrives.
Outcome attempt(CURLM* multi, const std::string& url, const CurlAnalyticsClient::Limits& limits,
                const std::atomic<bool>* stop) {
    // Declared before the easy handle, so it is destroyed after it: libcurl holds pointers to this
    // object through the callback options.
    Transfer t;
    t.maxBytes = limits.maxBytes;
    t.stop = stop;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
    if (!easy) return {std::nullopt, "init", "libcurl could not start a request", {}};
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its timeouts, which would not suit a process with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A host-name lookup runs on a thread of libcurl's own, which a stopped or timed-out
    // request would otherwise wait out (30 s and more on a broken network) before the window
    // could close. Left to finish alone, it frees what it holds then.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeout.count()));
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, limits.maxRedirects);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    // The progress callback is called only when progress reporting is switched on, which takes a 0
    // here.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Hueland/" HUELAND_VERSION);
    // Certificate and host-name checks stay at libcurl's defaults: on.
    if (!limits.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, limits.caFile.c_str());

    if (curl_multi_add_handle(multi, e) != CURLM_OK) return {std::nullopt, "init", "libcurl could not start a request", {}};
    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done) {
        if (stop && stop->load()) {
            // The handle must leave the multi handle before `easy` cleans it up on return, so each
            // way out after the add removes it first.
            curl_multi_remove_handle(multi, e);
            return {std::nullopt, "stopped", "stopped", {}};
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
                // Copied at once, since the message does not outlive the handle's removal.
                result = msg->data.result;
                done = true;
            }
        }
        // Waits for the socket, libcurl's own timers or a wake-up, whichever comes first; the
        // one-second limit is only a backstop.
        if (!done) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi, e);
    return describe(result, t, status, limits);
}

// Needs `o.values` to be set and not yet moved from, as it counts the entries.
std::string arrivedLine(const std::string& address, const Outcome& o) {
    std::string line = std::string(kPrefix) + std::to_string(o.values->size()) + " value" +
                       (o.values->size() == 1 ? "" : "s") + " from " + address;
    if (!o.notes.empty()) line += " (skipped: " + o.notes + ")";
    return line;
}

}  // namespace

CurlAnalyticsClient::CurlAnalyticsClient(std::string url, Log& log) : CurlAnalyticsClient(std::move(url), log, Limits{}) {}

// url_ is declared before shownAddress_, so it already holds the address when checkedAddress()
// reads it.
CurlAnalyticsClient::CurlAnalyticsClient(std::string url, Log& log, Limits limits)
    : url_(std::move(url)), shownAddress_(checkedAddress(url_)), log_(log), limits_(limits) {}

CurlAnalyticsClient::~CurlAnalyticsClient() {
    {
        // Set under the mutex so the worker cannot test stop_, find it false, and then miss the
        // notification just before it starts to wait.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // The condition variable reaches a worker waiting between requests; this reaches one inside
    // curl_multi_poll.
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
    if (worker_.joinable()) worker_.join();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void CurlAnalyticsClient::initialize() {
    if (initialized_) return;
    // Set before the checks, so a refused address is logged once however often this is called.
    initialized_ = true;
    if (url_.empty()) {
        log_.line(std::string(kPrefix) + "no address in the settings; the built-in values hold");
        return;
    }
    if (shownAddress_.empty()) {
        log_.line(std::string(kPrefix) + "the address in the settings is not an http or https address; nothing is fetched");
        return;
    }
    // The multi handle is stored before the thread starts, so run() can read it without a lock.
    if (!curlReady() || !(multi_ = curl_multi_init())) {
        log_.line(std::string(kPrefix) + "libcurl could not be set up; the built-in values hold");
        return;
    }
    worker_ = std::thread([this] { run(); });
}

bool CurlAnalyticsClient::canFetch(const std::string& url) { return !checkedAddress(url).empty(); }

std::string CurlAnalyticsClient::getRemoteValue(std::string_view key, std::string_view fallback) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    // Returned as a copy, because the worker may replace the whole map once the lock is released.
    if (it != values_.end()) return it->second;
    // Before the first answer every key would seem to be missing, so keys are noted only after
    // one. The worker is not woken; it looks when its current wait ends.
    if (answered_) lacking_.note(key);
    return std::string(fallback);
}

void CurlAnalyticsClient::poll() {
    // Spares the frame a lock when there is nothing to write.
    if (!hasPending_.load(std::memory_order_acquire)) return;
    {
        std::lock_guard lock(mutex_);
        // The swap leaves pending_ empty, and the lines are logged after the lock is released, so
        // a slow log holds up neither the worker nor getRemoteValue().
        delivering_.swap(pending_);
        hasPending_ = false;
    }
    for (const std::string& line : delivering_) log_.line(line);
    delivering_.clear();
}

void CurlAnalyticsClient::queueLine(std::string line) {
    std::lock_guard lock(mutex_);
    // Bounded even if nobody polls: the worker adds a line only when the kind of failure changes.
    if (pending_.size() < 64) pending_.push_back(std::move(line));
    hasPending_ = true;
}

// The worker's loop: ask until an answer is usable, then sleep until a key turns out to be
// missing, and ask again. A later failure leaves the values already received in place. queueLine()
// takes mutex_ itself, so it must be called here only while the lock is not held.
void CurlAnalyticsClient::run() {
    auto delay = limits_.firstRetry;
    std::string lastKind, lastLacking;
    auto* multi = static_cast<CURLM*>(multi_);
    while (!stop_) {
        Outcome o = attempt(multi, url_, limits_, &stop_);
        // A stopped request comes back as an Outcome too; leaving here keeps it out of the log.
        if (stop_) return;
        if (o.values) {
            // Built before the values are moved out below, as it needs their count.
            const std::string line = arrivedLine(shownAddress_, o);
            {
                std::lock_guard lock(mutex_);
                values_ = std::move(*o.values);
                answered_ = true;
                // Keys noted so far were missing from the previous answer; this one may have them.
                lacking_.clear();
            }
            if (line != lastKind) queueLine(line);
            // Success is remembered like a failure kind: an identical answer is not logged twice,
            // while a failure after it is.
            lastKind = line;
            // Asked again only once the game has asked for a key the answer lacked.
            std::string lacking;
            while (lacking.empty()) {
                std::unique_lock lock(mutex_);
                // The wait releases the mutex, so the getter can note keys meanwhile.
                wake_.wait_for(lock, delay, [this] { return stop_.load(); });
                if (stop_) return;
                // Doubles after each wait, even if no key was missing, and is not reset by an
                // answer. With the default limits: 2, 4, 8, 16, 32, then 60 s, as 64 is capped.
                delay = std::min(delay * 2, limits_.longestRetry);
                if (!lacking_.empty()) lacking = lacking_.take();
            }
            const std::string why = std::string(kPrefix) + shownAddress_ + ": " + lacking;
            if (why != lastLacking) queueLine(why);
            lastLacking = why;
            continue;
        }
        if (o.kind != lastKind) {
            queueLine(std::string(kPrefix) + shownAddress_ + ": " + o.message + "; trying again in " + seconds(delay) +
                      ", then less often");
            lastKind = o.kind;
        }
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, delay, [this] { return stop_.load(); });
        delay = std::min(delay * 2, limits_.longestRetry);
    }
}

// Runs attempt() without a stop flag, so only libcurl's limits end it early, and writes to the log
// directly, being on the caller's thread.
std::optional<RemoteValueMap> CurlAnalyticsClient::fetchOnce(const std::string& url, Log& log, const Limits& limits) {
    const std::string address = checkedAddress(url);
    if (address.empty()) {
        log.line(std::string(kPrefix) + "the address is not an http or https address; nothing is fetched");
        return std::nullopt;
    }
    CURLM* multi = curlReady() ? curl_multi_init() : nullptr;
    if (!multi) {
        log.line(std::string(kPrefix) + "libcurl could not be set up; the built-in values hold");
        return std::nullopt;
    }
    Outcome o = attempt(multi, url, limits, nullptr);
    curl_multi_cleanup(multi);
    if (!o.values) {
        log.line(std::string(kPrefix) + address + ": " + o.message + "; the built-in values hold");
        return std::nullopt;
    }
    log.line(arrivedLine(address, o));
    // A member of a local is not moved implicitly on return; without std::move the map would be
    // copied.
    return std::move(o.values);
}

}  // namespace hl
