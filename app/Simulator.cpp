/*
 * Reads the options of a simulate run, plays the matches they ask for and prints the results.
 * parseSimulatorArgs() turns words into SimulatorOptions and refuses combinations that conflict.
 * runSimulator() opens the output files, lays the matches out as numbered tasks, cuts out a
 * shard's slice and gives the tasks to MatchPool::run(), whose records go to onRecord to be added
 * to the summaries and printed. After the last record come the summary or the shard's closing
 * line, then the chart and the snapshot. runArguments() describes the run for a shard's header,
 * and sweepChart() draws from options and summaries alone.
 */
#include "Simulator.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <tuple>

#include "Interrupt.h"
#include "MatchPool.h"
#include "MatchRunner.h"
#include "engine/OutputFile.h"
#include "OutputSink.h"
#include "PartialResult.h"
#include "PngFile.h"
#include "Progress.h"
#include "RunSummary.h"
#include "SvgChart.h"
#include "Sweep.h"

namespace hl {

namespace {

// The whole text must be a number, with no spaces or leading plus. from_chars ignores the locale,
// and for an unsigned type it refuses a minus sign as well. When nothing can be read or the number
// overflows, `out` keeps its value.
template <class T>
bool parseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

// The tunables a sweep may vary, with the ranges their own options take.
const std::vector<SweepKey>& sweepKeys() {
    // The names must match those in applyPoint(), which ignores a key it does not know, and the
    // ranges those in parseSimulatorArgs(). The list is built on the first call and then kept for
    // the life of the program.
    static const std::vector<SweepKey> keys = {
        {"first-kill", -100, 3600, true}, {"others-kill", -100, 3600, true}, {"rewarded-fill", 0, 1, false}};
    return keys;
}

constexpr long long kMaxRunMatches = 10000000;

// Overwrites the plain options in `setup`, so a swept key wins over the same key given as an
// option of its own. `values` holds one number per axis, in the order of the axes.
void applyPoint(MatchSetup& setup, const Sweep& sweep, const std::vector<double>& values) {
    for (std::size_t a = 0; a < values.size(); ++a) {
        const std::string& key = sweep.axes()[a].key;
        if (key == "first-kill") setup.firstKill = static_cast<int>(values[a]);
        if (key == "others-kill") setup.othersKill = static_cast<int>(values[a]);
        if (key == "rewarded-fill") setup.rewardedFill = static_cast<float>(values[a]);
    }
}

// The painted ground as seen from above: +z up the picture, +x to the right.
std::vector<std::uint32_t> groundFromAbove(const MatchRecord& r) {
    // Row 0 of the ground is the bottom of the picture, while an image starts at its top, so row y
    // goes to row height - 1 - y: in a ground of 256 rows, row 0 becomes row 255. `ground` must
    // hold width times height texels.
    std::vector<std::uint32_t> image(r.ground.size());
    const auto w = static_cast<std::size_t>(r.groundWidth);
    for (std::size_t y = 0; y < static_cast<std::size_t>(r.groundHeight); ++y)
        std::copy_n(r.ground.begin() + static_cast<std::ptrdiff_t>(y * w), w,
                    image.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(r.groundHeight) - 1 - y) * w));
    return image;
}

// The shortest text that reads back as the same float.
std::string floatText(float v) {
    // 0.1f gives "0.1" and not "0.10000000149", so the header shows what a person would type.
    char buf[32];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, ptr) : std::string("0");
}

}  // namespace

// Goes into a shard's header. The optional tunables and the sweep are left out when they were not
// given, so leaving one out stays different from typing its default. --jobs and --timing are
// absent because they do not change what goes to standard output; an option that does must be
// added here, or shards of unlike runs would carry the same arguments.
std::map<std::string, std::string> runArguments(const SimulatorOptions& o) {
    std::map<std::string, std::string> a = {
        {"--matches", std::to_string(o.matches)},
        {"--seed", std::to_string(o.seed)},
        {"--fps", std::to_string(o.fps)},
        {"--canvas", std::to_string(o.canvasSize)},
        {"--autopilot", autopilotSkillName(o.autopilot)},
        {"--summary", o.summaryJson ? "json" : "text"},
    };
    if (o.firstKill) a["--first-kill"] = std::to_string(*o.firstKill);
    if (o.othersKill) a["--others-kill"] = std::to_string(*o.othersKill);
    if (o.rewardedFill) a["--rewarded-fill"] = floatText(*o.rewardedFill);
    if (!o.sweep.empty()) a["--sweep"] = o.sweep;
    return a;
}

