#include "MatchPool.h"

#include <dirent.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <thread>

#include "Interrupt.h"

namespace hl {

namespace {

struct Worker {
    pid_t pid = -1;
    int fd = -1;       // records from the worker
    int orders = -1;   // task numbers to the worker; closed when there are no more
    std::string buffer;
    int outstanding = 0;  // tasks sent and not yet answered
    bool open = true;
};

// Each worker has this many tasks in hand, so that it never waits for the next one.
constexpr int kInHand = 2;

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Plays the tasks the parent sends, one record each, until the parent closes the orders.
[[noreturn]] void workerMain(int orders, int fd, const std::vector<MatchSetup>& setups, std::uint64_t seed,
                             const std::vector<MatchPool::Task>& tasks) {
    // The parent decides when the run stops; a Ctrl-C or a hang-up reaches the whole group,
    // and the parent ends the workers.
    for (const int signal : Interrupt::kSignals) ::signal(signal, SIG_IGN);
    std::uint64_t task = 0;
    while (readAll(orders, reinterpret_cast<char*>(&task), sizeof task) && task < tasks.size()) {
        const MatchPool::Task& t = tasks[task];
        const std::string bytes = playMatch(setups[t.setup], seed, t.match).toBytes();
        const std::uint64_t head[2] = {task, bytes.size()};
        if (!writeAll(fd, reinterpret_cast<const char*>(head), sizeof head) || !writeAll(fd, bytes.data(), bytes.size()))
            ::_exit(1);  // the parent has gone or stopped listening
    }
    ::close(fd);
    // No destructors, no atexit handlers, no flushing of buffers copied from the parent.
    ::_exit(0);
}

std::string describeExit(int status) {
    if (WIFSIGNALED(status)) return "was ended by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status)) return "exited with code " + std::to_string(WEXITSTATUS(status));
    return "stopped";
}

void endWorkers(std::vector<Worker>& workers) {
    for (Worker& w : workers) {
        if (w.fd >= 0) ::close(w.fd);
        if (w.orders >= 0) ::close(w.orders);
        w.fd = w.orders = -1;
        if (w.pid > 0) ::kill(w.pid, SIGKILL);
    }
    for (Worker& w : workers)
        if (w.pid > 0) {
            int status = 0;
            while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
            }
            w.pid = -1;
        }
}

// The descriptors this process has open, or 0 when it cannot tell.
std::size_t openDescriptors() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return 0;
    std::size_t n = 0;
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.') ++n;
    ::closedir(dir);
    return n > 0 ? n - 1 : 0;  // less the folder's own
}

// The parent holds two descriptors per worker, and two more while it starts the last one. The
// usual soft limit of 1024 is short of --jobs 1024, so it is raised toward the hard limit; past
// that the run fails before any worker starts, rather than half-way through starting them.
bool roomForWorkers(std::size_t count, std::string& error) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    const rlim_t needed = static_cast<rlim_t>(openDescriptors() + 2 * count + 2);
    if (limit.rlim_cur >= needed) return true;
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
    if (raised.rlim_cur == needed && ::setrlimit(RLIMIT_NOFILE, &raised) == 0) return true;
    const rlim_t most = raised.rlim_cur < needed ? raised.rlim_cur : limit.rlim_cur;
    error = std::to_string(count) + " workers need " + std::to_string(needed) +
            " open files, and this process may open only " + std::to_string(most) +
            " (ulimit -n): ask for fewer --jobs";
    return false;
}

// Holds the stop signals back while the parent is not waiting in ppoll, so a Ctrl-C between
// its check of the flag and the wait cannot be missed: ppoll lets it in and returns at once.
class HoldStops {
public:
    HoldStops() {
        sigset_t hold;
        sigemptyset(&hold);
        for (const int signal : Interrupt::kSignals) sigaddset(&hold, signal);
        ::pthread_sigmask(SIG_BLOCK, &hold, &previous_);
        waiting_ = previous_;
        for (const int signal : Interrupt::kSignals) sigdelset(&waiting_, signal);
    }
    ~HoldStops() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    HoldStops(const HoldStops&) = delete;
    HoldStops& operator=(const HoldStops&) = delete;
    const sigset_t* whileWaiting() const { return &waiting_; }

private:
    sigset_t previous_{};
    sigset_t waiting_{};
};

}  // namespace

int MatchPool::availableCores() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

