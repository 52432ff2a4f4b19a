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

TEST(DisplayLoss, KillingTheXServerMidRunIsOneLineAndKeepsTheSavedName) {
    if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "no Xvfb to play a display";
    const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "hueland";
    ASSERT_TRUE(fs::exists(exe)) << exe;
    std::string templ = (fs::temp_directory_path() / "hueland-display-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    const fs::path dir = templ;
    const std::string saved = "{\n  \"playerName\": \"Keeper\"\n}\n";
    std::ofstream(dir / "store.json") << saved;

    // The X server picks a free display number and writes it to the pipe.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t server = ::fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
        ::close(fds[0]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        const std::string fd = std::to_string(fds[1]);
        ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "540x960x24", "-nolisten", "tcp",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";

    const fs::path err = dir / "stderr";
    const pid_t game = ::fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(errFd, 2);
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ::execl(exe.c_str(), "hueland", "--data-dir", dir.c_str(), "--frames", "1000000", "--seed", "1",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Once the game names its seed, its window is up and frames are running.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (readFile(err).find("hueland: seed 1") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(300ms);
    ::kill(server, SIGKILL);
    ::waitpid(server, nullptr, 0);

    int status = 0;
    ASSERT_EQ(::waitpid(game, &status, 0), game);
    const std::string text = readFile(err);
    ASSERT_TRUE(WIFEXITED(status)) << "the game died of signal " << WTERMSIG(status) << ":\n" << text;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    ASSERT_GE(text.size(), std::strlen(DisplayLoss::kMessage));
    EXPECT_EQ(text.substr(text.size() - std::strlen(DisplayLoss::kMessage)), DisplayLoss::kMessage) << text;
    EXPECT_EQ(text.find("X connection"), std::string::npos) << "the X library spoke instead of the game";
    EXPECT_EQ(readFile(dir / "store.json"), saved);

    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace hl
