// Cost of one in-match frame of the whole game scene: seven pawns painting the 1024 x 1024
// ground, the grid, the leaderboard's once-a-second refresh, the pickups' bobbing. Measured
// mid-match (after the countdown and ten seconds of play), with the elimination steps made so
// long that nobody is eliminated and the match never ends while it is timed.
#include <benchmark/benchmark.h>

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
#include "engine/MemoryKeyValueStore.h"
#include "engine/StampKernels.h"
#include "match/Bonus.h"
#include "match/BonusManager.h"
#include "match/ChildBrusher.h"
#include "match/GameController.h"
#include "match/MatchObserver.h"
#include "match/PlayerController.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/UIButton.h"
#include "platform/UIImage.h"
#include "platform/UIText.h"
#include "screens/LeaderBoardManager.h"
#include "screens/LeaderBoardRowInfo.h"
#include "services/ConfigManager.h"

namespace {

using hl::bench::allocationCount;

constexpr float kFrameTime = 1.0f / 60.0f;
// The speed-up speed, the fastest any pawn moves.
constexpr float kFastestSpeed = 4.5f;
// Frames between two harness visits in the no-splash run; the pickups are kept out of reach
// for that long.
constexpr int kWindow = 16;
// Where a moved pickup may go: as far from every pawn as the game places new ones.
constexpr float kClearance = 3.0f;

class NullLog final : public hl::Log {
public:
    void line(std::string_view) override {}
};

class PickupCount final : public hl::MatchObserver {
public:
    void pickupCollected(const hl::PlayerController&, hl::BonusType) override { ++count; }
    std::int64_t count = 0;
};

// The game's scene in a running match, the player's pawn driven by the simulator's autopilot.
struct RunningMatch {
    NullLog log;
    hl::MemoryKeyValueStore store;
    hl::Scene scene{{&log, &store, 1}};
    hl::HeadlessBackend backend{scene, kFrameTime};
    hl::HuelandScene h = hl::buildHuelandScene(scene, hl::SceneOptions{1024});
    hl::Autopilot pilot{h, backend};
    PickupCount pickups;
    std::vector<hl::PlayerController*> pawns;
    std::uint32_t rng = 2024u;

    // allEffects: once the match is under way every pawn collects one pickup of each kind and
    // then keeps all three effects for good, as if it had just taken them.
    explicit RunningMatch(bool allEffects) {
        h.game->observer = &pickups;
        scene.begin();
        // After wake-up, which puts the defaults back. The longest step the clock counts:
        // 216,000 frames, more than one run of a benchmark plays (see kMatchFrames).
        hl::ConfigManager::FIRST_ONE_KILL_SECONDS = hl::ConfigManager::KILL_SECONDS_MAX;
        hl::ConfigManager::REAMINING_KILL_SECONDS = hl::ConfigManager::KILL_SECONDS_MAX;
        h.startButton->click();
        for (int guard = 0; guard < 10000 && h.game->gameState != hl::GameStates::IN_GAME; ++guard) backend.step();
        pawns = h.game->aiPlayerList;
        pawns.push_back(h.player);
        // Ten seconds of play without pickups: trails on the ground, and the frame the
        // pointer goes down behind us.
        play(600);
        if (allEffects) {
            for (int guard = 0; guard < 1000 && !everyPawnHasAllEffects(); ++guard) {
                for (hl::PlayerController* p : pawns) {
                    const hl::BonusType kind = missingEffect(*p);
                    if (kind == kNone) continue;
                    hl::Bonus* b = pickupOfKind(kind);
                    b->gameObject().setPosition(p->gameObject().position());
                    pilot.steer();
                    keepPickupsAway(1, b);
                    backend.step();
                }
            }
            for (hl::PlayerController* p : pawns) {
                p->bonus_speed_timer = 1e9f;
                p->bonus_scale_timer = 1e9f;
                p->bonus_triple_timer = 1e9f;
            }
            play(120);
        }
        pickups.count = 0;
    }
    ~RunningMatch() { h.game->observer = nullptr; }
    RunningMatch(const RunningMatch&) = delete;
    RunningMatch& operator=(const RunningMatch&) = delete;

