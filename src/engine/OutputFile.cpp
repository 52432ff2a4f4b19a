#include "engine/OutputFile.h"

#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

namespace hl {

namespace {

// The file a chain of links ends at, so the link itself survives the rename. Up to 40 links,
// the kernel's own limit; a relative link is relative to its own folder.
int resolveLinks(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
        if (n < 0) return errno;
        const std::string link(buffer, static_cast<std::size_t>(n));
        const std::size_t slash = path.rfind('/');
        path = link.front() == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
    return ELOOP;
}

}  // namespace

OutputFile::OutputFile(int fd, std::string path, std::string target, std::string temp, std::string what)
    : fd_(fd), path_(std::move(path)), target_(std::move(target)), temp_(std::move(temp)), what_(std::move(what)) {}

std::string OutputFile::failure(int err) const {
    return "cannot write the " + what_ + " to '" + path_ + "': " + std::strerror(err);
}

int waitOnWrites(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? errno : 0;
}

std::unique_ptr<OutputFile> OutputFile::open(const std::string& path, std::string what, std::string& error) {
    auto fail = [&](int err) {
        error = "cannot write the " + what + " to '" + path + "': " + std::strerror(err);
        return nullptr;
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) return fail(EISDIR);
        // A FIFO with no reader fails with ENXIO rather than waiting for one.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return fail(errno);
        if (const int err = waitOnWrites(fd); err != 0) {
            ::close(fd);
            return fail(err);
        }
        return std::unique_ptr<OutputFile>(new OutputFile(fd, path, {}, {}, std::move(what)));
    }
    std::string target = path;
    if (const int err = resolveLinks(target); err != 0) return fail(err);
    std::string temp = target + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fail(errno);
    // mkostemp makes it 0600; an output is as readable as any file the user writes.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    return std::unique_ptr<OutputFile>(new OutputFile(fd, path, std::move(target), std::move(temp), std::move(what)));
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool OutputFile::commit(std::string_view bytes, std::string& error) {
    if (fd_ < 0) {
        error = failure(EBADF);
        return false;
    }
    int err = writeAll(fd_, bytes);
    // Without fsync a crash after the rename can leave a renamed but empty file.
    if (err == 0 && !temp_.empty() && ::fsync(fd_) != 0) err = errno;
    if (::close(fd_) != 0 && err == 0) err = errno;
    fd_ = -1;
    if (err == 0 && !temp_.empty() && ::rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
    if (err != 0) {
        error = failure(err);
        return false;  // the destructor removes the temporary file
    }
    temp_.clear();
    return true;
}

}  // namespace hl
