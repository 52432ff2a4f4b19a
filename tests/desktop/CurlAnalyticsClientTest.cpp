#include "desktop/CurlAnalyticsClient.h"

#include <dlfcn.h>
#include <netdb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <memory>
#include <thread>

#include "support/CaptureLog.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestAuthority.h"

// A name server that never answers, for names under .hang.test: the process's lookups come
// here first. Others go on to the C library's.
extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** res) {
    const std::size_t n = node ? std::strlen(node) : 0;
    if (n > 10 && std::strcmp(node + n - 10, ".hang.test") == 0) {
        std::this_thread::sleep_for(std::chrono::seconds(4));
        return EAI_AGAIN;
    }
    using Lookup = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const auto next = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return next(node, service, hints, res);
}

namespace hl {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Server = LoopbackHttpServer;

const std::string kHealthy = R"({"first_kill":15,"others_kill":"4","ad2adTime":30})";

// Short enough that a test sees several attempts in well under a second.
CurlAnalyticsClient::Limits fastLimits() {
    CurlAnalyticsClient::Limits l;
    l.connectTimeout = 300ms;
    l.totalTimeout = 500ms;
    l.firstRetry = 20ms;
    l.longestRetry = 80ms;
    return l;
}

// A TLS handshake, or its refusal, starts with loading the trusted authorities: on a loaded
// machine or under the sanitizers that alone can outlast the fast limits, and the test would
// see a time-out instead of the failure it is about.
CurlAnalyticsClient::Limits handshakeLimits() {
    CurlAnalyticsClient::Limits l = fastLimits();
    l.connectTimeout = 2000ms;
    l.totalTimeout = 3000ms;
    return l;
}

// Polls the client the way the main loop does until `done` holds or `limit` passes.
template <class Done>
bool pollUntil(CurlAnalyticsClient& client, Done done, std::chrono::milliseconds limit = 5000ms) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        client.poll();
        if (done()) return true;
        std::this_thread::sleep_for(2ms);
    }
    client.poll();
    return done();
}

// The longest a single getter call took, over `calls` calls.
std::chrono::nanoseconds slowestGet(const CurlAnalyticsClient& client, int calls) {
    std::chrono::nanoseconds slowest{0};
    for (int i = 0; i < calls; ++i) {
        const auto t0 = Clock::now();
        const std::string v = client.getRemoteValue("first_kill", "default");
        slowest = std::max(slowest, std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0));
        EXPECT_FALSE(v.empty());
    }
    return slowest;
}