    // The state the benchmark meant to time still holds: match on, nobody out, and with
    // allEffects every pawn still under all three effects.
    bool asIntended(bool allEffects) const {
        if (h.game->gameState != hl::GameStates::IN_GAME) return false;
        for (const hl::PlayerController* p : pawns)
            if (p->isPlayerKilled()) return false;
        return !allEffects || everyPawnHasAllEffects();
    }

    void play(int frames) {
        for (int f = 0; f < frames; ++f) {
            if (f % kWindow == 0) {
                pilot.steer();
                keepPickupsAway(kWindow, nullptr);
            }
            backend.step();
        }
    }

    static constexpr auto kNone = static_cast<hl::BonusType>(-1);
    static hl::BonusType missingEffect(const hl::PlayerController& p) {
        if (!(p.bonus_speed_timer > 0.0f)) return hl::BonusType::SPEED_UP;
        if (!(p.bonus_scale_timer > 0.0f)) return hl::BonusType::SCALE_UP;
        if (!(p.bonus_triple_timer > 0.0f) || !p.c1 || !p.c1->gameObject().activeSelf()) return hl::BonusType::TRIPLE_UP;
        return kNone;
    }
    bool everyPawnHasAllEffects() const {
        for (const hl::PlayerController* p : pawns)
            if (missingEffect(*p) != kNone) return false;
        return true;
    }
    hl::Bonus* pickupOfKind(hl::BonusType kind) const {
        for (hl::Bonus* b : h.bonuses->bonusList)
            if (b->bonusType == kind) return b;
        return h.bonuses->bonusList.front();
    }

    float nextUnit() {
        rng = rng * 1664525u + 1013904223u;
        return static_cast<float>(rng >> 8) / static_cast<float>(1u << 24);
    }

    float nearestPawn(hl::Vec3 pos) const {
        float best = 1e9f;
        for (const hl::PlayerController* p : pawns) {
            const float d = hl::Vec3::distance(p->gameObject().position(), pos);
            if (d < best) best = d;
        }
        return best;
    }

    // A spot on the ground clear of every pawn, or the clearest of the candidates tried.
    hl::Vec3 clearSpot(float y) {
        const hl::GameController& g = *h.game;
        hl::Vec3 best{};
        float bestDistance = -1.0f;
        for (int i = 0; i < 64; ++i) {
            const hl::Vec3 c{g.minX + nextUnit() * (g.maxX - g.minX), y, g.minZ + nextUnit() * (g.maxZ - g.minZ)};
            const float d = nearestPawn(c);
            if (d > bestDistance) {
                best = c;
                bestDistance = d;
            }
            if (d >= kClearance) break;
        }
        return best;
    }

    // Moves each pickup (but `spare`) that some pawn could reach within `frames` frames to a
    // clear spot. Pickups stay on the ground and bots still head for them; they just never
    // get collected.
    void keepPickupsAway(int frames, const hl::Bonus* spare) {
        const float danger = hl::BonusManager::REACH + kFastestSpeed * kFrameTime * static_cast<float>(frames) + 0.1f;
        for (hl::Bonus* b : h.bonuses->bonusList) {
            if (b == spare) continue;
            hl::GameObject& o = b->gameObject();
            if (nearestPawn(o.position()) <= danger) o.setPosition(clearSpot(o.position().y));
        }
    }
};

hl::TexelRect noStamp(const hl::stamp::Job&) { return {}; }

// A frame in which nothing is collected: the pawns steer, move, stamp and claim grid cells.
// no_effects: every pawn at its base (one 0.01 stamp each, side brushes hidden).
// all_effects: every pawn under all three effects (one 0.02 stamp and two 0.008 side stamps
// each, speed-up), the costliest frame without a splash.
// no_effects_stamps_skipped: no_effects with the stamp's inner loop replaced by one that
// writes nothing, so what is left is the frame's work besides painting texels: the floor
// that no faster stamp can take the frame below. The ground is not painted while it runs.
void BM_MatchFrame(benchmark::State& state, bool allEffects, bool skipStamps) {
    RunningMatch m(allEffects);
    if (skipStamps) hl::stamp::setActiveKernel(&noStamp);
    std::uint64_t allocs = 0;
    std::uint64_t mark = allocationCount();
    std::int64_t frame = 0;
    for (auto _ : state) {
        if (frame % kWindow == 0) {
            state.PauseTiming();
            allocs += allocationCount() - mark;
            m.pilot.steer();
            m.keepPickupsAway(kWindow, nullptr);
            mark = allocationCount();
            state.ResumeTiming();
        }
        m.backend.step();
        ++frame;
    }
    allocs += allocationCount() - mark;
    hl::stamp::setActiveKernel(nullptr);
    if (m.pickups.count != 0) state.SkipWithError("a pickup was collected during the timed frames");
    if (!m.asIntended(allEffects)) state.SkipWithError("the match ended, a pawn was eliminated or lost an effect");
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocs) / frames);
    state.counters["pickups_per_frame"] = benchmark::Counter(static_cast<double>(m.pickups.count) / frames);
    state.SetItemsProcessed(state.iterations());
}

