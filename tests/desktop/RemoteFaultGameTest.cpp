// The whole game against a remote-values server that misbehaves on purpose: the Hueland scene
// with the desktop's client, played frame by frame as the window does. Whatever the server
// does, no frame waits for it, the built-in timings hold while nothing valid has arrived, and
// a healthy answer after the bad ones is still applied.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "frontend/HuelandScene.h"
#include "desktop/CurlAnalyticsClient.h"
#include "frontend/HeadlessBackend.h"
#include "engine/MemoryKeyValueStore.h"
#include "match/GameController.h"
#include "match/GameStates.h"
#include "platform/UIButton.h"
#include "services/AdvertisementManager.h"
#include "services/ConfigManager.h"
#include "support/CaptureLog.h"
#include "support/LoopbackHttpServer.h"

namespace hl {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Server = LoopbackHttpServer;

const std::string kHealthy = R"({"first_kill":15,"others_kill":"4","ad2adTime":30})";

CurlAnalyticsClient::Limits quickLimits() {
    CurlAnalyticsClient::Limits l;
    l.connectTimeout = 300ms;
    l.totalTimeout = 500ms;
    l.firstRetry = 20ms;
    l.longestRetry = 80ms;
    return l;
}

// The game running a match while the client talks to `url`.
struct PlayingScene {
    explicit PlayingScene(const std::string& url) : client(url, log, quickLimits()), scene(services()) {
        h = buildHuelandScene(scene, SceneOptions{128});
        scene.begin();
        h.startButton->click();
    }
    SceneServices services() {
        SceneServices s{&log, &store, 3};
        s.analytics = &client;
        return s;
    }
    // One frame as the window runs it; keeps the slowest.
    void frame() {
        const auto t0 = Clock::now();
        client.poll();
        backend.step();
        slowest = std::max(slowest, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0));
        played = played || h.game->gameState == GameStates::IN_GAME;
    }
    // Plays until `done` or `limit` of wall time; a little real time passes between frames so
    // that the client's thread gets its turn.
    template <class Done>
    bool playUntil(Done done, std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            frame();
            if (done()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }
    bool defaultsHold() const {
        return ConfigManager::FIRST_ONE_KILL_SECONDS == 10 && ConfigManager::REAMINING_KILL_SECONDS == 5 &&
               h.ads->FIRST_AD_TIME == 7 && h.ads->AD2AD_TIME == 23;
    }

    CaptureLog log;
    MemoryKeyValueStore store;
    CurlAnalyticsClient client;
    Scene scene;
    HuelandScene h;
    HeadlessBackend backend{scene, 1.0f / 60.0f};
    std::chrono::milliseconds slowest{0};
    bool played = false;  // the match got under way
};

// Frames are a few microseconds; a frame waiting on the network would wait for the client's
// 0.5 s limit. 200 ms leaves a loaded machine room to hold up a frame now and then.
constexpr auto kFrameBudget = 200ms;

TEST(RemoteFaultGame, BadAnswersKeepTheDefaultsAndTheFrameRateUntilAHealthyOneArrives) {
    Server::Answer trickle = Server::with(Server::Behaviour::Trickle, kHealthy);
    trickle.trickleGap = 100ms;  // the whole body would take 5 s; the client gives up at 0.5 s
    const struct {
        const char* name;
        Server::Answer bad;
    } cases[] = {
        {"reset in the middle of the body", Server::with(Server::Behaviour::ResetMidBody, kHealthy)},
        {"a 10 MB body", Server::with(Server::Behaviour::Huge)},
        {"an answer that never ends", Server::with(Server::Behaviour::NeverEnd)},
        {"invalid JSON", Server::serve(R"({"first_kill":15,"others_kill":"4")")},
        {"a slow trickle", trickle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Server server({c.bad, c.bad, Server::serve(kHealthy)});
        PlayingScene game(server.url("/values"));
        ASSERT_TRUE(game.playUntil([&] { return server.requests() >= 2; }, 10s));
        EXPECT_TRUE(game.defaultsHold());
        ASSERT_TRUE(game.playUntil([] { return ConfigManager::FIRST_ONE_KILL_SECONDS == 15; }, 10s))
            << "the healthy answer after two bad ones was never applied";
        EXPECT_EQ(ConfigManager::REAMINING_KILL_SECONDS, 4);
        EXPECT_EQ(game.h.ads->FIRST_AD_TIME, 30);
        EXPECT_EQ(game.h.ads->AD2AD_TIME, 30);
        EXPECT_LT(game.slowest, kFrameBudget);
    }
}

TEST(RemoteFaultGame, ARefusedConnectionCostsNoFrameAndKeepsTheDefaults) {
    const RefusingPort refusing;
    PlayingScene game(refusing.url("/values"));
    game.playUntil([] { return false; }, 1500ms);
    EXPECT_TRUE(game.log.contains("could not connect"));
    EXPECT_TRUE(game.defaultsHold());
    EXPECT_LT(game.slowest, kFrameBudget);
    EXPECT_TRUE(game.played) << "the match never started";
}

// A well-formed answer whose values are of the wrong kind: the game applies what is valid and
// keeps the built-in value for each of the rest.
TEST(RemoteFaultGame, ValuesOfTheWrongTypeKeepTheirDefaults) {
    const struct {
        const char* name;
        const char* body;
        int first, others, gap;  // the timings the game ends up with; gap -1: the scheduler's own 7/23
    } cases[] = {
        {"texts that are not numbers", R"({"first_kill":"soon","others_kill":"4.5","ad2adTime":"30"})", 10, 5, 30},
        {"a decimal point and a capital Default", R"({"first_kill":"12.5","others_kill":"Default","ad2adTime":" 12 "})", 10, 5, 12},
        {"whole numbers written with a point or an exponent", R"({"first_kill":15.0,"others_kill":1e1,"ad2adTime":30})", 10, 5, 30},
        {"true, a list and null", R"({"first_kill":true,"others_kill":[4],"ad2adTime":null})", 10, 5, -1},
        {"out of range", R"({"first_kill":"99999999999","others_kill":-3,"ad2adTime":"2147483648"})", 10, -3, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Server server({Server::serve(c.body)});
        PlayingScene game(server.url("/values"));
        ASSERT_TRUE(game.playUntil([&] { return server.requests() >= 1; }, 10s));
        // Long enough for the answer to arrive and for several of the game's 2-second polls.
        game.playUntil([] { return false; }, 700ms);
        EXPECT_EQ(ConfigManager::FIRST_ONE_KILL_SECONDS, c.first);
        EXPECT_EQ(ConfigManager::REAMINING_KILL_SECONDS, c.others);
        EXPECT_EQ(game.h.ads->FIRST_AD_TIME, c.gap < 0 ? 7 : c.gap);
        EXPECT_EQ(game.h.ads->AD2AD_TIME, c.gap < 0 ? 23 : c.gap);
        EXPECT_LT(game.slowest, kFrameBudget);
    }
}

}  // namespace
}  // namespace hl
