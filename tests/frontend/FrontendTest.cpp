// The shared front end as a host drives it, headless: what a test driver reads of the screen,
// which press is the UI's when two fingers are down, the frame clock's two rules, and the
// watch mode's spelling of a match and its colours.
#include "frontend/Frontend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/HouseAdPlayer.h"
#include "engine/MemoryKeyValueStore.h"
#include "frontend/FrameClock.h"
#include "frontend/WatchedMatch.h"
#include "match/PlayerController.h"
#include "platform/GameObject.h"
#include "platform/UIButton.h"
#include "platform/UIImage.h"
#include "platform/UIText.h"
#include "screens/LeaderBoardManager.h"
#include "screens/LeaderBoardRowInfo.h"
#include "screens/Preferences.h"
#include "screens/SkinManager.h"
#include "screens/UIController.h"
#include "services/AdvertisementManager.h"
#include "support/CaptureLog.h"

namespace hl {
namespace {

using Source = PointerState::Source;

// The game in a 540 x 960 view at two pixels per point, with no service clients.
struct Host {
    Host() : game(setup()) {
        ViewInfo view;
        view.windowWidth = 540;
        view.windowHeight = 960;
        view.drawableWidth = 1080;
        view.drawableHeight = 1920;
        game.setView(view);
    }
    FrontendSetup setup() {
        FrontendSetup s;
        s.log = &log;
        s.store = &store;
        s.seed = 4;
        s.clock = FrameClock::fixed();
        return s;
    }
    // One frame, laid out as a host's draw would.
    nlohmann::json frame() {
        game.frame(0.0);
        game.layOut();
        return nlohmann::json::parse(game.screenJson());
    }
    // Frames until every shown button takes presses (a new screen's buttons settle first, as
    // a player reads it before aiming); the screen then.
    nlohmann::json settled() {
        nlohmann::json screen = frame();
        const auto ready = [&] {
            for (const auto& c : screen["controls"])
                if (!c["ready"].get<bool>()) return false;
            return true;
        };
        for (int i = 0; i < 60 && !ready(); ++i) screen = frame();
        return screen;
    }
    // Frames until `done` holds, two minutes of game time at most; whether it does.
    template <class Done>
    bool until(Done done) {
        for (int i = 0; i < 60 * 120 && !done(); ++i) frame();
        return done();
    }
    // The middle of a shown object, in view points with y down, as a finger would find it.
    bool centre(const GameObject* object, float& x, float& y) {
        const ViewInfo& view = game.view();
        const float scale = static_cast<float>(view.drawableWidth) / static_cast<float>(view.windowWidth);
        const UiNode* node = game.layout().find(object);
        if (!node) return false;
        x = (node->box.x + node->box.w / 2) / scale;
        y = static_cast<float>(view.windowHeight) - (node->box.y + node->box.h / 2) / scale;
        return true;
    }
    static const nlohmann::json* control(const nlohmann::json& screen, const std::string& name) {
        for (const auto& c : screen["controls"])
            if (c["name"] == name) return &c;
        return nullptr;
    }
    CaptureLog log;
    MemoryKeyValueStore store;
    Frontend game;
};

TEST(FrontendTest, TheScreenReportNamesEachControlWhereAPressFindsIt) {
    Host h;
    h.game.begin(false);
    nlohmann::json screen = h.settled();
    EXPECT_TRUE(screen["menu"]);
    EXPECT_FALSE(screen["inMatch"]);
    EXPECT_TRUE(screen["editing"].is_null());
    for (const char* name : {"Name Field", "Previous Colour", "Next Colour", "Start", "Privacy Policy"})
        EXPECT_NE(Host::control(screen, name), nullptr) << name << " is not reported";
    EXPECT_EQ(Host::control(screen, "Continue"), nullptr) << "the results' button is not on the menu";

    // A press in the middle of the reported rectangle (view points, y down) is that control's.
    const nlohmann::json field = *Host::control(screen, "Name Field");
    const float x = field["x"].get<float>() + field["w"].get<float>() / 2;
    const float y = field["y"].get<float>() + field["h"].get<float>() / 2;
    EXPECT_TRUE(h.game.input().pointerDown(Source::Mouse, 0, x, y));
    h.game.input().pointerUp(Source::Mouse, 0, x, y);
    screen = h.frame();
    EXPECT_EQ(screen["editing"], "Name Field");
    EXPECT_FALSE(h.game.escapeQuits()) << "Escape ends the edit first";

    const nlohmann::json start = *Host::control(screen, "Start");
    const float sx = start["x"].get<float>() + start["w"].get<float>() / 2;
    const float sy = start["y"].get<float>() + start["h"].get<float>() / 2;
    h.game.input().pointerDown(Source::Touch, 1, sx, sy);
    h.game.input().pointerUp(Source::Touch, 1, sx, sy);
    screen = h.frame();
    EXPECT_FALSE(screen["menu"]);
    EXPECT_TRUE(screen["controls"].empty()) << "the countdown shows no controls";
}

TEST(FrontendTest, WhileAFingerHoldsAButtonASecondFingerSteers) {
    Host h;
    h.game.begin(false);
    const nlohmann::json screen = h.settled();
    const nlohmann::json start = *Host::control(screen, "Start");
    const float sx = start["x"].get<float>() + start["w"].get<float>() / 2;
    const float sy = start["y"].get<float>() + start["h"].get<float>() / 2;
    InputRouter& in = h.game.input();
    EXPECT_TRUE(in.pointerDown(Source::Touch, 1, sx, sy)) << "the first finger is the button's";
    EXPECT_FALSE(in.pointerDown(Source::Touch, 2, 270, 100)) << "the second steers";
    EXPECT_TRUE(in.pointerMove(Source::Touch, 1, sx + 1, sy)) << "the button's finger keeps its moves";
    EXPECT_FALSE(in.pointerMove(Source::Touch, 2, 300, 120));
    const Pointer p = h.game.input().pointer().sample();
    EXPECT_TRUE(p.pressed);
    EXPECT_FLOAT_EQ(p.position.x, 270.0f) << "the press frame reports where finger 2 went down";
    EXPECT_FLOAT_EQ(p.position.y, 860.0f);
    EXPECT_TRUE(in.pointerUp(Source::Touch, 1, sx + 1, sy));
    EXPECT_FALSE(h.frame()["menu"]) << "released over Start: it clicked";
    EXPECT_FALSE(in.pointerUp(Source::Touch, 2, 300, 120));
}

// The host lost the player (focus, a hidden page) while a press held a button, and that press's
// own up may never come. Before, the UI kept it: every new finger steered, and a mouse press on
// the arena released over the old button clicked it.
TEST(FrontendTest, APressOnAButtonLetsGoWhenTheHostLetsGoOfEverything) {
    const struct {
        Source source;
        long first, second;
    } cases[] = {{Source::Touch, 1, 2}, {Source::Mouse, 0, 0}};
    for (const auto& c : cases) {
        Host h;
        h.game.begin(false);
        const nlohmann::json screen = h.settled();
        const auto middle = [&](const char* name, float& x, float& y) {
            const nlohmann::json control = *Host::control(screen, name);
            x = control["x"].get<float>() + control["w"].get<float>() / 2;
            y = control["y"].get<float>() + control["h"].get<float>() / 2;
        };
        float nx = 0, ny = 0, sx = 0, sy = 0;
        middle("Next Colour", nx, ny);
        middle("Start", sx, sy);
        InputRouter& in = h.game.input();
        const int colour = h.game.handles().skins->colorIndex();
        ASSERT_TRUE(in.pointerDown(c.source, c.first, nx, ny));
        in.releaseAll();
        h.frame();
        // A press on the bare arena let go over the old button presses nothing.
        EXPECT_FALSE(in.pointerDown(c.source, c.second, 270, 480));
        in.pointerUp(c.source, c.second, nx, ny);
        h.frame();
        EXPECT_EQ(h.game.handles().skins->colorIndex(), colour) << "the old press clicked Next Colour";
        EXPECT_TRUE(in.pointerDown(c.source, c.second, sx, sy)) << "a new press on Start is the button's";
        in.pointerUp(c.source, c.second, sx, sy);
        EXPECT_FALSE(h.frame()["menu"]) << "Start clicked";
    }
}

// The marks over the arena only show: a drag begun on the warning line or on the player's
// "YOU" tag steers, upright and sideways. Before, their opaque bands took the press, and the
// pawn went on where it was going for most of every match.
TEST(FrontendTest, ADragBegunOnTheWarningLineOrTheYouTagSteers) {
    for (const bool sideways : {false, true}) {
        SCOPED_TRACE(sideways ? "sideways" : "upright");
        Host h;
        if (sideways) {
            ViewInfo view;
            view.windowWidth = 960;
            view.windowHeight = 540;
            view.drawableWidth = 1920;
            view.drawableHeight = 1080;
            h.game.setView(view);
        }
        h.game.begin(true);
        const LeaderBoardManager& board = *h.game.handles().leaderBoard;
        const LeaderBoardRowInfo* warned = nullptr;
        for (int i = 0; i < 60 * 15 && !warned; ++i) {
            h.frame();
            for (const LeaderBoardRowInfo* row : board.leaderBoardRowInfoList)
                if (row->eliminationImage->gameObject().activeInHierarchy()) warned = row;
        }
        ASSERT_NE(warned, nullptr) << "no warning within 15 s";
        const GameObject* you = nullptr;
        for (const LeaderBoardRowInfo* row : board.leaderBoardRowInfoList)
            if (row->playerMark->activeInHierarchy()) you = row->playerMark->children().front();
        ASSERT_NE(you, nullptr);

        const PlayerController& me = *h.game.handles().player;
        InputRouter& in = h.game.input();
        int finger = 1;
        const GameObject* strip = warned->playerEliminationText->gameObject().parent();
        for (const GameObject* mark : {strip, you}) {
            SCOPED_TRACE(mark->name());
            float x = 0, y = 0;
            ASSERT_TRUE(h.centre(mark, x, y));
            EXPECT_FALSE(in.pointerDown(Source::Touch, finger, x, y)) << "the mark took the press";
            h.frame();
            for (const float down : {40.0f, 80.0f}) {
                in.pointerMove(Source::Touch, finger, x, y + down);
                h.frame();
            }
            EXPECT_NEAR(me.direction.x, 0.0f, 1e-4f);
            EXPECT_NEAR(me.direction.z, -1.0f, 1e-4f) << "a drag down the screen heads to -z";
            in.pointerUp(Source::Touch, finger++, x, y + 80.0f);
            h.frame();
        }
    }
}

// A new screen's buttons take no press for a moment. Before, the second tap of a double tap on
// the results' Continue pressed the menu's Start that took its place (upright they overlap),
// and the countdown began before the player had seen the menu; a steering tap as the offer
// covered the arena answered it.
TEST(FrontendTest, ATapOnAScreenJustShownPressesNothingUntilItSettles) {
    Host h;
    h.game.begin(true);
    const UIController& ui = *h.game.handles().ui;
    const HouseAdPlayer& player = h.game.services()->adPlayer();
    auto tap = [&](const nlohmann::json& screen, const std::string& name) {
        const nlohmann::json* c = Host::control(screen, name);
        ASSERT_NE(c, nullptr) << name;
        const float x = (*c)["x"].get<float>() + (*c)["w"].get<float>() / 2;
        const float y = (*c)["y"].get<float>() + (*c)["h"].get<float>() / 2;
        h.game.input().pointerDown(Source::Touch, 1, x, y);
        h.game.input().pointerUp(Source::Touch, 1, x, y);
    };

    ASSERT_TRUE(h.until([&] { return ui.secondPanel->activeInHierarchy(); }));
    nlohmann::json screen = h.frame();
    EXPECT_FALSE(Host::control(screen, "Watch")->at("ready").get<bool>());
    tap(screen, "Watch");
    h.frame();
    EXPECT_FALSE(player.isPlaying()) << "a tap as the offer appeared watches nothing";
    EXPECT_TRUE(ui.secondPanel->activeInHierarchy());
    tap(h.settled(), "Decline");
    h.frame();
    ASSERT_TRUE(h.until([&] { return ui.timeoutPanel->activeInHierarchy() && !player.isPlaying(); }));

    screen = h.settled();
    tap(screen, "Continue");
    tap(screen, "Continue");  // the second tap of a double tap, before the next frame
    screen = h.frame();
    EXPECT_TRUE(screen["menu"]);
    EXPECT_FALSE(ui.beforeStartPanel->activeInHierarchy()) << "no countdown";
    tap(h.settled(), "Start");
    EXPECT_FALSE(h.frame()["menu"]) << "once settled, Start starts";
}

// A finger put down on the countdown, or a steering key held through it, steers once the
// match begins, from where it went down. Before, the match never saw that press, and the pawn
// drove from an old anchor (the screen's corner in the first match): a drag to the left went
// up and to the right.
TEST(FrontendTest, ASteerBegunOnTheCountdownDrivesTheWayItPoints) {
    for (const bool keys : {false, true}) {
        SCOPED_TRACE(keys ? "the Left key held" : "a finger dragged left");
        Host h;
        h.game.begin(true);
        InputRouter& in = h.game.input();
        for (int i = 0; i < 60; ++i) h.frame();  // a second into the countdown
        ASSERT_FALSE(h.game.report().inMatch);
        if (keys) {
            in.steeringKey(PointerState::Key::Left, true);
        } else {
            in.pointerDown(Source::Touch, 1, 270, 380);
            h.frame();
            in.pointerMove(Source::Touch, 1, 170, 380);
        }
        ASSERT_TRUE(h.until([&] { return h.game.report().inMatch; }));
        const Vec3 start = h.game.report().player;
        for (int i = 0; i < 30; ++i) h.frame();
        const Vec3 end = h.game.report().player;
        EXPECT_LT(end.x - start.x, -1.0f) << "half a second at 3 units a second, leftward";
        EXPECT_NEAR(end.z, start.z, 0.01f);
    }
}

// Enter and Space press what a press on the screen would: under a full-screen ad, nothing.
// Before, Enter under the results' ad went on to the menu and a match began under the ad,
// and Enter under the offer's ad asked for a second ad.
TEST(FrontendTest, EnterPressesNothingUnderAFullScreenAd) {
    for (const bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "the offer taken" : "the offer declined, the results' ad");
        Host h;
        h.game.begin(true);
        const UIController& ui = *h.game.handles().ui;
        const AdvertisementManager& ads = *h.game.handles().ads;
        const HouseAdPlayer& player = h.game.services()->adPlayer();
        // The idle player is the first out.
        ASSERT_TRUE(h.until([&] { return ui.secondPanel->activeInHierarchy(); }));
        h.settled();
        if (watch)
            EXPECT_TRUE(h.game.input().command(InputRouter::Command::PressMain)) << "Enter on the offer is Watch";
        else
            h.game.handles().declineButton->click();
        h.frame();
        ASSERT_TRUE(player.isPlaying());
        const int shown = ads.shownAdCount;
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(h.game.input().command(InputRouter::Command::PressMain));
            h.frame();
        }
        EXPECT_EQ(ads.shownAdCount, shown);
        EXPECT_EQ(ui.timeoutPanel->activeInHierarchy(), !watch) << "the screen under the ad stays";
        EXPECT_FALSE(h.game.report().menuShown);
        ASSERT_TRUE(h.until([&] { return !player.isPlaying(); }));
        h.frame();
        if (watch) {
            EXPECT_TRUE(h.game.report().inMatch) << "revived";
        } else {
            EXPECT_FALSE(h.game.input().command(InputRouter::Command::PressMain)) << "Continue comes into view";
            h.settled();
            EXPECT_TRUE(h.game.input().command(InputRouter::Command::PressMain)) << "the ad gone, Enter is Continue";
            EXPECT_TRUE(h.frame()["menu"]);
        }
    }
}

