#pragma once
// Match k of a simulator run, played where a person can watch it: the same scene the simulator
// builds for it (seeded by matchSeed, an in-memory store, an empty remote-values client, no ads
// and no other services, the point as decimal separator), the simulator's frame step and its
// autopilot, so its results table is the one `hueland simulate --seed S --matches k` prints for
// match k, byte for byte. The simulator and a watching host share these rules.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/MemoryAnalyticsClient.h"
#include "engine/MemoryKeyValueStore.h"
#include "frontend/AutopilotSkill.h"
#include "frontend/HeadlessBackend.h"
#include "frontend/HuelandScene.h"
#include "match/MatchObserver.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace hl {

class Autopilot;

// The scene seed of match k (from 1) of a run seeded `runSeed`; the run's seed itself for k = 1.
std::uint64_t matchSeed(std::uint64_t runSeed, int match);
// The results table as the screen shows it, the player's row marked, ending in a newline.
std::string resultsTable(const HuelandScene& h, int match, bool won, double seconds);

// "SEED" or "SEED:K" (K from 1, default 1); none for anything else.
struct WatchRequest {
    std::uint64_t runSeed = 1;
    int match = 1;
    int fps = 60;  // the simulator's default step, 1/60 s
};
std::optional<WatchRequest> parseWatchRequest(const std::string& text);

class WatchedMatch : private MatchObserver {
public:
    // `log` is borrowed. The scene is built at once; call begin() before the first frame.
    // The options' palette only recolours: the match and its table are the same in any.
    // `player`, if given, is the player's own store: its sound choices are taken over (read
    // only), so a watched match sounds as the player set it.
    WatchedMatch(const WatchRequest& request, Log& log, const SceneOptions& options,
                 const KeyValueStore* player = nullptr);
    ~WatchedMatch() override;
    WatchedMatch(const WatchedMatch&) = delete;
    WatchedMatch& operator=(const WatchedMatch&) = delete;

    Scene& scene() { return *scene_; }
    HuelandScene& handles() { return h_; }
    // Wakes the scene and presses Start, as the simulator does.
    void begin();
    // One frame on the simulator's clock, the autopilot deciding before it as in the simulator.
    void frame();
    // The results table once the match has ended, else null.
    const std::string* results() const { return ended_ ? &table_ : nullptr; }
    // Told every event of the match after the watch has noted it (the game's sound).
    void setListener(MatchObserver* listener) { listener_ = listener; }

private:
    void matchStarted() override;
    void pawnEliminated(const PlayerController& victim) override;
    void pickupCollected(const PlayerController& pawn, BonusType kind) override;
    void eliminationWarning(const PlayerController& pawn, int secondsLeft) override;
    void secondChanceOffered() override;
    void secondChanceTaken() override;
    void matchEnded(bool isWinner) override;
    void noteResults();

    MatchObserver* listener_ = nullptr;

    WatchRequest request_;
    MemoryKeyValueStore store_;
    MemoryAnalyticsClient analytics_;
    std::unique_ptr<Scene> scene_;
    HuelandScene h_;
    std::unique_ptr<HeadlessBackend> backend_;
    std::unique_ptr<Autopilot> pilot_;
    double matchStart_ = 0.0;
    bool ended_ = false;
    bool won_ = false;
    double endTime_ = 0.0;
    std::string table_;
};

}  // namespace hl
