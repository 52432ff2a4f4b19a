// Both palettes hold up for colour-blind players: every pair of the eight colours stays at
// least 10 apart (CIEDE2000) under simulated protanopia, deuteranopia and tritanopia as well
// as typical vision, and the row text reads on every colour at 4.5:1 or more.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "match/GameController.h"
#include "match/PlayerController.h"
#include "frontend/PlayerSwatch.h"
#include "platform/GameObject.h"
#include "platform/UIButton.h"
#include "screens/LeaderBoardManager.h"
#include "screens/LeaderBoardRowInfo.h"
#include "screens/Palette.h"
#include "screens/SkinManager.h"
#include "platform/UIImage.h"
#include "platform/UIRect.h"
#include "platform/UIText.h"
#include "support/ColourVision.h"
#include "support/FlowFixture.h"

namespace hl {
namespace {

const char* visionName(Vision v) {
    switch (v) {
        case Vision::Typical: return "typical";
        case Vision::Protanopia: return "protanopia";
        case Vision::Deuteranopia: return "deuteranopia";
        case Vision::Tritanopia: return "tritanopia";
    }
    // Reached only for a value outside the enumerators. Without it such a value would run off the
    // end of a non-void function, which is undefined behaviour.
    return "?";
}

// The huge starting distance lets the first pair compared replace it. A list of fewer than two
// colours leaves it at 1e9, which would pass a minimum-distance check.
struct Closest {
    double distance = 1e9;
    std::size_t i = 0, j = 0;
};

// Both colours go through seenAs before they are measured, so the distance is the one that kind of
// viewer gets. Starting j at i + 1 visits each pair once, 28 pairs for eight colours, and keeps i
// below j in the result. The strict comparison means that on a tie the first pair found stays.
Closest closestPair(const std::vector<Color>& colors, Vision v) {
    Closest c;
    for (std::size_t i = 0; i < colors.size(); ++i)
        for (std::size_t j = i + 1; j < colors.size(); ++j) {
            const double d = deltaE2000(seenAs(colors[i], v), seenAs(colors[j], v));
            if (d < c.distance) c = {d, i, j};
        }
    return c;
}

TEST(Palette, EightColoursApartUnderEveryColourVisionAndRowTextReadsOnEach) {
    const Vision visions[] = {Vision::Typical, Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia};
    for (PaletteKind kind : {PaletteKind::Default, PaletteKind::ColourBlind}) {
        const std::vector<Color>& colors = paletteColors(kind);
        SCOPED_TRACE(paletteName(kind));
        // Stops here on a wrong count, because the loops below would pass over an empty list
        // without checking a thing.
        ASSERT_EQ(colors.size(), 8u);
        for (Vision v : visions) {
            const Closest c = closestPair(colors, v);
            EXPECT_GE(c.distance, 10.0) << visionName(v) << ": colours " << c.i << " and " << c.j;
        }
        // The ink is chosen per background, so this tests inkOn's choice on each colour and not
        // one fixed text colour.
        for (std::size_t i = 0; i < colors.size(); ++i)
            EXPECT_GE(contrastRatio(inkOn(colors[i]), colors[i]), 4.5f) << "colour " << i;
    }
}

// A control for the test above: the same helpers run on a list known to fail, so a distance or
// contrast function that came out too generous would show up here.
TEST(Palette, TheCheckCatchesTheColoursThatCouldNotBeToldApart) {
    // The colours the game had before: cobalt and violet, teal and bubblegum merge under
    // deuteranopia, and white text on sunflower is 1.6:1.
    const std::vector<Color> before = {{0.91f, 0.22f, 0.29f, 1}, {0.16f, 0.47f, 0.95f, 1}, {0.18f, 0.76f, 0.35f, 1},
                                       {0.98f, 0.76f, 0.09f, 1}, {0.58f, 0.29f, 0.89f, 1}, {0.99f, 0.49f, 0.13f, 1},
                                       {0.09f, 0.78f, 0.80f, 1}, {0.96f, 0.42f, 0.75f, 1}};
    const Closest c = closestPair(before, Vision::Deuteranopia);
    EXPECT_NEAR(c.distance, 2.3, 0.1);
    // Entries 1 and 4 are the cobalt and the violet. Their 2.3, and the 7.7 under protanopia, both
    // lie below the limit of 10 that the palettes must reach.
    EXPECT_EQ(c.i, 1u);
    EXPECT_EQ(c.j, 4u);
    EXPECT_NEAR(closestPair(before, Vision::Protanopia).distance, 7.7, 0.1);
    EXPECT_LT(contrastRatio(kLightInk, before[3]), 1.7f);
    // Light ink stays under 1.7 on this colour, so reaching 4.5 proves that inkOn picked something
    // else.
    EXPECT_GE(contrastRatio(inkOn(before[3]), before[3]), 4.5f) << "dark ink instead";
}

TEST(Palette, ColourDifferenceMatchesPublishedPairs) {
    // Pairs from the CIEDE2000 test data set of Sharma, Wu and Dalal (2005).
    struct Pair {
        Lab x, y;
        double expected;
    };
    // The second pair starts from a pure grey, where a and b are both zero and the hue angle is
    // undefined, a case the formula must handle separately.
    const Pair pairs[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    for (const Pair& p : pairs) {
        // The expected values carry four decimals, hence the tolerance. Measuring each pair in
        // both orders catches a formula that treats its first colour as the reference.
        EXPECT_NEAR(deltaE2000(p.x, p.y), p.expected, 1e-4);
        EXPECT_NEAR(deltaE2000(p.y, p.x), p.expected, 1e-4) << "symmetric";
    }
}

TEST(Palette, NamesReadBackAndNothingElseParses) {
    for (PaletteKind kind : {PaletteKind::Default, PaletteKind::ColourBlind}) EXPECT_EQ(parsePalette(paletteName(kind)), kind);
    // Each of these misses by a detail: nothing at all, a capital, a space for the hyphen, another
    // spelling, a trailing space, or the name of a vision instead of a palette. The check is
    // whether a value came back, not which one.
    for (const char* bad : {"", "Default", "colour blind", "colorblind", "default ", "deuteranopia"})
        EXPECT_FALSE(parsePalette(bad)) << bad;
}

TEST(Palette, SwitchingOnTheMenuRecoloursEveryPawnAndTheBoardInksFollow) {
    FlowFixture f(7);
    SkinManager& skins = *f.h.skins;
    // Taken before the switch, since the player's choice is a position in the palette: the
    // position must survive and only the colour found there may change.
    const int index = skins.colorIndex();
    skins.usePalette(paletteColors(PaletteKind::ColourBlind));
    const auto& safe = paletteColors(PaletteKind::ColourBlind);
    EXPECT_EQ(skins.colorIndex(), index);
    EXPECT_TRUE(f.h.player->playerColor == safe[static_cast<std::size_t>(index)]);
    std::vector<Color> seen;
    for (const PlayerController* bot : f.h.game->aiPlayerList) {
        seen.push_back(bot->playerColor);
        EXPECT_TRUE(std::find(safe.begin(), safe.end(), bot->playerColor) != safe.end());
    }
    std::vector<Color> next = skins.getAIColorList();
    // Trimmed to the number of bots, so the leading entries are compared one by one in bot order.
    // A right set of colours handed out in another order would fail.
    next.resize(seen.size());
    EXPECT_TRUE(seen == next) << "the colours the next set-up would give";
    // Starting a match sets the pawns up again, so the bots are checked a second time to show that
    // the standard colours do not return.
    f.start();
    for (const PlayerController* bot : f.h.game->aiPlayerList)
        EXPECT_TRUE(std::find(safe.begin(), safe.end(), bot->playerColor) != safe.end());
    f.runUntil(1.0);
    const auto& rows = f.h.leaderBoard->leaderBoardRowInfoList;
    const auto& ranked = f.h.leaderBoard->allPlayerList;
    // Row i is paired with the pawn ranked i, whose colour lies behind the text. This relies on
    // the board having been arranged, which is why the match runs to its first second beforehand.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Color ink = rows[i]->playerText->color;
        EXPECT_GE(contrastRatio(ink, ranked[i]->playerColor), 4.5f) << "row " << i;
    }
}

// Before, the menu's "Colour" was white on every swatch: 1.4:1 on the colour-blind yellow.
TEST(Palette, TheMenusColourCaptionReadsOnEverySwatch) {
    for (const PaletteKind kind : {PaletteKind::Default, PaletteKind::ColourBlind}) {
        MatchFixture f(7);
        f.h.skins->usePalette(paletteColors(kind));
        const PlayerSwatch* swatch = f.scene.find("Colour Swatch")->getComponent<PlayerSwatch>();
        ASSERT_NE(swatch->caption, nullptr);
        // Eight clicks for eight colours, enough to go once round the palette and come back to the
        // colour it started from.
        for (int step = 0; step < 8; ++step) {
            f.h.nextColourButton->click();
            // The step after the click gives the swatch a frame to take the new colour before it
            // is read.
            f.backend.step();
            const Color on = f.h.skins->getMyPlayerColor();
            EXPECT_TRUE(swatch->image->color == on);
            EXPECT_GE(contrastRatio(swatch->caption->color, on), 4.5f)
                << paletteName(kind) << ", colour " << f.h.skins->colorIndex();
        }
    }
}

// The warning line names who goes next: it must read on its strip wherever the strip lies, the
// bare ground (the lightest thing behind it) included. Before, it was 2.9:1 there.
TEST(Palette, TheWarningLineReadsOnItsStripOverTheGround) {
    MatchFixture f(7);
    const GameObject* strip = f.scene.find("Warning Strip");
    ASSERT_NE(strip, nullptr);
    const Color band = strip->getComponent<UIRect>()->background;
    const Color ink = strip->findChild("Warning")->getComponent<UIText>()->color;
    // Written out by hand and not read from the game, so it has to be changed here too if the
    // ground's colour changes.
    const Color ground{0.93f, 0.92f, 0.89f, 1.0f};
    // Ordinary alpha blending of the strip over an opaque ground. A strip channel of 0.1 at alpha
    // 0.5 over 0.93 gives 0.05 + 0.465 = 0.515. The contrast must be taken against this mix,
    // because the strip's own colour is not what the eye sees behind the text.
    const auto over = [&](float a, float b) { return band.a * a + (1.0f - band.a) * b; };
    const Color behind{over(band.r, ground.r), over(band.g, ground.g), over(band.b, ground.b), 1.0f};
    EXPECT_GE(contrastRatio(ink, behind), 4.5f);
}

}  // namespace
}  // namespace hl