// An offer halted by an ad closed early waits for the player's answer; Escape is the keyboard's
// "No thanks". Before, no key reached it, and a keyboard player could only watch a whole ad.
TEST(FrontendTest, EscapeAnswersAHaltedOfferNoThanks) {
    Host h;
    h.game.begin(true);
    const UIController& ui = *h.game.handles().ui;
    const HouseAdPlayer& player = h.game.services()->adPlayer();
    ASSERT_TRUE(h.until([&] { return ui.secondPanel->activeInHierarchy(); }));
    h.settled();
    EXPECT_FALSE(h.game.escapeQuits());
    ASSERT_TRUE(h.game.input().command(InputRouter::Command::PressMain));
    h.frame();
    ASSERT_TRUE(player.isPlaying());
    EXPECT_FALSE(h.game.input().command(InputRouter::Command::PressCancel)) << "nothing under the ad";
    player.closeButton()->click();
    ASSERT_TRUE(h.until([&] { return !player.isPlaying(); }));
    for (int i = 0; i < 60; ++i) h.frame();
    ASSERT_TRUE(ui.secondPanel->activeInHierarchy()) << "halted, waiting";
    EXPECT_TRUE(h.game.input().command(InputRouter::Command::PressCancel));
    h.frame();
    EXPECT_FALSE(ui.secondPanel->activeInHierarchy());
    EXPECT_TRUE(ui.timeoutPanel->activeInHierarchy()) << "the results";
}

