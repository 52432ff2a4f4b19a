// The real `hueland simulate` binary when its output cannot go where it was told: a full
// device, a closed standard output, an events path that cannot be opened, and Ctrl-C in the
// middle of a long run (or of a merge). A failure is never reported as success: one line with
// the system's reason and exit code 1, or 130 after an interrupt with the summary of what was
// played. And one terminal for both streams, where the progress line must keep out of what is
// printed.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace hl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The binary sits in the build folder, one level above this test's own.
fs::path binary() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "hueland"; }

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int countLines(const std::string& text, const std::string& start) {
    int n = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        if (text.compare(at, start.size(), start) == 0) ++n;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return n;
}

// Pipe: one the test reads from pipe_, so that the child can be held at a write.
enum class Stdout { ToFile, Closed, DevFull, Pipe };

// The stops a run takes, each with the exit code it must end with: 128 + the signal.
struct Stop {
    int signal;
    int exitCode;
};
constexpr Stop kStops[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};

struct Outcome {
    int exitCode = -1;  // -1: killed by a signal
    std::string out;
    std::string err;
};

class CommandLineFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(binary())) << binary();
        std::string templ = (fs::temp_directory_path() / "hueland-cli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        fs::permissions(dir_, fs::perms::all);  // so an unprivileged child can write its outputs
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Starts `hueland simulate args...` with standard output as asked and standard error to a
    // file; `asNobody` gives up root in the child first (a no-op for other users).
    pid_t start(const std::vector<std::string>& args, Stdout mode, bool asNobody = false) {
        std::vector<std::string> all = {"simulate"};
        all.insert(all.end(), args.begin(), args.end());
        return startCommand(all, mode, asNobody);
    }

    // The binary as a child that gave up root can run it. The build folder may sit where only
    // root may enter (a checkout in root's home), so that child runs a copy in the test's own
    // folder; empty when even that is out of its reach.
    std::string binaryForNobody() {
        if (::geteuid() != 0) return binary().string();
        const fs::path copy = dir_ / "hueland";
        std::error_code ec;
        if (!fs::exists(copy)) fs::copy_file(binary(), copy, ec);
        if (ec) return {};
        fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        return copy.string();
    }

    // Starts `hueland args...` as start() does.
    pid_t startCommand(const std::vector<std::string>& args, Stdout mode, bool asNobody = false) {
        const std::string out = (dir_ / "stdout").string();
        const std::string err = (dir_ / "stderr").string();
        const std::string exe = asNobody ? binaryForNobody() : binary().string();
        // Fresh files each run: an unprivileged child may not truncate the previous ones.
        fs::remove(out);
        fs::remove(err);
        std::vector<std::string> argv = {exe};
        argv.insert(argv.end(), args.begin(), args.end());
        int ends[2] = {-1, -1};
        if (mode == Stdout::Pipe && ::pipe(ends) != 0) return -1;
        const pid_t pid = ::fork();
        if (pid != 0) {
            if (mode == Stdout::Pipe) {
                ::close(ends[1]);
                pipe_ = ends[0];
            }
            return pid;
        }
        if (asNobody && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(120);
        if (ignoredInChild_ != 0) ::signal(ignoredInChild_, SIG_IGN);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (errFd < 0 || ::dup2(errFd, 2) < 0) ::_exit(121);
        if (mode == Stdout::Closed) {
            ::close(1);
        } else if (mode == Stdout::Pipe) {
            if (::dup2(ends[1], 1) < 0) ::_exit(122);
            ::close(ends[0]);
            ::close(ends[1]);
        } else {
            const int outFd = ::open(mode == Stdout::DevFull ? "/dev/full" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (outFd < 0 || ::dup2(outFd, 1) < 0) ::_exit(122);
        }
        // Not reachable for this user: said apart from a failure of the binary itself.
        if (exe.empty() || ::access(exe.c_str(), X_OK) != 0) ::_exit(124);
        std::vector<char*> raw;
        for (std::string& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        ::execv(exe.c_str(), raw.data());
        ::_exit(123);
    }

    // Waits for the child; one still running after `limit` is killed and counts as killed.
    Outcome finish(pid_t pid, std::chrono::milliseconds limit = 120s) {
        Outcome r;
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        pid_t done = 0;
        while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(2ms);
        if (done == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        } else if (done != pid) {
            return r;
        }
        if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
        r.out = readFile(dir_ / "stdout");
        r.err = readFile(dir_ / "stderr");
        return r;
    }

    Outcome run(const std::vector<std::string>& args, Stdout mode = Stdout::ToFile, bool asNobody = false) {
        return finish(start(args, mode, asNobody));
    }

    fs::path dir_;
    int pipe_ = -1;            // the read end of the last Stdout::Pipe
    int ignoredInChild_ = 0;   // a signal the child starts with ignored, as under nohup
};

TEST_F(CommandLineFailureTest, AWriteThatFailsIsOneLineWithTheReasonAndExitCodeOne) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        Stdout mode;
        std::string line;
    } cases[] = {
        {"events to a full device", {"--matches", "3", "--events", "/dev/full"}, Stdout::ToFile,
         "hueland simulate: cannot write events to /dev/full: No space left on device\n"},
        {"results to a full device", {"--matches", "3"}, Stdout::DevFull,
         "hueland simulate: cannot write results to standard output: No space left on device\n"},
        {"results to a closed standard output", {"--matches", "3"}, Stdout::Closed,
         "hueland simulate: cannot write results to standard output: Bad file descriptor\n"},
        {"events to a closed standard output", {"--matches", "3", "--events", "-"}, Stdout::Closed,
         "hueland simulate: cannot write events to standard output: Bad file descriptor\n"},
        {"a shard to a full device", {"--matches", "3", "--shard", "1/2"}, Stdout::DevFull,
         "hueland simulate: cannot write the shard to standard output: No space left on device\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(c.args, c.mode);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.line);
    }
}

// With standard output closed, the events file must not take its place: the tables would end
// up inside it.
TEST_F(CommandLineFailureTest, AClosedStandardOutputNeverSendsTheTablesIntoTheEventsFile) {
    const fs::path events = dir_ / "events.jsonl";
    const Outcome r = run({"--matches", "2", "--events", events.string()}, Stdout::Closed);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "hueland simulate: cannot write results to standard output: Bad file descriptor\n");
    const std::string text = readFile(events);
    EXPECT_EQ(countLines(text, "Match "), 0) << text.substr(0, 200);
    EXPECT_EQ(countLines(text, "Summary"), 0);
}

TEST_F(CommandLineFailureTest, AnEventsFileThatCannotBeOpenedSaysWhy) {
    fs::create_directory(dir_ / "folder");
    fs::create_directory(dir_ / "locked");
    fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                         fs::perms::others_exec | fs::perms::group_read | fs::perms::group_exec);
    const struct {
        const char* name;
        fs::path path;
        bool asNobody;
        const char* reason;
    } cases[] = {
        {"no such folder", dir_ / "missing" / "events.jsonl", false, "No such file or directory"},
        {"a folder", dir_ / "folder", false, "Is a directory"},
        {"permission denied", dir_ / "locked" / "events.jsonl", true, "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run({"--matches", "1", "--events", c.path.string()}, Stdout::ToFile, c.asNobody);
        ASSERT_NE(r.exitCode, 120) << "could not give up root";
        if (r.exitCode == 124) {
            std::cout << "[  SKIPPED ] " << c.name << ": the binary is out of reach of an unprivileged user here\n";
            continue;
        }
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "hueland simulate: cannot open the events file '" + c.path.string() + "': " + c.reason + "\n");
        EXPECT_EQ(r.out, "") << "nothing is played when the events cannot be kept";
    }
}

