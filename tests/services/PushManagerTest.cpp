// The push client at launch: what it is told, in which order, and that a push the player opens
// leaves the game as it was.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "match/GameController.h"
#include "match/PlayerController.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "screens/UIController.h"
#include "support/ServicesFixture.h"

namespace hl {
namespace {

TEST(Push, StartsWithTheAppIdNoSenderThenTheHandlerAndShowsPushesAsNotifications) {
    ServicesFixture f;
    EXPECT_EQ(f.push.calls, (std::vector<std::string>{"beginInit " + f.settings.pushAppId + " []", "setOpenedHandler",
                                                      "endInit", "setInFocusDisplaying 2"}));
    for (const std::string& line : f.log.lines) EXPECT_EQ(line.find(f.settings.pushAppId), std::string::npos) << line;
}

struct GameView {
    std::vector<std::string> log;
    GameStates state;
    bool menu, results, offer;
    Vec3 player;
    std::uint64_t nextRandom;
    bool operator==(const GameView&) const = default;
};

GameView view(ServicesFixture& f) {
    Random copy = f.scene.random();
    return {f.log.lines, f.h.game->gameState, f.h.ui->mainMenuPanel->activeSelf(), f.resultsShown(), f.offerShown(),
            f.h.player->gameObject().position(), copy.next()};
}

TEST(Push, OpeningANotificationChangesNothing) {
    ServicesFixture f;
    f.start();
    f.backend.runFor(2.0);
    const GameView before = view(f);
    EXPECT_TRUE(f.push.open({"n-1", "Hueland !", "Come back"}));
    EXPECT_TRUE(view(f) == before);
}

// The client outlives the scene; once the scene is gone it holds no handler into it.
TEST(Push, TheHandlerIsTakenBackWhenTheSceneEnds) {
    FakePushClient push;
    {
        SceneServices services;
        services.push = &push;
        FlowFixture f(services, 0.125f);
        f.backend.step();
    }
    EXPECT_EQ(push.calls.back(), "setOpenedHandler (none)");
    EXPECT_FALSE(push.open({"n-2", "t", "b"}));
}

}  // namespace
}  // namespace hl
