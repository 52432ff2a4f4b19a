/*
 * Runs work in a forked child, polling for its exit every 5 ms against a steady-clock deadline,
 * and caps file sizes through a resource limit.
 */
#include "support/ChildProcess.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace hl {

int runInChildWithin(std::chrono::milliseconds limit, const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    // Only the low 8 bits reach the parent: 3 arrives as 3, but 256 reads as 0.
    if (child == 0) ::_exit(work());
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            // The blocking wait above reaps the killed child, so no zombie is left.
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void limitFileSize(long long bytes) {
    ::signal(SIGXFSZ, bytes < 0 ? SIG_DFL : SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // The hard limit is kept, so a later negative value can raise the soft one again.
    limit.rlim_cur = bytes < 0 ? limit.rlim_max : static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace hl
