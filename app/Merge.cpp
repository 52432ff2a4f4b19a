/*
 * Rebuilds the output of one run from its shard files by reading them up to three times. The first
 * reading takes just the headers and settles that the files belong together; their stored options
 * are then parsed like a command line to recover the size of the run. The second sends each slice
 * through SliceReader, whose callbacks add to the summaries in shard order. A third, for runs
 * printed as text, copies the results tables out. Apart from the help text, output starts once the
 * second reading has passed in full, and the chart is committed last.
 */
#include "Merge.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>

#include "Interrupt.h"
#include "engine/OutputFile.h"
#include "OutputSink.h"
#include "PartialResult.h"
#include "RunSummary.h"
#include "Simulator.h"
#include "Sweep.h"

namespace hl {

namespace {

// One file from the command line with its parsed header. The path is kept because the slice is
// read later by opening the file again, and because messages name it.
struct Part {
    std::string path;
    PartialHeader header;
};

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// Longer than any line a shard writes (a point of a million matches is some 20 MB), so that a
// file without line ends, a device or a binary, cannot fill the memory.
constexpr std::size_t kMaxHeader = 1 << 20;
// 67,108,864 bytes, about three times the longest line expected. The header has its own, smaller
// bound of 1,048,576 bytes.
constexpr std::size_t kMaxLine = std::size_t{64} << 20;

// End means that nothing was left to read. An empty line is a Line, and so is a last line without
// its newline.
enum class Read { Line, End, TooLong, Failed };

// std::getline with a bound. Failed leaves the system's reason in errno.
Read readLine(std::istream& in, std::string& line, std::size_t max) {
    line.clear();
    std::streambuf* buf = in.rdbuf();
    bool any = false;
    try {
        for (;;) {
            // Characters come straight from the buffer, so the stream's own state flags are not
            // updated; callers must go by the returned value.
            const auto c = buf->sbumpc();
            if (c == std::char_traits<char>::eof()) return any ? Read::Line : Read::End;
            any = true;
            if (c == '\n') return Read::Line;
            // Tested after the newline, so a line of exactly `max` characters still passes and one
            // more character makes it TooLong. The rest of such a line stays unread.
            if (line.size() >= max) return Read::TooLong;
            line.push_back(static_cast<char>(c));
        }
    } catch (const std::ios_base::failure&) {
        // What the file buffer throws when read() fails (a folder: EISDIR).
        return Read::Failed;
    }
}

std::string shardName(const Shard& s) { return "shard " + std::to_string(s.index) + " of " + std::to_string(s.count); }

// The first option in which two runs differ, as "--seed 2, not 1".
std::string firstDifference(const std::map<std::string, std::string>& mine,
                            const std::map<std::string, std::string>& theirs) {
    // Serves as a sorted set of the options of both runs, so "first" means first in key order,
    // whatever order the options were typed in.
    std::map<std::string, int> keys;
    for (const auto& kv : mine) keys[kv.first];
    for (const auto& kv : theirs) keys[kv.first];
    for (const auto& kv : keys) {
        const auto a = mine.find(kv.first);
        const auto b = theirs.find(kv.first);
        const std::string as = a == mine.end() ? "" : a->second;
        const std::string bs = b == theirs.end() ? "" : b->second;
        // Both must have the option: comparing the texts alone would take an option with an empty
        // value for the same as one that is absent.
        if (a != mine.end() && b != theirs.end() && as == bs) continue;
        // With --fps 30 only in `theirs` this gives "no --fps, not --fps 30"; only in `mine`, the
        // next line gives "--fps 30, not none".
        if (a == mine.end()) return "no " + kv.first + ", not " + kv.first + " " + bs;
        if (b == theirs.end()) return kv.first + " " + as + ", not none";
        return kv.first + " " + as + ", not " + bs;
    }
    return "";
}

// Slot k of `byIndex` holds the path of shard k, an empty string meaning that it was not given;
// slot 0 is not looked at. Returns an empty string when all are there. With only shard 1 of 12
// given, 11 are missing: 2 to 11 are named, followed by "and 1 more".
std::string missingShards(const std::vector<std::string>& byIndex, int count) {
    std::vector<int> missing;
    for (int k = 1; k <= count; ++k)
        if (byIndex[static_cast<std::size_t>(k)].empty()) missing.push_back(k);
    if (missing.empty()) return "";
    std::string list;
    constexpr std::size_t kNamed = 10;
    for (std::size_t i = 0; i < missing.size() && i < kNamed; ++i)
        list += (i == 0 ? "" : ", ") + std::to_string(missing[i]);
    if (missing.size() > kNamed) list += " and " + std::to_string(missing.size() - kNamed) + " more";
    return (missing.size() == 1 ? "shard " : "shards ") + list + " of " + std::to_string(count) +
           (missing.size() == 1 ? " is missing" : " are missing");
}

// Reads the lines of one shard after its header, checks that they are its slice of the run in
// order and whole, and hands each on. `onMatch` and `onPoint` return false to stop; so does a
// stop signal, between lines, leaving `error` empty.
class SliceReader {
public:
    SliceReader(const SimulatorOptions& o, bool sweep, bool tables, std::size_t runTasks)
        : o_(o), sweep_(sweep), tables_(tables), runTasks_(runTasks) {}