// Help, the version and the reminders list are outputs like any other: to a full disk or a
// closed standard output they fail with the system's reason, never with a silent 0.
TEST_F(CommandLineFailureTest, EveryCommandWhoseOutputCannotBeWrittenSaysWhyAndExitsOne) {
    const struct {
        std::vector<std::string> args;
        const char* who;
    } commands[] = {
        {{"--help"}, "hueland: "},
        {{"--version"}, "hueland: "},
        {{"simulate", "--help"}, "hueland simulate: "},
        {{"notifications", "--data-dir", dir_.string()}, "hueland notifications: "},
        {{"notifications", "--help"}, "hueland notifications: "},
        {{"merge", "--help"}, "hueland merge: "},
    };
    const struct {
        Stdout mode;
        const char* reason;
    } outputs[] = {{Stdout::DevFull, "No space left on device"}, {Stdout::Closed, "Bad file descriptor"}};
    for (const auto& c : commands) {
        for (const auto& o : outputs) {
            SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "") + ", " + o.reason);
            const Outcome r = finish(startCommand(c.args, o.mode));
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.err.rfind(c.who, 0), 0u) << r.err;
            EXPECT_NE(r.err.find(std::string("standard output: ") + o.reason + "\n"), std::string::npos) << r.err;
        }
        const Outcome fine = finish(startCommand(c.args, Stdout::ToFile));
        EXPECT_EQ(fine.exitCode, 0) << fine.err;
        EXPECT_FALSE(fine.out.empty());
    }
}

