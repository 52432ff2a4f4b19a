// The command line's output: failures carry the system's reason, and a file never ends in
// half a line, however the writing stops.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "OutputSink.h"

namespace hl {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class OutputSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "hueland-sink-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir_ = templ;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST_F(OutputSinkTest, AFileThatCannotBeOpenedSaysWhy) {
    std::ofstream(dir_ / "plain") << "x";
    fs::create_directory(dir_ / "folder");
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {(dir_ / "missing" / "events.jsonl").string(), "No such file or directory"},
        {(dir_ / "folder").string(), "Is a directory"},
        {(dir_ / "plain" / "events.jsonl").string(), "Not a directory"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(OutputSink::openFile(c.path, "events", error), nullptr) << c.path;
        EXPECT_EQ(error, "cannot open the events file '" + c.path + "': " + c.reason);
    }
}

TEST_F(OutputSinkTest, AFullDeviceFailsWithItsReasonAndTheStreamTurnsBad) {
    std::string error;
    auto sink = OutputSink::openFile("/dev/full", "events", error);
    ASSERT_NE(sink, nullptr) << error;
    std::ostream out(sink.get());
    out << "{\"event\":\"match_start\"}\n";
    EXPECT_FALSE(sink->flushLines());
    EXPECT_EQ(sink->error(), "cannot write events to /dev/full: No space left on device");
    out << "more\n" << std::flush;
    EXPECT_TRUE(out.bad());
    EXPECT_FALSE(sink->finish());
}

TEST_F(OutputSinkTest, AClosedDescriptorFailsAtTheFirstWrite) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    ::close(fds[1]);  // fds[1] is now a closed descriptor, as a closed standard output is
    OutputSink sink(fds[1], false, "results", "standard output");
    std::ostream out(&sink);
    out << "Match 1: won after 30.0 s\n";
    EXPECT_FALSE(sink.flushLines());
    EXPECT_EQ(sink.error(), "cannot write results to standard output: Bad file descriptor");
}

// A closed standard output stays failed, and a file opened afterwards cannot take its place
// (the lowest free descriptor would otherwise be 1).
TEST_F(OutputSinkTest, AClosedStandardOutputIsNotReusedByTheNextFile) {
    const fs::path path = dir_ / "events.jsonl";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(STDOUT_FILENO);
        auto out = OutputSink::standardOutput("results");
        std::string error;
        auto events = OutputSink::openFile(path.string(), "events", error);
        std::ostream(out.get()) << "Match 1: won after 30.0 s\n";
        const bool reported = !out->flushLines() && out->error() == "cannot write results to standard output: Bad file descriptor";
        ::_exit(reported ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(path), "") << "the results went into the events file";
}

// /dev/stdout opened anew is emptied and written from its start: what a shell's >> had kept in
// the file was lost, and lines written meanwhile through the shell's own descriptor (standard
// error in > file 2>&1) were overwritten. The sink writes through that descriptor instead.
TEST_F(OutputSinkTest, StandardOutputOrErrorByNameKeepsWhatItsFileHolds) {
    const struct {
        const char* path;
        int flags;  // how the shell opened the file for both streams
        const char* kept;
    } cases[] = {
        {"/dev/stdout", O_APPEND, "an earlier run\n"},  // >> app.log 2>&1
        {"/dev/stderr", O_TRUNC, ""},                   // > app.log 2>&1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const fs::path path = dir_ / "app.log";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "an earlier run\n";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int fd = ::open(path.c_str(), O_WRONLY | c.flags);
            if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0 || ::dup2(fd, STDERR_FILENO) < 0) ::_exit(2);
            ::close(fd);
            if (::write(STDERR_FILENO, "a tuning line\n", 14) != 14) ::_exit(3);
            std::string error;
            auto sink = OutputSink::openFile(c.path, "events", error);
            if (!sink) ::_exit(4);
            std::ostream out(sink.get());
            out << "line 1\n";
            if (!sink->flushLines() || ::write(STDOUT_FILENO, "Match 1: won\n", 13) != 13) ::_exit(5);
            out << "line 2\n";
            if (!sink->finish() || ::write(STDOUT_FILENO, "Summary\n", 8) != 8) ::_exit(6);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(readFile(path), std::string(c.kept) + "a tuning line\nline 1\nMatch 1: won\nline 2\nSummary\n");
    }
}

TEST_F(OutputSinkTest, OnlyWholeLinesGoOutUntilTheEnd) {
    const fs::path path = dir_ / "events.jsonl";
    std::string error;
    auto sink = OutputSink::openFile(path.string(), "events", error);
    ASSERT_NE(sink, nullptr) << error;
    std::ostream out(sink.get());
    out << "one\ntw";
    ASSERT_TRUE(sink->flushLines());
    EXPECT_EQ(readFile(path), "one\n");
    out << "o\nthr";
    out.flush();  // std::flush goes through sync(): still whole lines only
    EXPECT_EQ(readFile(path), "one\ntwo\n");
    EXPECT_TRUE(sink->finish());
    EXPECT_EQ(readFile(path), "one\ntwo\nthr");
}

// A disk that fills in the middle of a line, played by a file size limit in a child process:
// the failure names the reason and the file is cut back to its last whole line, never below
// what it held before, also when it is appended to (>>) or shares its offset with standard
// error (> file 2>&1), whose lines the sink never sees.
TEST_F(OutputSinkTest, AWriteThatStopsMidLineLeavesTheFileOnAWholeLine) {
    enum class Opened { BySink, Appended, SharedWithAnotherWriter };
    const std::string line[] = {"line 0 of the events, 30 bytes\n", "line 1 of the events, 30 bytes\n",
                                "line 2 of the events, 30 bytes\n"};
    const struct {
        const char* what;
        Opened opened;
        std::string before;  // in the file before the run
        std::string after;
    } cases[] = {
        {"a file it made", Opened::BySink, "", line[0] + line[1] + line[2]},
        {"appended to", Opened::Appended, "an earlier run\n", "an earlier run\n" + line[0] + line[1]},
        {"sharing its offset", Opened::SharedWithAnotherWriter, "", line[0] + "a tuning line\n" + line[1]},
    };
    for (const auto& c : cases) {
        const fs::path path = dir_ / "events.jsonl";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.before;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
            const rlimit limit{100, 100};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
            std::string error;
            std::unique_ptr<OutputSink> sink;
            int other = -1;
            if (c.opened == Opened::BySink) {
                sink = OutputSink::openFile(path.string(), "events", error);
            } else {
                const int fd = ::open(path.c_str(), O_WRONLY | (c.opened == Opened::Appended ? O_APPEND : O_TRUNC));
                if (fd < 0) ::_exit(3);
                other = ::dup(fd);
                sink = std::make_unique<OutputSink>(fd, true, "events", path.string());
            }
            if (!sink) ::_exit(3);
            std::ostream out(sink.get());
            out << line[0];
            sink->flushLines();
            if (c.opened == Opened::SharedWithAnotherWriter && ::write(other, "a tuning line\n", 14) != 14) ::_exit(5);
            for (int i = 1; i < 10; ++i) out << "line " << i << " of the events, 30 bytes\n";
            const bool ok = sink->flushLines();
            const bool reason = sink->error() == "cannot write events to " + path.string() + ": File too large";
            ::_exit(!ok && reason ? 0 : 4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.what;
        EXPECT_EQ(readFile(path), c.after) << c.what;
    }
}

}  // namespace
}  // namespace hl
