#include "OutputSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "Interrupt.h"
#include "engine/OutputFile.h"

namespace hl {

namespace {

// Lines are flushed at the latest when this much is waiting; the simulator also flushes after
// every match, so this only bounds memory for very long matches.
constexpr std::size_t kFlushBytes = 64 * 1024;

}  // namespace

OutputSink::OutputSink(int fd, bool owned, std::string what, std::string where)
    : fd_(fd), owned_(owned), what_(std::move(what)), where_(std::move(where)) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        fail(errno);  // EBADF for a closed standard output
        return;
    }
    regular_ = S_ISREG(st.st_mode);
}

std::unique_ptr<OutputSink> OutputSink::openFile(const std::string& path, std::string what, std::string& error) {
    const auto fail = [&](int err) {
        error = "cannot open the " + what + " file '" + path + "': " + std::strerror(err);
        return nullptr;
    };
    int fd = -1;
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    // /dev/stdout, or the file standard output or error already goes to: opened anew it would
    // be emptied and written from its start, over what a shell's >> or 2>&1 put there.
    for (const int standard : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat held {};
        if (exists && ::fstat(standard, &held) == 0 && held.st_dev == st.st_dev && held.st_ino == st.st_ino)
            return std::make_unique<OutputSink>(standard, false, std::move(what), path);
    }
    if (exists && S_ISFIFO(st.st_mode)) {
        // A blocking open waits for a reader through Ctrl-C, the handler being SA_RESTART: it
        // is tried again every few milliseconds instead, until a reader comes or a stop.
        while ((fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO) {
            if (Interrupt::requested()) return fail(EINTR);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (fd < 0) return fail(errno);
        if (const int err = waitOnWrites(fd); err != 0) {
            ::close(fd);
            return fail(err);
        }
    } else {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return fail(errno);
    }
    return std::make_unique<OutputSink>(fd, true, std::move(what), path);
}

std::unique_ptr<OutputSink> OutputSink::standardOutput(std::string what) {
    auto sink = std::make_unique<OutputSink>(STDOUT_FILENO, false, std::move(what), "standard output");
    if (sink->failed()) {
        const int fd = ::open("/dev/null", O_WRONLY);
        if (fd >= 0 && fd != STDOUT_FILENO) {
            ::dup2(fd, STDOUT_FILENO);
            ::close(fd);
        }
    }
    return sink;
}

OutputSink::~OutputSink() { finish(); }

void OutputSink::fail(int err) {
    if (error_.empty()) error_ = "cannot write " + what_ + " to " + where_ + ": " + std::strerror(err);
    buffer_.clear();
}

bool OutputSink::send(std::size_t end) {
    std::size_t done = 0;
    while (done < end) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, end - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            // Cut away whatever part of a line got out, so the file ends on a whole line. Where
            // it ends is asked now, not counted: a file appended to (>>) or shared with standard
            // error (2>&1) holds more than this sink wrote, and all of that stays.
            const std::size_t whole = done == 0 ? 0 : buffer_.rfind('\n', done - 1) + 1;  // npos + 1 is 0
            const off_t at = regular_ ? ::lseek(fd_, 0, SEEK_CUR) : -1;
            const off_t keep = at - static_cast<off_t>(done - whole);
            if (at >= 0 && keep >= 0 && ::ftruncate(fd_, keep) == 0) ::lseek(fd_, keep, SEEK_SET);
            fail(err);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    buffer_.erase(0, end);
    return true;
}

bool OutputSink::flushLines() {
    if (failed()) return false;
    const std::size_t lastNewline = buffer_.rfind('\n');
    if (lastNewline == std::string::npos) return true;
    return send(lastNewline + 1);
}

bool OutputSink::finish() {
    if (!failed() && !buffer_.empty()) send(buffer_.size());
    if (owned_ && fd_ >= 0) {
        if (::close(fd_) != 0 && errno != EINTR) fail(errno);
        fd_ = -1;
        owned_ = false;
    }
    return !failed();
}

OutputSink::int_type OutputSink::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize OutputSink::xsputn(const char* s, std::streamsize n) {
    if (failed()) return 0;  // the stream turns bad, and error() says why
    buffer_.append(s, static_cast<std::size_t>(n));
    if (buffer_.size() >= kFlushBytes && !flushLines()) return 0;
    return n;
}

int OutputSink::sync() { return flushLines() ? 0 : -1; }

}  // namespace hl
