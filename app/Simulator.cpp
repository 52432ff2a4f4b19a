#include "Simulator.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <iostream>
#include <nlohmann/json.hpp>

#include "Autopilot.h"
#include "Interrupt.h"
#include "OutputSink.h"
#include "HuelandScene.h"
#include "engine/HeadlessBackend.h"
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
#include "platform/UIButton.h"
#include "platform/UIText.h"
#include "screens/LeaderBoardManager.h"
#include "screens/UIController.h"
#include "services/AdvertisementManager.h"
#include "services/ConfigManager.h"

namespace hl {

namespace {

class QuietLog : public Log {
public:
    void line(std::string_view) override {}
};

// With remote values in play, ConfigManager's lines show what the run was tuned with. The ad
// scheduler's lines are dropped: they would repeat every match.
class TuningLog : public Log {
public:
    explicit TuningLog(std::ostream& err) : err_(err) {}
    void line(std::string_view text) override {
        for (std::string_view label : {"FIRST_ONE_KILL_SECONDS  (", "REAMINING_KILL_SECONDS  (", "AD2AD_TIME  ("})
            if (text.substr(0, label.size()) == label) {
                err_ << text << '\n';
                return;
            }
    }

private:
    std::ostream& err_;
};

template <class T>
bool parseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

const char* kindName(BonusType kind) {
    switch (kind) {
        case BonusType::SPEED_UP: return "SPEED_UP";
        case BonusType::SCALE_UP: return "SCALE_UP";
        case BonusType::TRIPLE_UP: return "TRIPLE_UP";
    }
    return "?";
}

double rounded(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

nlohmann::json pawnJson(const PlayerController& p) {
    return {{"id", p.playerId},
            {"name", p.playerName},
            {"score", p.score},
            {"percent", static_cast<double>(p.getCompletePercentage())},
            {"alive", !p.isPlayerKilled()}};
}

// Writes the event lines; also counts what the summary needs.
class EventRecorder : public MatchObserver {
public:
    EventRecorder(Scene& scene, HuelandScene& h, std::ostream* out) : scene_(scene), h_(h), out_(out) {}

    int match = 0;
    double matchStart = 0.0;
    bool ended = false;
    bool won = false;
    double endTime = 0.0;

    void matchStarted() override {
        matchStart = scene_.time().time;
        ended = false;
        // Event times are seconds since this match started; game_time is the scene's clock.
        emit({{"event", "match_start"},
              {"match", match},
              {"time", 0.0},
              {"game_time", rounded(matchStart)},
              {"player", h_.player->playerName}});
    }
    void pawnEliminated(const PlayerController& victim) override {
        nlohmann::json ranking = nlohmann::json::array();
        for (const PlayerController* p : h_.leaderBoard->allPlayerList) ranking.push_back(pawnJson(*p));
        emit({{"event", "elimination"},
              {"match", match},
              {"time", now()},
              {"victim", {{"id", victim.playerId}, {"name", victim.playerName}}},
              {"ranking", ranking}});
    }
    void pickupCollected(const PlayerController& pawn, BonusType kind) override {
        emit({{"event", "pickup"}, {"match", match}, {"time", now()}, {"pawn", pawn.playerId}, {"kind", kindName(kind)}});
    }
    void secondChanceOffered() override { emit({{"event", "second_chance_offered"}, {"match", match}, {"time", now()}}); }
    void secondChanceTaken() override { emit({{"event", "second_chance_taken"}, {"match", match}, {"time", now()}}); }
    void matchEnded(bool isWinner) override {
        ended = true;
        won = isWinner;
        endTime = scene_.time().time - matchStart;
        nlohmann::json results = nlohmann::json::array();
        int rank = 0;
        for (const PlayerController* p : h_.leaderBoard->allPlayerList) {
            nlohmann::json row = pawnJson(*p);
            row["rank"] = ++rank;
            results.push_back(row);
        }
        emit({{"event", "match_end"}, {"match", match}, {"time", now()}, {"winner", isWinner}, {"results", results}});
    }

private:
    double now() const { return rounded(scene_.time().time - matchStart); }
    void emit(const nlohmann::json& j) {
        if (out_) *out_ << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
    Scene& scene_;
    HuelandScene& h_;
    std::ostream* out_;
};

// Checks after every frame that each pawn's score equals the cells holding its id. It keeps its
// own count of owners, updated from a shadow copy of the grid, so it never trusts the game's
// bookkeeping, yet costs a memcmp of the grid in a frame that changes a few cells.
class CellAudit {
public:
    bool check(const HuelandScene& h, std::string& problem) {
        const std::vector<std::int32_t>& grid = h.colorMap->colorArray;
        if (shadow_.size() != grid.size()) {
            shadow_.assign(grid.size(), -1);
            std::fill(std::begin(counts_), std::end(counts_), 0);
            counts_[0] = static_cast<int>(grid.size());
        }
        constexpr std::size_t kChunk = 64;
        for (std::size_t start = 0; start < grid.size(); start += kChunk) {
            const std::size_t n = std::min(kChunk, grid.size() - start);
            if (std::memcmp(&grid[start], &shadow_[start], n * sizeof(std::int32_t)) == 0) continue;
            for (std::size_t i = start; i < start + n; ++i) {
                if (grid[i] == shadow_[i]) continue;
                const auto slot = static_cast<std::uint32_t>(grid[i] + 1);  // -1 free at 0, 999 at 1000
                if (slot > 1000u) {
                    problem = "a cell holds the unknown id " + std::to_string(grid[i]);
                    return false;
                }
                --counts_[shadow_[i] + 1];
                ++counts_[slot];
                shadow_[i] = grid[i];
            }
        }
        int sum = 0;
        auto matches = [&](const PlayerController& p) {
            sum += p.score;
            const int owned = counts_[p.playerId + 1];
            if (p.score == owned) return true;
            problem = p.playerName + " (id " + std::to_string(p.playerId) + ") has score " + std::to_string(p.score) +
                      " but owns " + std::to_string(owned) + " cells";
            return false;
        };
        for (const PlayerController* bot : h.game->aiPlayerList)
            if (!matches(*bot)) return false;
        if (!matches(*h.player)) return false;
        const int owned = static_cast<int>(grid.size()) - counts_[0];
        if (sum != owned || sum > 6400) {
            problem = "scores add up to " + std::to_string(sum) + " for " + std::to_string(owned) + " owned cells";
            return false;
        }
        return true;
    }

private:
    std::vector<std::int32_t> shadow_;
    int counts_[1001] = {};
};

void printResults(std::ostream& out, const HuelandScene& h, int match, bool won, double seconds) {
    char head[96];
    std::snprintf(head, sizeof head, "Match %d: %s after %.1f s\n", match, won ? "won" : "lost", seconds);
    out << head;
    for (int r = 1; r <= 7; ++r) {
        const UIText* name = h.ui->nameLabel(r);
        const UIText* score = h.ui->scoreLabel(r);
        char line[160];
        std::snprintf(line, sizeof line, "  %d. %-24s %7s\n", r, name ? name->text.c_str() : "",
                      score ? score->text.c_str() : "");
        out << line;
    }
}

}  // namespace

const char* simulatorUsage() {
    return "usage: hueland simulate [--matches N] [--seed S] [--fps F] [--first-kill SECONDS]\n"
           "                        [--others-kill SECONDS] [--events FILE] [--canvas TEXELS] [--timing]\n"
           "                        [--remote-config URL] [--rewarded-fill P]\n"
           "Plays whole matches headless on a scripted clock and prints each results table.\n"
           "  --matches N          matches to play, 1 to 1000000 (default 1)\n"
           "  --seed S             random seed, a whole number from 0 (default 1)\n"
           "  --fps F              frames per second of game time, 1 to 1000 (default 60)\n"
           "  --first-kill SECONDS length of the first elimination step, -100 to 3600 (default 10)\n"
           "  --others-kill SECONDS length of every later step, -100 to 3600 (default 5)\n"
           "  --events FILE        one JSON object per line for every event; '-' writes them to\n"
           "                       standard output instead of the tables\n"
           "  --canvas TEXELS      side of the ground's paint texture, 128 to 4096 (default 256;\n"
           "                       nobody sees it here, and the match plays the same at any size)\n"
           "  --timing             print wall-clock figures to standard error\n"
           "  --remote-config URL  fetch the remote tuning values (http or https) once before the\n"
           "                       first match, waiting at most 10 s; the whole run plays with what\n"
           "                       arrived, or with the defaults; --first-kill and --others-kill win\n"
           "  --rewarded-fill P    give the scene house ad networks whose rewarded ads load with\n"
           "                       chance P (0 to 1; no interstitials or banners), so the player is\n"
           "                       offered second chances and watches each ad to its end\n";
}

std::optional<SimulatorOptions> parseSimulatorArgs(const std::vector<std::string>& args, std::string& error) {
    SimulatorOptions o;
    auto intArg = [&](std::size_t& i, const char* flag, long long lo, long long hi, long long& out) {
        if (i + 1 >= args.size()) {
            error = std::string(flag) + " needs a value";
            return false;
        }
        const std::string& v = args[++i];
        if (!parseNumber(v, out) || out < lo || out > hi) {
            error = std::string(flag) + " expects a whole number from " + std::to_string(lo) + " to " +
                    std::to_string(hi) + ", got '" + v + "'";
            return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        long long v = 0;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--matches") {
            if (!intArg(i, "--matches", 1, 1000000, v)) return std::nullopt;
            o.matches = static_cast<int>(v);
        } else if (a == "--seed") {
            if (i + 1 >= args.size() || !parseNumber(args[i + 1], o.seed)) {
                error = "--seed expects a whole number from 0 to 18446744073709551615" +
                        (i + 1 < args.size() ? ", got '" + args[i + 1] + "'" : std::string());
                return std::nullopt;
            }
            ++i;
        } else if (a == "--fps") {
            if (!intArg(i, "--fps", 1, 1000, v)) return std::nullopt;
            o.fps = static_cast<int>(v);
        } else if (a == "--first-kill") {
            if (!intArg(i, "--first-kill", -100, 3600, v)) return std::nullopt;
            o.firstKill = static_cast<int>(v);
        } else if (a == "--others-kill") {
            if (!intArg(i, "--others-kill", -100, 3600, v)) return std::nullopt;
            o.othersKill = static_cast<int>(v);
        } else if (a == "--events") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "--events needs a file name, or '-' for standard output";
                return std::nullopt;
            }
            o.eventsPath = args[++i];
        } else if (a == "--canvas") {
            if (!intArg(i, "--canvas", 128, 4096, v)) return std::nullopt;
            o.canvasSize = static_cast<int>(v);
        } else if (a == "--timing") {
            o.timing = true;
        } else if (a == "--remote-config") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "--remote-config needs an http or https address";
                return std::nullopt;
            }
            o.remoteConfigUrl = args[++i];
        } else if (a == "--rewarded-fill") {
            float p = -1.0f;
            if (i + 1 >= args.size() || !parseNumber(args[i + 1], p) || !(p >= 0.0f && p <= 1.0f)) {
                error = "--rewarded-fill expects a chance from 0 to 1" +
                        (i + 1 < args.size() ? ", got '" + args[i + 1] + "'" : std::string());
                return std::nullopt;
            }
            o.rewardedFill = p;
            ++i;
        } else {
            error = "unknown argument '" + a + "'";
            return std::nullopt;
        }
    }
    return o;
}

