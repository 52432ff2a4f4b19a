// Faster painting and frame bookkeeping must not move a rule: recorded runs of the simulator
// (event streams of a few seeds, second chances included) replay byte for byte, and the ground a
// match leaves is the same texel for texel as the one recorded, on every version of the stamp.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MatchRunner.h"
#include "Simulator.h"
#include "engine/StampKernels.h"

namespace hl {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The first line that differs, for a message a person can read.
std::string firstDifference(const std::string& want, const std::string& got) {
    std::istringstream a(want), b(got);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool ha = static_cast<bool>(std::getline(a, la)), hb = static_cast<bool>(std::getline(b, lb));
        if (!ha && !hb) return "none";
        if (ha != hb || la != lb) return "line " + std::to_string(line) + ":\n  recorded " + la + "\n  now      " + lb;
    }
}

TEST(RecordedRuns, EventStreamsReplayByteForByte) {
    struct Case {
        const char* file;
        std::vector<std::string> args;
    };
    // Recorded with `hueland simulate ... --events - --jobs 1` before the frame work.
    const Case cases[] = {
        {"seed1.jsonl", {"--matches", "3", "--seed", "1"}},
        {"seed42-canvas1024.jsonl", {"--matches", "3", "--seed", "42", "--canvas", "1024"}},
        {"seed3-second-chances.jsonl",
         {"--matches", "3", "--seed", "3", "--first-kill", "3", "--others-kill", "2", "--rewarded-fill", "1"}},
        {"seed7-wander.jsonl", {"--matches", "2", "--seed", "7", "--autopilot", "wander"}},
    };
    for (const Case& c : cases) {
        const std::string recorded = readFile(std::string(HUELAND_TEST_DATA) + "/events/" + c.file);
        ASSERT_FALSE(recorded.empty()) << c.file;
        std::vector<std::string> args = c.args;
        for (const char* a : {"--events", "-", "--jobs", "1"}) args.emplace_back(a);
        std::string error;
        const std::optional<SimulatorOptions> options = parseSimulatorArgs(args, error);
        ASSERT_TRUE(options) << error;
        std::ostringstream out, err;
        ASSERT_EQ(runSimulator(*options, out, err), 0) << err.str();
        EXPECT_TRUE(out.str() == recorded) << c.file << ": first difference at " << firstDifference(recorded, out.str());
    }
}

std::uint64_t fnv1a(const std::vector<std::uint32_t>& texels) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint32_t t : texels)
        for (int i = 0; i < 4; ++i) {
            h ^= (t >> (8 * i)) & 0xFFu;
            h *= 1099511628211ull;
        }
    return h;
}

TEST(RecordedRuns, EveryStampVersionLeavesTheRecordedGround) {
    struct Case {
        std::uint64_t seed;
        int match;
        int canvas;
        bool ads;  // second chances: house ads that always fill, and a quick clock
        std::uint64_t ground;
    };
    // FNV-1a of the ground's bytes after each match, recorded with the first stamp (and the
    // colours the scene has now: a new palette changes these, not a rule).
    const Case cases[] = {
        {1, 1, 1024, false, 0x90669c6dd7c82f0eull},  {1, 2, 1024, false, 0x004fa0889128dbfaull},
        {42, 3, 1024, false, 0x94eb1353e2abf572ull}, {3, 1, 1024, true, 0xe49a0751327118f2ull},
        {9, 1, 256, false, 0x68c25841734a5413ull},   {5, 2, 512, true, 0xf8658c67f1dccb8dull},
    };
    stamp::Named kernels[8];
    const int n = stamp::availableKernels(kernels, 8);
    for (int k = 0; k < n; ++k) {
        stamp::setActiveKernel(kernels[k].kernel);
        for (const Case& c : cases) {
            MatchSetup setup;
            setup.canvasSize = c.canvas;
            setup.snapshot = true;
            setup.tables = false;
            if (c.ads) setup.rewardedFill = 1.0f;
            if (c.seed == 3) {
                setup.firstKill = 3;
                setup.othersKill = 2;
            }
            const MatchRecord r = playMatch(setup, c.seed, c.match);
            ASSERT_TRUE(r.problem.empty()) << r.problem;
            ASSERT_EQ(r.groundWidth, c.canvas);
            EXPECT_EQ(fnv1a(r.ground), c.ground) << kernels[k].name << ": seed " << c.seed << " match " << c.match
                                                 << " at " << c.canvas;
        }
    }
    stamp::setActiveKernel(nullptr);
}

}  // namespace
}  // namespace hl