std::optional<Sweep> runSweep(const SimulatorOptions& o, std::string& error) {
    if (o.sweep.empty()) {
        error = "the run has no sweep";
        return std::nullopt;
    }
    return Sweep::parse(o.sweep, sweepKeys(), error);
}

std::string sweepChart(const SimulatorOptions& o, const Sweep& sweep, const std::vector<RunSummary>& points) {
    std::vector<RateInterval> rates;
    for (const RunSummary& s : points) rates.push_back(s.winRate());
    std::ostringstream title;
    title << "Player win rate, " << o.matches << " matches per point, seed " << o.seed << ", autopilot "
          << autopilotSkillName(o.autopilot);
    const auto& axes = sweep.axes();
    // With anything but one axis this reads axes[1], so a sweep must have one or two;
    // parseSimulatorArgs() refuses --chart for more. `points` is in grid order, one summary per
    // point.
    return axes.size() == 1 ? SvgChart::line(title.str(), axes[0].key, axes[0].values, rates)
                            : SvgChart::heatMap(title.str(), axes[0].key, axes[0].values, axes[1].key, axes[1].values,
                                                rates);
}

const char* simulatorUsage() {
    // The ranges and defaults in this text are written out by hand; the checks are in
    // parseSimulatorArgs(), and a change to one needs the same change to the other.
    return "usage: hueland simulate [--matches N] [--seed S] [--fps F] [--first-kill SECONDS]\n"
           "                        [--others-kill SECONDS] [--events FILE] [--canvas TEXELS] [--timing]\n"
           "                        [--remote-config URL] [--rewarded-fill P] [--jobs N]\n"
           "                        [--autopilot idle|wander|greedy] [--summary text|json]\n"
           "                        [--sweep KEY=FROM:TO[:STEP],...] [--chart FILE.svg] [--snapshot FILE.png]\n"
           "                        [--shard K/N]\n"
           "Plays whole matches headless on a scripted clock and prints each results table, the\n"
           "player's row marked, then a summary. Match k of a run is played from the seed and k\n"
           "alone, so a run's output is the same for any --jobs.\n"
           "  --matches N          matches to play, 1 to 1000000 (default 1); with --sweep, per point\n"
           "  --seed S             random seed, a whole number from 0 (default 1)\n"
           "  --fps F              frames per second of game time, 1 to 1000 (default 60)\n"
           "  --first-kill SECONDS length of the first elimination step, -100 to 3600 (default 10)\n"
           "  --others-kill SECONDS length of every later step, -100 to 3600 (default 5)\n"
           "  --events FILE        one JSON object per line for every event, in match order; '-'\n"
           "                       writes them to standard output instead of the tables and summary\n"
           "  --canvas TEXELS      side of the ground's paint texture, 128 to 4096 (default 256;\n"
           "                       nobody sees it here, and the match plays the same at any size)\n"
           "  --timing             print wall-clock figures to standard error\n"
           "  --remote-config URL  fetch the remote tuning values (http or https) once before the\n"
           "                       first match, waiting at most 10 s; the whole run plays with what\n"
           "                       arrived, or with the defaults; --first-kill and --others-kill win\n"
           "  --rewarded-fill P    give the scene house ad networks whose rewarded ads load with\n"
           "                       chance P (0 to 1; no interstitials or banners), so the player is\n"
           "                       offered second chances and watches each ad to its end\n"
           "  --jobs N             worker processes, 1 to 1024 (default: the cores this may use)\n"
           "  --autopilot LEVEL    how the player plays: idle (never touches the screen), wander\n"
           "                       (drags at random), greedy (goes for pickups and unpainted ground;\n"
           "                       the default)\n"
           "  --summary FORMAT     text (after the tables, the default) or json (one object on\n"
           "                       standard output instead of the tables)\n"
           "  --sweep GRID         play --matches matches at every point of a grid and print a CSV\n"
           "                       row per point instead of the tables; GRID is KEY=FROM:TO[:STEP]\n"
           "                       joined by commas, the keys first-kill, others-kill, rewarded-fill\n"
           "  --chart FILE.svg     with --sweep over one or two keys: draw the player's win rate\n"
           "                       over the grid (a line for one key, a heat map for two)\n"
           "  --snapshot FILE.png  write the painted ground of the last match, seen from above\n"
           "  --shard K/N          play only the K-th of N equal slices of the run's matches (of a\n"
           "                       sweep's grid points times matches) and write a partial result on\n"
           "                       standard output; 'hueland merge' turns the N of them into what the\n"
           "                       whole run prints (hueland merge --help)\n";
}