int runSimulator(const SimulatorOptions& o, std::ostream& out, std::ostream& err) {
    std::unique_ptr<OutputSink> eventsSink;
    std::ostream eventsFile(nullptr);
    std::ostream* events = nullptr;
    if (o.eventsPath == "-") {
        events = &out;
    } else if (!o.eventsPath.empty()) {
        std::string error;
        eventsSink = OutputSink::openFile(o.eventsPath, "events", error);
        if (!eventsSink) {
            err << "hueland simulate: " << error << '\n';
            return 1;
        }
        eventsFile.rdbuf(eventsSink.get());
        events = &eventsFile;
    }
    const bool tables = o.eventsPath != "-";
    // Sends what is complete so far; on a failed write says why, once, and answers true. `out` is
    // an OutputSink when main() made it, and then knows the system's reason.
    auto writeFailed = [&](bool last) {
        if (eventsSink && !(last ? eventsSink->finish() : eventsSink->flushLines())) {
            err << "hueland simulate: " << eventsSink->error() << '\n';
            return true;
        }
        if (out.flush()) return false;
        const auto* sink = dynamic_cast<const OutputSink*>(out.rdbuf());
        err << "hueland simulate: "
            << (sink && sink->failed() ? sink->error()
                                       : std::string("cannot write ") + (tables ? "results" : "events") + " to standard output")
            << '\n';
        return true;
    };

    QuietLog quiet;
    TuningLog tuning(err);
    const bool remote = !o.remoteConfigUrl.empty() || !o.remoteValues.empty();
    MemoryKeyValueStore store;
    MemoryAnalyticsClient::Values remoteValues = o.remoteValues;
    // The command line wins over the remote values, which ConfigManager applies in the first frame.
    if (remote && o.firstKill) remoteValues["first_kill"] = std::to_string(*o.firstKill);
    if (remote && o.othersKill) remoteValues["others_kill"] = std::to_string(*o.othersKill);
    MemoryAnalyticsClient analytics(std::move(remoteValues));
    SceneServices services{remote ? static_cast<Log*>(&tuning) : &quiet, &store, o.seed};
    services.analytics = &analytics;
    // Their own generators, seeded from the run's seed: the scene's draws stay as they were.
    HouseAdTuning adTuning;
    adTuning.rewardedFill = o.rewardedFill.value_or(0.0f);
    adTuning.interstitialFill = 0.0f;
    adTuning.bannerFill = 0.0f;
    HouseAdPlayer adPlayer(adTuning.adSeconds);
    HousePrimaryAdNetwork primaryAds(adPlayer, adTuning, o.seed ^ 0x9E3779B97F4A7C15ull);
    HouseSecondaryAdNetwork secondaryAds(adPlayer, adTuning, o.seed ^ 0xD1B54A32D192ED03ull);
    if (o.rewardedFill) {
        services.primaryAds = &primaryAds;
        services.secondaryAds = &secondaryAds;
    }
    Scene scene(services);
    SceneOptions sceneOptions;
    sceneOptions.canvasSize = o.canvasSize;
    HuelandScene h = buildHuelandScene(scene, sceneOptions);
    if (o.rewardedFill) adPlayer.attach(scene);
    HeadlessBackend backend(scene, 1.0f / static_cast<float>(o.fps));
    EventRecorder recorder(scene, h, events);
    h.game->observer = &recorder;
    Autopilot pilot(h, backend, o.rewardedFill ? &adPlayer : nullptr);
    scene.begin();
    // Tuning comes after wake-up, which puts the defaults in place.
    if (o.firstKill) ConfigManager::FIRST_ONE_KILL_SECONDS = *o.firstKill;
    if (o.othersKill) ConfigManager::REAMINING_KILL_SECONDS = *o.othersKill;

    const auto wallStart = std::chrono::steady_clock::now();
    // Generous: every step at its longest, twice over, plus the countdown. Asked anew each frame,
    // since remote values arrive only once frames run.
    auto matchLimit = [] {
        const double stepMax = std::max({ConfigManager::FIRST_ONE_KILL_SECONDS, ConfigManager::REAMINING_KILL_SECONDS, 1});
        return 2.0 * 7.0 * (stepMax + 1.0) + 10.0;
    };
    int won = 0;
    int completed = 0;
    double matchSeconds = 0.0;
    std::string problem;
    CellAudit audit;
    for (int m = 1; m <= o.matches && !Interrupt::requested(); ++m) {
        recorder.match = m;
        recorder.ended = false;
        h.startButton->click();
        const double pressedAt = scene.time().time;
        while (!recorder.ended) {
            // Ctrl-C: stop between frames, where every event line is whole.
            if (Interrupt::requested()) break;
            if (scene.time().time - pressedAt > matchLimit()) {
                err << "hueland simulate: match " << m << " did not end within " << matchLimit() << " s\n";
                return 1;
            }
            if (h.game->gameState == GameStates::IN_GAME) {
                pilot.steer();
            } else {
                pilot.release();
                if (pilot.answerOffer()) continue;
            }
            backend.step();
            if (!audit.check(h, problem)) {
                err << "hueland simulate: match " << m << ", frame " << scene.time().frameCount << ": " << problem << '\n';
                return 1;
            }
        }
        pilot.release();
        if (!recorder.ended) break;  // interrupted
        ++completed;
        if (recorder.won) ++won;
        matchSeconds += recorder.endTime;
        if (tables) printResults(out, h, m, recorder.won, recorder.endTime);
        if (writeFailed(false)) return 1;
        h.continueButton->click();
        backend.step();
    }
    if (tables) {
        char summary[160];
        std::snprintf(summary, sizeof summary, "Summary: %d matches, %d won, %d lost, %.1f match-seconds, seed %llu, %d fps\n",
                      completed, won, completed - won, matchSeconds, static_cast<unsigned long long>(o.seed), o.fps);
        out << summary;
    }
    if (writeFailed(true)) return 1;
    if (o.timing) {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        char line[160];
        std::snprintf(line, sizeof line, "simulated %.1f match-seconds in %.2f s wall: %.0f match-seconds per second\n",
                      matchSeconds, wall, wall > 0 ? matchSeconds / wall : 0.0);
        err << line;
    }
    h.game->observer = nullptr;
    if (completed < o.matches) {
        err << "hueland simulate: interrupted after " << completed << " of " << o.matches << " matches\n";
        return Interrupt::kExitCode;
    }
    return 0;
}

}  // namespace hl
