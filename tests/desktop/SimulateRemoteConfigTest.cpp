// `hueland simulate --remote-config` through the real executable: it fetches once before the
// first match, and a server that hangs, refuses or answers garbage costs at most the fetch's
// time limit, leaves the defaults in place and lets the run complete.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackHttpServer.h"

extern char** environ;

namespace hl {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Server = LoopbackHttpServer;

struct Finished {
    bool inTime = false;
    int exitCode = -1;
    std::string out;
    std::string err;
    std::chrono::milliseconds took{0};
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the executable with `args`, its output in files, and kills it after `limit`.
Finished runHueland(const std::vector<std::string>& args, std::chrono::milliseconds limit = 15000ms) {
    char outPath[] = "/tmp/hueland-sim-out-XXXXXX";
    char errPath[] = "/tmp/hueland-sim-err-XXXXXX";
    const int outFd = ::mkstemp(outPath);
    const int errFd = ::mkstemp(errPath);
    Finished f;
    if (outFd < 0 || errFd < 0) return f;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    std::vector<std::string> all{HUELAND_EXECUTABLE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const auto t0 = Clock::now();
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0) {
        int status = 0;
        for (;;) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                f.inTime = true;
                f.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (Clock::now() - t0 > limit) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
    }
    f.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0);
    ::close(outFd);
    ::close(errFd);
    f.out = slurp(outPath);
    f.err = slurp(errPath);
    ::unlink(outPath);
    ::unlink(errPath);
    return f;
}

const std::vector<std::string> kRun{"simulate", "--matches", "2", "--seed", "3"};

std::vector<std::string> withRemote(const std::string& url) {
    std::vector<std::string> args = kRun;
    args.push_back("--remote-config");
    args.push_back(url);
    return args;
}

TEST(SimulateRemoteConfig, AnUnhelpfulServerCostsAtMostTheFetchAndChangesNothing) {
    const Finished plain = runHueland(kRun);
    ASSERT_TRUE(plain.inTime);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;

    Server hangs({Server::with(Server::Behaviour::Silent)});
    Server garbage({Server::serve("<html>It works!</html>")});
    const RefusingPort refusing;
    const struct {
        const char* name;
        std::string url;
        const char* logged;
    } cases[] = {
        {"hangs", hangs.url(), "no complete answer"},
        {"refuses", refusing.url(), "could not connect"},
        {"answers garbage", garbage.url(), "not usable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished f = runHueland(withRemote(c.url));
        ASSERT_TRUE(f.inTime) << "still running after 15 s";
        EXPECT_EQ(f.exitCode, 0) << f.err;
        EXPECT_EQ(f.out, plain.out) << "the defaults hold for the whole run";
        EXPECT_NE(f.err.find(c.logged), std::string::npos) << f.err;
        EXPECT_EQ(f.err.find('\n'), f.err.size() - 1) << "one line: " << f.err;
        EXPECT_EQ(f.err.find("FIRST_ONE_KILL_SECONDS"), std::string::npos);
    }
    EXPECT_EQ(hangs.requests(), 1) << "fetched once";
    // An address that is none is the command line's mistake: said at once, nothing played.
    // Before, the run played on the built-in values with status 0.
    for (const char* typo : {"ftp://127.0.0.1/values", "127.0.0.1/values", "http://127.0.0.1:99999/v",
                             "http://user@/v", "https://[zz]/v"}) {
        SCOPED_TRACE(typo);
        const Finished f = runHueland(withRemote(typo));
        ASSERT_TRUE(f.inTime);
        EXPECT_EQ(f.exitCode, 2);
        EXPECT_EQ(f.out, "");
        EXPECT_NE(f.err.find(std::string("--remote-config needs an http or https address, got '") + typo + "'"),
                  std::string::npos)
            << f.err;
    }
}

TEST(SimulateRemoteConfig, FetchedValuesAreAppliedAndPrinted) {
    Server server({Server::serve(R"({"first_kill":15,"others_kill":"4","ad2adTime":30})")});
    const Finished f = runHueland(withRemote(server.url("/tuning?key=abc")));
    ASSERT_TRUE(f.inTime);
    ASSERT_EQ(f.exitCode, 0) << f.err;
    EXPECT_NE(f.err.find("FIRST_ONE_KILL_SECONDS  (15)\nREAMINING_KILL_SECONDS  (4)\nAD2AD_TIME  (30)\n"), std::string::npos)
        << f.err;
    EXPECT_EQ(f.err.find("abc"), std::string::npos) << "the query stays out of the log";
    EXPECT_EQ(server.requests(), 1);
    // The run replays: the same values give the same matches without the network.
    const Finished again = runHueland(withRemote(server.url("/tuning")));
    EXPECT_EQ(again.out, f.out);

    // A value the game refuses says why, as the game's log does.
    Server refusing({Server::serve(R"({"first_kill":"99999","others_kill":"4","ad2adTime":30})")});
    const Finished refused = runHueland(withRemote(refusing.url()));
    ASSERT_EQ(refused.exitCode, 0) << refused.err;
    EXPECT_NE(refused.err.find("remote value first_kill \"99999\" is outside"), std::string::npos) << refused.err;
}

// A step given on the command line wins over a whole remote set, and makes no partial one
// whole. Before, --first-kill filled a server's missing first_kill, and the run played the
// server's others_kill, which the game itself never would with that answer.
TEST(SimulateRemoteConfig, AStepOnTheCommandLineWinsButCompletesNoPartialSet) {
    Server whole({Server::serve(R"({"first_kill":15,"others_kill":"4","ad2adTime":30})")});
    std::vector<std::string> args = withRemote(whole.url());
    args.insert(args.end(), {"--first-kill", "8"});
    Finished f = runHueland(args);
    ASSERT_EQ(f.exitCode, 0) << f.err;
    EXPECT_NE(f.err.find("FIRST_ONE_KILL_SECONDS  (8)\nREAMINING_KILL_SECONDS  (4)\n"), std::string::npos) << f.err;

    Server partial({Server::serve(R"({"others_kill":"3","ad2adTime":"30"})")});
    args = withRemote(partial.url());
    args.insert(args.end(), {"--first-kill", "8"});
    f = runHueland(args);
    ASSERT_EQ(f.exitCode, 0) << f.err;
    EXPECT_EQ(f.err.find("REAMINING_KILL_SECONDS  (3)"), std::string::npos) << f.err;
    std::vector<std::string> offline = kRun;
    offline.insert(offline.end(), {"--first-kill", "8"});
    EXPECT_EQ(f.out, runHueland(offline).out) << "a partial answer changes nothing";
}

}  // namespace
}  // namespace hl
