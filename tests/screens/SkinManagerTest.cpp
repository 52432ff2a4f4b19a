// The colour choice: two controls stepping cyclically through the scene's colour list, the
// player's pawn recoloured at every step, and the colours left over handed to the bots in list
// order, by position.
#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "match/ChildBrusher.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "platform/GameObject.h"
#include "platform/Renderer.h"
#include "screens/SkinManager.h"
#include "support/MatchFixture.h"
#include "support/TestScene.h"

namespace hl {
namespace {

// The colour comes from the Renderer on the component's own game object, and the lookup is
// dereferenced unchecked, so pass only components whose object carries one: here a pawn, its `c1`
// or its `c2`.
Color bodyColour(const Component& c) { return c.gameObject().getComponent<Renderer>()->color; }

// Every colour but the one at `skip`.
std::vector<Color> allBut(const std::vector<Color>& colours, std::size_t skip) {
    std::vector<Color> out;
    // Skipping by index, not by value, keeps a second copy of the same colour: {red, green, red}
    // without position 0 gives {green, red}.
    for (std::size_t i = 0; i < colours.size(); ++i)
        if (i != skip) out.push_back(colours[i]);
    return out;
}

// Steps right until the player's colour is at `index`.
void selectColour(SkinManager& skins, int index) {
    // The guard allows one press more than the list has colours, so an index that is never reached
    // ends the loop instead of hanging the test. It then returns without a report, as the function
    // asserts nothing itself.
    for (std::size_t guard = 0; guard <= skins.colorList.size() && skins.colorIndex() != index; ++guard)
        skins.getRightSkin();
}

class ColourChoiceTest : public ::testing::Test {
protected:
    void expectPlayerWears(Color c, const char* when) const {
        const PlayerController& me = m.pawn(999);
        EXPECT_EQ(me.playerColor, c) << when;
        EXPECT_EQ(bodyColour(me), c) << when;
        EXPECT_EQ(bodyColour(*me.c1), c) << when;
        EXPECT_EQ(bodyColour(*me.c2), c) << when;
        // The pawn's own brush is not compared here; the match-start test checks it separately
        // once the match runs.
        EXPECT_EQ(me.c1->brush.color, c) << when;
    }

