// The sound and colour toggles as a player uses them across launches, and the steering hint
// of a run's first match.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "match/GameController.h"
#include "match/PlayerController.h"
#include "frontend/UiLayout.h"
#include "platform/GameObject.h"
#include "platform/UIButton.h"
#include "platform/UIText.h"
#include "screens/Preferences.h"
#include "screens/SkinManager.h"
#include "screens/SteerHint.h"
#include "support/MatchFixture.h"

namespace hl {
namespace {

TEST(Preferences, TogglesChangeTheirLabelsAndAreKeptForTheNextLaunch) {
    // Declared outside the block so that the saved values outlive the first game, which is gone
    // before the second one is built.
    MemoryKeyValueStore kept;
    {
        MatchFixture f(3);
        EXPECT_EQ(f.h.soundButton->label, "Sound: on");
        EXPECT_EQ(f.h.paletteButton->label, "Palette: standard");
        f.h.soundButton->click();
        f.h.paletteButton->click();
        EXPECT_EQ(f.h.soundButton->label, "Sound: off");
        EXPECT_EQ(f.h.paletteButton->label, "Palette: colour-blind");
        EXPECT_TRUE(f.h.preferences->muted());
        // Two clicks need at least two saves. The exact number is left open, so further saves do
        // not break the test.
        EXPECT_GE(f.store.saveCount(), 2) << "each toggle is written at once";
        kept = f.store;
    }
    // The next launch: a new scene on what was saved.
    MemoryKeyValueStore store = kept;
    CaptureLog log;
    // The scene is given pointers to the log and the store, so both are declared before it and are
    // destroyed after it.
    Scene scene({&log, &store, 3});
    HuelandScene h = buildHuelandScene(scene, SceneOptions{128});
    scene.begin();
    EXPECT_TRUE(h.preferences->muted());
    EXPECT_EQ(h.preferences->palette(), PaletteKind::ColourBlind);
    EXPECT_EQ(h.soundButton->label, "Sound: off");
    const auto& safe = paletteColors(PaletteKind::ColourBlind);
    // The stored palette must reach the pawns at launch, not just the preference and its button.
    EXPECT_TRUE(h.player->playerColor == safe[static_cast<std::size_t>(h.skins->colorIndex())]);
    for (const PlayerController* bot : h.game->aiPlayerList)
        EXPECT_TRUE(std::find(safe.begin(), safe.end(), bot->playerColor) != safe.end());
}

// The volume keys step to the next tenth on the way, from any stored percent, within 0 to 100.
TEST(Preferences, AVolumeStepGoesToTheNextTenthOnTheWay) {
    // A value already on a tenth moves a full ten, 80 to 90. One in between stops at the nearest
    // tenth in that direction: 25 goes to 30 or 20, not to 35 or 15. At 0 and 100 a step outwards
    // changes nothing.
    const struct {
        const char* stored;
        int tenths;
        const char* after;
    } cases[] = {{"80", 1, "90"}, {"80", -1, "70"}, {"25", 1, "30"}, {"25", -1, "20"},
                 {"0", -1, "0"},  {"100", 1, "100"}, {"99", 1, "100"}, {"1", -1, "0"}};
    for (const auto& c : cases) {
        MatchFixture f(3);
        f.store.setString(Preferences::VOLUME_KEY, c.stored);
        // The fixture has already built its scene, so a value put in the store afterwards is
        // picked up only by reading the preferences again.
        f.h.preferences->awake();  // as a launch on that store reads it
        f.h.preferences->stepVolume(c.tenths);
        EXPECT_EQ(f.store.getString(Preferences::VOLUME_KEY), c.after) << c.stored << " by " << c.tenths;
    }
}

// Stepped down to nothing, the sound reads off, and the toggle brings it back where it is heard;
// muted at a volume, it comes back at that volume.
TEST(Preferences, TheToggleSaysWhetherTheSoundIsHeardAndMakesItHeard) {
    // Sound counts as on only when it is unmuted and the volume is above zero. Switching off
    // leaves the volume alone, so 10 stays 10. Switching on from zero sets 80 whichever way the
    // mute flag stood, while a muted 30 comes back as 30.
    const struct {
        const char* muted;
        const char* volume;
        const char* label;
        const char* volumeAfterToggle;
    } cases[] = {{"0", "10", "Sound: on", "10"}, {"0", "0", "Sound: off", "80"},
                 {"1", "0", "Sound: off", "80"}, {"1", "30", "Sound: off", "30"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.muted) + "/" + c.volume);
        MemoryKeyValueStore store;
        store.setString(Preferences::MUTED_KEY, c.muted);
        store.setString(Preferences::VOLUME_KEY, c.volume);
        CaptureLog log;
        Scene scene({&log, &store, 3});
        HuelandScene h = buildHuelandScene(scene, SceneOptions{128});
        scene.begin();
        EXPECT_EQ(h.soundButton->label, c.label);
        h.soundButton->click();
        EXPECT_EQ(store.getString(Preferences::VOLUME_KEY), c.volumeAfterToggle);
        // Whatever the starting state, one click must flip the label. A toggle that only cleared
        // the mute flag would still read off in the rows with volume 0.
        EXPECT_EQ(h.soundButton->label, std::string(c.label) == "Sound: on" ? "Sound: off" : "Sound: on");
    }
    // The volume keys say it as they go.
    MatchFixture f(3);
    // Starts one step above silence, so a single step down reaches zero and turns the label
    // without the mute toggle being touched.
    f.h.preferences->setVolume(0.1f, true);
    f.h.preferences->stepVolume(-1);
    EXPECT_EQ(f.h.soundButton->label, "Sound: off");
    f.h.preferences->stepVolume(1);
    EXPECT_EQ(f.h.soundButton->label, "Sound: on");
}

// A volume counts only as a whole number from 0 to 100, so 101, -1, 0.5 and 50x all fall back on
// 0.8, while a stored 0 is a real value and stays 0. Only the exact text 1 means muted, and
// palette names must match to the letter, with no capitals or trailing space.
TEST(Preferences, StoredValuesThatDoNotReadKeepTheDefaults) {
    const struct {
        const char* muted;
        const char* volume;
        const char* palette;
        bool wantMuted;
        float wantVolume;
        PaletteKind wantPalette;
    } cases[] = {
        {"1", "25", "colour-blind", true, 0.25f, PaletteKind::ColourBlind},
        {"0", "100", "default", false, 1.0f, PaletteKind::Default},
        {"0", "0", "default", false, 0.0f, PaletteKind::Default},
        {"yes", "101", "Colour-Blind", false, 0.8f, PaletteKind::Default},
        {"", "-1", "", false, 0.8f, PaletteKind::Default},
        {"true", "0.5", "colour-blind ", false, 0.8f, PaletteKind::Default},
        {"1 ", "50x", "deuteranopia", false, 0.8f, PaletteKind::Default},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.muted) + "/" + c.volume + "/" + c.palette);
        CaptureLog log;
        MemoryKeyValueStore store;
        store.setString(Preferences::MUTED_KEY, c.muted);
        store.setString(Preferences::VOLUME_KEY, c.volume);
        store.setString(Preferences::PALETTE_KEY, c.palette);
        Scene scene({&log, &store, 3});
        HuelandScene h = buildHuelandScene(scene, SceneOptions{128});
        scene.begin();
        EXPECT_EQ(h.preferences->muted(), c.wantMuted);
        EXPECT_FLOAT_EQ(h.preferences->volume(), c.wantVolume);
        EXPECT_EQ(h.preferences->palette(), c.wantPalette);
        // A palette name that cannot be read is still in the store after the launch, not
        // overwritten by the default used in its place.
        EXPECT_EQ(store.getString(Preferences::PALETTE_KEY), c.palette) << "reading changes nothing stored";
    }
}

