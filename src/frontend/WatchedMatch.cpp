/*
 * Plays one seeded match by itself and keeps its results table. The constructor builds the scene
 * on its own store and analytics client, attaches an autopilot and registers the object as the
 * game's observer. After begin(), frame() lets the autopilot act and then steps the backend, while
 * the observer methods note start, end and outcome before passing events to the listener. Once
 * ended_ is set, noteResults() reads the labels into table_, which results() hands out.
 */
#include "frontend/WatchedMatch.h"

#include <charconv>
#include <cstdio>

#include "frontend/Autopilot.h"
#include "match/GameController.h"
#include "match/GameStates.h"
#include "match/PlayerController.h"
#include "platform/UIButton.h"
#include "platform/UIText.h"
#include "screens/LeaderBoardManager.h"
#include "screens/Preferences.h"
#include "screens/UIController.h"

namespace hl {

std::uint64_t matchSeed(std::uint64_t runSeed, int match) {
    // The first match plays with the run's own seed, so a one-match run replays as it always did.
    if (match == 1) return runSeed;
    // splitmix64 of the pair for the others: neighbouring seeds and matches give unrelated scenes.
    std::uint64_t z = runSeed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(match) * 0xD1B54A32D192ED03ull;
    // The products above and below wrap modulo 2^64, which the mixing relies on, so the type must
    // stay unsigned. Another constant or shift would change the scene of every match after the
    // first.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::string resultsTable(const HuelandScene& h, int match, bool won, double seconds) {
    std::string out;
    char line[192];
    std::snprintf(line, sizeof line, "Match %d: %s after %.1f s\n", match, won ? "won" : "lost", seconds);
    out += line;
    const auto& ranked = h.leaderBoard->allPlayerList;
    for (int r = 1; r <= 7; ++r) {
        const UIText* name = h.ui->nameLabel(r);
        const UIText* score = h.ui->scoreLabel(r);
        // Ranks count from 1 and the list from 0, so row 3 looks at ranked[2]. The size test comes
        // first because seven rows are printed even when fewer pawns are listed.
        const bool mine = r <= static_cast<int>(ranked.size()) && ranked[static_cast<std::size_t>(r - 1)] == h.player;
        std::snprintf(line, sizeof line, "  %d. %-24s %7s%s\n", r, name ? name->text.c_str() : "",
                      score ? score->text.c_str() : "", mine ? "  <- you" : "");
        out += line;
    }
    return out;
}

std::optional<WatchRequest> parseWatchRequest(const std::string& text) {
    // The number must fill the whole piece: "12x" stops at the x and fails, and a value too large
    // for the type fails through ec.
    auto whole = [](std::string_view s, auto& out) {
        if (s.empty() || s[0] == '+' || s[0] == '-') return false;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && end == s.data() + s.size();
    };
    WatchRequest request;
    const std::string_view all(text);
    const std::size_t colon = all.find(':');
    // Without a colon, substr takes the full text. So "7" keeps match 1, "7:3" asks for match 3,
    // and "7:" fails on its empty second part.
    if (!whole(all.substr(0, colon), request.runSeed)) return std::nullopt;
    if (colon != std::string_view::npos && (!whole(all.substr(colon + 1), request.match) || request.match < 1))
        return std::nullopt;
    return request;
}

WatchedMatch::WatchedMatch(const WatchRequest& request, Log& log, const SceneOptions& options,
                           const KeyValueStore* player)
    : request_(request), analytics_(MemoryAnalyticsClient::Values{}) {
    // Copied before the scene is built on this store; a key the player's store lacks stays absent
    // here too.
    if (player)
        for (const char* key : {Preferences::MUTED_KEY, Preferences::VOLUME_KEY, Preferences::PALETTE_KEY})
            if (player->hasKey(key)) store_.setString(key, player->getString(key));
    SceneServices services{&log, &store_, matchSeed(request.runSeed, request.match)};
    services.analytics = &analytics_;
    scene_ = std::make_unique<Scene>(services);
    h_ = buildHuelandScene(*scene_, options);
    backend_ = std::make_unique<HeadlessBackend>(*scene_, 1.0f / static_cast<float>(request.fps));
    pilot_ = std::make_unique<Autopilot>(h_, *backend_);
    // Derived from the scene's seed, so it is the same for the same request.
    pilot_->setSkill(AutopilotSkill::Greedy, services.seed ^ 0xA5A5A5A55A5A5A5Aull);
    h_.game->observer = this;
}

WatchedMatch::~WatchedMatch() {
    // Runs before the members are destroyed, so tearing down the scene cannot call back into this
    // observer.
    if (h_.game) h_.game->observer = nullptr;
}

void WatchedMatch::begin() {
    scene_->begin();
    h_.startButton->click();
}

void WatchedMatch::frame() {
    // The simulator's loop: before each frame, steer in a match, else let go and answer the
    // offer (re-deciding after each press, with no frame between).
    while (!ended_) {
        if (h_.game->gameState == GameStates::IN_GAME) {
            pilot_->steer();
            break;
        }
        pilot_->release();
        if (!pilot_->answerOffer()) break;
    }
    // Catches a match that ended while an offer was being answered, before the step can change the
    // labels; the call after the step catches one that ended inside it.
    noteResults();
    backend_->step();
    noteResults();
}

void WatchedMatch::noteResults() {
    // Read when the simulator reads them: as soon as the match has ended, before another frame.
    if (!ended_ || !table_.empty()) return;
    pilot_->release();
    table_ = resultsTable(h_, request_.match, won_, endTime_);
}

void WatchedMatch::matchStarted() {
    matchStart_ = scene_->time().time;
    ended_ = false;
    if (listener_) listener_->matchStarted();
}

void WatchedMatch::pawnEliminated(const PlayerController& victim) {
    if (listener_) listener_->pawnEliminated(victim);
}

void WatchedMatch::pickupCollected(const PlayerController& pawn, BonusType kind) {
    if (listener_) listener_->pickupCollected(pawn, kind);
}

void WatchedMatch::eliminationWarning(const PlayerController& pawn, int secondsLeft) {
    if (listener_) listener_->eliminationWarning(pawn, secondsLeft);
}

void WatchedMatch::secondChanceOffered() {
    if (listener_) listener_->secondChanceOffered();
}

void WatchedMatch::secondChanceTaken() {
    if (listener_) listener_->secondChanceTaken();
}

void WatchedMatch::matchEnded(bool isWinner) {
    ended_ = true;
    won_ = isWinner;
    endTime_ = scene_->time().time - matchStart_;
    if (listener_) listener_->matchEnded(isWinner);
}

}  // namespace hl
