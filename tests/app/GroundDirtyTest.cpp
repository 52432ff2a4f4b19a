// The renderer uploads only the ground's dirty rectangles, and a stamp now marks only the texels
// whose bytes it changed. Over a whole seeded match (pickups' splashes, side brushes, the results)
// every texel that changed between two frames must lie in a rectangle the canvas reported, or the
// screen would keep a stale picture; and a frame in which nothing moved sends nothing.
#include <cstdint>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/Autopilot.h"
#include "frontend/HuelandScene.h"
#include "frontend/HeadlessBackend.h"
#include "engine/MemoryKeyValueStore.h"
#include "match/GameController.h"
#include "platform/Log.h"
#include "platform/PaintCanvas.h"
#include "platform/Scene.h"
#include "platform/UIButton.h"

namespace hl {
namespace {

class NullLog final : public Log {
public:
    void line(std::string_view) override {}
};

TEST(GroundDirty, EveryChangedTexelOfAMatchIsInARectangleItsFrameReported) {
    NullLog log;
    MemoryKeyValueStore store;
    Scene scene{{&log, &store, 11}};
    HeadlessBackend backend{scene, 1.0f / 60.0f};
    HuelandScene h = buildHuelandScene(scene, SceneOptions{384});
    Autopilot pilot{h, backend};
    scene.begin();
    PaintCanvas& ground = *h.ground;
    const int w = ground.width(), hgt = ground.height();
    std::vector<std::uint32_t> before(ground.pixels(), ground.pixels() + static_cast<std::size_t>(w) * hgt);
    ground.takeDirty();
    h.startButton->click();

    int framesPlayed = 0, framesWithPaint = 0, changedTexels = 0, missed = 0;
    bool ended = false;
    for (int frame = 0; frame < 60 * 200 && !ended; ++frame) {
        const bool inMatch = h.game->gameState == GameStates::IN_GAME;
        if (inMatch)
            pilot.steer();
        else
            pilot.release();
        backend.step();
        ++framesPlayed;
        ended = framesPlayed > 200 && h.game->gameState != GameStates::IN_GAME && !inMatch;
        bool changed = false;
        for (int y = 0; y < hgt; ++y)
            for (int x = 0; x < w; ++x) {
                const std::size_t k = static_cast<std::size_t>(y) * w + x;
                if (before[k] == ground.pixels()[k]) continue;
                changed = true;
                ++changedTexels;
                bool covered = false;
                for (int r = 0; r < ground.dirtyRectCount() && !covered; ++r) {
                    const TexelRect& d = ground.dirtyRectAt(r);
                    covered = x >= d.x0 && x < d.x1 && y >= d.y0 && y < d.y1;
                }
                if (!covered && ++missed <= 5) ADD_FAILURE() << "frame " << frame << ": texel " << x << "," << y << " not reported";
                before[k] = ground.pixels()[k];
            }
        if (!changed) {
            EXPECT_EQ(ground.dirtyRectCount(), 0) << "frame " << frame << " reported paint that changed nothing";
        }
        framesWithPaint += changed ? 1 : 0;
        ground.takeDirty();
    }
    EXPECT_TRUE(ended) << "the match did not end in " << framesPlayed << " frames";
    EXPECT_EQ(missed, 0);
    // The match really painted: most frames of play changed the ground.
    EXPECT_GT(framesWithPaint, 600);
    EXPECT_GT(changedTexels, 20000);
}

}  // namespace
}  // namespace hl
