// The simulator with remote tuning: values fetched before the run reach the game's
// ConfigManager, its lines reach standard error once, and the run still replays from its seed.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Simulator.h"

namespace hl {
namespace {

using nlohmann::json;

// The code starts at -1, so a result nobody filled in can't pass for the exit status 0 the tests
// ask for.
struct RunResult {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the simulator in this process with string streams as its two outputs. Each call builds
// fresh streams, so two calls with the same options can be compared byte for byte.
RunResult simulate(SimulatorOptions o) {
    std::ostringstream out;
    std::ostringstream err;
    RunResult r;
    r.code = runSimulator(o, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Fills the options by hand instead of parsing them, with the values already in place as if
// fetched. The events path "-" sends the event lines to out, where firstMatchEliminations reads
// them.
SimulatorOptions remoteRun(std::map<std::string, std::string, std::less<>> values) {
    SimulatorOptions o;
    o.matches = 2;
    o.seed = 3;
    o.fps = 30;
    o.eventsPath = "-";
    o.remoteConfigUrl = "http://127.0.0.1:9/";
    o.remoteValues = std::move(values);
    return o;
}

// Elimination times of the first match.
std::vector<double> firstMatchEliminations(const std::string& events) {
    std::vector<double> t;
    std::istringstream in(events);
    std::string line;
    while (std::getline(in, line)) {
        const json e = json::parse(line);
        // The run has two matches; without the match filter the second one's times would follow
        // the first's.
        if (e.at("match") == 1 && e.at("event") == "elimination") t.push_back(e.at("time").get<double>());
    }
    return t;
}

TEST(SimulatorRemote, ReadsTheAddress) {
    std::string error;
    const auto o = parseSimulatorArgs({"--remote-config", "https://tuning.example/v?x=1"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->remoteConfigUrl, "https://tuning.example/v?x=1");
    EXPECT_TRUE(o->remoteValues.empty()) << "parsing fetches nothing";
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--remote-config"},
                                                std::vector<std::string>{"--remote-config", ""}}) {
        EXPECT_FALSE(parseSimulatorArgs(bad, error));
        EXPECT_NE(error.find("--remote-config"), std::string::npos) << error;
    }
}

struct RemoteCase {
    const char* name;
    std::map<std::string, std::string, std::less<>> values;
    std::optional<int> firstKill;  // the command line's, which wins
    std::vector<double> firstSteps;
    std::string lines;  // on standard error
};

TEST(SimulatorRemote, FetchedValuesTuneTheWholeRun) {
    // A first step of 15 and later steps of 4 give 15, 19 and 23; a 3 from the command line
    // replaces only the first step, hence 3, 7, 11. With a key missing none is applied: the
    // defaults of 10 and 5 give 10, 15, 20, and standard error stays empty.
    const RemoteCase cases[] = {
        {"the game's three", {{"first_kill", "15"}, {"others_kill", "4"}, {"ad2adTime", "30"}}, {}, {15, 19, 23},
         "FIRST_ONE_KILL_SECONDS  (15)\nREAMINING_KILL_SECONDS  (4)\nAD2AD_TIME  (30)\n"},
        {"command line wins", {{"first_kill", "15"}, {"others_kill", "4"}, {"ad2adTime", "30"}}, 3, {3, 7, 11},
         "FIRST_ONE_KILL_SECONDS  (3)\nREAMINING_KILL_SECONDS  (4)\nAD2AD_TIME  (30)\n"},
        {"only two keys", {{"first_kill", "15"}, {"others_kill", "4"}}, {}, {10, 15, 20}, ""},
        {"nothing arrived", {}, {}, {10, 15, 20}, ""},
    };
    for (const RemoteCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatorOptions o = remoteRun(c.values);
        o.firstKill = c.firstKill;
        const RunResult r = simulate(o);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, c.lines) << "once per run, and nothing else";
        const std::vector<double> times = firstMatchEliminations(r.out);
        // Stops here if the match ended early, since the loop below indexes times by the expected
        // steps.
        ASSERT_GE(times.size(), c.firstSteps.size());
        for (std::size_t i = 0; i < c.firstSteps.size(); ++i) EXPECT_NEAR(times[i], c.firstSteps[i], 1e-3) << i;

        EXPECT_EQ(simulate(o).out, r.out) << "the same seed and values replay the same run";
    }
}

}  // namespace
}  // namespace hl
