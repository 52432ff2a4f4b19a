// The simulator as a balance tool: a run's output does not depend on how many workers played
// it, every match can be played alone, sweeps give the rows a person expects, the chart and the
// snapshot are files other programs open, and the summary adds up.
#include <expat.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "MatchRunner.h"
#include "Progress.h"
#include "Simulator.h"
#include "support/SimulatorRun.h"
#include "support/ChildProcess.h"

namespace hl {
namespace {

using nlohmann::json;
using Args = std::vector<std::string>;

// Takes the first list by value, so the caller's base arguments stay as they were and can be
// extended again, as the runs with --jobs 1 and --jobs 4 do.
Args with(Args a, const Args& more) {
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

// getline drops the line ends, and a final newline adds no empty element: "a\nb\n" gives two
// lines. Tests can therefore count rows directly.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Reads in binary mode, so picture bytes arrive unchanged. A file that cannot be opened gives an
// empty string and no error, so callers check the size or the content.
std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A file name in the test's own temporary folder, removed with the fixture.
struct TempFiles {
    // mkdtemp replaces the X's inside the array it is given, so tmpl must be a writable local
    // array and not a pointer to a literal. If it fails, the files go straight into /tmp.
    TempFiles() {
        char tmpl[] = "/tmp/hueland-sim-XXXXXX";
        dir = ::mkdtemp(tmpl) ? tmpl : "/tmp";
    }
    // The files go first because rmdir removes only an empty folder. The result of remove is
    // ignored, so a name that was never written, or was handed out twice, does no harm. What a
    // test creates without path() it must remove itself.
    ~TempFiles() {
        for (const std::string& f : made) std::remove(f.c_str());
        ::rmdir(dir.c_str());
    }
    // Only hands out and records a name; the file is created by whoever writes to it. The string
    // is returned as a copy, so it stays valid when made grows.
    std::string path(const std::string& name) {
        made.push_back(dir + "/" + name);
        return made.back();
    }
    std::string dir;
    std::vector<std::string> made;
};

// ---------------------------------------------------------------------------------------------
// Jobs

TEST(SimulatorJobs, OneJobAndFourGiveTheSameBytes) {
    // The runs cover the tables, the event log, the JSON summary, rewarded ads and a sweep. Nine
    // matches cannot be split evenly among four workers, so the output must also hold when the
    // workers' shares differ.
    const std::vector<Args> runs = {
        {"--matches", "9", "--seed", "4"},
        {"--matches", "9", "--seed", "4", "--events", "-"},
        {"--matches", "9", "--seed", "4", "--summary", "json", "--autopilot", "wander"},
        {"--matches", "6", "--seed", "8", "--rewarded-fill", "0.7", "--events", "-"},
        {"--matches", "3", "--seed", "4", "--sweep", "first-kill=3:5,others-kill=2:3"},
    };
    for (const Args& args : runs) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const SimRun one = simulate(with(args, {"--jobs", "1"}));
        ASSERT_EQ(one.code, 0) << one.err;
        // Standard error is compared as well as standard output, so a message that appears once
        // per worker would fail the test.
        const SimRun four = simulate(with(args, {"--jobs", "4"}));
        ASSERT_EQ(four.code, 0) << four.err;
        EXPECT_EQ(four.out, one.out);
        EXPECT_EQ(four.err, one.err);
    }
}

// Match k depends on the seed and k only: played alone it is the k-th match of the run.
TEST(SimulatorJobs, AMatchPlayedAloneIsThatMatchOfTheRun) {
    const SimRun run = simulate({"--matches", "5", "--seed", "21", "--events", "-", "--jobs", "2"});
    ASSERT_EQ(run.code, 0) << run.err;
    // Events on and tables off matches what --events - prints, so the record's text can be
    // compared with the run's lines directly.
    MatchSetup setup;
    setup.events = true;
    setup.tables = false;
    const MatchRecord fifth = playMatch(setup, 21, 5);
    ASSERT_EQ(fifth.problem, "");
    // lines() took the newlines off and the record keeps them, so each is put back before the byte
    // comparison.
    std::string runsFifth;
    for (const std::string& line : lines(run.out))
        if (json::parse(line).at("match") == 5) runsFifth += line + "\n";
    EXPECT_EQ(fifth.events, runsFifth);
    // Another seed must give other events; otherwise the equality above would also hold for a log
    // that ignores the seed.
    EXPECT_NE(playMatch(setup, 22, 5).events, fifth.events);
}

// Each worker holds two descriptors in the parent, and the usual soft limit of 1024 used to
// stop --jobs 509 half-way through starting its workers ("Too many open files"). The soft limit
// is raised toward the hard one; a hard limit that is too low fails before any match, in one
// line. Each case runs in a child, whose limits cannot touch the rest of the suite.
TEST(SimulatorJobs, MoreWorkersThanTheOpenFileLimitAllowsRaiseItOrFailAtOnce) {
    rlimit now{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
    // The first case needs a hard limit well above the soft limit of 40, or there would be no room
    // to raise it.
    if (now.rlim_max != RLIM_INFINITY && now.rlim_max < 256) GTEST_SKIP() << "hard limit " << now.rlim_max;
    // At two descriptors each, 24 workers need 48, already more than the 40 the cases below allow,
    // while the run here under the normal limits gives the output to compare with.
    const Args run = {"--matches", "24", "--seed", "3", "--summary", "json", "--jobs", "24"};
    const SimRun whole = simulate(run);
    ASSERT_EQ(whole.code, 0) << whole.err;
    const struct {
        const char* name;
        rlim_t hard;  // the soft limit is 40 in each
        bool plays;
    } cases[] = {
        {"a hard limit with room", now.rlim_max, true},
        {"a hard limit without room", 40, false},
    };
    TempFiles tmp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The child has its own memory, so its two outputs come back through files and only the
        // exit status through the return value.
        const std::string out = tmp.path("out"), err = tmp.path("err");
        const int code = runInChildWithin(std::chrono::seconds(120), [&] {
            const rlimit low{40, c.hard};
            // 120 is neither 0 nor 1, the two statuses expected of the simulator below, so a
            // failed setup cannot be mistaken for a result.
            if (::setrlimit(RLIMIT_NOFILE, &low) != 0) return 120;
            const SimRun r = simulate(run);
            std::ofstream(out) << r.out;
            std::ofstream(err) << r.err;
            return r.code;
        });
        ASSERT_NE(code, 120) << "could not lower the limit";
        // With room to raise the limit, the run must match the one made under normal limits byte
        // for byte: raising it may leave no trace in either output.
        if (c.plays) {
            EXPECT_EQ(code, 0) << readFile(err);
            EXPECT_EQ(readFile(out), whole.out);
            EXPECT_EQ(readFile(err), whole.err);
        } else {
            EXPECT_EQ(code, 1);
            const std::string line = readFile(err);
            // rfind with position 0 looks only at the start of the text, so this asks that the
            // message begin the output. The number of files needed follows it and is left
            // unchecked.
            EXPECT_EQ(line.rfind("hueland simulate: 24 workers need ", 0), 0u) << line;
            EXPECT_NE(line.find(" open files, and this process may open only 40 (ulimit -n): ask for fewer --jobs\n"),
                      std::string::npos)
                << line;
            EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
            EXPECT_EQ(readFile(out), "") << "matches were played first";
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Sweeps and the chart

TEST(SimulatorSweep, ATwoByTwoGridGivesOneRowPerPointThatAgreesWithARunAtThatPoint) {
    // The range 4:8:4 runs from 4 to 8 in steps of 4, giving 4 and 8; 2:3 has no step and gives 2
    // and 3. Two by two is four points, so with the header there are five rows.
    const SimRun r = simulate({"--matches", "6", "--seed", "3", "--sweep", "first-kill=4:8:4,others-kill=2:3"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> rows = lines(r.out);
    ASSERT_EQ(rows.size(), 5u) << r.out;
    EXPECT_EQ(rows[0],
              "first-kill,others-kill,matches,won,win_rate,win_rate_low,win_rate_high,mean_survival_s,"
              "median_survival_s,second_chance_share");
    // The order is part of the check: the last key changes fastest.
    const std::vector<std::pair<int, int>> points = {{4, 2}, {4, 3}, {8, 2}, {8, 3}};
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(rows[i + 1]);
        int first = 0, others = 0, matches = 0, won = 0;
        double rate = -1, low = -1, high = -1, mean = -1, median = -1, chance = -1;
        // sscanf returns how many fields it read. A row with a missing or unreadable column gives
        // fewer than ten and stops the test before the starting values are compared.
        ASSERT_EQ(std::sscanf(rows[i + 1].c_str(), "%d,%d,%d,%d,%lf,%lf,%lf,%lf,%lf,%lf", &first, &others, &matches,
                              &won, &rate, &low, &high, &mean, &median, &chance),
                  10);
        EXPECT_EQ(first, points[i].first);
        EXPECT_EQ(others, points[i].second);
        EXPECT_EQ(matches, 6);
        EXPECT_TRUE(won >= 0 && won <= 6);
        // The tolerance allows for a rounded rate: two wins in six printed as 0.3333 is within
        // 1e-4 of 2/6.
        EXPECT_NEAR(rate, won / 6.0, 1e-4);
        // The rate must lie inside its own interval, and the interval inside 0 to 1, also when no
        // match or every match is won.
        EXPECT_TRUE(0.0 <= low && low <= rate && rate <= high && high <= 1.0);
        EXPECT_GT(mean, 0.0);
        EXPECT_EQ(chance, 0.0);  // no rewarded ads in this run
        // Plays the point again as an ordinary run with the same seed and match count, so the
        // sweep's row is held against a result that did not come from the sweep.
        const SimRun alone = simulate({"--matches", "6", "--seed", "3", "--first-kill", std::to_string(first),
                                       "--others-kill", std::to_string(others), "--summary", "json"});
        ASSERT_EQ(alone.code, 0) << alone.err;
        EXPECT_EQ(json::parse(alone.out).at("won"), won) << "the point plays what a run with its values plays";
    }
}

// What one pass of the parser gathers: whether the document parsed, the error if not, the
// outermost element's name and all character data joined together.
struct Svg {
    bool wellFormed = false;
    std::string error;
    std::string root;
    std::string text;
};

// Expat calls back through plain function pointers, so the lambdas capture nothing and reach the
// result through the user data pointer. That pointer refers to the local s, which outlives the
// parser.
Svg parseSvg(const std::string& doc) {
    Svg s;
    XML_Parser p = XML_ParserCreate("UTF-8");
    XML_SetUserData(p, &s);
    // Start tags arrive in document order, so the first name stored is the root's, and the test
    // for an empty root keeps later elements from replacing it.
    XML_SetStartElementHandler(p, [](void* data, const XML_Char* name, const XML_Char**) {
        auto* svg = static_cast<Svg*>(data);
        if (svg->root.empty()) svg->root = name;
    });
    // Expat may deliver one text in several pieces, and a piece has a length but no terminating
    // zero. Hence the append with a count; storing only the latest piece could lose part of a
    // label.
    XML_SetCharacterDataHandler(p, [](void* data, const XML_Char* t, int n) {
        static_cast<Svg*>(data)->text.append(t, static_cast<std::size_t>(n));
    });
    // The final 1 says that no more input follows, so a document cut off before its closing tag
    // counts as an error.
    s.wellFormed = XML_Parse(p, doc.data(), static_cast<int>(doc.size()), 1) == XML_STATUS_OK;
    // The error code belongs to the parser, so it has to be read before XML_ParserFree.
    if (!s.wellFormed) s.error = XML_ErrorString(XML_GetErrorCode(p));
    XML_ParserFree(p);
    return s;
}

TEST(SimulatorSweep, TheChartIsAWellFormedSvgForOneKeyAndForTwo) {
    TempFiles tmp;
    // The first sweep has one key with the points 2, 6 and 10; the second has two keys, 2 and 6
    // against 1, 2 and 3, which makes six points.
    const std::vector<Args> sweeps = {{"--sweep", "first-kill=2:10:4"}, {"--sweep", "first-kill=2:6:4,others-kill=1:3"}};
    for (const Args& sweep : sweeps) {
        SCOPED_TRACE(sweep[1]);
        const std::string file = tmp.path("chart.svg");
        const SimRun r = simulate(with({"--matches", "2", "--chart", file}, sweep));
        ASSERT_EQ(r.code, 0) << r.err;
        const Svg svg = parseSvg(readFile(file));
        ASSERT_TRUE(svg.wellFormed) << svg.error;
        EXPECT_EQ(svg.root, "svg");
        EXPECT_NE(svg.text.find("first-kill"), std::string::npos);
        EXPECT_NE(svg.text.find("player win rate"), std::string::npos);
        // No seed is given here, so the caption must show the default, 1.
        EXPECT_NE(svg.text.find("2 matches per point, seed 1"), std::string::npos);
    }
}

// ---------------------------------------------------------------------------------------------
// Summary, tables, autopilot levels, snapshot

TEST(SimulatorSummary, TheFiguresAddUpOverTheMatchesOfTheRun) {
    const Args run = {"--matches", "10", "--seed", "2"};
    // The event log and the summary come from two separate runs. They can be compared only because
    // the same seed and match count play the same matches.
    const SimRun events = simulate(with(run, {"--events", "-"}));
    ASSERT_EQ(events.code, 0) << events.err;
    int won = 0;
    double seconds = 0;
    for (const std::string& line : lines(events.out)) {
        const json e = json::parse(line);
        if (e.at("event") != "match_end") continue;
        won += e.at("winner").get<bool>();
        seconds += e.at("time").get<double>();
    }
    const SimRun s = simulate(with(run, {"--summary", "json"}));
    ASSERT_EQ(s.code, 0) << s.err;
    const json j = json::parse(s.out);
    EXPECT_EQ(j.at("matches"), 10);
    EXPECT_EQ(j.at("won"), won);
    // The log and the summary may each round their times, so the totals agree to a hundredth of a
    // second and not exactly.
    EXPECT_NEAR(j.at("match_seconds").get<double>(), seconds, 0.01);
    const std::vector<int> placings = j.at("placings").at("counts").get<std::vector<int>>();
    // Seven places, for the player and the six others. Each match gives the player one place, so
    // the counts must add up to the ten matches.
    ASSERT_EQ(placings.size(), 7u);
    int sum = 0;
    for (int c : placings) sum += c;
    EXPECT_EQ(sum, 10);
    EXPECT_EQ(placings[0], won) << "1st place is a win";
    const double median = j.at("survival_seconds").at("median").get<double>();
    // With the default steps the sixth and last elimination comes at 10 + 5 × 5 = 35 s, so no
    // survival time can be longer.
    EXPECT_TRUE(median > 0 && median <= 35.0) << median;

    const SimRun text = simulate(run);
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_NE(text.out.find("Summary: 10 matches, " + std::to_string(won) + " won"), std::string::npos);
    EXPECT_NE(text.out.find("  Win rate "), std::string::npos);
    EXPECT_NE(text.out.find("  Survival       mean "), std::string::npos);
}

TEST(SimulatorSummary, EachResultsTableMarksThePlayersRowOnce) {
    const SimRun r = simulate({"--matches", "4", "--seed", "6"});
    ASSERT_EQ(r.code, 0) << r.err;
    int tables = 0, marks = 0;
    for (const std::string& line : lines(r.out)) {
        // Each comparison adds 0 or 1. "Match " counts only at the start of a line, while the
        // player's mark may stand anywhere in it.
        tables += line.rfind("Match ", 0) == 0;
        marks += line.find("  <- you") != std::string::npos;
    }
    EXPECT_EQ(tables, 4);
    EXPECT_EQ(marks, 4);
}

TEST(SimulatorAutopilot, AnIdlePlayerNeverWinsAndAGreedyOneBeatsAWanderer) {
    // Returns -1 when the run fails, so the output of a failed run is never parsed as JSON; the
    // EXPECT before it has already recorded the failure.
    auto wins = [](const char* level) {
        const SimRun r = simulate({"--matches", "10", "--seed", "1", "--autopilot", level, "--summary", "json"});
        EXPECT_EQ(r.code, 0) << r.err;
        return r.code == 0 ? json::parse(r.out).at("won").get<int>() : -1;
    };
    const int idle = wins("idle"), wander = wins("wander"), greedy = wins("greedy");
    EXPECT_EQ(idle, 0);
    EXPECT_GT(greedy, wander);
    // The comparison above would pass with one win against none; this sets a floor of three wins
    // in ten.
    EXPECT_GE(greedy, 3);
    // The default is the greedy level.
    EXPECT_EQ(simulate({"--matches", "3", "--seed", "5"}).out,
              simulate({"--matches", "3", "--seed", "5", "--autopilot", "greedy"}).out);
}

TEST(SimulatorSnapshot, TheLastMatchsGroundIsAPngOfTheCanvasSize) {
    TempFiles tmp;
    const std::string file = tmp.path("ground.png");
    const SimRun r = simulate({"--matches", "2", "--canvas", "192", "--snapshot", file});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string png = readFile(file);
    // 24 bytes reach to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then 4 each for width and height. That is why the two sizes are read at 16 and 20.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // PNG stores its numbers with the highest byte first. The casts matter where char is signed:
    // 192 is stored as 00 00 00 C0, and C0 read as a signed char is -64, which would make the
    // whole result -64.
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 192);  // IHDR width
    EXPECT_EQ(be32(20), 192);  // and height

    const SimRun bad = simulate({"--matches", "1", "--snapshot", tmp.dir + "/no/such/folder/g.png"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("cannot write"), std::string::npos) << bad.err;
}

// The snapshot goes to a file beside its place and is renamed over it: a write that fails
// (here cut short by the file size limit, as a full disk would) leaves what was there, a link
// stays a link, and a device is written in place, never removed. Each case runs in a child,
// whose limit cannot touch the rest of the suite.
TEST(SimulatorSnapshot, AFailedWriteLeavesWhatWasThereAndLinksAndDevicesStay) {
    TempFiles tmp;
    const std::string old = "an earlier picture";
    const struct {
        const char* name;
        const char* link;   // what ground.png links to, or nullptr for a plain file there
        bool limited;       // the write fails midway
        const char* error;  // nullptr: the run succeeds
    } cases[] = {
        {"a file, the write failing", nullptr, true, "File too large"},
        {"a link to a file, the write failing", "picture.png", true, "File too large"},
        {"a link to a full device", "/dev/full", false, "No space left on device"},
        {"a link to a file", "picture.png", false, nullptr},
        {"a file", nullptr, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Where /dev/full is missing or is no character device, its case is left out and the
        // others still run.
        if (c.link && std::string(c.link) == "/dev/full" && !std::filesystem::is_character_file("/dev/full")) continue;
        // Each case starts from an empty folder, so the entry count at the end sees only what this
        // case left.
        const std::filesystem::path dir = tmp.dir + "/case";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string shot = (dir / "ground.png").string();
        // The file whose bytes are checked: the target for a link to picture.png, and ground.png
        // itself for a plain file. With the link to /dev/full it also equals shot, and the
        // condition below keeps the test from writing old text through the link into the device.
        const std::string picture = c.link && c.link[0] != '/' ? (dir / c.link).string() : shot;
        if (c.link) std::filesystem::create_symlink(c.link, shot);
        if (picture != shot || !c.link) std::ofstream(picture) << old;
        const std::string report = tmp.path("report");
        const int code = runInChildWithin(std::chrono::seconds(60), [&] {
            // 1000 bytes is meant to be less than the picture needs, so the write begins and then
            // fails. The call with -1 follows the run, so that the limit applies to the snapshot
            // and not to the report.
            if (c.limited) limitFileSize(1000);
            const SimRun r = simulate({"--matches", "1", "--canvas", "256", "--snapshot", shot});
            limitFileSize(-1);
            std::ofstream(report) << r.err;
            return r.code;
        });
        const std::string err = readFile(report);
        if (c.error) {
            EXPECT_EQ(code, 1);
            // The message names the path given on the command line, not the target of the link,
            // and it must be all that standard error holds.
            EXPECT_EQ(err, "hueland simulate: cannot write the snapshot to '" + shot + "': " + c.error + "\n");
            // The link to the device has no earlier content to compare, so only the other failing
            // cases read the file back.
            if (picture != shot || !c.link) {
                EXPECT_EQ(readFile(picture), old);
            }
        } else {
            EXPECT_EQ(code, 0) << err;
            EXPECT_EQ(readFile(picture).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        }
        EXPECT_EQ(std::filesystem::is_symlink(shot), c.link != nullptr) << "a link must stay a link";
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
        // A link and its target in the same folder make two entries; a plain file, or a link to
        // the device, makes one. Anything more is a leftover.
        EXPECT_EQ(names.size(), picture != shot ? 2u : 1u) << "a temporary file was left behind";
    }
    // Checked after all cases: replacing the device by a rename, or removing it, would show here.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    }
    // This folder was not made through tmp.path, so the fixture does not know it and its rmdir
    // would fail on a folder that still has contents.
    std::filesystem::remove_all(tmp.dir + "/case");
}

// A FIFO, or a shell's >(...), is written in place. The descriptor used to stay non-blocking
// after the open, so once the pipe was full (64 KiB) the write failed with EAGAIN and the
// reader got a cut picture. Here the reader is there before the run and reads only once the
// pipe has filled.
TEST(SimulatorSnapshot, AFifoWithASlowReaderGetsTheSamePictureAsAFile) {
    TempFiles tmp;
    const Args run = {"--matches", "1", "--canvas", "1024"};
    const std::string plain = tmp.path("plain.png");
    const SimRun toFile = simulate(with(run, {"--snapshot", plain}));
    ASSERT_EQ(toFile.code, 0) << toFile.err;
    const std::string expected = readFile(plain);
    ASSERT_GT(expected.size(), 65536u) << "the picture fits in a pipe and shows nothing";

    const std::string fifo = tmp.path("ground.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer, and the writer is started later by
    // this same thread, so a blocking open would never return. O_NONBLOCK makes it return at once.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string got;
    std::thread slow([&] {
        // Waits for the first bytes, for at most 60 s, so that join() below returns even if the
        // run writes nothing.
        pollfd ready{reader, POLLIN, 0};
        if (::poll(&ready, 1, 60000) != 1) return;
        // The pause gives the writer time to fill the pipe and meet a full one before any byte is
        // taken out.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) & ~O_NONBLOCK);
        // The descriptor is blocking again by now, so read waits while the pipe is empty and
        // returns 0 only once the writer has closed it. Left non-blocking, it would return -1 on a
        // pipe that is empty for a moment and end the loop too early.
        char buffer[4096];
        for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
    });
    const SimRun toFifo = simulate(with(run, {"--snapshot", fifo}));
    // The thread writes to got and reads from reader, so it must end before the one is compared
    // and the other closed.
    slow.join();
    ::close(reader);
    EXPECT_EQ(toFifo.code, 0);
    EXPECT_EQ(toFifo.err, "");
    EXPECT_EQ(got.size(), expected.size());
    // Compared as a plain condition, so a mismatch does not print the two pictures into the test
    // log.
    EXPECT_TRUE(got == expected) << "the FIFO got other bytes than the file";
    EXPECT_EQ(toFifo.out, toFile.out);
}

// The chart and the snapshot are written after the run; a path that cannot take them is told
// before the first match, with the system's reason, not after the whole sweep.
TEST(SimulatorOutputs, APathThatCannotBeWrittenFailsBeforeAnyMatchIsPlayed) {
    TempFiles tmp;
    // None of these folders exists, so the failure comes from the path itself and needs no special
    // permissions.
    const std::string missing = tmp.dir + "/no/such/folder/out";
    const std::string folder = tmp.dir;
    const struct {
        Args args;
        std::string line;
    } cases[] = {
        {{"--sweep", "first-kill=1:3", "--matches", "50", "--chart", missing + ".svg"},
         "hueland simulate: cannot write the chart to '" + missing + ".svg': No such file or directory\n"},
        {{"--matches", "50", "--snapshot", missing + ".png"},
         "hueland simulate: cannot write the snapshot to '" + missing + ".png': No such file or directory\n"},
        {{"--matches", "50", "--snapshot", folder},
         "hueland simulate: cannot write the snapshot to '" + folder + "': Is a directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Empty output alone would not show matches that were played but not printed, so the time
        // is bounded too: all 50 matches, or three times 50 in the sweep, must be refused within
        // half a second.
        const auto begun = std::chrono::steady_clock::now();
        const SimRun r = simulate(c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, c.line);
        EXPECT_EQ(r.out, "") << "matches were played first";
        EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(500));
    }
}

// The progress line: nothing in a run's first second, then matches, rate and time left
// rewritten in place, and wiped at the end. Never on a stream that is not a terminal.
TEST(SimulatorProgress, SilentForASecondThenOneLineRewrittenAndClearedAtTheEnd) {
    std::ostringstream err;
    // A string stream is no terminal, so wanted() refuses it. The true passed to the constructor
    // below turns the line on all the same, so that its text can be examined.
    EXPECT_FALSE(Progress::wanted(err));
    {
        // The inner block sets when the object is destroyed, which is when the line is wiped. The
        // text is read once inside the block and once after it.
        Progress p(err, true, 10);
        p.update(1);
        EXPECT_EQ(err.str(), "");
        // Just over the silent first second, so the next update is the first that may draw.
        std::this_thread::sleep_for(std::chrono::milliseconds(1050));
        p.update(3);
        const std::string drawn = err.str();
        // The line starts with a carriage return and holds no newline, so every redraw covers the
        // one before it.
        EXPECT_EQ(drawn.rfind("\r3/10 matches, ", 0), 0u) << drawn;
        EXPECT_NE(drawn.find(" per s, "), std::string::npos) << drawn;
        EXPECT_NE(drawn.find(" s left"), std::string::npos) << drawn;
        EXPECT_EQ(drawn.find('\n'), std::string::npos);
    }
    const std::string all = err.str();
    EXPECT_EQ(all.back(), '\r') << "the line is wiped when the run ends";
}

struct BadCombination {
    Args args;
    const char* says;
};

// Each case must give no options and a message that contains the text beside it. Two of the limits
// come from multiplying: 100 × 100 points of 1,000,000 matches are 10,000,000,000 matches, and 2
// points of 3 matches are 6, too few for 7 slices. Slices are therefore counted over the whole
// sweep, not per point.
TEST(SimulatorArgs, RefusesCombinationsThatMeanNothing) {
    const std::vector<BadCombination> cases = {
        {{"--chart", "c.svg"}, "--chart needs --sweep"},
        {{"--sweep", "first-kill=1:2", "--events", "-"}, "cannot be combined with --sweep"},
        {{"--sweep", "first-kill=1:2", "--summary", "json"}, "cannot be combined with --sweep"},
        {{"--summary", "json", "--events", "-"}, "both want standard output"},
        {{"--summary", "csv"}, "text or json"},
        {{"--jobs", "0"}, "--jobs expects a whole number from 1"},
        {{"--autopilot", "expert"}, "idle, wander or greedy"},
        {{"--sweep", "first-kill=1:2,others-kill=1:2,rewarded-fill=0:1", "--chart", "c.svg"}, "one or two keys"},
        {{"--sweep", "first-kill=1:100,others-kill=1:100", "--matches", "1000000"}, "more than"},
        {{"--sweep", "fps=30:60"}, "unknown key 'fps'"},
        {{"--shard", "2/4", "--sweep", "first-kill=1:2", "--chart", "c.svg"}, "give it to hueland merge"},
        {{"--shard", "2/4", "--events", "e.jsonl"}, "--events cannot be combined with --shard"},
        {{"--shard", "2/4", "--snapshot", "g.png"}, "--snapshot cannot be combined with --shard"},
        {{"--shard", "4/3"}, "--shard expects K/N"},
        {{"--shard", "3"}, "--shard expects K/N"},
        {{"--shard", "1/7", "--matches", "6"}, "more slices than the run's 6 matches"},
        {{"--shard", "1/7", "--matches", "3", "--sweep", "first-kill=1:2"}, "more slices than the run's 6 matches"},
    };
    for (const BadCombination& c : cases) {
        std::string error;
        EXPECT_FALSE(parseSimulatorArgs(c.args, error)) << ::testing::PrintToString(c.args);
        EXPECT_NE(error.find(c.says), std::string::npos) << ::testing::PrintToString(c.args) << ": " << error;
    }
}

}  // namespace
}  // namespace hl