// An option that takes a value moves `i` on to that value, so the loop's own step then goes to the
// next option. When an option is repeated, the last one wins. --help only sets a flag, and a bad
// argument after it is still an error.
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
    auto textArg = [&](std::size_t& i, const char* flag, const char* what, std::string& out) {
        // An empty value is refused here, because an empty path or sweep in SimulatorOptions means
        // that the option was not given.
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = std::string(flag) + " needs " + what;
            return false;
        }
        out = args[++i];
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
            // Parsed straight into the seed's own unsigned field: intArg works in long long, which
            // ends at half this range.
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
            if (!textArg(i, "--events", "a file name, or '-' for standard output", o.eventsPath)) return std::nullopt;
        } else if (a == "--canvas") {
            if (!intArg(i, "--canvas", 128, 4096, v)) return std::nullopt;
            o.canvasSize = static_cast<int>(v);
        } else if (a == "--timing") {
            o.timing = true;
        } else if (a == "--remote-config") {
            if (!textArg(i, "--remote-config", "an http or https address", o.remoteConfigUrl)) return std::nullopt;
        } else if (a == "--rewarded-fill") {
            float p = -1.0f;
            // from_chars reads "nan" as a number, and a NaN fails both comparisons, so the range
            // is written as what must hold and then negated; p < 0 || p > 1 would let it through.
            if (i + 1 >= args.size() || !parseNumber(args[i + 1], p) || !(p >= 0.0f && p <= 1.0f)) {
                error = "--rewarded-fill expects a chance from 0 to 1" +
                        (i + 1 < args.size() ? ", got '" + args[i + 1] + "'" : std::string());
                return std::nullopt;
            }
            o.rewardedFill = p;
            ++i;
        } else if (a == "--jobs") {
            if (!intArg(i, "--jobs", 1, 1024, v)) return std::nullopt;
            o.jobs = static_cast<int>(v);
        } else if (a == "--autopilot") {
            std::string level;
            if (!textArg(i, "--autopilot", "a level: idle, wander or greedy", level)) return std::nullopt;
            const auto skill = parseAutopilotSkill(level);
            if (!skill) {
                error = "--autopilot expects idle, wander or greedy, got '" + level + "'";
                return std::nullopt;
            }
            o.autopilot = *skill;
        } else if (a == "--summary") {
            std::string format;
            if (!textArg(i, "--summary", "a format: text or json", format)) return std::nullopt;
            if (format != "text" && format != "json") {
                error = "--summary expects text or json, got '" + format + "'";
                return std::nullopt;
            }
            o.summaryJson = format == "json";
        } else if (a == "--sweep") {
            if (!textArg(i, "--sweep", "KEY=FROM:TO[:STEP],...", o.sweep)) return std::nullopt;
        } else if (a == "--chart") {
            if (!textArg(i, "--chart", "a file name", o.chartPath)) return std::nullopt;
        } else if (a == "--snapshot") {
            if (!textArg(i, "--snapshot", "a file name", o.snapshotPath)) return std::nullopt;
        } else if (a == "--shard") {
            std::string text;
            if (!textArg(i, "--shard", "K/N", text)) return std::nullopt;
            o.shard = Shard::parse(text);
            if (!o.shard) {
                error = "--shard expects K/N, whole numbers with 1 <= K <= N <= " + std::to_string(Shard::kMaxCount) +
                        ", got '" + text + "'";
                return std::nullopt;
            }
        } else {
            error = "unknown argument '" + a + "'";
            return std::nullopt;
        }
    }
    // Combinations that cannot mean anything.
    long long runMatches = o.matches;
    if (!o.sweep.empty()) {
        // Parsed here only to check it and count its points; runSimulator() parses the same text
        // again.
        const auto sweep = Sweep::parse(o.sweep, sweepKeys(), error);
        if (!sweep) return std::nullopt;
        runMatches = static_cast<long long>(sweep->pointCount()) * o.matches;
        if (static_cast<long long>(sweep->pointCount()) * o.matches > kMaxRunMatches) {
            error = "--sweep with --matches " + std::to_string(o.matches) + " asks for more than " +
                    std::to_string(kMaxRunMatches) + " matches";
            return std::nullopt;
        }
        if (!o.chartPath.empty() && sweep->axes().size() > 2) {
            error = "--chart draws a sweep over one or two keys, not " + std::to_string(sweep->axes().size());
            return std::nullopt;
        }
        if (!o.eventsPath.empty()) {
            error = "--events cannot be combined with --sweep";
            return std::nullopt;
        }
        if (o.summaryJson) {
            error = "--summary json cannot be combined with --sweep, whose output is its CSV";
            return std::nullopt;
        }
    } else if (!o.chartPath.empty()) {
        error = "--chart needs --sweep";
        return std::nullopt;
    }
    if (o.summaryJson && o.eventsPath == "-") {
        error = "--summary json and --events - both want standard output";
        return std::nullopt;
    }
    if (o.shard) {
        // A shard's output is its partial result; the files a whole run writes come from the merge.
        if (!o.chartPath.empty()) {
            error = "--chart is drawn when the shards are merged: give it to hueland merge";
            return std::nullopt;
        }
        if (!o.eventsPath.empty()) {
            error = "--events cannot be combined with --shard";
            return std::nullopt;
        }
        if (!o.snapshotPath.empty()) {
            error = "--snapshot cannot be combined with --shard";
            return std::nullopt;
        }
        // With more slices than matches some would be empty: slice 1 of 5 over 3 matches runs from
        // 0 to 3 * 1 / 5 = 0. This check gives every shard at least one task.
        if (o.shard->count > runMatches) {
            error = "--shard " + std::to_string(o.shard->index) + "/" + std::to_string(o.shard->count) +
                    " asks for more slices than the run's " + std::to_string(runMatches) + " matches";
            return std::nullopt;
        }
    }
    return o;
}