// A single match can last hours of game time (steps of up to 3600 s): Ctrl-C stops it at the
// next frame, in this process or in the workers, not at its end; so do a kill (a scheduler's
// time limit, `timeout`) and a closed terminal. Before, those two ended the run on the spot,
// leaving the snapshot's temporary file behind and saying nothing.
TEST_F(CommandLineFailureTest, AStopInTheMiddleOfALongMatchStopsItAtOnce) {
    for (const auto& stop : kStops) {
        for (const char* jobs : {"1", "2"}) {
            SCOPED_TRACE(std::string(strsignal(stop.signal)) + ", --jobs " + jobs);
            const fs::path snapshot = dir_ / "ground.png";
            const pid_t pid = start({"--matches", "2", "--jobs", jobs, "--first-kill", "3600", "--others-kill", "3600",
                                     "--snapshot", snapshot.string()},
                                    Stdout::ToFile);
            ASSERT_GT(pid, 0);
            std::this_thread::sleep_for(500ms);  // well inside the first match
            const auto sent = std::chrono::steady_clock::now();
            ::kill(pid, stop.signal);
            const Outcome r = finish(pid, 60s);
            const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
            EXPECT_EQ(r.exitCode, stop.exitCode);
            EXPECT_LT(waited, 2.0) << "the run went on after the signal";
            EXPECT_EQ(r.err, "hueland simulate: interrupted after 0 of 2 matches\n");
            EXPECT_NE(r.out.find("Summary: 0 matches,"), std::string::npos) << r.out;
            for (const auto& entry : fs::directory_iterator(dir_))
                EXPECT_EQ(entry.path().filename().string().rfind("ground.png", 0), std::string::npos)
                    << "left behind: " << entry.path();
        }
    }
}

// An events FIFO that nobody reads yet holds the run at its open. A stop there used to be
// lost, the open restarting after the handler, so only a second Ctrl-C ended the run, saying
// nothing; now it ends the run as a stop in a match does.
TEST_F(CommandLineFailureTest, AStopWhileAnEventsFifoWaitsForItsReaderEndsTheRun) {
    const fs::path fifo = dir_ / "events.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& stop : kStops) {
        SCOPED_TRACE(strsignal(stop.signal));
        const pid_t pid = start({"--matches", "2", "--events", fifo.string()}, Stdout::ToFile);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(300ms);
        ::kill(pid, stop.signal);
        const Outcome r = finish(pid, 10s);
        EXPECT_EQ(r.exitCode, stop.exitCode);
        EXPECT_EQ(r.err, "hueland simulate: interrupted after 0 of 2 matches\n");
        EXPECT_NE(r.out.find("Summary: 0 matches,"), std::string::npos) << r.out;
    }
    // A reader that comes late and reads slowly still gets every line a file would.
    const std::vector<std::string> args = {"--matches", "20", "--summary", "json"};
    std::vector<std::string> toFile = args;
    toFile.insert(toFile.end(), {"--events", (dir_ / "events.jsonl").string()});
    ASSERT_EQ(run(toFile).exitCode, 0);
    const std::string expected = readFile(dir_ / "events.jsonl");
    ASSERT_GT(expected.size(), 65536u) << "the events fit in a pipe";
    std::vector<std::string> toFifo = args;
    toFifo.insert(toFifo.end(), {"--events", fifo.string()});
    const pid_t pid = start(toFifo, Stdout::ToFile);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(300ms);
    std::string got;
    {
        std::ifstream in(fifo, std::ios::binary);
        std::this_thread::sleep_for(300ms);
        got.assign(std::istreambuf_iterator<char>(in), {});
    }
    const Outcome r = finish(pid, 60s);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
}