// A frame in which one pawn, a different one each frame, collects a pickup: the 0.1 splash
// stamp and the 11 x 10 block of claims, the pickup destroyed and a new one made.
// no_effects: the last taker's effects are undone before the next frame, so each timed frame
// is a no_effects frame plus exactly one splash. all_effects: every pawn keeps all three
// effects (a pickup every frame refreshes them anyway): the busiest frame the game can have.
void BM_MatchFrameWithSplash(benchmark::State& state, bool allEffects) {
    RunningMatch m(allEffects);
    std::uint64_t allocs = 0;
    std::uint64_t mark = allocationCount();
    std::size_t next = 0;
    hl::PlayerController* lastTaker = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        allocs += allocationCount() - mark;
        // The match's own reset of a pawn's effects (brush, size, speed, side brushes).
        if (!allEffects && lastTaker) lastTaker->gameOver();
        m.pilot.steer();
        hl::PlayerController& taker = *m.pawns[next++ % m.pawns.size()];
        lastTaker = &taker;
        hl::Bonus* b = m.h.bonuses->bonusList.front();
        b->gameObject().setPosition(taker.gameObject().position());
        m.keepPickupsAway(1, b);
        mark = allocationCount();
        state.ResumeTiming();
        m.backend.step();
    }
    allocs += allocationCount() - mark;
    if (!m.asIntended(allEffects)) state.SkipWithError("the match ended, a pawn was eliminated or lost an effect");
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocs) / frames);
    state.counters["pickups_per_frame"] = benchmark::Counter(static_cast<double>(m.pickups.count) / frames);
    state.SetItemsProcessed(state.iterations());
}

// What happened in one frame of a match left to run as the game plays it.
enum class FrameKind { Other, Warning, Elimination, MatchEnd, Pickup };

class ClockEvents final : public hl::MatchObserver {
public:
    void pawnEliminated(const hl::PlayerController&) override { ++eliminations; }
    void pickupCollected(const hl::PlayerController&, hl::BonusType) override { ++pickups; }
    void matchEnded(bool) override { ended = true; }
    int eliminations = 0;
    int pickups = 0;
    bool ended = false;
};

// Matches played one after another with the default tuning, the player's pawn on the
// autopilot: every tick of the elimination clock, every elimination and match end happens as in
// the game. Each frame is timed alone and sorted afterwards by what it did.
struct NaturalMatches {
    NullLog log;
    hl::MemoryKeyValueStore store;
    hl::Scene scene{{&log, &store, 1}};
    hl::HeadlessBackend backend{scene, kFrameTime};
    hl::HuelandScene h = hl::buildHuelandScene(scene, hl::SceneOptions{1024});
    hl::Autopilot pilot{h, backend};
    ClockEvents events;
    WarningWatch warning;
    // Every frame played in a match, timed or not: a check that no kind of frame was missed.
    std::uint64_t matchFrames = 0;
    std::uint64_t matchFrameAllocs = 0;

    NaturalMatches() {
        h.game->observer = &events;
        scene.begin();
        warning.attach(*h.leaderBoard);
        h.startButton->click();
    }
    ~NaturalMatches() { h.game->observer = nullptr; }
    NaturalMatches(const NaturalMatches&) = delete;
    NaturalMatches& operator=(const NaturalMatches&) = delete;

