// A run split into shards and merged again prints what the whole run prints, byte for byte,
// whatever plays the shards (here GNU parallel over the real binary); a merge refuses files
// that are not the N whole shards of one run with one line saying which and why.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Merge.h"
#include "Shard.h"
#include "Simulator.h"
#include "support/SimulatorRun.h"

namespace hl {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The binary sits in the build folder, one level above this test's own.
fs::path binary() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "hueland"; }

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string joined(const Args& args) {
    std::string s;
    for (const std::string& a : args) s += " " + a;
    return s;
}

class TempDir {
public:
    TempDir() {
        std::string templ = (fs::temp_directory_path() / "hueland-shard-XXXXXX").string();
        if (::mkdtemp(templ.data())) dir_ = templ;
    }
    ~TempDir() {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    const fs::path& path() const { return dir_; }

private:
    fs::path dir_;
};

// What a run of `hueland simulate` or `hueland merge` printed.
using Outcome = SimRun;

Outcome merge(const Args& args) {
    std::ostringstream out, err;
    Outcome r;
    r.code = runMerge(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// ---------------------------------------------------------------------------------------------
// Slices

TEST(Shard, SlicesFollowOneAnotherAndDifferByAtMostOne) {
    const std::vector<std::pair<std::size_t, int>> cases = {
        {120, 4}, {200, 3}, {7, 7}, {10, 3}, {1, 1}, {10000000, 999983}, {10000000, Shard::kMaxCount}};
    for (const auto& [total, count] : cases) {
        SCOPED_TRACE(std::to_string(total) + " in " + std::to_string(count));
        std::size_t expected = 0, smallest = total, largest = 0;
        for (int k = 1; k <= count; ++k) {
            const Shard s{k, count};
            ASSERT_EQ(s.begin(total), expected);
            ASSERT_GE(s.end(total), s.begin(total));
            const std::size_t size = s.end(total) - s.begin(total);
            smallest = std::min(smallest, size);
            largest = std::max(largest, size);
            expected = s.end(total);
        }
        EXPECT_EQ(expected, total);
        EXPECT_LE(largest - smallest, 1u);
        EXPECT_GE(smallest, 1u);
    }
}

TEST(Shard, ReadsKOfNAndNothingElse) {
    ASSERT_TRUE(Shard::parse("3/4"));
    EXPECT_EQ(Shard::parse("3/4")->index, 3);
    EXPECT_EQ(Shard::parse("3/4")->count, 4);
    EXPECT_TRUE(Shard::parse("1000000/1000000"));
    for (const char* bad : {"", "3", "3/", "/4", "0/4", "5/4", "-1/4", "+1/4", "1/0", "1/4/4", "a/b", "1 /4",
                            "1/1000001", "99999999999/99999999999"})
        EXPECT_FALSE(Shard::parse(bad)) << "'" << bad << "'";
}

// ---------------------------------------------------------------------------------------------
// Through a batch engine: GNU parallel plays the shards as separate processes of the binary.

struct ShardedRun {
    const char* name;
    Args args;
    int shards;
    bool chart;
};

TEST(ShardThroughParallel, MergedShardsPrintWhatTheUnshardedRunPrints) {
    ASSERT_TRUE(fs::exists(binary())) << binary();
    ASSERT_EQ(std::system("command -v parallel > /dev/null"), 0)
        << "GNU parallel is not installed (bash scripts/install-deps.sh installs it)";
    const std::vector<ShardedRun> runs = {
        // 30 matches a shard, 20 a point: shards 1 and 3 end inside a point.
        {"a 3 x 2 sweep", {"--matches", "20", "--seed", "4", "--sweep", "first-kill=3:5,others-kill=2:3"}, 4, true},
        {"a plain run's JSON summary", {"--matches", "200", "--seed", "9", "--summary", "json"}, 4, false},
        {"tables and summary, second chances, uneven slices",
         {"--matches", "14", "--seed", "5", "--rewarded-fill", "0.6", "--first-kill", "6"}, 3, false},
    };
    for (const ShardedRun& run : runs) {
        SCOPED_TRACE(run.name);
        TempDir tmp;
        ASSERT_FALSE(tmp.path().empty());
        const std::string b = binary().string();
        const std::string args = joined(run.args);
        std::string shards;
        // Appended in two steps: GCC 12 at -O3 warns falsely on " " + to_string (-Wrestrict).
        for (int k = 1; k <= run.shards; ++k) {
            shards += ' ';
            shards += std::to_string(k);
        }
        // HOME: parallel keeps its own files there; this test's stay in its folder.
        const std::string script = "set -e\ncd '" + tmp.path().string() + "'\nexport HOME=\"$PWD\"\n'" + b +
                                   "' simulate" + args + (run.chart ? " --chart whole.svg" : "") +
                                   " > whole.out\n"
                                   "parallel --halt now,fail=1 -j 4 '" + b + "' simulate" + args +
                                   " --jobs 1 --shard {}/" + std::to_string(run.shards) + " '>' part{}.jsonl :::" +
                                   shards + " 2> parallel.err\n'" + b + "' merge" +
                                   (run.chart ? " --chart merged.svg" : "") + " part*.jsonl > merged.out\n";
        writeFile(tmp.path() / "run.sh", script);
        const int status = std::system(("bash '" + (tmp.path() / "run.sh").string() + "'").c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << script << readFile(tmp.path() / "parallel.err");
        const std::string whole = readFile(tmp.path() / "whole.out");
        ASSERT_FALSE(whole.empty());
        EXPECT_EQ(readFile(tmp.path() / "merged.out"), whole);
        if (run.chart) {
            const std::string svg = readFile(tmp.path() / "whole.svg");
            ASSERT_FALSE(svg.empty());
            EXPECT_EQ(readFile(tmp.path() / "merged.svg"), svg);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Files a merge must refuse

class MergeRefusal : public ::testing::Test {
protected:
    static constexpr const char* kRun[] = {"--matches", "6", "--seed", "3", "--jobs", "1"};

    // Shard k of n of the run with `more` options, written to `name` in the test's folder.
    std::string shard(const std::string& name, int k, int n, const Args& more = {}) {
        Args args(std::begin(kRun), std::end(kRun));
        args.insert(args.end(), more.begin(), more.end());
        args.insert(args.end(), {"--shard", std::to_string(k) + "/" + std::to_string(n)});
        const Outcome r = simulate(args);
        EXPECT_EQ(r.code, 0) << r.err;
        return file(name, r.out);
    }
    std::string file(const std::string& name, const std::string& text) {
        writeFile(tmp_.path() / name, text);
        return (tmp_.path() / name).string();
    }

    TempDir tmp_;
};

TEST_F(MergeRefusal, ShardsThatAreNotOneWholeRunAreOneLineAndExitCodeOne) {
    const std::string a = shard("a", 1, 3), b = shard("b", 2, 3), c = shard("c", 3, 3);
    const std::string whole = simulate(Args(std::begin(kRun), std::end(kRun))).out;
    ASSERT_EQ(merge({c, a, b}).out, whole) << "the fixture's shards merge";

    const std::string cText = readFile(c);
    // Its last match and its closing line lost, as when the process is killed.
    const std::size_t lastTwo = cText.rfind('\n', cText.rfind('\n', cText.size() - 2) - 1);
    const std::string cut = file("cut", cText.substr(0, lastTwo + 1));
    std::istringstream lines(readFile(b));
    std::string header, first, second, rest;
    std::getline(lines, header);
    std::getline(lines, first);
    std::getline(lines, second);
    rest.assign(std::istreambuf_iterator<char>(lines), {});
    const std::string swapped = file("swapped", header + "\n" + second + "\n" + first + "\n" + rest);
    const std::string trailing = file("trailing", readFile(b) + second + "\n");
    const std::string badFigures =
        file("figures", header + "\n" + first.substr(0, first.find("\"won\":")) + "\"won\":7}\n");

    // Every shard's header spelling a value as no run of this hueland writes it.
    auto respelt = [&](const std::string& path, const std::string& name) {
        std::string text = readFile(path);
        const std::size_t at = text.find("\"--fps\":\"60\"");
        return at == std::string::npos ? path : file(name, text.replace(at, 12, "\"--fps\":\"060\""));
    };
    const Args respeltRun = {respelt(a, "ra"), respelt(b, "rb"), respelt(c, "rc")};

    const std::string fifo = (tmp_.path() / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        Args files;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"a missing shard", {a, c}, "shard 2 of 3 is missing"},
        {"two missing", {b}, "shards 1, 3 of 3 are missing"},
        {"a repeated shard", {a, b, b, c}, "shard 2 of 3 is given twice"},
        {"another seed", {a, shard("seed", 2, 3, {"--seed", "4"}), c}, "from another run than '" + a + "': --seed 4, not 3"},
        {"another option", {a, shard("kill", 2, 3, {"--first-kill", "7"}), c}, "--first-kill 7, not none"},
        {"another summary", {a, shard("json", 2, 3, {"--summary", "json"}), c}, "--summary json, not text"},
        {"another count of shards", {a, shard("half", 2, 2), c}, "is shard 2 of 2, but '" + a + "' is shard 1 of 3"},
        {"a shard cut short", {a, b, cut}, "'" + cut + "' (shard 3 of 3) is cut short after 1 of its 2 matches"},
        {"matches out of order", {a, swapped, c}, "line 2: match 4 where match 3 belongs"},
        {"lines after the end", {a, trailing, c}, "line 5: more after the shard's last line"},
        {"figures that cannot be", {a, badFigures, c}, "line 2: a bad \"won\""},
        {"a run spelt as no run writes it", respeltRun, "names a run this hueland does not play"},
        {"not a shard", {a, file("garbage", "Summary: 6 matches\n"), c}, "not a shard of a hueland simulate run"},
        {"an empty file", {a, b, file("empty", "")}, "not a shard of a hueland simulate run"},
        {"no such file", {a, b, (tmp_.path() / "none").string()}, "cannot read '" + (tmp_.path() / "none").string() +
                                                                      "': No such file or directory"},
        {"a folder", {a, b, tmp_.path().string()}, "'" + tmp_.path().string() + "' is not a regular file"},
        {"a device without line ends", {a, b, "/dev/zero"}, "'/dev/zero' is not a regular file"},
        // Before, a pipe's second reading found its data gone and blamed a good shard; a FIFO
        // with no writer hung the merge.
        {"a pipe", {a, b, fifo}, "'" + fifo + "' is not a regular file"},
        {"a chart of no sweep", {"--chart", (tmp_.path() / "c.svg").string(), a, b, c}, "--chart needs the shards of a sweep"},
        // Before, the merged sweep was printed whole, and only then did the chart fail.
        {"a chart that cannot be written",
         {"--chart", (tmp_.path() / "none" / "c.svg").string(), shard("sweep1", 1, 2, {"--sweep", "first-kill=3:4"}),
          shard("sweep2", 2, 2, {"--sweep", "first-kill=3:4"})},
         "cannot write the chart to"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        const Outcome r = merge(t.files);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "") << "nothing of a run that is not whole";
        EXPECT_EQ(r.err.rfind("hueland merge: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_NE(r.err.find(t.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(merge({}).code, 2);
    EXPECT_EQ(merge({"--frobnicate", a}).code, 2);
}

// A shard interrupted or failing mid-run leaves no last line, so its slice can never pass
// for a whole one; a shard whose output cannot be written says so.
TEST_F(MergeRefusal, AShardsPartialResultEndsWithItsCountOnlyWhenWhole) {
    const Outcome r = simulate({"--matches", "5", "--seed", "2", "--jobs", "1", "--shard", "2/2"});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_FALSE(r.out.empty());
    const std::size_t lastLine = r.out.rfind('\n', r.out.size() - 2) + 1;
    EXPECT_EQ(r.out.substr(lastLine), "{\"done\":3}\n") << "shard 2 of 2 holds matches 3 to 5";
    EXPECT_EQ(r.err, "");
}

// The real binary's standard output: a merge that cannot write what it merged fails with the
// system's reason, never with exit code 0.
TEST_F(MergeRefusal, AMergeThatCannotWriteSaysWhyAndExitsWithOne) {
    ASSERT_TRUE(fs::exists(binary())) << binary();
    const std::string a = shard("a", 1, 2), b = shard("b", 2, 2);
    const fs::path err = tmp_.path() / "err";
    const int status = std::system(("'" + binary().string() + "' merge '" + a + "' '" + b + "' > /dev/full 2> '" +
                                    err.string() + "'")
                                       .c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(readFile(err), "hueland merge: cannot write the merged run to standard output: No space left on device\n");
}

}  // namespace
}  // namespace hl