    // Declaration order matters: `skins` is bound through `m`, and `colours` through `skins`.
    // `colours` refers to the manager's live list, not to a copy.
    MatchFixture m;
    SkinManager& skins = *m.h.skins;
    const std::vector<Color>& colours = skins.colorList;
};

TEST_F(ColourChoiceTest, TheSceneAuthorsAtLeastSevenDistinctColours) {
    // Six bots and the player each take one position, so seven is the least that serves them all.
    // The colours must differ too, or the comparisons in the other tests could not tell a wrong
    // position from the right one.
    ASSERT_GE(colours.size(), 7u);
    for (std::size_t i = 0; i < colours.size(); ++i)
        for (std::size_t j = i + 1; j < colours.size(); ++j) EXPECT_NE(colours[i], colours[j]) << i << " and " << j;
}

TEST_F(ColourChoiceTest, EachStepWrapsAroundTheListAndRecoloursThePlayerAtOnce) {
    const int n = static_cast<int>(colours.size());
    expectPlayerWears(colours[static_cast<std::size_t>(skins.colorIndex())], "at start-up");

    // A left step wraps only from index 0, and the right step after it wraps back, so both ends
    // are tested whatever index the scene began with.
    selectColour(skins, 0);
    ASSERT_EQ(skins.colorIndex(), 0);
    skins.getLeftSkin();
    EXPECT_EQ(skins.colorIndex(), n - 1);
    expectPlayerWears(colours.back(), "left from the first");
    skins.getRightSkin();
    EXPECT_EQ(skins.colorIndex(), 0);
    expectPlayerWears(colours.front(), "right from the last");

    // A full round each way, one colour per press.
    for (int k = 1; k <= n; ++k) {
        skins.getRightSkin();
        // The round starts at 0, so press k lands on k % n: with 8 colours, press 7 gives 7 and
        // press 8 gives 0 again.
        EXPECT_EQ(skins.colorIndex(), k % n);
        expectPlayerWears(colours[static_cast<std::size_t>(k % n)], "right");
    }
    for (int k = 1; k <= n; ++k) {
        skins.getLeftSkin();
        EXPECT_EQ(skins.colorIndex(), (n - k) % n);
        expectPlayerWears(colours[static_cast<std::size_t>((n - k) % n)], "left");
    }
}

TEST_F(ColourChoiceTest, TheNextMatchStartGivesTheBotsTheOtherColoursInListOrder) {
    // Three steps on is a different position in a list of seven or more: with 7 colours, index 5
    // becomes 8 % 7 = 1. So the match starts after a real change of choice.
    const int chosen = (skins.colorIndex() + 3) % static_cast<int>(colours.size());
    selectColour(skins, chosen);
    m.startMatch();
    const std::vector<Color> left = allBut(colours, static_cast<std::size_t>(chosen));
    for (int id = 1; id <= 6; ++id) {
        const PlayerController& bot = m.pawn(id);
        // Bot ids start at 1, the remaining list at 0. With position 2 chosen, bots 1 and 2 get
        // colours 0 and 1, and bot 3 gets colour 3.
        const Color expected = left[static_cast<std::size_t>(id - 1)];
        EXPECT_EQ(bot.playerColor, expected) << "bot " << id;
        EXPECT_EQ(bodyColour(bot), expected) << "bot " << id;
        EXPECT_EQ(bot.brush.color, expected) << "bot " << id;
        EXPECT_EQ(bot.c1->brush.color, expected) << "bot " << id;
    }
    expectPlayerWears(colours[static_cast<std::size_t>(chosen)], "in the match");
    EXPECT_EQ(m.pawn(999).brush.color, colours[static_cast<std::size_t>(chosen)]);
}

// A colour list of its own, with the first colour repeated at position 2.
class BotColourTest : public ::testing::Test {
protected:
    BotColourTest() {
        skins = &t.scene.createObject("Skin Manager").addComponent<SkinManager>();
        // The list has to be filled before `begin()`, because the manager draws its start index
        // from it at wake-up.
        skins->colorList = {red, green, red, blue, white, black, grey};
        t.scene.begin();
    }

    static constexpr Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, white{1, 1, 1, 1},
        black{0, 0, 0, 1}, grey{0.5f, 0.5f, 0.5f, 1};
    TestScene t;
    SkinManager* skins = nullptr;
};

TEST_F(BotColourTest, ThePlayersColourIsLeftOutByPositionNotByValue) {
    const struct {
        int index;
        std::vector<Color> bots;
    } cases[] = {
        {0, {green, red, blue, white, black, grey}},  // the other red goes to a bot
        {2, {red, green, blue, white, black, grey}},
        {1, {red, red, blue, white, black, grey}},
        {6, {red, green, red, blue, white, black}},
    };
    // One manager serves all rows, so each selection goes on from the last. From 2 to 1 the steps
    // run through 6 and 0: six presses, inside the guard.
    for (const auto& c : cases) {
        selectColour(*skins, c.index);
        ASSERT_EQ(skins->colorIndex(), c.index);
        EXPECT_EQ(skins->getMyPlayerColor(), skins->colorList[static_cast<std::size_t>(c.index)]);
        EXPECT_EQ(skins->getAIColorList(), c.bots) << "player at " << c.index;
    }
    EXPECT_EQ(skins->colorList.size(), 7u) << "the list itself is never changed";
}

TEST(SkinWakeTest, EveryColourCanBeDrawnAtWakeUp) {
    std::set<int> drawn;
    // If the draws are even, 200 of them miss a given one of eight colours with a chance of
    // (7/8)^200, about 2.5e-12. Fixed seeds keep the result the same from run to run.
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        TestScene t(1.0f / 60.0f, seed);
        auto& skins = t.scene.createObject("Skin Manager").addComponent<SkinManager>();
        // Eight equal colours are enough, since only the index is looked at.
        skins.colorList.assign(8, Color{});
        t.scene.begin();
        ASSERT_GE(skins.colorIndex(), 0);
        ASSERT_LT(skins.colorIndex(), 8);
        drawn.insert(skins.colorIndex());
    }
    EXPECT_EQ(drawn.size(), 8u);
}

}  // namespace
}  // namespace hl
