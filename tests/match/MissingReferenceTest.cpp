// A scene that lacks something a component needs: the component says so once, naming what is
// missing, and does nothing from then on; the scene still runs its frames and a press of Start
// never reaches a null reference.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/HuelandScene.h"
#include "frontend/HeadlessBackend.h"
#include "engine/MemoryKeyValueStore.h"
#include "match/ColorMap.h"
#include "match/GameController.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/UIButton.h"
#include "screens/LeaderBoardManager.h"
#include "screens/SkinManager.h"
#include "support/CaptureLog.h"

namespace hl {
namespace {

// The lines of the one policy, in the order they were logged.
std::vector<std::string> policyLines(const CaptureLog& log) {
    // Filters by the shared ending of the message, not by component, so a policy line from an
    // unexpected component is returned too and makes the comparison fail.
    std::vector<std::string> lines;
    for (const std::string& line : log.lines)
        if (line.find("; it will do nothing") != std::string::npos) lines.push_back(line);
    return lines;
}

// Each row takes one thing away and lists the full set of policy lines that must follow. Without
// the grid all seven pawns report, one line each, while without the leaderboard the single line
// comes from GameController.
TEST(MissingReference, EachMissingReferenceIsNamedOnceAndTheSceneStillRuns) {
    const struct {
        const char* name;
        std::function<void(HuelandScene&)> spoil;  // before the scene begins
        // Compared after sorting, so the order written here doesn't matter, but the number of
        // lines does.
        std::vector<std::string> lines;
    } cases[] = {
        {"no grid", [](HuelandScene& h) { h.colorMap->gameObject().setActive(false); },
         {"PlayerController on \"Player Pawn\" is missing ColorMap.instance; it will do nothing",
          "PlayerController on \"Bot 1\" is missing ColorMap.instance; it will do nothing",
          "PlayerController on \"Bot 2\" is missing ColorMap.instance; it will do nothing",
          "PlayerController on \"Bot 3\" is missing ColorMap.instance; it will do nothing",
          "PlayerController on \"Bot 4\" is missing ColorMap.instance; it will do nothing",
          "PlayerController on \"Bot 5\" is missing ColorMap.instance; it will do nothing",
          "PlayerController on \"Bot 6\" is missing ColorMap.instance; it will do nothing"}},
        {"no leaderboard", [](HuelandScene& h) { h.leaderBoard->gameObject().setActive(false); },
         {"GameController on \"Game Controller\" is missing LeaderBoardManager.instance; it will do nothing"}},
        {"no player's pawn", [](HuelandScene& h) { h.game->myPlayerController = nullptr; },
         {"GameController on \"Game Controller\" is missing myPlayerController; it will do nothing"}},
        {"no match controller", [](HuelandScene& h) { h.game->gameObject().setActive(false); },
         {"PlayerController on \"Player Pawn\" is missing GameController.instance; it will do nothing",
          "LeaderBoardManager on \"Leader Board Manager\" is missing GameController.instance; it will do nothing",
          "SteerHint on \"Steer Hint Control\" is missing GameController.instance; it will do nothing"}},
        {"no colours", [](HuelandScene& h) { h.skins->colorList.clear(); },
         {"SkinManager on \"Skin Manager\" is missing colorList (empty); it will do nothing"}},
    };
    // Log, store and scene are built anew for each row, so neither a spoiled reference nor a
    // logged line can carry over into the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureLog log;
        MemoryKeyValueStore store;
        Scene scene({&log, &store, 5});
        HuelandScene h = buildHuelandScene(scene, SceneOptions{128});
        HeadlessBackend backend(scene);
        // Has to stand between building and beginning: the hook needs the pointers in h, and the
        // reference must already be gone when the components start up.
        c.spoil(h);
        scene.begin();
        h.startButton->click();
        backend.step(60 * 20);  // the countdown and well into where a match would be
        // The second press comes 1200 frames after the first, so Start is tried both at the outset
        // and long after a component has gone quiet.
        h.startButton->click();
        backend.step(60 * 5);
        // 1200 + 300 frames at 60 per second make 25 s; the bound of 24.9 leaves room for rounding
        // in the summed clock. A scene that stopped running its frames would fall short.
        EXPECT_GE(scene.time().time, 24.9);

        // Sorted, the two lists compare as multisets: order is free, but a component that reported
        // twice would make got longer than want and fail.
        std::vector<std::string> got = policyLines(log);
        std::vector<std::string> want = c.lines;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
}

// The counterpart of the spoiled cases: the same build and the same press with nothing removed,
// run for 300 frames. It shows that the lines expected there come from the removal and not from
// the ordinary set-up.
TEST(MissingReference, ACompleteSceneLogsNothingOfTheKind) {
    CaptureLog log;
    MemoryKeyValueStore store;
    Scene scene({&log, &store, 5});
    HuelandScene h = buildHuelandScene(scene, SceneOptions{128});
    HeadlessBackend backend(scene);
    scene.begin();
    h.startButton->click();
    backend.step(60 * 5);
    EXPECT_EQ(policyLines(log), std::vector<std::string>{});
}

}  // namespace
}  // namespace hl