TEST(Preferences, TheVolumeIsKeptInWholePercent) {
    MatchFixture f(3);
    // 45.6 percent is rounded to 46, where cutting off the decimals would store 45. The 7.0
    // further down is held to full volume before it is stored.
    f.h.preferences->setVolume(0.456f, true);
    EXPECT_EQ(f.store.getString(Preferences::VOLUME_KEY), "46");
    f.h.preferences->setVolume(7.0f, true);
    EXPECT_EQ(f.store.getString(Preferences::VOLUME_KEY), "100");
}

// The second argument decides whether the choice is saved. With false the label and the pawn's
// colour still change at once, but neither key appears in the store.
TEST(Preferences, AChoiceForThisRunOnlyLeavesTheStoreAlone) {
    MatchFixture f(3);
    f.h.preferences->setMuted(true, false);
    f.h.preferences->setPalette(PaletteKind::ColourBlind, false);
    EXPECT_FALSE(f.store.hasKey(Preferences::MUTED_KEY));
    EXPECT_FALSE(f.store.hasKey(Preferences::PALETTE_KEY));
    EXPECT_EQ(f.h.soundButton->label, "Sound: off");
    EXPECT_TRUE(f.h.player->playerColor ==
                paletteColors(PaletteKind::ColourBlind)[static_cast<std::size_t>(f.h.skins->colorIndex())]);
}

