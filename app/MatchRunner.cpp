/*
 * Plays one match without a display and condenses it into a MatchRecord that can travel between
 * processes as bytes. playMatch builds a fresh scene with its own services, seeds it from the run
 * seed and the match number, attaches an observer and an autopilot, then steps frames until the
 * observer hears the match end or something breaks it off. The observer gathers times, placing and
 * event lines during play, and the results are copied out while the scene still exists. Writer and
 * Reader carry the record over a pipe and depend on both sides naming the fields in the same
 * order.
 */
#include "MatchRunner.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

#include "CellAudit.h"
#include "Interrupt.h"
#include "frontend/Autopilot.h"
#include "frontend/FrontendServices.h"
#include "frontend/WatchedMatch.h"
#include "frontend/HuelandScene.h"
#include "frontend/HeadlessBackend.h"
#include "engine/HouseAdPlayer.h"
#include "engine/HousePrimaryAdNetwork.h"
#include "engine/HouseSecondaryAdNetwork.h"
#include "engine/MemoryAnalyticsClient.h"
#include "engine/MemoryKeyValueStore.h"
#include "match/ColorMap.h"
#include "match/GameController.h"
#include "match/MatchObserver.h"
#include "match/PlayerController.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/PaintCanvas.h"
#include "platform/UIButton.h"
#include "platform/UIText.h"
#include "screens/LeaderBoardManager.h"
#include "screens/UIController.h"
#include "services/AdvertisementManager.h"
#include "services/ConfigManager.h"

