#pragma once
// Plays one match of a simulator run by itself. Match k of a run with seed S is played in a
// scene of its own, seeded from S and k alone (matchSeed), so that any match comes out the same
// whichever process plays it, in whatever order, alongside whatever else.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frontend/AutopilotSkill.h"
#include "frontend/WatchedMatch.h"  // matchSeed, resultsTable

namespace hl {

// What every match of a run (or of one sweep point) is played with.
struct MatchSetup {
    int fps = 60;
    std::optional<int> firstKill;   // overrides the first elimination step, seconds
    std::optional<int> othersKill;  // overrides every later step, seconds
    int canvasSize = 256;           // paint texels per side; the match plays the same at any size
    AutopilotSkill skill = AutopilotSkill::Greedy;
    // Remote tuning values, handed to ConfigManager through an in-memory analytics client;
    // `remote` also turns on the record's tuning log lines.
    bool remote = false;
    std::map<std::string, std::string, std::less<>> remoteValues;
    // House ad networks whose rewarded loads fill with this chance (no interstitials, no
    // banners), so the player is offered second chances and watches them. None: no ads at all.
    std::optional<float> rewardedFill;
    bool events = false;    // fill MatchRecord::events
    bool tables = true;     // fill MatchRecord::table
    bool snapshot = false;  // fill MatchRecord::ground
};

// Everything a run reports about one match. Plain data: it crosses between processes.
struct MatchRecord {
    int match = 0;
    std::string problem;  // non-empty: the match failed its audit or did not end in time
    bool won = false;
    int placing = 0;       // 1 for a win, else the pawns alive when the player went out for good
    double seconds = 0.0;  // from the match start to its end
    double survival = 0.0;  // to the player's last elimination; the whole match for a win
    bool secondChanceOffered = false;
    bool secondChanceTaken = false;
    std::string table;   // the results table as printed, ending in a newline
    std::string events;  // one JSON object per line
    std::string log;     // the tuning lines the scene logged, one per line
    int groundWidth = 0, groundHeight = 0;
    std::vector<std::uint32_t> ground;  // the painted ground at the end, when asked for

    // A byte string that fromBytes turns back into the same record.
    std::string toBytes() const;
    // False when `bytes` is not a whole record.
    static bool fromBytes(const std::string& bytes, MatchRecord& out);
};

// Plays match `match` of the run from the main menu to its results; never throws for a bad
// match, it reports it in `problem`.
MatchRecord playMatch(const MatchSetup& setup, std::uint64_t runSeed, int match);

}  // namespace hl
