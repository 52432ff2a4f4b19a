// Every kind of frame a run of the game has, from matches played as the game plays them: the
// main menu, the frame Start is pressed in, the countdown, the frame the match starts in, ordinary
// frames of play, warning ticks, eliminations, pickups, the second-chance offer (the frame it
// comes up in and the frames it counts down), the rewarded ad, the frame the second chance is
// taken in, the frame the match ends in, the results and the frame Continue is pressed in. House
// ad networks fill every rewarded load, so the player is offered a second chance in every match
// and the autopilot takes it.
//
// A button press is counted with the frame after it, as the window handles a click at the start
// of the frame it arrives in. Each frame is timed alone; the counters give, per kind, the frames
// seen, the calls to the malloc family in all of them, and the median and largest time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "AllocCounter.h"
#include "WarningWatch.h"
#include "frontend/Autopilot.h"
#include "frontend/HuelandScene.h"
#include "frontend/HeadlessBackend.h"
#include "engine/HouseAdPlayer.h"
#include "engine/HousePrimaryAdNetwork.h"
#include "engine/HouseSecondaryAdNetwork.h"
#include "engine/MemoryKeyValueStore.h"
#include "match/GameController.h"
#include "match/MatchObserver.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/UIButton.h"
#include "platform/UIImage.h"
#include "platform/UIText.h"
#include "screens/LeaderBoardManager.h"
#include "screens/LeaderBoardRowInfo.h"
#include "screens/UIController.h"

namespace {

using hl::bench::allocationCount;

enum Kind {
    kMenu,
    kStartPressed,
    kCountdown,
    kMatchStart,
    kPlay,
    kWarning,
    kElimination,
    kPickup,
    kOfferShown,
    kOffer,
    kAd,
    kSecondChanceTaken,
    kMatchEnd,
    kResults,
    kContinuePressed,
    kKinds
};

constexpr std::array<const char*, kKinds> kNames = {
    "menu",   "start_pressed", "countdown",   "match_start",         "play",      "warning",   "elimination",
    "pickup", "offer_shown",   "offer",       "ad",                  "second_chance_taken", "match_end", "results",
    "continue_pressed"};

class NullLog final : public hl::Log {
public:
    void line(std::string_view) override {}
};

class Events final : public hl::MatchObserver {
public:
    void matchStarted() override { ++started; }
    void pawnEliminated(const hl::PlayerController&) override { ++eliminations; }
    void pickupCollected(const hl::PlayerController&, hl::BonusType) override { ++pickups; }
    void secondChanceOffered() override { ++offered; }
    void secondChanceTaken() override { ++taken; }
    void matchEnded(bool) override { ++ended; }
    int started = 0, eliminations = 0, pickups = 0, offered = 0, taken = 0, ended = 0;
};

hl::HouseAdTuning rewardedOnly() {
    hl::HouseAdTuning t;
    t.rewardedFill = 1.0f;
    t.interstitialFill = 0.0f;
    t.bannerFill = 0.0f;
    return t;
}

struct Run {
    NullLog log;
    hl::MemoryKeyValueStore store;
    hl::HouseAdTuning tuning = rewardedOnly();
    hl::HouseAdPlayer adPlayer{tuning.adSeconds};
    hl::HousePrimaryAdNetwork primary{adPlayer, tuning, 17u};
    hl::HouseSecondaryAdNetwork secondary{adPlayer, tuning, 29u};
    hl::Scene scene{services()};
    hl::HeadlessBackend backend{scene, 1.0f / 60.0f};
    hl::HuelandScene h = hl::buildHuelandScene(scene, hl::SceneOptions{1024});
    hl::Autopilot pilot{h, backend, &adPlayer};
    Events events;
    WarningWatch warning;
    int menuFrames = 0, resultFrames = 0, offerFrames = 0;
    // A person reads the offer for a moment before pressing, so the frames it counts down in
    // are measured too (the autopilot alone answers in the frame after it comes up).
    static constexpr int kOfferLookFrames = 30;

    hl::SceneServices services() {
        hl::SceneServices s{&log, &store, 5};
        s.primaryAds = &primary;
        s.secondaryAds = &secondary;
        return s;
    }