bool MatchPool::run(const std::vector<MatchSetup>& setups, std::uint64_t seed, const std::vector<Task>& tasks,
                    int jobs, const OnRecord& onRecord, std::string& error) {
    error.clear();
    const std::size_t n = tasks.size();
    if (jobs <= 1 || n <= 1) {
        for (std::size_t i = 0; i < n; ++i) {
            MatchRecord r = playMatch(setups[tasks[i].setup], seed, tasks[i].match);
            if (!onRecord(i, r)) return false;
        }
        return true;
    }
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(jobs), n);
    if (!roomForWorkers(count, error)) return false;
    // What the parent has buffered must not be written twice, once by a worker too.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::vector<Worker> workers(count);
    for (std::size_t w = 0; w < count; ++w) {
        int records[2];
        int orders[2];
        if (::pipe(records) != 0) {
            error = std::string("cannot make a pipe for a worker: ") + std::strerror(errno);
            endWorkers(workers);
            return false;
        }
        // A socket, so that an order to a worker that has died fails with an error
        // (MSG_NOSIGNAL) instead of a SIGPIPE that would end this process.
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, orders) != 0) {
            error = std::string("cannot make a pipe for a worker: ") + std::strerror(errno);
            ::close(records[0]);
            ::close(records[1]);
            endWorkers(workers);
            return false;
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            error = std::string("cannot start a worker process: ") + std::strerror(errno);
            for (int fd : {records[0], records[1], orders[0], orders[1]}) ::close(fd);
            endWorkers(workers);
            return false;
        }
        if (pid == 0) {
            ::close(records[0]);
            ::close(orders[1]);
            for (std::size_t other = 0; other < w; ++other) {
                ::close(workers[other].fd);
                ::close(workers[other].orders);
            }
            workerMain(orders[0], records[1], setups, seed, tasks);
        }
        ::close(records[1]);
        ::close(orders[0]);
        workers[w].pid = pid;
        workers[w].fd = records[0];
        workers[w].orders = orders[1];
    }
    // Tasks go out in order to whichever worker has room, so a worker slowed down by the
    // machine's other work simply plays fewer matches; the output order does not change.
    std::size_t assigned = 0;
    auto give = [&](Worker& w) {
        while (w.orders >= 0 && w.outstanding < kInHand) {
            if (assigned >= n) {
                ::close(w.orders);
                w.orders = -1;
                return true;
            }
            const std::uint64_t task = assigned;
            ssize_t sent = -1;
            do sent = ::send(w.orders, &task, sizeof task, MSG_NOSIGNAL);
            while (sent < 0 && errno == EINTR);
            // Eight bytes into an empty socket go whole or not at all.
            if (sent != static_cast<ssize_t>(sizeof task)) return false;
            ++assigned;
            ++w.outstanding;
        }
        return true;
    };
    for (Worker& w : workers)
        if (!give(w)) {
            error = "a worker stopped before its first match";
            endWorkers(workers);
            return false;
        }

    const HoldStops hold;
    std::map<std::size_t, MatchRecord> pending;  // arrived ahead of their turn
    std::size_t next = 0;
    std::vector<pollfd> polls;
    std::vector<std::size_t> polled;
    char chunk[1 << 16];
    while (next < n) {
        polls.clear();
        polled.clear();
        for (std::size_t w = 0; w < count; ++w)
            if (workers[w].open) {
                polls.push_back({workers[w].fd, POLLIN, 0});
                polled.push_back(w);
            }
        if (polls.empty()) break;
        // Ctrl-C or a stop: the workers ignore it and are ended here, in the middle of their matches.
        if (Interrupt::requested()) {
            endWorkers(workers);
            return false;
        }
        if (::ppoll(polls.data(), polls.size(), nullptr, hold.whileWaiting()) < 0) {
            if (errno == EINTR) continue;
            error = std::string("cannot wait for the workers: ") + std::strerror(errno);
            endWorkers(workers);
            return false;
        }
        for (std::size_t p = 0; p < polls.size(); ++p) {
            if (!(polls[p].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Worker& w = workers[polled[p]];
            const ssize_t got = ::read(w.fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                w.open = false;
                // Gone with matches in hand: the run cannot be whole, so say so now.
                if (w.outstanding > 0) {
                    int status = 0;
                    ::kill(w.pid, SIGKILL);
                    ::waitpid(w.pid, &status, 0);
                    w.pid = -1;
                    error = "a worker playing match " + std::to_string(tasks[next].match) + " or a later one " +
                            describeExit(status);
                    endWorkers(workers);
                    return false;
                }
                continue;
            }
            w.buffer.append(chunk, static_cast<std::size_t>(got));
            for (;;) {
                std::uint64_t head[2] = {0, 0};  // task, size
                if (w.buffer.size() < sizeof head) break;
                std::memcpy(head, w.buffer.data(), sizeof head);
                if (w.buffer.size() - sizeof head < head[1]) break;
                MatchRecord record;
                if (head[0] >= n || pending.count(head[0]) ||
                    !MatchRecord::fromBytes(w.buffer.substr(sizeof head, head[1]), record)) {
                    error = "a worker sent a record that does not read back";
                    endWorkers(workers);
                    return false;
                }
                w.buffer.erase(0, sizeof head + head[1]);
                pending.emplace(head[0], std::move(record));
                --w.outstanding;
                if (!give(w)) w.open = false;  // it has gone; noticed below
            }
        }
        for (auto it = pending.find(next); it != pending.end(); it = pending.find(next)) {
            MatchRecord record = std::move(it->second);
            pending.erase(it);
            if (!onRecord(next, record)) {
                endWorkers(workers);
                return false;
            }
            ++next;
        }
    }
    if (next < n) {
        // A worker closed its pipe before answering all its tasks.
        for (Worker& w : workers) {
            if (w.outstanding == 0 || w.pid <= 0) continue;
            int status = 0;
            ::kill(w.pid, SIGKILL);
            ::waitpid(w.pid, &status, 0);
            w.pid = -1;
            error = "a worker playing match " + std::to_string(tasks[next].match) + " or a later one " +
                    describeExit(status);
            break;
        }
        if (error.empty()) error = "a worker stopped early";
        endWorkers(workers);
        return false;
    }
    for (Worker& w : workers) {
        ::close(w.fd);
        if (w.orders >= 0) ::close(w.orders);
        w.fd = w.orders = -1;
        int status = 0;
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        w.pid = -1;
    }
    return true;
}

}  // namespace hl