// nohup (or `trap '' HUP`) starts the run with SIGHUP ignored, a shell's background job with
// SIGINT ignored: such a signal must not stop it, and the others still do. The handler used
// to be installed over the ignored one, so a run under nohup ended at the hang-up.
TEST_F(CommandLineFailureTest, ASignalIgnoredOnEntryStaysIgnoredAndTheOthersStillStop) {
    const struct {
        int ignored;
        int stop;
        int exitCode;
    } cases[] = {{SIGHUP, SIGTERM, 143}, {SIGINT, SIGHUP, 129}, {SIGTERM, SIGINT, 130}};
    for (const auto& c : cases) {
        for (const char* jobs : {"1", "2"}) {
            SCOPED_TRACE(std::string(strsignal(c.ignored)) + " ignored, --jobs " + jobs);
            ignoredInChild_ = c.ignored;
            const pid_t pid =
                start({"--matches", "2", "--jobs", jobs, "--first-kill", "3600", "--others-kill", "3600"}, Stdout::ToFile);
            ignoredInChild_ = 0;
            ASSERT_GT(pid, 0);
            std::this_thread::sleep_for(500ms);
            ::kill(pid, c.ignored);
            std::this_thread::sleep_for(500ms);
            int status = 0;
            EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the ignored signal stopped the run";
            ::kill(pid, c.stop);
            const Outcome r = finish(pid, 60s);
            EXPECT_EQ(r.exitCode, c.exitCode);
            EXPECT_EQ(r.err, "hueland simulate: interrupted after 0 of 2 matches\n");
        }
    }
}