    Run() {
        adPlayer.attach(scene);
        h.game->observer = &events;
        scene.begin();
        warning.attach(*h.leaderBoard);
    }
    ~Run() { h.game->observer = nullptr; }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    static bool shown(const hl::GameObject* o) { return o && o->activeInHierarchy(); }

    // Plays one frame, the harness's presses before it included, and says what kind it was.
    Kind step(double& seconds, std::uint64_t& allocs) {
        const bool inMatch = h.game->gameState == hl::GameStates::IN_GAME;
        const bool onMenu = shown(h.ui->mainMenuPanel);
        const bool onResults = shown(h.ui->timeoutPanel);
        const bool offerUp = shown(h.ui->secondPanel) && !shown(adPlayer.adPanel());
        offerFrames = offerUp ? offerFrames + 1 : 0;
        warning.remember();
        const Events before = events;
        const std::uint64_t a0 = allocationCount();
        const auto t0 = std::chrono::steady_clock::now();
        bool pressedStart = false, pressedContinue = false;
        if (inMatch) {
            pilot.steer();
        } else {
            pilot.release();
            if (onMenu && ++menuFrames > 30) {
                menuFrames = 0;
                h.startButton->click();
                pressedStart = true;
            } else if (onResults && ++resultFrames > 60) {
                resultFrames = 0;
                h.continueButton->click();
                pressedContinue = true;
            } else if (!offerUp || offerFrames > kOfferLookFrames) {
                pilot.answerOffer();
            }
        }
        backend.step();
        const auto t1 = std::chrono::steady_clock::now();
        allocs = allocationCount() - a0;
        seconds = std::chrono::duration<double>(t1 - t0).count();
        if (pressedStart) return kStartPressed;
        if (pressedContinue) return kContinuePressed;
        if (events.taken != before.taken) return kSecondChanceTaken;
        if (events.offered != before.offered) return kOfferShown;
        if (events.ended != before.ended) return kMatchEnd;
        if (events.started != before.started) return kMatchStart;
        if (events.eliminations != before.eliminations) return kElimination;
        if (events.pickups != before.pickups) return kPickup;
        if (inMatch && warning.rewritten()) return kWarning;
        if (shown(adPlayer.adPanel())) return kAd;
        if (shown(h.ui->secondPanel)) return kOffer;
        if (h.game->gameState == hl::GameStates::IN_GAME) return kPlay;
        if (shown(h.ui->timeoutPanel)) return kResults;
        if (shown(h.ui->mainMenuPanel)) return kMenu;
        return kCountdown;
    }
};

// One iteration is one match from the menu to the menu again; the counters are over every
// frame of every match played.
void BM_EveryFrameKind(benchmark::State& state) {
    Run run;
    std::array<std::vector<double>, kKinds> times;
    std::array<std::uint64_t, kKinds> allocs{};
    for (auto& t : times) t.reserve(1 << 16);
    // The first match, from the menu to its end, counted apart: what a run does once (the first
    // text of each label, the first routine of each size) shows there.
    std::uint64_t firstMatchAllocs = 0;
    for (int guard = 0; guard < 200000 && run.events.ended == 0; ++guard) {
        double s;
        std::uint64_t a;
        run.step(s, a);
        firstMatchAllocs += a;
    }
    for (auto _ : state) {
        double total = 0.0;
        for (int guard = 0; guard < 200000; ++guard) {
            double s = 0.0;
            std::uint64_t a = 0;
            const Kind k = run.step(s, a);
            total += s;
            times[k].push_back(s);
            allocs[k] += a;
            if (k == kContinuePressed) break;
        }
        state.SetIterationTime(total);
    }
    state.counters["first_match_allocs"] = static_cast<double>(firstMatchAllocs);
    for (int k = 0; k < kKinds; ++k) {
        std::vector<double>& t = times[static_cast<std::size_t>(k)];
        const std::string name = kNames[static_cast<std::size_t>(k)];
        state.counters[name + "_frames"] = static_cast<double>(t.size());
        state.counters[name + "_allocs"] = static_cast<double>(allocs[static_cast<std::size_t>(k)]);
        if (t.empty()) continue;
        std::sort(t.begin(), t.end());
        state.counters[name + "_median_us"] = t[t.size() / 2] * 1e6;
        state.counters[name + "_max_us"] = t.back() * 1e6;
    }
}

}  // namespace

BENCHMARK(BM_EveryFrameKind)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