// A phone keyboard shortens the page under the name field. Before, a small phone's page then
// came out wider than high and the menu jumped to its sideways layout while the name was
// typed. A turn of the phone, which changes the width, still turns the screens.
TEST(FrontendTest, TypingTheNameKeepsTheMenusShapeUntilThePhoneIsTurned) {
    Host h;
    auto view = [&](int w, int hgt) {
        ViewInfo v;
        v.windowWidth = w;
        v.windowHeight = hgt;
        v.drawableWidth = 2 * w;
        v.drawableHeight = 2 * hgt;
        h.game.setView(v);
        // Upright the name field spans the card across the screen; sideways the card is on
        // the right.
        const nlohmann::json screen = h.frame();
        const nlohmann::json* f = Host::control(screen, "Name Field");
        return f && (*f)["x"].get<float>() > 0.4f * static_cast<float>(w);
    };
    h.game.begin(false);
    EXPECT_FALSE(view(320, 568));
    const nlohmann::json menu = h.frame();
    const nlohmann::json field = *Host::control(menu, "Name Field");
    const float x = field["x"].get<float>() + field["w"].get<float>() / 2;
    const float y = field["y"].get<float>() + field["h"].get<float>() / 2;
    h.game.input().pointerDown(Source::Touch, 1, x, y);
    h.game.input().pointerUp(Source::Touch, 1, x, y);
    ASSERT_EQ(h.frame()["editing"], "Name Field");
    EXPECT_FALSE(view(320, 300)) << "the keyboard is up: still upright";
    EXPECT_EQ(h.frame()["editing"], "Name Field");
    EXPECT_TRUE(view(568, 200)) << "turned with the keyboard up";
    EXPECT_TRUE(view(568, 320)) << "the keyboard gone";
    h.game.ui().editKey(UiInput::EditKey::Enter);
    EXPECT_FALSE(view(320, 568));
    EXPECT_TRUE(view(320, 300)) << "not typing, the shape is the page's";
}

