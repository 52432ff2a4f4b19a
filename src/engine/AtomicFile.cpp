#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace hl {

namespace {

// Makes the rename itself durable. Some file systems cannot sync a folder; the file's data is
// on disk by then, so a failure here is not worth reporting.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

int writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int readFileCapped(const std::string& path, std::size_t maxBytes, std::string& out) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : kNotARegularFile;
        ::close(fd);
        return err;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
            if (out.size() > maxBytes) {
                ::close(fd);
                out.clear();
                return EFBIG;
            }
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int err = errno;
            ::close(fd);
            out.clear();
            return err;
        }
    }
    ::close(fd);
    return 0;
}

std::string readErrorText(int err) { return err == kNotARegularFile ? "not a regular file" : std::strerror(err); }

std::string writeFileAtomically(const std::string& path, std::string_view text,
                                const std::function<bool()>& beforeRename) {
    const std::filesystem::path target(path);
    const std::filesystem::path folder = target.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) return "cannot create folder " + folder.string() + ": " + ec.message();
    }
    // Beside the target: rename is atomic only within one file system.
    const std::string tmp = path + ".tmp";
    // Whatever stands there is ours to drop: a killed save's leftover, or something planted.
    // unlink takes a link itself, never what it points at.
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT && errno != EISDIR && errno != EPERM)
        return "cannot remove the leftover " + tmp + ": " + std::strerror(errno);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot open " + tmp + ": " + std::strerror(errno);
    int err = writeAll(fd, text);
    const char* step = "write";
    // Without fsync a crash after the rename can leave a renamed but empty file.
    if (err == 0 && ::fsync(fd) != 0) {
        err = errno;
        step = "sync";
    }
    if (::close(fd) != 0 && err == 0) {
        err = errno;
        step = "close";
    }
    if (err != 0) {
        ::unlink(tmp.c_str());
        return std::string("cannot ") + step + " " + tmp + ": " + std::strerror(err);
    }
    if (beforeRename && !beforeRename()) return {};
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        return "cannot replace " + path + ": " + std::strerror(err);
    }
    syncFolder(folder);
    return {};
}

}  // namespace hl
