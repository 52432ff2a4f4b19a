// `hueland simulate --rewarded-fill P`: house ad networks behind the scene, so the simulated
// player is offered second chances, watches the ad to its end and plays on.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Simulator.h"

namespace hl {
namespace {

using nlohmann::json;

std::string events(const std::vector<std::string>& args) {
    std::string error;
    std::vector<std::string> all = {"--matches", "8", "--seed", "3", "--events", "-"};
    all.insert(all.end(), args.begin(), args.end());
    const auto options = parseSimulatorArgs(all, error);
    EXPECT_TRUE(options) << error;
    if (!options) return {};
    std::ostringstream out, err;
    EXPECT_EQ(runSimulator(*options, out, err), 0) << err.str();
    return out.str();
}

// "offered@t taken@t" per match that had an offer, times in seconds since the match start.
std::vector<std::pair<double, double>> secondChances(const std::string& text) {
    std::vector<std::pair<double, double>> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const json e = json::parse(line);
        if (e.at("event") == "second_chance_offered") out.push_back({e.at("time").get<double>(), -1.0});
        if (e.at("event") == "second_chance_taken") {
            EXPECT_FALSE(out.empty()) << "taken without an offer";
            if (!out.empty()) out.back().second = e.at("time").get<double>();
        }
    }
    return out;
}

TEST(SimulatorRewardedFill, SecondChancesAreOfferedAndTakenAfterTheAd) {
    const std::string text = events({"--rewarded-fill", "1"});
    const auto chances = secondChances(text);
    ASSERT_FALSE(chances.empty()) << "with every rewarded load filled, a lost match brings an offer";
    for (const auto& [offered, taken] : chances) {
        ASSERT_GE(taken, 0.0) << "the autopilot watches every ad to its end";
        // Pressed at once, the ad then runs its 5 s on the real-time clock.
        EXPECT_NEAR(taken - offered, 5.0, 0.05);
    }
    EXPECT_EQ(events({"--rewarded-fill", "1"}), text) << "a run replays from its seed";
}

TEST(SimulatorRewardedFill, WithoutFilledRewardedAdsNoSecondChance) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--rewarded-fill", "0"}}) {
        SCOPED_TRACE(args.empty() ? "no option" : "fill 0");
        const std::string text = events(args);
        EXPECT_NE(text.find("match_end"), std::string::npos);
        EXPECT_TRUE(secondChances(text).empty());
    }
}

TEST(SimulatorRewardedFill, RejectsChancesOutsideZeroToOne) {
    for (const char* bad : {"-0.1", "1.5", "nan", "half", ""}) {
        std::string error;
        EXPECT_FALSE(parseSimulatorArgs({"--rewarded-fill", bad}, error)) << bad;
        EXPECT_NE(error.find("--rewarded-fill"), std::string::npos);
    }
    std::string error;
    EXPECT_FALSE(parseSimulatorArgs({"--rewarded-fill"}, error));
}

}  // namespace
}  // namespace hl