// A merge makes its chart in a temporary file beside it, which a stop used to leave behind:
// merge set up no handler, so the signal ended it on the spot. Its standard output is a pipe
// that is only read once the signal is sent, and the merge prints more CSV than a pipe holds,
// so it is always still running then, whether reading the shard or printing.
TEST_F(CommandLineFailureTest, AStopDuringAMergeLeavesNoChartBehind) {
    // Shard 1 of 1 of a sweep over 3701 points, one match each.
    std::string shard =
        "{\"format\":\"hueland simulate shard\",\"format_version\":1,\"hueland\":\"1\",\"shard\":1,"
        "\"shards\":1,\"matches\":3701,\"run\":{\"--autopilot\":\"greedy\",\"--canvas\":\"256\","
        "\"--fps\":\"60\",\"--matches\":\"1\",\"--seed\":\"1\",\"--summary\":\"text\","
        "\"--sweep\":\"first-kill=-100:3600\"},\"remote_values\":{}}\n";
    for (int point = 0; point < 3701; ++point)
        shard += "{\"point\":" + std::to_string(point) +
                 ",\"from\":1,\"matches\":1,\"won\":0,\"placings\":[0,0,0,0,0,0,1],\"survival\":[5],"
                 "\"offered\":0,\"taken\":0,\"match_seconds\":5}\n";
    shard += "{\"done\":3701}\n";
    const fs::path shardFile = dir_ / "part1.jsonl";
    std::ofstream(shardFile, std::ios::binary) << shard;
    const fs::path chart = dir_ / "chart.svg";
    const auto chartFiles = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename().string().rfind("chart.svg", 0) == 0) names.push_back(entry.path().string());
        return names;
    };
    for (const auto& stop : kStops) {
        SCOPED_TRACE(strsignal(stop.signal));
        const pid_t pid = startCommand({"merge", "--chart", chart.string(), shardFile.string()}, Stdout::Pipe);
        ASSERT_GT(pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (chartFiles().empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
        ::kill(pid, stop.signal);
        char buffer[4096];
        while (::read(pipe_, buffer, sizeof buffer) > 0) {
        }
        ::close(pipe_);
        const Outcome r = finish(pid, 60s);
        EXPECT_EQ(r.exitCode, stop.exitCode);
        EXPECT_EQ(r.err, "hueland merge: interrupted\n");
        EXPECT_EQ(chartFiles(), std::vector<std::string>{}) << "left behind";
    }
}

// Ctrl-C in a long run: the run stops at the next frame, the events file ends on a whole line,
// the summary covers exactly the matches whose end is in the file, and the exit code is 130.
TEST_F(CommandLineFailureTest, CtrlCFinishesTheLinePrintsTheSummarySoFarAndExits130) {
    const fs::path events = dir_ / "events.jsonl";
    const pid_t pid = start({"--matches", "100000", "--events", events.string()}, Stdout::ToFile);
    ASSERT_GT(pid, 0);
    // Wait for the first match to end, so the summary has something to count.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (countLines(readFile(events), "{\"event\":\"match_end\"") < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ::kill(pid, SIGINT);
    const Outcome r = finish(pid);

    EXPECT_EQ(r.exitCode, 130);
    const std::string text = readFile(events);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "the events file ends in half a line";
    const int ended = countLines(text, "{\"event\":\"match_end\"");
    EXPECT_GE(ended, 1);
    // The last line is the summary: "Summary: <n> matches, ...".
    const std::size_t at = r.out.rfind("\nSummary: ");
    ASSERT_NE(at, std::string::npos) << r.out.substr(r.out.size() > 300 ? r.out.size() - 300 : 0);
    EXPECT_EQ(r.out.find('\n', at + 1), r.out.size() - 1) << "the summary is not the last line";
    EXPECT_EQ(r.out.compare(at + 10, std::to_string(ended).size() + 9, std::to_string(ended) + " matches,"), 0)
        << r.out.substr(at + 1);
    EXPECT_EQ(countLines(r.out, "Match "), ended);
    EXPECT_EQ(r.err, "hueland simulate: interrupted after " + std::to_string(ended) + " of 100000 matches\n");
}

// A shell's terminal shows both streams. The progress line is rewritten there with carriage
// returns and no line end, so whatever standard output prints next would go on in its row
// ("2771/3000 matches, 291 per s, 1 s left   Match 2772: lost after 35.0 s").
TEST_F(CommandLineFailureTest, OnOneTerminalForBothStreamsNoPrintedLineSharesTheProgressRow) {
    const struct {
        const char* name;
        std::vector<std::string> args;
    } runs[] = {
        {"the tables", {"--matches", "100000", "--jobs", "2"}},
        {"events on standard output", {"--matches", "100000", "--jobs", "2", "--events", "-"}},
        {"a sweep's CSV", {"--sweep", "first-kill=1:3600", "--matches", "1"}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        std::vector<std::string> argv = {binary().string(), "simulate"};
        argv.insert(argv.end(), run.args.begin(), run.args.end());
        std::vector<char*> raw;
        for (std::string& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        int terminal = -1;
        const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::execv(raw[0], raw.data());
            ::_exit(123);
        }
        // All the terminal got. Once the progress line is up and a few lines came after it,
        // Ctrl-C; the run then ends and reading fails (EIO).
        std::string screen;
        std::size_t drawn = std::string::npos;
        long linesAfter = 0;
        bool stopped = false;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline + 30s) {
            pollfd ready{terminal, POLLIN, 0};
            if (::poll(&ready, 1, 100) > 0) {
                char buffer[4096];
                const ssize_t n = ::read(terminal, buffer, sizeof buffer);
                if (n <= 0) break;
                const std::size_t from = screen.size() > 8 ? screen.size() - 8 : 0;
                screen.append(buffer, static_cast<std::size_t>(n));
                if (drawn == std::string::npos)
                    drawn = screen.find(" per s, ", from);
                else
                    linesAfter += std::count(buffer, buffer + n, '\n');
            }
            if (!stopped && (linesAfter > 3 || std::chrono::steady_clock::now() > deadline)) {
                ::kill(pid, SIGINT);
                stopped = true;
            }
        }
        ::close(terminal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
        ASSERT_NE(drawn, std::string::npos) << "no progress line was drawn";

        // The rows as the terminal shows them: a carriage return goes back to the row's start,
        // and what follows overwrites it.
        std::vector<std::string> rows(1);
        std::size_t column = 0;
        for (const char c : screen) {
            std::string& row = rows.back();
            if (c == '\n') {
                rows.emplace_back();
                column = 0;
            } else if (c == '\r') {
                column = 0;
            } else if (column < row.size()) {
                row[column++] = c;
            } else {
                row.push_back(c);
                ++column;
            }
        }
        const auto mixed = std::find_if(rows.begin(), rows.end(),
                                        [](const std::string& row) { return row.find(" per s, ") != std::string::npos; });
        EXPECT_EQ(mixed == rows.end() ? "" : *mixed, "");
    }
}

}  // namespace
}  // namespace hl