std::size_t linesHolding(const CaptureLog& log, std::string_view text) {
    return static_cast<std::size_t>(std::count_if(log.lines.begin(), log.lines.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

TEST(CurlAnalyticsClient, AppliesAHealthyAnswerOnceAndStopsAsking) {
    Server server({Server::serve(kHealthy)});
    CaptureLog log;
    // A key may travel in the path as well as in the query.
    CurlAnalyticsClient client(server.url("/k3y-in-path/tuning?token=s3cret#frag"), log, fastLimits());
    EXPECT_EQ(client.getRemoteValue("first_kill", "default"), "default") << "nothing before initialize";
    client.initialize();
    ASSERT_TRUE(pollUntil(client, [&] { return client.getRemoteValue("first_kill", "default") == "15"; }));
    EXPECT_EQ(client.getRemoteValue("others_kill", "default"), "4");
    EXPECT_EQ(client.getRemoteValue("ad2adTime", "default"), "30");
    ASSERT_TRUE(pollUntil(client, [&] { return log.contains("remote values: 3 values from"); }));
    const std::string host = server.url("/").substr(0, server.url("/").size() - 1);  // http://127.0.0.1:port
    EXPECT_TRUE(log.contains("remote values: 3 values from " + host)) << log.lines.at(0);
    EXPECT_FALSE(log.contains("k3y-in-path")) << "the path stays out of the log";
    EXPECT_FALSE(log.contains("s3cret")) << "the query string stays out of the log";
    EXPECT_FALSE(log.contains("frag"));
    EXPECT_EQ(server.requestLines().at(0), "GET /k3y-in-path/tuning?token=s3cret HTTP/1.1");

    std::this_thread::sleep_for(200ms);  // several retry periods
    EXPECT_EQ(server.requests(), 1) << "asked again after a usable answer";
}

// A server's passing fault answered with an object that holds none of the keys, or some: the
// game goes on asking for what it lacks, and so does the client, until the set is there. Before,
// one such answer kept the defaults for the whole run.
TEST(CurlAnalyticsClient, AnAnswerLackingAKeyTheGameAsksForIsAskedForAgain) {
    const struct {
        const char* name;
        std::string first;
        const char* lacking;
    } cases[] = {
        {"an error object", R"({"error":"busy"})", "the answer has no ad2adTime, first_kill, others_kill"},
        {"two of the three", R"({"first_kill":15,"ad2adTime":30})", "the answer has no others_kill"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Server server({Server::serve(c.first), Server::serve(c.first), Server::serve(kHealthy)});
        CaptureLog log;
        CurlAnalyticsClient client(server.url("/values"), log, fastLimits());
        client.initialize();
        ASSERT_TRUE(pollUntil(client, [&] { return server.requests() >= 1 && !log.lines.empty(); }));
        // The game's pass every 2 s, quicker here.
        const auto asked = [&] {
            const std::string first = client.getRemoteValue("first_kill", "default");
            const std::string others = client.getRemoteValue("others_kill", "default");
            const std::string gap = client.getRemoteValue("ad2adTime", "default");
            const bool whole = first == "15" && others == "4" && gap == "30";
            std::this_thread::sleep_for(5ms);
            return whole;
        };
        ASSERT_TRUE(pollUntil(client, asked, 10000ms)) << "the whole set was never asked for again";
        EXPECT_EQ(server.requests(), 3);
        EXPECT_EQ(linesHolding(log, c.lacking), 1u) << "one line for the same lack twice";
        std::this_thread::sleep_for(200ms);  // several retry periods, the set whole
        EXPECT_EQ(server.requests(), 3) << "asked again once nothing was lacking";
    }
}

// Every way a server can fail: the getter keeps answering at once with the fallback, one log
// line names the kind of failure however often it repeats, and the next healthy answer is
// still applied.
TEST(CurlAnalyticsClient, MisbehavingServersLeaveTheDefaultsUntilAHealthyAnswer) {
    Server::Answer trickle = Server::with(Server::Behaviour::Trickle, kHealthy);
    trickle.trickleGap = 100ms;  // the whole body would take 5 s; the total limit is 0.5 s
    Server::Answer halfJson = Server::serve(R"({"first_kill":15,"others_kill":"4")");
    const struct {
        const char* name;
        Server::Answer bad;
        const char* logged;
    } cases[] = {
        {"refuses with 500", Server::serve("{}", 500), "answered HTTP 500"},
        {"not found", Server::serve("<html>nope</html>", 404), "answered HTTP 404"},
        {"invalid JSON", halfJson, "not usable: not valid JSON"},
        {"HTML", Server::serve("<html>hello</html>"), "not usable: not valid JSON"},
        {"an array", Server::serve("[15,4,30]"), "not usable: the document is an array"},
        {"resets mid-body", Server::with(Server::Behaviour::ResetMidBody, kHealthy), "broke off"},
        {"10 MB body", Server::with(Server::Behaviour::Huge), "larger than 65536 bytes"},
        {"headers then nothing", Server::with(Server::Behaviour::NeverEnd), "no complete answer"},
        {"never answers", Server::with(Server::Behaviour::Silent), "no complete answer"},
        {"slow trickle", trickle, "no complete answer"},
        {"redirect to file://", Server::redirect("file:///etc/hostname"), "not http or https; not followed"},
        {"redirect to ftp://", Server::redirect("ftp://127.0.0.1/values"), "not http or https; not followed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Server server({c.bad, c.bad, Server::serve(kHealthy)});
        CaptureLog log;
        CurlAnalyticsClient client(server.url("/values"), log, fastLimits());
        client.initialize();
        ASSERT_TRUE(pollUntil(client, [&] { return server.connections() >= 1; }));
        // The first request is in flight or failing right now. A getter that waited for it would
        // take up to the 500 ms limit; 100 ms leaves room for a busy machine's scheduling.
        EXPECT_LT(slowestGet(client, 2000), 100ms);
        EXPECT_EQ(client.getRemoteValue("others_kill", "fallback"), "fallback");

        ASSERT_TRUE(pollUntil(client, [&] { return client.getRemoteValue("first_kill", "default") == "15"; }, 10000ms))
            << "the healthy answer after two bad ones was never applied";
        ASSERT_TRUE(pollUntil(client, [&] { return log.contains("3 values from"); }));
        EXPECT_EQ(linesHolding(log, c.logged), 1u) << "one line for two failures of one kind";
        EXPECT_EQ(log.lines.size(), 2u);
        EXPECT_EQ(server.requests(), 3);
    }
}

// A usable document with values of the wrong type: applied, those keys keep their fallback.
TEST(CurlAnalyticsClient, ValuesOfTheWrongTypeKeepTheirFallback) {
    Server server({Server::serve(R"({"first_kill":true,"others_kill":[4],"ad2adTime":30})")});
    CaptureLog log;
    CurlAnalyticsClient client(server.url(), log, fastLimits());
    client.initialize();
    ASSERT_TRUE(pollUntil(client, [&] { return client.getRemoteValue("ad2adTime", "default") == "30"; }));
    EXPECT_EQ(client.getRemoteValue("first_kill", "default"), "default");
    EXPECT_EQ(client.getRemoteValue("others_kill", "default"), "default");
    ASSERT_TRUE(pollUntil(client, [&] { return log.contains("1 value from"); }));
    EXPECT_TRUE(log.contains("\"first_kill\" is true or false")) << log.lines.back();
}

TEST(CurlAnalyticsClient, FollowsHttpRedirects) {
    Server server({Server::redirect("/moved"), Server::serve(kHealthy)});
    CaptureLog log;
    CurlAnalyticsClient client(server.url("/values"), log, fastLimits());
    client.initialize();
    ASSERT_TRUE(pollUntil(client, [&] { return client.getRemoteValue("first_kill", "default") == "15"; }));
    EXPECT_EQ(server.requestLines().at(1), "GET /moved HTTP/1.1");
}

TEST(CurlAnalyticsClient, ARefusedConnectionKeepsTheDefaultsAndRetries) {
    CaptureLog log;
    const RefusingPort refusing;
    CurlAnalyticsClient client(refusing.url(), log, fastLimits());
    client.initialize();
    ASSERT_TRUE(pollUntil(client, [&] { return log.contains("could not connect"); }));
    std::this_thread::sleep_for(300ms);  // several more refusals
    client.poll();
    EXPECT_EQ(linesHolding(log, "could not connect"), 1u);
    EXPECT_TRUE(client.workerRunning()) << "still trying";
    EXPECT_EQ(client.getRemoteValue("first_kill", "default"), "default");
}

// HTTPS is verified: a server that does not speak TLS (or has no trusted certificate) gives
// nothing, never a fallback to plain HTTP.
TEST(CurlAnalyticsClient, HttpsWithoutAVerifiedServerGivesNothing) {
    Server server({Server::serve(kHealthy)});
    CaptureLog log;
    CurlAnalyticsClient client("https://127.0.0.1:" + std::to_string(server.port()) + "/", log, handshakeLimits());
    client.initialize();
    ASSERT_TRUE(pollUntil(client, [&] { return log.lines.size() >= 1; }));
    EXPECT_TRUE(log.contains("secure connection") || log.contains("certificate")) << log.lines.at(0);
    EXPECT_EQ(client.getRemoteValue("first_kill", "default"), "default");
    EXPECT_EQ(server.requests(), 0) << "the TLS greeting is not an HTTP request";
}

// HTTPS with its checks on: a certificate from an authority the client trusts, for the host
// it asked for, is accepted; an untrusted authority or another host's certificate is not.
TEST(CurlAnalyticsClient, HttpsChecksTheCertificateAndTheHost) {
    const TestAuthority authority;
    CurlAnalyticsClient::Limits trusting = handshakeLimits();
    trusting.caFile = authority.caFile();
    CurlAnalyticsClient::Limits systemOnly = trusting;
    systemOnly.caFile.clear();
    const struct {
        const char* name;
        std::string certifiedHost;
        const CurlAnalyticsClient::Limits& limits;
        bool applied;
    } cases[] = {
        {"trusted, right host", "127.0.0.1", trusting, true},
        {"untrusted authority", "127.0.0.1", systemOnly, false},
        {"another host's certificate", "elsewhere.example", trusting, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TestAuthority::Issued issued = authority.issue(c.certifiedHost);
        Server server({Server::serve(kHealthy)}, Server::Tls{issued.certPem, issued.keyPem});
        CaptureLog log;
        const auto values = CurlAnalyticsClient::fetchOnce(server.url("/v"), log, c.limits);
        EXPECT_EQ(values.has_value(), c.applied) << log.lines.at(0);
        if (c.applied) {
            EXPECT_EQ(values->at("first_kill"), "15");
        } else {
            EXPECT_TRUE(log.contains("certificate could not be verified")) << log.lines.at(0);
            EXPECT_EQ(server.requests(), 0) << "nothing is sent to an unverified server";
        }
    }
}

TEST(CurlAnalyticsClient, ShutsDownPromptlyWhileARequestHangsOrBetweenTries) {
    for (Server::Behaviour hang : {Server::Behaviour::Silent, Server::Behaviour::NeverEnd}) {
        Server server({Server::with(hang)});
        CaptureLog log;
        auto client = std::make_unique<CurlAnalyticsClient>(server.url(), log);  // 10 s limit
        client->initialize();
        ASSERT_TRUE(pollUntil(*client, [&] { return server.requests() == 1; }));
        std::this_thread::sleep_for(50ms);
        const auto t0 = Clock::now();
        client.reset();
        EXPECT_LT(Clock::now() - t0, 500ms);
    }
    // Waiting out a long back-off.
    CaptureLog log;
    CurlAnalyticsClient::Limits slow = fastLimits();
    slow.firstRetry = 60s;
    const RefusingPort refusing;
    auto client = std::make_unique<CurlAnalyticsClient>(refusing.url(), log, slow);
    client->initialize();
    ASSERT_TRUE(pollUntil(*client, [&] { return log.contains("trying again in 60 s"); }));
    const auto t0 = Clock::now();
    client.reset();
    EXPECT_LT(Clock::now() - t0, 500ms);
}

// Before, a stopped or timed-out request waited for its host-name lookup: the window stayed
// on the screen, frozen, until the lookup gave up, and `simulate --remote-config` took 40 s
// where its help says 10.
TEST(CurlAnalyticsClient, AHangingNameLookupHoldsUpNeitherTheTimeOutNorTheShutDown) {
    const std::string url = "http://values.hang.test:8080/values.json";
    CaptureLog log;
    auto t0 = Clock::now();
    EXPECT_FALSE(CurlAnalyticsClient::fetchOnce(url, log, fastLimits()).has_value());
    EXPECT_LT(Clock::now() - t0, 2s) << "the total limit is 0.5 s";

    auto client = std::make_unique<CurlAnalyticsClient>(url, log);  // 10 s limit
    client->initialize();
    std::this_thread::sleep_for(200ms);  // the lookup under way
    t0 = Clock::now();
    client.reset();
    EXPECT_LT(Clock::now() - t0, 1s);
}

TEST(CurlAnalyticsClient, RefusesAddressesThatAreNotHttpWithoutARequest) {
    Server server({Server::serve(kHealthy)});
    const std::string port = std::to_string(server.port());
    const std::string refused[] = {
        "ftp://127.0.0.1:" + port + "/",
        "file:///etc/hostname",
        "127.0.0.1:" + port + "/",
        "gopher://127.0.0.1:" + port + "/",
        "javascript:alert(1)",
        "http://",
        "http:/127.0.0.1:" + port + "/",
        " http://127.0.0.1:" + port + "/",
        "http://127.0.0.1:" + port + "/\nHost: x",
    };
    for (const std::string& url : refused) {
        SCOPED_TRACE(url);
        CaptureLog log;
        CurlAnalyticsClient client(url, log, fastLimits());
        client.initialize();
        EXPECT_FALSE(client.workerRunning());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], "remote values: the address in the settings is not an http or https address; nothing is fetched");
        EXPECT_EQ(client.getRemoteValue("first_kill", "default"), "default");
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(server.connections(), 0);
}

TEST(CurlAnalyticsClient, NoAddressNoRequest) {
    CaptureLog log;
    CurlAnalyticsClient client("", log, fastLimits());
    client.initialize();
    client.initialize();
    EXPECT_FALSE(client.workerRunning());
    EXPECT_EQ(client.getRemoteValue("first_kill", "default"), "default");
    EXPECT_EQ(log.lines, std::vector<std::string>{"remote values: no address in the settings; the built-in values hold"});
}

TEST(CurlAnalyticsClient, FetchOnceReturnsWhatArrivedOrNothingInTime) {
    {
        Server server({Server::serve(kHealthy)});
        CaptureLog log;
        const auto values = CurlAnalyticsClient::fetchOnce(server.url(), log, fastLimits());
        ASSERT_TRUE(values.has_value());
        EXPECT_EQ(values->at("first_kill"), "15");
        EXPECT_EQ(log.lines.size(), 1u);
    }
    const struct {
        const char* name;
        Server::Answer answer;
        const char* logged;
    } failures[] = {
        {"hangs", Server::with(Server::Behaviour::Silent), "no complete answer"},
        {"garbage", Server::serve("garbage"), "not usable"},
        {"redirect to file://", Server::redirect("file:///etc/hostname"), "not followed"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        Server server({f.answer});
        CaptureLog log;
        const auto t0 = Clock::now();
        EXPECT_FALSE(CurlAnalyticsClient::fetchOnce(server.url(), log, fastLimits()).has_value());
        EXPECT_LT(Clock::now() - t0, 2s) << "the total limit is 0.5 s";
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.contains(f.logged)) << log.lines[0];
        EXPECT_EQ(server.requests(), 1) << "exactly one try";
    }
}

}  // namespace
}  // namespace hl
