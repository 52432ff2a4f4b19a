#include "MatchPool.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <thread>

namespace hl {

namespace {

struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string buffer;
    std::size_t nextTask = 0;  // the task its next record belongs to
    bool open = true;
};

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

[[noreturn]] void workerMain(int fd, const std::vector<MatchSetup>& setups, std::uint64_t seed,
                             const std::vector<MatchPool::Task>& tasks, std::size_t first, std::size_t step) {
    // The parent decides when the run stops; a Ctrl-C reaches it, and it ends the workers.
    ::signal(SIGINT, SIG_IGN);
    for (std::size_t i = first; i < tasks.size(); i += step) {
        const MatchPool::Task& t = tasks[i];
        const std::string bytes = playMatch(setups[t.setup], seed, t.match).toBytes();
        const std::uint64_t size = bytes.size();
        if (!writeAll(fd, reinterpret_cast<const char*>(&size), sizeof size) || !writeAll(fd, bytes.data(), bytes.size()))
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
        w.fd = -1;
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
    // What the parent has buffered must not be written twice, once by a worker too.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::vector<Worker> workers(count);
    for (std::size_t w = 0; w < count; ++w) {
        int fds[2];
        if (::pipe(fds) != 0) {
            error = std::string("cannot make a pipe for a worker: ") + std::strerror(errno);
            endWorkers(workers);
            return false;
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            error = std::string("cannot start a worker process: ") + std::strerror(errno);
            ::close(fds[0]);
            ::close(fds[1]);
            endWorkers(workers);
            return false;
        }
        if (pid == 0) {
            ::close(fds[0]);
            for (std::size_t other = 0; other < w; ++other) ::close(workers[other].fd);
            workerMain(fds[1], setups, seed, tasks, w, count);
        }
        ::close(fds[1]);
        workers[w].pid = pid;
        workers[w].fd = fds[0];
        workers[w].nextTask = w;
    }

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
        if (::poll(polls.data(), polls.size(), -1) < 0) {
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
                continue;
            }
            w.buffer.append(chunk, static_cast<std::size_t>(got));
            for (;;) {
                std::uint64_t size = 0;
                if (w.buffer.size() < sizeof size) break;
                std::memcpy(&size, w.buffer.data(), sizeof size);
                if (w.buffer.size() - sizeof size < size) break;
                MatchRecord record;
                if (w.nextTask >= n || !MatchRecord::fromBytes(w.buffer.substr(sizeof size, size), record)) {
                    error = "a worker sent a record that does not read back";
                    endWorkers(workers);
                    return false;
                }
                w.buffer.erase(0, sizeof size + size);
                pending.emplace(w.nextTask, std::move(record));
                w.nextTask += count;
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
        // A worker closed its pipe before sending all its records.
        for (Worker& w : workers) {
            if (w.nextTask >= n || w.pid <= 0) continue;
            int status = 0;
            ::waitpid(w.pid, &status, 0);
            w.pid = -1;
            error = "the worker playing match " + std::to_string(tasks[w.nextTask].match) + " " + describeExit(status);
            break;
        }
        if (error.empty()) error = "a worker stopped early";
        endWorkers(workers);
        return false;
    }
    for (Worker& w : workers) {
        ::close(w.fd);
        w.fd = -1;
        int status = 0;
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        w.pid = -1;
    }
    return true;
}

}  // namespace hl
