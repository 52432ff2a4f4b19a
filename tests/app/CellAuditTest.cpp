// The simulator's score audit, which every balance run and the soak rely on to fail a match
// whose bookkeeping went wrong: it must pass a sound match and catch each way of going wrong.
#include "CellAudit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "match/ColorMap.h"
#include "match/PlayerController.h"
#include "support/MatchFixture.h"

namespace hl {
namespace {

TEST(CellAudit, PassesASoundMatchAndCatchesEachWayOfGoingWrong) {
    const struct {
        const char* what;
        std::function<void(MatchFixture&)> spoil;  // nullptr: a sound match
        const char* problem;
    } cases[] = {
        {"a sound match", nullptr, ""},
        {"a score bumped", [](MatchFixture& f) { f.pawn(3).score += 1; }, "has score"},
        {"a cell written around setPoint",
         [](MatchFixture& f) {
             // A free cell taken for pawn 2 with no score for it: only the whole sweep sees it.
             for (std::int32_t& c : f.h.colorMap->colorArray)
                 if (c == -1) {
                     c = f.pawn(2).playerId;
                     break;
                 }
         },
         "owns"},
        {"a cell holding an id no pawn has",
         [](MatchFixture& f) { f.h.colorMap->colorArray[0] = 5000; }, "unknown id 5000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MatchFixture f(4);
        f.startMatch();
        CellAudit audit;
        std::string problem;
        bool sound = true;
        for (int i = 0; i < 30 && sound; ++i) {
            f.backend.step();
            sound = audit.check(f.h, problem);
        }
        ASSERT_TRUE(sound) << problem;
        if (c.spoil) c.spoil(f);
        // Two seconds of frames: past the once-a-second sweep of every cell.
        for (int i = 0; i < 120 && sound; ++i) {
            f.backend.step();
            sound = audit.check(f.h, problem);
        }
        EXPECT_EQ(sound, c.spoil == nullptr) << problem;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

}  // namespace
}  // namespace hl
