// The Hueland scene with the desktop's analytics client against a real loopback server: the
// game's ConfigManager applies what arrives, and a server that never answers costs no frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "frontend/HuelandScene.h"
#include "desktop/CurlAnalyticsClient.h"
#include "frontend/HeadlessBackend.h"
#include "engine/MemoryKeyValueStore.h"
#include "services/AdvertisementManager.h"
#include "services/ConfigManager.h"
#include "support/CaptureLog.h"
#include "support/LoopbackHttpServer.h"

namespace hl {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Server = LoopbackHttpServer;

struct TunedScene {
    explicit TunedScene(const std::string& url) : client(url, log), scene(services()) {
        SceneOptions options;
        options.canvasSize = 128;
        h = buildHuelandScene(scene, options);
        scene.begin();
    }
    SceneServices services() {
        SceneServices s{&log, &store, 1};
        s.analytics = &client;
        return s;
    }
    // One frame as the window runs it: deliver what the client received, then the frame.
    // Returns the frame's wall time.
    std::chrono::nanoseconds frame() {
        const auto t0 = Clock::now();
        client.poll();
        backend.step();
        return Clock::now() - t0;
    }

    CaptureLog log;
    MemoryKeyValueStore store;
    CurlAnalyticsClient client;
    Scene scene;
    HuelandScene h;
    HeadlessBackend backend{scene, 1.0f / 60.0f};
};

TEST(RemoteTuning, ValuesFromTheServerReachTheGame) {
    Server server({Server::serve(R"({"first_kill":15,"others_kill":"4","ad2adTime":30})")});
    TunedScene t(server.url("/tuning"));
    // A loopback answer may land before the scene's first poll, inside begin(), so the
    // defaults are not asserted here; at least one frame runs to deliver the client's lines.
    const auto end = Clock::now() + 10s;
    do {
        t.frame();
        std::this_thread::sleep_for(1ms);
    } while (ConfigManager::FIRST_ONE_KILL_SECONDS == 10 && Clock::now() < end);
    EXPECT_EQ(ConfigManager::FIRST_ONE_KILL_SECONDS, 15);
    EXPECT_EQ(ConfigManager::REAMINING_KILL_SECONDS, 4);
    EXPECT_EQ(ConfigManager::AD2AD_TIME, 30);
    EXPECT_EQ(t.h.ads->FIRST_AD_TIME, 30);
    EXPECT_EQ(t.h.ads->AD2AD_TIME, 30);
    EXPECT_TRUE(t.log.contains("FIRST_ONE_KILL_SECONDS  (15)"));
    // Only the host: a key may sit in the path.
    EXPECT_TRUE(t.log.contains("remote values: 3 values from " + server.url("/").substr(0, server.url("/").size() - 1)));
    EXPECT_FALSE(t.log.contains("/tuning"));
}

// The game asks every 2 s while the request hangs; no frame may wait for it.
TEST(RemoteTuning, AServerThatNeverAnswersCostsNoFrame) {
    Server server({Server::with(Server::Behaviour::Silent)});
    TunedScene t(server.url());
    std::chrono::nanoseconds slowest{0};
    const auto end = Clock::now() + 5s;
    while (server.requests() == 0 && Clock::now() < end) {
        slowest = std::max(slowest, t.frame());
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(server.requests(), 1) << "the game never started the client";
    for (int i = 0; i < 60 * 7; ++i) slowest = std::max(slowest, t.frame());  // 7 s of game time, 4 asks
    // A frame that waited would wait seconds (the request's limit is 10 s); a quarter second
    // leaves a loaded machine room to hold up a frame or two.
    EXPECT_LT(slowest, 250ms);
    EXPECT_EQ(ConfigManager::FIRST_ONE_KILL_SECONDS, 10);
    EXPECT_EQ(ConfigManager::REAMINING_KILL_SECONDS, 5);
    EXPECT_EQ(t.h.ads->FIRST_AD_TIME, 7);
    EXPECT_EQ(t.h.ads->AD2AD_TIME, 23);
}

}  // namespace
}  // namespace hl
