// The window game whose display goes away mid-run, played for real: a private X server, the
// game on it, then the server killed. The game says so in one line of its own, exits with 1,
// and the name in the store file is still the one saved.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "desktop/DisplayLoss.h"

namespace hl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A private X server on a free display, a scratch data folder with a saved name, and the
// game started on them.
struct LiveGame {
    LiveGame() {
        std::string templ = (fs::temp_directory_path() / "hueland-display-XXXXXX").string();
        if (::mkdtemp(templ.data())) dir = templ;
        std::ofstream(dir / "store.json") << saved;
    }
    ~LiveGame() {
        if (server > 0) {
            ::kill(server, SIGKILL);
            ::waitpid(server, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Returns the display number, or "" when Xvfb did not start.
    std::string startServer() {
        int fds[2];
        if (::pipe(fds) != 0) return "";
        server = ::fork();
        if (server == 0) {
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "540x960x24", "-nolisten",
                    "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        return number;
    }

    pid_t startGame(const std::string& display, const char* extraEnv = nullptr) {
        const pid_t game = ::fork();
        if (game == 0) {
            const int errFd = ::open(err().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(errFd, 2);
            ::setenv("DISPLAY", (":" + display).c_str(), 1);
            ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            if (extraEnv) ::setenv(extraEnv, "1", 1);
            // Under the sanitizers the GL driver's own blocks, still held at exit, read as
            // leaks; this test is about the way out, not the driver's memory.
            ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            ::execl(exe().c_str(), "hueland", "--data-dir", dir.c_str(), "--frames", "1000000", "--seed", "1",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return game;
    }

    static fs::path exe() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "hueland"; }
    fs::path err() const { return dir / "stderr"; }

    const std::string saved = "{\n  \"playerName\": \"Keeper\"\n}\n";
    fs::path dir;
    pid_t server = -1;
};

void expectOneLineAndTheSavedName(LiveGame& live, pid_t game, const std::string& line) {
    int status = 0;
    ASSERT_EQ(::waitpid(game, &status, 0), game);
    const std::string text = readFile(live.err());
    ASSERT_TRUE(WIFEXITED(status)) << "the game died of signal " << WTERMSIG(status) << ":\n" << text;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    ASSERT_GE(text.size(), line.size());
    EXPECT_EQ(text.substr(text.size() - line.size()), line) << text;
    EXPECT_EQ(text.find("X connection"), std::string::npos) << "the X library spoke instead of the game";
    EXPECT_EQ(readFile(live.dir / "store.json"), live.saved);
}

TEST(DisplayLoss, KillingTheXServerMidRunIsOneLineAndKeepsTheSavedName) {
    if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "no Xvfb to play a display";
    ASSERT_TRUE(fs::exists(LiveGame::exe())) << LiveGame::exe();
    LiveGame live;
    const std::string display = live.startServer();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    const pid_t game = live.startGame(display);
    ASSERT_GT(game, 0);
    // Once the game names its seed, its window is up and frames are running.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (readFile(live.err()).find("hueland: seed 1") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(300ms);
    ::kill(live.server, SIGKILL);
    ::waitpid(live.server, nullptr, 0);
    live.server = -1;
    expectOneLineAndTheSavedName(live, game, DisplayLoss::kMessage);
}

// The driver cannot be made to reset its context on purpose; the game's test switch reports a
// reset after the first frame, which follows the same way out as a real one.
TEST(DisplayLoss, ALostGraphicsContextIsOneLineAndKeepsTheSavedName) {
    if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "no Xvfb to play a display";
    LiveGame live;
    const std::string display = live.startServer();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    const pid_t game = live.startGame(display, "HUELAND_TEST_LOSE_CONTEXT");
    ASSERT_GT(game, 0);
    expectOneLineAndTheSavedName(live, game,
                                 "hueland: the graphics context was lost; exiting (the saved name is kept)\n");
}

}  // namespace
}  // namespace hl