    // Runs one frame, timed, and says what it was; `allocs` gets its operator new calls.
    FrameKind step(double& seconds, std::uint64_t& allocs) {
        if (events.ended) {  // results shown: continue, then start the next match
            events.ended = false;
            h.continueButton->click();
            backend.step();
            h.startButton->click();
        }
        const bool inMatch = h.game->gameState == hl::GameStates::IN_GAME;
        if (inMatch)
            pilot.steer();
        else
            pilot.release();
        warning.remember();
        const int eliminations = events.eliminations;
        const int pickups = events.pickups;
        const std::uint64_t before = allocationCount();
        const auto t0 = std::chrono::steady_clock::now();
        backend.step();
        const auto t1 = std::chrono::steady_clock::now();
        allocs = allocationCount() - before;
        seconds = std::chrono::duration<double>(t1 - t0).count();
        if (!inMatch) return FrameKind::Other;
        ++matchFrames;
        matchFrameAllocs += allocs;
        if (events.pickups != pickups) return FrameKind::Pickup;
        if (events.ended) return FrameKind::MatchEnd;
        if (events.eliminations != eliminations) return FrameKind::Elimination;
        if (warning.rewritten()) return FrameKind::Warning;
        return FrameKind::Other;
    }
};

// One frame of a given kind per iteration, from matches that run as the game plays them with
// the default tuning (10 s first step, then 5 s): the frames between are played untimed.
// warning: a tick of the elimination clock that re-sorts the board and rewrites the warning
// line (no elimination, no pickup). elimination: a tick that eliminates a bot and the match
// goes on. match_end: the frame a match ends in (the player out, or the last bot), which
// fills the results table. pickup: a frame in which a pawn collects a pickup the way the game
// lays them out (no elimination). allocs_any_match_frame counts every in-match frame played,
// the untimed ones included.
void BM_NaturalFrame(benchmark::State& state, FrameKind wanted) {
    NaturalMatches m;
    std::uint64_t allocs = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        double seconds = 0.0;
        std::uint64_t a = 0;
        for (int guard = 0; guard < 100000; ++guard) {
            ++frames;
            if (m.step(seconds, a) == wanted) break;
        }
        allocs += a;
        state.SetIterationTime(seconds);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocs) / n);
    state.counters["frames_played"] = benchmark::Counter(static_cast<double>(frames) / n);
    state.counters["allocs_any_match_frame"] =
        benchmark::Counter(static_cast<double>(m.matchFrameAllocs) / static_cast<double>(m.matchFrames));
    state.SetItemsProcessed(state.iterations());
}

// What one PauseTiming/ResumeTiming pair adds to a timed iteration, for reading the two above.
void BM_PauseResumeCost(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        state.ResumeTiming();
    }
}

}  // namespace

// A fixed count: left to itself the library may choose more frames than the elimination
// clock's longest count (216,000), and the match would end while it is timed.
constexpr int kMatchFrames = 150000;
BENCHMARK_CAPTURE(BM_MatchFrame, no_effects, false, false)->Unit(benchmark::kMicrosecond)->Iterations(kMatchFrames);
BENCHMARK_CAPTURE(BM_MatchFrame, all_effects, true, false)->Unit(benchmark::kMicrosecond)->Iterations(kMatchFrames);
BENCHMARK_CAPTURE(BM_MatchFrame, no_effects_stamps_skipped, false, true)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kMatchFrames);
BENCHMARK_CAPTURE(BM_MatchFrameWithSplash, no_effects, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MatchFrameWithSplash, all_effects, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NaturalFrame, warning, FrameKind::Warning)
    ->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(400);
BENCHMARK_CAPTURE(BM_NaturalFrame, elimination, FrameKind::Elimination)
    ->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);
BENCHMARK_CAPTURE(BM_NaturalFrame, match_end, FrameKind::MatchEnd)
    ->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(60);
BENCHMARK_CAPTURE(BM_NaturalFrame, pickup, FrameKind::Pickup)
    ->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(400);
BENCHMARK(BM_PauseResumeCost);
