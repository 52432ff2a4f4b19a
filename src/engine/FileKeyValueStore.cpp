#include "engine/FileKeyValueStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

namespace hl {

namespace {

std::string errnoText(int err) { return std::strerror(err); }

// Settings are a few short texts; anything this large is not ours, and reading it whole
// would only cost memory.
constexpr std::size_t kMaxFileBytes = 1u << 20;

// "a number", "an object": the JSON type with its article, for log lines.
std::string withArticle(const char* type) {
    const char c = type[0];
    const bool vowel = c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
    return std::string(vowel ? "an " : "a ") + type;
}

// Reads the whole file. Returns 0 on success, otherwise the errno of the failure.
int readWholeFile(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
            if (out.size() > kMaxFileBytes) {
                ::close(fd);
                return EFBIG;
            }
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            int err = errno;
            ::close(fd);
            return err;
        }
    }
    ::close(fd);
    return 0;
}

// Writes all of `data`, riding out short writes and signals. Returns 0 or the errno.
int writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Makes the rename itself durable. Some file systems cannot sync a folder; the file's own
// data is already on disk by then, so a failure here is not worth reporting.
void syncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

FileKeyValueStore::FileKeyValueStore(std::string path, Log& log) : path_(std::move(path)), log_(log) {
    load();
}

void FileKeyValueStore::load() {
    std::string text;
    if (int err = readWholeFile(path_, text); err != 0) {
        if (err != ENOENT)  // no file yet is the normal first run
            log_.line("store file " + path_ + " is unreadable (" + errnoText(err) +
                      "); starting with defaults");
        return;
    }

    // The JSON reader would stop at a NUL and take what came before for the whole file.
    if (text.find('\0') != std::string::npos) {
        log_.line("store file " + path_ + " is unreadable (it holds a NUL byte); starting with defaults");
        return;
    }
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        log_.line("store file " + path_ + " is unreadable (not valid JSON); starting with defaults");
        return;
    }
    if (!doc.is_object()) {
        log_.line("store file " + path_ + " is unreadable (" + withArticle(doc.type_name()) +
                  " in JSON, not an object); starting with defaults");
        return;
    }
    for (auto& [key, value] : doc.items()) {
        if (value.is_string()) {
            values_.insert_or_assign(key, value.get_ref<const std::string&>());
        } else {
            // The key name is ours; the value is not echoed, it could be anything.
            log_.line("store file " + path_ + ": ignoring \"" + key + "\", its value is " +
                      withArticle(value.type_name()) + ", not text");
        }
    }
}

bool FileKeyValueStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::string FileKeyValueStore::getString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    return it != values_.end() ? it->second : std::string(fallback);
}

void FileKeyValueStore::setString(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it != values_.end())
        it->second.assign(value);
    else
        values_.emplace(std::string(key), std::string(value));
}

void FileKeyValueStore::save() {
    auto fail = [&](const std::string& why) {
        log_.line("could not save store file " + path_ + " (" + why + "); the previous file is kept");
    };

    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) doc[key] = value;
    // `replace` instead of the default strict handler: strict throws on bad UTF-8, and a
    // player name with one stray byte must not cost every other setting.
    std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';

    const std::filesystem::path target(path_);
    const std::filesystem::path folder = target.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) return fail("cannot create folder " + folder.string() + ": " + ec.message());
    }

    // The temp file sits beside the target: rename is atomic only within one file system.
    const std::string tmp = tempPath();
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot open " + tmp + ": " + errnoText(errno));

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
        return fail(std::string("cannot ") + step + " " + tmp + ": " + errnoText(err));
    }

    if (!proceedToRename()) return;

    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        return fail("cannot replace it with " + tmp + ": " + errnoText(err));
    }
    syncFolder(folder);
}

}  // namespace hl