TEST(FrontendTest, TheFrameClockTakesTheWallsStepsOrAFixedOne) {
    FrameClock wall = FrameClock::wall();
    FrameClock fixed = FrameClock::fixed(0.02f);
    const double nows[] = {100.0, 100.5, 103.5, 103.51};
    // The first has nothing before it; half a second and three seconds are one capped step.
    const float wallSteps[] = {1.0f / 60.0f, FrameClock::kMaxStep, FrameClock::kMaxStep, 0.01f};
    for (int i = 0; i < 4; ++i) {
        const FrameInput w = wall.next(nows[i]);
        EXPECT_NEAR(w.deltaTime, wallSteps[i], 1e-5) << "frame " << i << ": wall time, capped";
        EXPECT_EQ(w.realDeltaTime, w.deltaTime);
        const FrameInput f = fixed.next(nows[i]);
        EXPECT_EQ(f.deltaTime, 0.02f);
        EXPECT_EQ(f.realDeltaTime, 0.02f);
    }
}

TEST(FrontendTest, AWatchedMatchIsSpelledSeedColonMatch) {
    struct Case {
        const char* text;
        bool ok;
        std::uint64_t seed;
        int match;
    };
    const Case cases[] = {
        {"5", true, 5, 1},
        {"5:3", true, 5, 3},
        {"0:1", true, 0, 1},
        {"18446744073709551615:2", true, 18446744073709551615ull, 2},
        {"5:0", false, 0, 0},
        {"5:", false, 0, 0},
        {":3", false, 0, 0},
        {"-5", false, 0, 0},
        {"+5", false, 0, 0},
        {"5:3:1", false, 0, 0},
        {"5:+3", false, 0, 0},
        {"five", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<WatchRequest> request = parseWatchRequest(c.text);
        ASSERT_EQ(request.has_value(), c.ok) << '"' << c.text << '"';
        if (!request) continue;
        EXPECT_EQ(request->runSeed, c.seed) << c.text;
        EXPECT_EQ(request->match, c.match) << c.text;
    }
}

// Match 1 of seed 5, watched, on a small canvas.
FrontendSetup watching(CaptureLog& log, MemoryKeyValueStore& store) {
    FrontendSetup setup;
    setup.log = &log;
    setup.store = &store;
    setup.scene.canvasSize = 256;
    setup.watch = WatchRequest{5, 1};
    return setup;
}

// --palette, or the palette the player chose on the menu, recolours a watched match too; the
// match itself, and so its table, stays the same. Before, the stored choice was not taken.
TEST(FrontendTest, AWatchedMatchWearsThePlayersPalette) {
    std::string tables[4];
    const struct {
        PaletteKind kind;      // what the watch must wear
        const char* stored;    // chosen on the menu; nullptr: none
        bool commandLine;      // `kind` given as --palette too
    } cases[] = {{PaletteKind::Default, nullptr, false},
                 {PaletteKind::ColourBlind, nullptr, true},
                 {PaletteKind::ColourBlind, "colour-blind", false},
                 {PaletteKind::Default, "colour-blind", true}};
    for (int k = 0; k < 4; ++k) {
        const PaletteKind kind = cases[k].kind;
        SCOPED_TRACE(std::string(paletteName(kind)) + (cases[k].stored ? ", stored " : "") +
                     (cases[k].stored ? cases[k].stored : "") + (cases[k].commandLine ? ", on the command line" : ""));
        CaptureLog log;
        MemoryKeyValueStore store;
        FrontendSetup setup = watching(log, store);
        if (cases[k].stored) store.setString(Preferences::PALETTE_KEY, cases[k].stored);
        if (cases[k].commandLine) setup.palette = kind;
        Frontend game(std::move(setup));
        game.begin(false);
        const HuelandScene& h = game.handles();
        const std::vector<Color>& colours = paletteColors(kind);
        EXPECT_EQ(h.skins->colorList, colours);
        const Color mine = h.player->getPlayerColor();
        EXPECT_NE(std::find(colours.begin(), colours.end(), mine), colours.end());
        for (int i = 0; i < 60 * 600 && !game.watchResults(); ++i) game.frame(0.0);
        ASSERT_NE(game.watchResults(), nullptr);
        tables[k] = *game.watchResults();
    }
    for (int k = 1; k < 4; ++k) EXPECT_EQ(tables[0], tables[k]);
}

// A watched match is the autopilot's, but the viewer may silence it: M and the volume keys
// reach it (for the watch only) while Enter, Escape, presses and steering keys reach nothing.
// Before, the hosts dropped every key, so the sound could not be turned off.
TEST(FrontendTest, AWatchedMatchTakesTheSoundKeysAndNothingElse) {
    CaptureLog log;
    MemoryKeyValueStore store;
    Frontend game(watching(log, store));
    ViewInfo view;
    view.windowWidth = view.drawableWidth = 540;
    view.windowHeight = view.drawableHeight = 960;
    game.setView(view);
    game.begin(false);
    for (int i = 0; i < 60 * 4; ++i) game.frame(0.0);
    InputRouter& in = game.input();
    EXPECT_TRUE(in.command(InputRouter::Command::SoundQuieter));
    EXPECT_TRUE(in.command(InputRouter::Command::ToggleSound));
    game.frame(0.0);
    EXPECT_TRUE(game.sound().muted());
    EXPECT_FALSE(in.pointerDown(Source::Mouse, 0, 270, 700));
    in.pointerUp(Source::Mouse, 0, 270, 700);
    EXPECT_FALSE(in.steeringKey(PointerState::Key::Left, true));
    EXPECT_FALSE(in.pointer().sample().held) << "the viewer's press steers nothing";
    for (int i = 0; i < 60 * 120 && !game.watchResults(); ++i) game.frame(0.0);
    ASSERT_NE(game.watchResults(), nullptr);
    game.layOut();
    const std::string results = game.screenJson();
    EXPECT_FALSE(in.command(InputRouter::Command::PressMain)) << "Enter pressed the watched results' button";
    EXPECT_FALSE(in.command(InputRouter::Command::PressCancel));
    game.frame(0.0);
    game.layOut();
    EXPECT_EQ(game.screenJson(), results);
}

// Before, a watched match was silent: the watch took the game's events and passed none on.
// It sounds as the player set it: muted by --mute or by the saved choice.
TEST(FrontendTest, AWatchedMatchSoundsAsAPlayedOneAndMuteSilencesIt) {
    const struct {
        const char* name;
        bool mute;
        const char* saved;  // the stored "soundMuted"; nullptr: none
    } cases[] = {{"sound on", false, nullptr}, {"--mute", true, nullptr}, {"muted on the menu", false, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool mute = c.mute || c.saved;
        CaptureLog log;
        MemoryKeyValueStore store;
        if (c.saved) store.setString("soundMuted", c.saved);
        FrontendSetup setup = watching(log, store);
        setup.mute = c.mute;
        Frontend game(std::move(setup));
        game.begin(false);
        for (int i = 0; i < 60 * 6; ++i) game.frame(0.0);  // the countdown and a few seconds
        const int frames = game.sound().sampleRate() / 10;
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        game.sound().mix(out.data(), frames);
        float loudest = 0.0f;
        for (std::size_t i = out.size() / 2; i < out.size(); ++i) loudest = std::max(loudest, std::abs(out[i]));
        if (mute)
            EXPECT_EQ(loudest, 0.0f);
        else
            EXPECT_GT(loudest, 0.01f) << "the match's music plays";
    }
}

}  // namespace
}  // namespace hl