    template <class OnMatch, class OnPoint>
    bool read(const Part& part, OnMatch onMatch, OnPoint onPoint, std::string& error) const {
        // Opened afresh on each call, so one reader can go through the same shard twice with
        // different callbacks. The header line is read only to step over it, its content having
        // been checked before.
        std::ifstream in(part.path, std::ios::binary);
        std::string text;
        if (!in || readLine(in, text, kMaxHeader) != Read::Line) {
            error = "cannot read " + quoted(part.path) + " again";
            return false;
        }
        // The slice is the half-open range from `begin` to `end`, counted from 0 over the whole
        // run, while match numbers count from 1: begin 4 and end 8 stand for matches 5 to 8.
        const std::size_t begin = part.header.shard.begin(runTasks_);
        const std::size_t end = part.header.shard.end(runTasks_);
        const auto perPoint = static_cast<std::size_t>(o_.matches);
        std::size_t next = begin;
        bool done = false;
        PartialResult::Line line;
        for (long long number = 2;; ++number) {
            if (Interrupt::requested()) {
                error.clear();
                return false;
            }
            const Read got = readLine(in, text, kMaxLine);
            // The end of the file is not yet a success: `done`, checked after the loop, tells a
            // whole shard from one that was cut off.
            if (got == Read::End) break;
            if (got == Read::Failed) {
                error = "cannot read " + quoted(part.path) + ": " + std::strerror(errno);
                return false;
            }
            const std::string where = quoted(part.path) + " line " + std::to_string(number) + ": ";
            if (got == Read::TooLong) {
                error = where + "longer than any line of a shard";
                return false;
            }
            std::string why;
            // Reading goes on after the closing line just to find this case. Checked before
            // parsing, so that surplus text is reported as surplus even when it is not a valid
            // line.
            if (done) {
                error = where + "more after the shard's last line";
                return false;
            }
            if (!PartialResult::readLine(text, line, why)) {
                error = where + why;
                return false;
            }
            if (line.kind == PartialResult::Kind::Done) {
                // Two counts must agree with the slice: the matches seen on the lines so far, and
                // the number the closing line itself states.
                if (next != end || line.done != end - begin) {
                    error = where + "the shard ends after " + std::to_string(line.done) + " matches, not " +
                            std::to_string(end - begin);
                    return false;
                }
                done = true;
                continue;
            }
            if (line.kind == PartialResult::Kind::Match) {
                if (sweep_) {
                    error = where + "a single match in a sweep's shard";
                    return false;
                }
                // `next` counts the matches accepted so far from the run's start, so the line must
                // carry next + 1. This refuses a skipped, repeated or swapped match as well as one
                // past the slice.
                if (next >= end || static_cast<std::size_t>(line.match.match) != next + 1) {
                    error = where + "match " + std::to_string(line.match.match) + " where " +
                            (next < end ? "match " + std::to_string(next + 1) : std::string("the shard's end")) +
                            " belongs";
                    return false;
                }
                // Asked only when the tables will be printed. The first pass thus finds a missing
                // one before any output has started.
                if (tables_ && line.match.table.empty()) {
                    error = where + "match " + std::to_string(line.match.match) + " has no results table";
                    return false;
                }
                ++next;
                if (!onMatch(line.match)) return false;
                continue;
            }
            // A grid point's part: from `next` to the point's last match or the slice's end.
            const std::size_t from = line.point * perPoint + static_cast<std::size_t>(line.firstMatch) - 1;
            // With 100 matches per point, a line for point 2 with firstMatch 51 starts at 2 * 100
            // + 51 - 1 = 250. If the slice ends at 280, it must hold 30 matches; if the slice goes
            // further, it must hold 50, up to 300.
            const std::size_t upTo = std::min(end, (line.point + 1) * perPoint);
            // runTasks_ / perPoint is the number of grid points. This bound matters to the caller
            // too, whose callback indexes its summaries by `point` without a check of its own.
            if (!sweep_ || line.point >= runTasks_ / perPoint || from != next ||
                from + static_cast<std::size_t>(line.summary.matches()) != upTo) {
                error = where + "not the part of the grid this shard plays next";
                return false;
            }
            next = upTo;
            if (!onPoint(line.point, line.summary)) return false;
        }
        // A shard without its closing line is refused even if all its matches are there.
        if (!done) {
            error = quoted(part.path) + " (" + shardName(part.header.shard) + ") is cut short after " +
                    std::to_string(next - begin) + " of its " + std::to_string(end - begin) + " matches";
            return false;
        }
        return true;
    }

private:
    // Held by reference: the options must outlive the reader.
    const SimulatorOptions& o_;
    bool sweep_;
    bool tables_;
    std::size_t runTasks_;
};

}  // namespace

const char* mergeUsage() {
    return "usage: hueland merge [--chart FILE.svg] SHARD...\n"
           "Reads the partial results of 'hueland simulate ... --shard K/N' for K = 1 to N, in any\n"
           "order, and prints exactly what the same run prints without --shard: the results tables\n"
           "and summary, its --summary json, or its sweep CSV. The files must be the N shards of\n"
           "one run (the same options and seed), each once and each complete.\n"
           "  --chart FILE.svg     for a sweep over one or two keys: draw the player's win rate\n"
           "                       over the grid, as the run's own --chart does\n";
}

int runMerge(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string chartPath;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!optionsEnded && (a == "--help" || a == "-h")) {
            out << mergeUsage();
            return 0;
        } else if (!optionsEnded && a == "--chart") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                err << "hueland merge: --chart needs a file name\n" << mergeUsage();
                return 2;
            }
            // Takes the next argument whatever it looks like, a leading dash included. When
            // --chart is repeated, the last one counts.
            chartPath = args[++i];
        } else if (!optionsEnded && a == "--") {
            // From here on each argument is a file, which lets a name begin with a dash. A lone
            // "-" is taken as a file name even without this.
            optionsEnded = true;
        } else if (!optionsEnded && a.size() > 1 && a[0] == '-') {
            err << "hueland merge: unknown argument '" << a << "'\n" << mergeUsage();
            return 2;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        err << "hueland merge: needs the files of the shards\n" << mergeUsage();
        return 2;
    }
    auto fail = [&](const std::string& why) {
        err << "hueland merge: " << why << '\n';
        return 1;
    };
    // Ctrl-C, SIGTERM, SIGHUP: no chart is left half made (its temporary file goes with it).
    auto stopped = [&] {
        err << "hueland merge: interrupted\n";
        return Interrupt::exitCode();
    };

    // Every header first: which run, which shard. Nothing is printed until all of it holds.
    std::vector<Part> parts;
    for (const std::string& path : files) {
        if (Interrupt::requested()) return stopped();
        // Each shard is read more than once, and a pipe's second reading finds its data gone
        // (a FIFO without a writer would not even open): files only. Asked before opening.
        struct stat info {};
        // A path that stat cannot find passes here on purpose: the open below fails on it and
        // gives the system's reason.
        if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            return fail(quoted(path) + " is not a regular file: a shard is read more than once, so save it to a file");
        std::ifstream in(path, std::ios::binary);
        if (!in) return fail("cannot read " + quoted(path) + ": " + std::strerror(errno));
        std::string first;
        const Read got = readLine(in, first, kMaxHeader);
        if (got == Read::Failed) return fail("cannot read " + quoted(path) + ": " + std::strerror(errno));
        Part part{path, {}};
        std::string why;
        // For an overlong line readHeader is not called and `why` stays empty, hence the separate
        // message. An empty file arrives here as an empty line.
        if (got == Read::TooLong || !PartialResult::readHeader(first, part.header, why))
            return fail(quoted(path) + ": " + (got == Read::TooLong ? "not a shard of a hueland simulate run" : why));
        parts.push_back(std::move(part));
    }
    // At least one part exists, since `files` is not empty and each file either added one or ended
    // the merge. `parts` must not grow from here on: `ref` and the pointers in `inOrder` point
    // into it.
    const Part& ref = parts.front();
    // Comparing each part with the first is enough, as equality carries over between the others.
    // The first part also meets itself, which changes nothing.
    for (const Part& p : parts) {
        const PartialHeader& h = p.header;
        const std::string names = quoted(p.path) + " and " + quoted(ref.path);
        if (h.version != ref.header.version)
            return fail(names + " were played by different versions of hueland: " + h.version + " and " +
                        ref.header.version);
        if (h.shard.count != ref.header.shard.count)
            return fail(quoted(p.path) + " is " + shardName(h.shard) + ", but " + quoted(ref.path) + " is " +
                        shardName(ref.header.shard));
        if (h.run != ref.header.run)
            return fail(quoted(p.path) + " is from another run than " + quoted(ref.path) + ": " +
                        firstDifference(h.run, ref.header.run));
        if (h.remoteValues != ref.header.remoteValues)
            return fail(names + " played with different remote values");
        if (h.tasks != ref.header.tasks)
            return fail(names + " count different matches in their run: " + std::to_string(h.tasks) + " and " +
                        std::to_string(ref.header.tasks));
    }
    // The two tables have count + 1 slots so that shard k sits at index k, with slot 0 unused.
    const int count = ref.header.shard.count;
    std::vector<std::string> byIndex(static_cast<std::size_t>(count) + 1);
    std::vector<const Part*> inOrder(static_cast<std::size_t>(count) + 1, nullptr);
    for (const Part& p : parts) {
        const auto k = static_cast<std::size_t>(p.header.shard.index);
        // Also catches the same file named twice, as both readings carry the same index.
        if (!byIndex[k].empty())
            return fail(shardName(p.header.shard) + " is given twice: " + quoted(byIndex[k]) + " and " + quoted(p.path));
        byIndex[k] = p.path;
        inOrder[k] = &p;
    }
    // After this check slots 1 to count of `inOrder` are all filled, which the loops below rely on
    // when they dereference them.
    if (const std::string missing = missingShards(byIndex, count); !missing.empty()) return fail(missing);

    // The run itself, read back as the simulator reads its command line.
    std::vector<std::string> runArgs;
    // Each option becomes two arguments, the key and then its value: "--seed" and "2".
    for (const auto& [k, v] : ref.header.run) {
        runArgs.push_back(k);
        runArgs.push_back(v);
    }
    std::string error;
    std::optional<SimulatorOptions> run = parseSimulatorArgs(runArgs, error);
    // Parsing alone is not enough: the options are written out again and must equal the header's,
    // so one that this program would read as something else is refused too.
    if (!run || runArguments(*run) != ref.header.run)
        return fail(quoted(ref.path) + " names a run this hueland does not play" + (run ? "" : ": " + error));
    SimulatorOptions& o = *run;
    // The header keeps the remote values apart from the options, so parsing did not bring them
    // back. They are set before `o` is handed to runSweep.
    o.remoteValues = {ref.header.remoteValues.begin(), ref.header.remoteValues.end()};
    std::optional<Sweep> sweep;
    if (!o.sweep.empty()) sweep = runSweep(o, error);
    // A run without a sweep counts as a single point. For a sweep of 6 points with 100 matches
    // each, runTasks is 600.
    const std::size_t points = sweep ? sweep->pointCount() : 1;
    const std::size_t runTasks = points * static_cast<std::size_t>(o.matches);
    if (ref.header.tasks != runTasks || static_cast<std::size_t>(count) > runTasks)
        return fail(quoted(ref.path) + " counts " + std::to_string(ref.header.tasks) + " matches in a run of " +
                    std::to_string(runTasks));
    // The chart's file is made before anything is printed, as the run's own --chart is: one
    // that cannot be written leaves no half-merged run on standard output.
    std::unique_ptr<OutputFile> chartFile;
    if (!chartPath.empty()) {
        if (!sweep) return fail("--chart needs the shards of a sweep");
        if (sweep->axes().size() > 2)
            return fail("--chart draws a sweep over one or two keys, not " + std::to_string(sweep->axes().size()));
        chartFile = OutputFile::open(chartPath, "chart", error);
        if (!chartFile) return fail(error);
    }
    const bool tables = !sweep && !o.summaryJson;

    // Each slice in order: the summaries grow as the unsharded run's did, match by match.
    const SliceReader reader(o, sweep.has_value(), tables, runTasks);
    // Only one of these two fills up: the reader refuses single matches in a sweep and grid points
    // outside one.
    RunSummary total;
    std::vector<RunSummary> perPoint(points);
    // Shard order matters, because a slice may end inside a point. With 100 matches per point and
    // a slice ending at 250, this shard appends the first 50 matches of point 2 and the next shard
    // continues from the 51st.
    for (int k = 1; k <= count; ++k) {
        const bool ok = reader.read(
            *inOrder[static_cast<std::size_t>(k)],
            [&](const MatchRecord& r) {
                total.add(r);
                return true;
            },
            [&](std::size_t point, const RunSummary& s) {
                perPoint[point].append(s);
                return true;
            },
            error);
        // The stop signal is asked about first, since the reader then leaves `error` empty and
        // there would be no reason to print.
        if (!ok) return Interrupt::requested() ? stopped() : fail(error);
    }

    if (sweep) {
        out << sweep->csvHeader();
        for (std::size_t p = 0; p < points; ++p) out << sweep->csvRow(p, perPoint[p]);
    } else if (o.summaryJson) {
        out << total.json(o.seed, o.fps);
    } else {
        // The tables again, now that every shard is known to be whole.
        for (int k = 1; k <= count && out; ++k) {
            // The first pass let the tables go after counting each match; reading the files again
            // prints them without holding a whole run's text in memory.
            const bool ok = reader.read(
                *inOrder[static_cast<std::size_t>(k)],
                [&](const MatchRecord& r) {
                    out << r.table;
                    // A failed output ends the reading early, with `error` left empty.
                    return static_cast<bool>(out);
                },
                [](std::size_t, const RunSummary&) { return true; }, error);
            if (!ok && Interrupt::requested()) return stopped();
            // Only a reading problem is reported here. If `out` itself went bad, control goes on
            // to the flush below, which knows the system's reason.
            if (!ok && out) return fail(error);
        }
        out << total.text(o.seed, o.fps);
    }
    // Buffered text may fail only now. The sink behind the stream supplies its stored reason; with
    // any other kind of buffer the cast gives null and the general message is used.
    if (!out.flush()) {
        const auto* sink = dynamic_cast<const OutputSink*>(out.rdbuf());
        return fail(sink && sink->failed() ? sink->error() : std::string("cannot write the merged run to standard output"));
    }
    if (Interrupt::requested()) return stopped();
    // Comes after the output was flushed and the last look for a stop, so a failure or an
    // interrupt seen before this point does not replace the chart. `sweep` is set here, because
    // `chartFile` is opened only when there is one.
    if (chartFile && !chartFile->commit(sweepChart(o, *sweep, perPoint), error)) return fail(error);
    return 0;
}

}  // namespace hl