// Returns 0 when the run is complete, 2 for a sweep that does not parse, 1 for a failure to play
// or write, and Interrupt::exitCode() when stopped. Results go to `out`; messages, progress and
// timing go to `err`, so a pipe from `out` gets results alone.
int runSimulator(const SimulatorOptions& o, std::ostream& out, std::ostream& err) {
    std::string error;
    std::optional<Sweep> sweep;
    if (!o.sweep.empty()) {
        sweep = Sweep::parse(o.sweep, sweepKeys(), error);
        if (!sweep) {
            err << "hueland simulate: " << error << '\n';
            return 2;
        }
    }
    std::unique_ptr<OutputSink> eventsSink;
    // Starts without a buffer and so in a failed state; rdbuf() below gives it one and clears that
    // state. `events` stays null when nobody asked for events, and that is what the later tests
    // look at.
    std::ostream eventsFile(nullptr);
    std::ostream* events = nullptr;
    if (o.eventsPath == "-") {
        events = &out;
    } else if (!o.eventsPath.empty()) {
        eventsSink = OutputSink::openFile(o.eventsPath, "events", error);
        if (eventsSink) {
            eventsFile.rdbuf(eventsSink.get());
            events = &eventsFile;
        } else if (Interrupt::requested()) {
            // An empty error is also what later lets a stopped run be told from a failed one.
            error.clear();  // stopped while a FIFO waited for its reader: a stop like any other
        } else {
            err << "hueland simulate: " << error << '\n';
            return 1;
        }
    }
    // Opened now, so that a path that cannot be written is told before any match is played.
    std::unique_ptr<OutputFile> chartFile, snapshotFile;
    for (auto [path, what, file] : {std::tuple{&o.chartPath, "chart", &chartFile},
                                    std::tuple{&o.snapshotPath, "snapshot", &snapshotFile}}) {
        // The chart is skipped without a sweep, as there would be nothing to draw. The files are
        // committed only after the matches have been played.
        if (path->empty() || (file == &chartFile && !sweep)) continue;
        *file = OutputFile::open(*path, what, error);
        if (!*file) {
            err << "hueland simulate: " << error << '\n';
            return 1;
        }
    }
    const bool tables = !sweep && o.eventsPath != "-" && !o.summaryJson;
    const bool sharded = o.shard.has_value();
    // Sends what is complete so far; on a failed write says why, once, and answers true. `out` is
    // an OutputSink when main() made it, and then knows the system's reason.
    bool writeReported = false;
    // `writeReported` is set first and taken back on success, so once a failure has been told,
    // later calls answer true and neither write nor report again. `last` picks finish() for the
    // events file over flushLines().
    auto writeFailed = [&](bool last) {
        if (writeReported) return true;
        writeReported = true;
        if (eventsSink && !(last ? eventsSink->finish() : eventsSink->flushLines())) {
            err << "hueland simulate: " << eventsSink->error() << '\n';
            return true;
        }
        if (out.flush()) {
            writeReported = false;
            return false;
        }
        const auto* sink = dynamic_cast<const OutputSink*>(out.rdbuf());
        err << "hueland simulate: "
            << (sink && sink->failed() ? sink->error()
                                       : std::string("cannot write ") +
                                             (sharded ? "the shard" : sweep ? "the sweep" : tables ? "results" : "events") +
                                             " to standard output")
            << '\n';
        return true;
    };

    MatchSetup base;
    base.fps = o.fps;
    base.firstKill = o.firstKill;
    base.othersKill = o.othersKill;
    base.canvasSize = o.canvasSize;
    base.skill = o.autopilot;
    base.remote = !o.remoteConfigUrl.empty() || !o.remoteValues.empty();
    base.remoteValues = o.remoteValues;
    base.rewardedFill = o.rewardedFill;
    base.events = events != nullptr;
    base.tables = tables;
    std::vector<MatchSetup> setups;
    const std::size_t points = sweep ? sweep->pointCount() : 1;
    for (std::size_t p = 0; p < points; ++p) {
        // Setup p belongs to grid point p; onRecord relies on that to find the summary to add to.
        setups.push_back(base);
        if (sweep) applyPoint(setups.back(), *sweep, sweep->point(p));
    }
    const std::size_t runTasks = points * static_cast<std::size_t>(o.matches);
    const std::size_t first = sharded ? o.shard->begin(runTasks) : 0;
    const std::size_t end = sharded ? o.shard->end(runTasks) : runTasks;
    std::vector<MatchPool::Task> tasks;
    tasks.reserve(end - first);
    // Task t is match t % matches + 1 of point t / matches. With 100 matches per point, t = 250 is
    // match 51 of point 2, counting points from 0; shard 2/4 of 3 such points holds tasks 75 to
    // 149, which are matches 76 to 100 of point 0 and 1 to 50 of point 1.
    for (std::size_t t = first; t < end; ++t)
        tasks.push_back({t / static_cast<std::size_t>(o.matches), static_cast<int>(t % static_cast<std::size_t>(o.matches)) + 1});
    // Only the last match carries its ground back.
    if (!o.snapshotPath.empty()) {
        // The copy gets index `points`, one past the grid's setups, so the earlier matches of the
        // same point keep a setup without the flag. There is a last task to change because
        // parseSimulatorArgs() asks for at least one match.
        setups.push_back(setups[tasks.back().setup]);
        setups.back().snapshot = true;
        tasks.back().setup = setups.size() - 1;
    }

    const auto wallStart = std::chrono::steady_clock::now();
    std::vector<RunSummary> perPoint(points);
    RunSummary total;
    MatchRecord last;
    int code = 0;
    bool interrupted = false;
    Progress progress(err, Progress::wanted(err), static_cast<long long>(tasks.size()));
    // On a terminal that shows standard output too, a line printed after the progress line
    // would continue it: the progress line is wiped first, and update() draws it again.
    const bool besideOut = Progress::besideStandardOutput();
    const auto print = [&]() -> std::ostream& {
        if (besideOut) progress.hide();
        return out;
    };
    if (sharded) {
        // Written before any match is played, so that even a shard cut short says which run it
        // belongs to.
        PartialHeader header;
        header.version = HUELAND_VERSION;
        header.shard = *o.shard;
        header.tasks = runTasks;
        header.run = runArguments(o);
        header.remoteValues = {o.remoteValues.begin(), o.remoteValues.end()};
        out << PartialResult::header(header);
    } else if (sweep) {
        out << sweep->csvHeader();
    }
    // Called with a task's index and its record; returning false stops the run. It needs the
    // records in task order, since a CSV row or a shard's point line goes out when the point's
    // last match arrives, and a match that came later would be missing from it.
    const auto onRecord = [&](std::size_t i, MatchRecord& r) {
        // Ctrl-C: stop between matches; what is printed covers exactly the matches before.
        if (Interrupt::requested()) {
            interrupted = true;
            return false;
        }
        // An index past the grid is the snapshot's setup. It stands for the last point, because
        // --snapshot is refused with --shard and so the last task is the last match of the grid.
        const std::size_t point = tasks[i].setup < points ? tasks[i].setup : points - 1;
        if (i == 0) err << r.log;  // the tuning lines, once: every match is tuned alike
        if (events) (events == &out ? print() : *events) << r.events;
        // Any events of a failed match are already written by now, but the match is left out of
        // the summaries. Setting `code` keeps the failure path below from printing a second
        // message.
        if (!r.problem.empty()) {
            progress.finish();
            err << "hueland simulate: match " << r.match;
            if (sweep) {
                err << " at";
                const std::vector<double> values = sweep->point(point);
                for (std::size_t a = 0; a < values.size(); ++a)
                    err << ' ' << sweep->axes()[a].key << '=' << Sweep::formatValue(values[a]);
            }
            err << ": " << r.problem << '\n';
            code = 1;
            return false;
        }
        perPoint[point].add(r);
        total.add(r);
        // The point's summary holds only this slice's matches, which follow one another, so the
        // first is r.match - matches + 1: after 25 matches ending at match 100 that is 76.
        if (sharded) {
            // A sweep's point goes out once the slice has played its last match there.
            if (!sweep)
                print() << PartialResult::match(r, tables);
            else if (i + 1 == tasks.size() || tasks[i + 1].setup != tasks[i].setup)
                print() << PartialResult::point(point, r.match - perPoint[point].matches() + 1, perPoint[point]);
        } else {
            if (tables) print() << r.table;
            if (sweep && r.match == o.matches) print() << sweep->csvRow(point, perPoint[point]);
        }
        if (!r.ground.empty()) last = std::move(r);
        // Flushing after each match lets a reader see results as they come, and a closed pipe or
        // full disk ends the run here, not after all the matches.
        if (writeFailed(false)) {
            code = 1;
            return false;
        }
        // Comes last, so that a line wiped by print() is drawn again below what was printed.
        progress.update(static_cast<long long>(i + 1));
        return true;
    };
    const int jobs = o.jobs > 0 ? o.jobs : MatchPool::availableCores();
    // A stop requested before this point, for instance while a FIFO was waited for, means that the
    // pool does not start.
    const bool ran = !Interrupt::requested() && MatchPool::run(setups, o.seed, tasks, jobs, onRecord, error);
    // The pool stops in the middle of its matches on Ctrl-C, before any record says so.
    if (!ran && code == 0 && error.empty() && Interrupt::requested()) interrupted = true;
    // What remains is a failure. With `code` still 0 the pool stopped by itself and its reason is
    // in `error`; otherwise onRecord has told the reason. writeFailed(true) still sends what is
    // complete, and stays silent if a failed write has been reported before.
    if (!ran && !interrupted) {
        progress.finish();
        if (code == 0) err << "hueland simulate: " << error << '\n';
        writeFailed(true);
        return 1;
    }
    progress.finish();
    // After an interrupt too: the summary of the matches that were printed. A shard's last line
    // says it is whole, so one cut short is never taken for a complete slice.
    if (sharded) {
        if (!interrupted) out << PartialResult::done(tasks.size());
    } else if (o.summaryJson) {
        out << total.json(o.seed, o.fps);
    } else if (tables) {
        out << total.text(o.seed, o.fps);
    }
    // Checked before the chart and snapshot are committed, so neither is written when standard
    // output or the events file failed; an interrupted run returns before them as well.
    if (writeFailed(true)) return 1;
    if (interrupted) {
        err << "hueland simulate: interrupted after " << total.matches() << " of " << tasks.size() << " matches\n";
        return Interrupt::exitCode();
    }

    if (chartFile) {
        // parseSimulatorArgs() refuses --chart with --shard, so every point has all its matches by
        // now.
        if (!chartFile->commit(sweepChart(o, *sweep, perPoint), error)) {
            err << "hueland simulate: " << error << '\n';
            return 1;
        }
    }
    if (snapshotFile) {
        const std::vector<std::uint32_t> image = groundFromAbove(last);
        std::string png;
        if (!encodePng(last.groundWidth, last.groundHeight, image.data(), png, error)) {
            err << "hueland simulate: cannot make the snapshot: " << error << '\n';
            return 1;
        }
        if (!snapshotFile->commit(png, error)) {
            err << "hueland simulate: " << error << '\n';
            return 1;
        }
    }
    if (o.timing) {
        // Measured from just before the records and the pool are set up to here, so the time for
        // the chart and snapshot is in it. More jobs than tasks are counted as the number of
        // tasks: 8 jobs for 3 matches are reported as 3.
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        char line[200];
        std::snprintf(line, sizeof line,
                      "simulated %.1f match-seconds in %.2f s wall with %d jobs: %.0f match-seconds per second\n",
                      total.matchSeconds(), wall, std::min<int>(jobs, static_cast<int>(tasks.size())),
                      wall > 0 ? total.matchSeconds() / wall : 0.0);
        err << line;
    }
    return code;
}

}  // namespace hl