namespace hl {

namespace {

// Keeps ConfigManager's lines, which show what the run was tuned with and why a remote value
// was refused; the ad scheduler's would repeat every match.
class TuningLog : public Log {
public:
    // A null `out` drops every line, which is how a match without remote values keeps its log
    // empty.
    explicit TuningLog(std::string* out) : out_(out) {}
    void line(std::string_view text) override {
        if (!out_) return;
        // The labels are matched as prefixes. A line shorter than a label yields a shorter
        // substring, so it simply does not match.
        for (std::string_view label :
             {"remote value ", "FIRST_ONE_KILL_SECONDS  (", "REAMINING_KILL_SECONDS  (", "AD2AD_TIME  ("})
            if (text.substr(0, label.size()) == label) {
                out_->append(text).push_back('\n');
                return;
            }
    }

private:
    std::string* out_;
};

const char* kindName(BonusType kind) {
    switch (kind) {
        case BonusType::SPEED_UP: return "SPEED_UP";
        case BonusType::SCALE_UP: return "SCALE_UP";
        case BonusType::TRIPLE_UP: return "TRIPLE_UP";
    }
    return "?";
}

// To the nearest millisecond, so the event lines stay short: 12.34567 becomes 12.346.
double rounded(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

nlohmann::json pawnJson(const PlayerController& p) {
    return {{"id", p.playerId},
            {"name", p.playerName},
            {"score", p.score},
            {"percent", static_cast<double>(p.getCompletePercentage())},
            {"alive", !p.isPlayerKilled()}};
}

// Writes the event lines and notes what the record needs.
class EventRecorder : public MatchObserver {
public:
    // `out` may be null. The fields below are still filled in then, because playMatch reads them
    // whether or not events were asked for.
    EventRecorder(Scene& scene, HuelandScene& h, std::ostream* out, int match)
        : scene_(scene), h_(h), out_(out), match_(match) {}

    double matchStart = 0.0;
    bool ended = false;
    bool won = false;
    double endTime = 0.0;
    double lastOut = 0.0;  // since the match start, at the player's last elimination
    // Stays 0 until the player is first eliminated.
    int placing = 0;
    bool offered = false;
    bool taken = false;

    void matchStarted() override {
        matchStart = scene_.time().time;
        ended = false;
        // Event times are seconds since this match started; game_time is the scene's clock.
        emit({{"event", "match_start"},
              {"match", match_},
              {"time", 0.0},
              {"game_time", rounded(matchStart)},
              {"player", h_.player->playerName}});
    }
    // The player's placing is one more than the number of pawns still alive, so with three others
    // left it is 4. This relies on the victim being marked killed before the call, or it would be
    // counted twice. After a second chance, a later elimination overwrites both the time and the
    // placing.
    void pawnEliminated(const PlayerController& victim) override {
        if (&victim == h_.player) {
            lastOut = scene_.time().time - matchStart;
            placing = 1;  // itself, now out
            for (const PlayerController* p : h_.leaderBoard->allPlayerList)
                if (!p->isPlayerKilled()) ++placing;
        }
        // emit() would drop the line anyway; leaving here saves building a ranking for nothing.
        if (!out_) return;
        nlohmann::json ranking = nlohmann::json::array();
        for (const PlayerController* p : h_.leaderBoard->allPlayerList) ranking.push_back(pawnJson(*p));
        emit({{"event", "elimination"},
              {"match", match_},
              {"time", now()},
              {"victim", {{"id", victim.playerId}, {"name", victim.playerName}}},
              {"ranking", ranking}});
    }
    void pickupCollected(const PlayerController& pawn, BonusType kind) override {
        if (!out_) return;
        emit({{"event", "pickup"}, {"match", match_}, {"time", now()}, {"pawn", pawn.playerId}, {"kind", kindName(kind)}});
    }
    void secondChanceOffered() override {
        offered = true;
        emit({{"event", "second_chance_offered"}, {"match", match_}, {"time", now()}});
    }
    void secondChanceTaken() override {
        taken = true;
        emit({{"event", "second_chance_taken"}, {"match", match_}, {"time", now()}});
    }
    // Setting `ended` is what stops playMatch's loop. Ranks are simply positions in allPlayerList,
    // counted from 1, so they are only as right as that list's order at this moment.
    void matchEnded(bool isWinner) override {
        ended = true;
        won = isWinner;
        endTime = scene_.time().time - matchStart;
        if (!out_) return;
        nlohmann::json results = nlohmann::json::array();
        int rank = 0;
        for (const PlayerController* p : h_.leaderBoard->allPlayerList) {
            nlohmann::json row = pawnJson(*p);
            row["rank"] = ++rank;
            results.push_back(row);
        }
        emit({{"event", "match_end"}, {"match", match_}, {"time", now()}, {"winner", isWinner}, {"results", results}});
    }

private:
    double now() const { return rounded(scene_.time().time - matchStart); }
    // One compact object per line. The replace handler turns invalid UTF-8, in a name for
    // instance, into a replacement character, where the default handler would throw and end the
    // match.
    void emit(const nlohmann::json& j) {
        if (out_) *out_ << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
    Scene& scene_;
    HuelandScene& h_;
    std::ostream* out_;
    int match_;
};

// The byte layout of a record: fixed-size fields as their bytes, strings and pixel lists with
// their length in front. Both ends are the same build on the same machine.
class Writer {
public:
    // Copies the object's own bytes, so T must be trivially copyable and hold no pointers: an
    // address means nothing in another process.
    template <class T>
    void raw(const T& v) {
        const char* p = reinterpret_cast<const char*>(&v);
        bytes.append(p, sizeof v);
    }
    // The length takes eight bytes, so "abc" occupies eleven. With it in front, the text may
    // contain zero bytes, as pixel data does.
    void text(const std::string& s) {
        raw(static_cast<std::uint64_t>(s.size()));
        bytes.append(s);
    }
    std::string bytes;
};

// Reads what Writer wrote, checking each length before it copies. It keeps a reference, so the
// string must outlive it.
class Reader {
public:
    explicit Reader(const std::string& b) : b_(b) {}
    template <class T>
    bool raw(T& v) {
        // at_ never passes the end, so this subtraction cannot wrap, whereas adding a corrupt
        // length to at_ could.
        if (b_.size() - at_ < sizeof v) return false;
        std::memcpy(&v, b_.data() + at_, sizeof v);
        at_ += sizeof v;
        return true;
    }
    bool text(std::string& s) {
        std::uint64_t n = 0;
        if (!raw(n) || b_.size() - at_ < n) return false;
        s.assign(b_, at_, static_cast<std::size_t>(n));
        at_ += static_cast<std::size_t>(n);
        return true;
    }
    // False while bytes are left over, which lets fromBytes reject a record longer than its
    // fields.
    bool done() const { return at_ == b_.size(); }

private:
    const std::string& b_;
    std::size_t at_ = 0;
};

}  // namespace

// The field order here is the format: a field added, removed or moved must change in fromBytes
// too.
std::string MatchRecord::toBytes() const {
    Writer w;
    w.raw(match);
    w.text(problem);
    w.raw(won);
    w.raw(placing);
    w.raw(seconds);
    w.raw(survival);
    w.raw(secondChanceOffered);
    w.raw(secondChanceTaken);
    w.text(table);
    w.text(events);
    w.text(log);
    w.raw(groundWidth);
    w.raw(groundHeight);
    std::string pixels(reinterpret_cast<const char*>(ground.data()), ground.size() * sizeof(std::uint32_t));
    w.text(pixels);
    // A member of a local is not moved implicitly on return; without the move the whole buffer,
    // pixels included, would be copied.
    return std::move(w.bytes);
}

// Stops at the first field that does not fit. On false, `r` may be partly filled and must not be
// used.
bool MatchRecord::fromBytes(const std::string& bytes, MatchRecord& r) {
    Reader in(bytes);
    std::string pixels;
    if (!(in.raw(r.match) && in.text(r.problem) && in.raw(r.won) && in.raw(r.placing) && in.raw(r.seconds) &&
          in.raw(r.survival) && in.raw(r.secondChanceOffered) && in.raw(r.secondChanceTaken) && in.text(r.table) &&
          in.text(r.events) && in.text(r.log) && in.raw(r.groundWidth) && in.raw(r.groundHeight) && in.text(pixels) &&
          in.done()))
        return false;
    // A pixel is four bytes, so a list of 10 bytes, say, is refused rather than cut to two pixels.
    if (pixels.size() % sizeof(std::uint32_t) != 0) return false;
    r.ground.resize(pixels.size() / sizeof(std::uint32_t));
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (!pixels.empty()) std::memcpy(r.ground.data(), pixels.data(), pixels.size());
    return true;
}

MatchRecord playMatch(const MatchSetup& s, std::uint64_t runSeed, int match) {
    MatchRecord record;
    record.match = match;
    std::ostringstream events;
    TuningLog log(s.remote ? &record.log : nullptr);
    // New for each match, so nothing saved in one match carries into the next.
    MemoryKeyValueStore store;
    MemoryAnalyticsClient::Values values = s.remoteValues;
    // The command line wins over the remote values, which ConfigManager applies in the first
    // frame, but only over a set the game would apply: one missing key keeps every default,
    // and a step given here must not make a partial answer whole.
    const auto has = [&values](std::string_view key) { return values.count(std::string(key)) != 0; };
    const bool wholeSet =
        has(ConfigManager::FIRST_KILL_KEY) && has(ConfigManager::OTHERS_KILL_KEY) && has(ConfigManager::AD2AD_KEY);
    if (s.remote && wholeSet && s.firstKill) values[std::string(ConfigManager::FIRST_KILL_KEY)] = std::to_string(*s.firstKill);
    if (s.remote && wholeSet && s.othersKill)
        values[std::string(ConfigManager::OTHERS_KILL_KEY)] = std::to_string(*s.othersKill);
    MemoryAnalyticsClient analytics(std::move(values));
    // The setup plays no part in the seed: the same match number under two setups starts from the
    // same seed.
    const std::uint64_t seed = matchSeed(runSeed, match);
    SceneServices services{&log, &store, seed};
    services.analytics = &analytics;
    // Their own generators, seeded from the match's seed: the scene's draws stay as they were.
    HouseAdTuning adTuning;
    adTuning.rewardedFill = s.rewardedFill.value_or(0.0f);
    adTuning.interstitialFill = 0.0f;
    adTuning.bannerFill = 0.0f;
    HouseAdPlayer adPlayer(adTuning.adSeconds);
    HousePrimaryAdNetwork primaryAds(adPlayer, adTuning, FrontendServices::primaryAdSeed(seed));
    HouseSecondaryAdNetwork secondaryAds(adPlayer, adTuning, FrontendServices::secondaryAdSeed(seed));
    // Tests whether a fill was given, not its value: a fill of 0 still installs both networks.
    if (s.rewardedFill) {
        services.primaryAds = &primaryAds;
        services.secondaryAds = &secondaryAds;
    }
    // Declared after the log, store, analytics and ad networks, so it is destroyed before them and
    // their pointers stay valid throughout its life.
    Scene scene(services);
    SceneOptions sceneOptions;
    sceneOptions.canvasSize = s.canvasSize;
    HuelandScene h = buildHuelandScene(scene, sceneOptions);
    if (s.rewardedFill) adPlayer.attach(scene);
    HeadlessBackend backend(scene, 1.0f / static_cast<float>(s.fps));
    EventRecorder recorder(scene, h, s.events ? &events : nullptr, match);
    h.game->observer = &recorder;
    Autopilot pilot(h, backend, s.rewardedFill ? &adPlayer : nullptr);
    // Derived from the match's seed, so the pilot's choices repeat with the match.
    pilot.setSkill(s.skill, seed ^ 0xA5A5A5A55A5A5A5Aull);
    scene.begin();
    // Tuning comes after wake-up, which puts the defaults in place.
    if (s.firstKill) ConfigManager::FIRST_ONE_KILL_SECONDS = *s.firstKill;
    // A whole remote set, once applied, replaces these two assignments, which is why the same
    // steps were also written into `values` above.
    if (s.othersKill) ConfigManager::REAMINING_KILL_SECONDS = *s.othersKill;

    // Generous: every step at its longest, twice over, plus the countdown. Asked anew each frame,
    // since remote values arrive only once frames run.
    auto matchLimit = [] {
        const double stepMax =
            std::clamp(std::max({ConfigManager::FIRST_ONE_KILL_SECONDS, ConfigManager::REAMINING_KILL_SECONDS, 1}), 1,
                       ConfigManager::KILL_SECONDS_MAX);
        // With a longest step of 20 s this gives 2 * 7 * 21 + 10 = 304 s. Steps of zero or less
        // count as 1, giving 38 s.
        return 2.0 * 7.0 * (stepMax + 1.0) + 10.0;
    };
    // Lives as long as the match, since each check compares the grid with the shadow left by the
    // previous one.
    CellAudit audit;
    h.startButton->click();
    while (!recorder.ended) {
        // A match may last hours of game time; Ctrl-C must not wait for its end.
        if (Interrupt::requested()) {
            record.problem = "interrupted";
            break;
        }
        // Compared with the scene's clock, not the time since the match began, so a match that
        // never starts is stopped as well.
        if (scene.time().time > matchLimit()) {
            char why[96];
            std::snprintf(why, sizeof why, "did not end within %g s", matchLimit());
            record.problem = why;
            break;
        }
        if (h.game->gameState == GameStates::IN_GAME) {
            pilot.steer();
        } else {
            pilot.release();
            // A press may change the game's state at once, so the end, the stop flag and the state
            // are looked at again before another frame runs.
            if (pilot.answerOffer()) continue;
        }
        backend.step();
        std::string problem;
        // Must follow every step: the check also takes the grid's list of written columns, leaving
        // it ready for the next frame.
        if (!audit.check(h, problem)) {
            record.problem = "frame " + std::to_string(scene.time().frameCount) + ": " + problem;
            break;
        }
    }
    pilot.release();
    // The recorder is destroyed before the scene, so the game must not keep its address during
    // teardown.
    h.game->observer = nullptr;
    record.won = recorder.won;
    record.seconds = recorder.endTime;
    // A winner survives the whole match. A loser's time runs to the last elimination, so play
    // after a second chance counts.
    record.survival = recorder.won ? recorder.endTime : recorder.lastOut;
    record.placing = recorder.won ? 1 : recorder.placing;
    record.secondChanceOffered = recorder.offered;
    record.secondChanceTaken = recorder.taken;
    record.events = std::move(events).str();
    // A match broken off still returns its events and tuning log, but no table or picture.
    if (!record.problem.empty()) return record;
    if (s.tables) record.table = resultsTable(h, match, recorder.won, recorder.endTime);
    if (s.snapshot && h.ground) {
        record.groundWidth = h.ground->width();
        record.groundHeight = h.ground->height();
        // Copied, because the canvas belongs to the scene, which goes away on return. Widening the
        // width first keeps the product out of int arithmetic.
        record.ground.assign(h.ground->pixels(),
                             h.ground->pixels() + static_cast<std::size_t>(record.groundWidth) * record.groundHeight);
    }
    return record;
}

}  // namespace hl