// ---------------------------------------------------------------------------------------------
// The steering hint

GameObject* hintBand(const MatchFixture& f) { return f.scene.find("Steer Hint"); }
// A missing band counts as not shown, so the checks that expect the hint to be visible are the
// ones that prove it exists.
bool hintShown(const MatchFixture& f) { return hintBand(f) && hintBand(f)->activeInHierarchy(); }

TEST(SteerHint, ShownInTheFirstMatchUntilTheFirstDragThenFadesAndStaysGone) {
    MatchFixture f(11);
    EXPECT_FALSE(hintShown(f)) << "not on the menu";
    f.startMatch();
    f.backend.runFor(2.0);
    EXPECT_TRUE(hintShown(f)) << "waiting for the player";
    const UIText* text = hintBand(f)->children().front()->getComponent<UIText>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Drag to steer");
    EXPECT_FLOAT_EQ(text->color.a, 1.0f);
    // Where the thumb goes: a press on the hint steers, it is not the UI's.
    UiLayout layout;
    layout.build(f.scene, 540, 960);
    const UiNode* band = layout.find(hintBand(f));
    ASSERT_NE(band, nullptr);
    // The layout finds nothing to press at the middle of the band, which leaves a touch there free
    // to steer.
    EXPECT_EQ(layout.hit(band->box.x + band->box.w / 2, band->box.y + band->box.h / 2), nullptr);
    // A press alone does not steer; a drag does, on the hint itself too.
    f.backend.pointerDown({270, 300});
    // A step between press and move puts them in separate frames, so the game sees a finger
    // already down that then travels 60 to the right.
    f.backend.step();
    f.backend.pointerMove({330, 300});
    f.backend.step();
    EXPECT_TRUE(f.h.player->isMoving);
    // Halfway through the fade the alpha should be near 0.5. The bounds of 0.3 and 0.7 leave room
    // for the frames already spent on the drag.
    f.backend.stepFor(SteerHint::FADE_SECONDS * 0.5f);
    EXPECT_TRUE(hintShown(f));
    EXPECT_LT(text->color.a, 0.7f);
    EXPECT_GT(text->color.a, 0.3f);
    // With the half already run this makes one and a half fade times, well past the end.
    f.backend.stepFor(SteerHint::FADE_SECONDS);
    EXPECT_FALSE(hintShown(f));
    f.backend.pointerUp();
    // The next match of the run starts without it.
    for (int i = 0; i < 60 * 60 && !f.resultsShown(); ++i) f.backend.step();
    // The loop above gives up after 3600 steps, so a match that never ends fails here instead of
    // hanging the test.
    ASSERT_TRUE(f.resultsShown());
    f.h.continueButton->click();
    f.startMatch();
    // The same wait as in the first match, when the hint was visible, so its absence now is not a
    // matter of looking too early.
    f.backend.runFor(2.0);
    EXPECT_FALSE(hintShown(f));
}

// The counterpart of the test above: no pointer event is sent during the whole first match, which
// shows that the drag retires the hint and not the end of a match.
TEST(SteerHint, AFirstMatchWithoutADragKeepsItForTheNext) {
    MatchFixture f(11);
    f.startMatch();
    for (int i = 0; i < 60 * 60 && !f.resultsShown(); ++i) f.backend.step();
    ASSERT_TRUE(f.resultsShown());
    f.h.continueButton->click();
    f.startMatch();
    f.backend.runFor(1.0);
    EXPECT_TRUE(hintShown(f));
}

}  // namespace
}  // namespace hl
