#pragma once
// Plays whole matches headless on the scripted clock: `hueland simulate`.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Shard.h"
#include "frontend/AutopilotSkill.h"

namespace hl {

struct SimulatorOptions {
    int matches = 1;
    std::uint64_t seed = 1;
    int fps = 60;
    std::optional<int> firstKill;   // overrides the first elimination step, seconds
    std::optional<int> othersKill;  // overrides every later step, seconds
    std::string eventsPath;         // "" none, "-" standard output instead of the tables
    int canvasSize = 256;           // paint texels per side; the game's own is 1024
    bool timing = false;            // wall-clock figures on standard error
    // --remote-config: the address is fetched once by the caller before the run (the simulator
    // itself never touches the network), and what arrived is handed to the game's
    // ConfigManager through an in-memory analytics client, so a run replays from its seed.
    std::string remoteConfigUrl;
    std::map<std::string, std::string, std::less<>> remoteValues;
    // --rewarded-fill: the scene gets the house ad networks, whose rewarded loads find an ad
    // with this chance (0 to 1) and whose interstitial and banner loads find none, so the
    // simulated player is offered second chances and watches them. None: no ad networks.
    std::optional<float> rewardedFill;
    int jobs = 0;  // worker processes; 0: the cores this process may use
    AutopilotSkill autopilot = AutopilotSkill::Greedy;
    bool summaryJson = false;  // --summary json: one JSON object instead of the tables
    std::string sweep;         // --sweep grid text; "" none
    std::string chartPath;     // --chart: the sweep's SVG
    std::string snapshotPath;  // --snapshot: the last match's ground as a PNG
    // --shard K/N: play only slice K of the run's matches (of its grid points times matches)
    // and write a partial result (PartialResult.h) on standard output instead of the tables,
    // summary or CSV; `hueland merge` puts the N of them together.
    std::optional<Shard> shard;
    bool help = false;
};

class RunSummary;
class Sweep;

// Parses the arguments after "simulate". On a bad argument returns nothing and sets `error`.
std::optional<SimulatorOptions> parseSimulatorArgs(const std::vector<std::string>& args, std::string& error);
const char* simulatorUsage();

// Runs the matches, over o.jobs worker processes, and writes their tables, events, summary,
// sweep CSV and files; returns the process exit code (0 when every match ended and every frame
// kept the scores equal to the owned cells, 1 otherwise). The output is the same for any jobs.
int runSimulator(const SimulatorOptions& options, std::ostream& out, std::ostream& err);

// What `hueland merge` shares with the run it stands in for.
// The options that decide what a run's matches play and what it prints, each with its value
// as the command line takes it ("--seed" -> "1"), defaults included; parseSimulatorArgs reads
// them back into the same run. Two shards belong to one run when these (and the remote values)
// are equal.
std::map<std::string, std::string> runArguments(const SimulatorOptions& options);
// The run's sweep grid; nothing (and `error`) when it has none or a bad one.
std::optional<Sweep> runSweep(const SimulatorOptions& options, std::string& error);
// The --chart picture of a sweep over one or two keys, one summary per grid point.
std::string sweepChart(const SimulatorOptions& options, const Sweep& sweep, const std::vector<RunSummary>& points);

}  // namespace hl
