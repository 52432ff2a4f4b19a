#include "engine/FileKeyValueStore.h"

#include "engine/LogText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/AtomicFile.h"

namespace hl {

namespace {

// Settings are a few short texts; anything this large is not ours, and reading it whole
// would only cost memory.
constexpr std::size_t kMaxFileBytes = 1u << 20;

// "a number", "an object": the JSON type with its article, for log lines.
std::string withArticle(const char* type) {
    const char c = type[0];
    const bool vowel = c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
    return std::string(vowel ? "an " : "a ") + type;
}

// The text members of the store file as it is now, quietly: false when it is missing or
// unreadable (load() has said why already, or will not need to).
bool readTextMembers(const std::string& path, StoreValues& out) {
    std::string text;
    return readFileCapped(path, kMaxFileBytes, text) == 0 && readStoreText(text, out);
}

}  // namespace

FileKeyValueStore::FileKeyValueStore(std::string path, Log& log) : path_(std::move(path)), log_(log) {
    load();
}

void FileKeyValueStore::load() {
    std::string text;
    if (int err = readFileCapped(path_, kMaxFileBytes, text); err != 0) {
        if (err != ENOENT)  // no file yet is the normal first run
            log_.line("store file " + path_ + " is unreadable (" + readErrorText(err) +
                      "); starting with defaults");
        // A file we may not read or that grew past the cap may still hold the player's data.
        std::error_code ec;
        damaged_ = err != ENOENT && std::filesystem::is_regular_file(path_, ec);
        return;
    }
    // Whatever it holds, the first save keeps it aside rather than writing over it.
    damaged_ = true;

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
    damaged_ = false;
    for (auto& [key, value] : doc.items()) {
        if (value.is_string()) {
            values_.insert_or_assign(key, value.get_ref<const std::string&>());
        } else {
            // The value is not echoed, it could be anything; the key is made printable, since
            // the file may hold anything (a terminal's escape codes).
            log_.line("store file " + path_ + ": ignoring \"" + printableForLog(key) + "\", its value is " +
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
    if (it != values_.end()) {
        if (it->second == value) return;
        it->second.assign(value);
    } else {
        values_.emplace(std::string(key), std::string(value));
    }
    if (changedKeys_.find(key) == changedKeys_.end()) changedKeys_.emplace(key);
}

void FileKeyValueStore::save() {
    // Only a change is written: a file that could not be read (cut short, too large) may still
    // hold the player's name, and merely opening and closing the game must not replace it.
    if (changedKeys_.empty()) return;
    auto fail = [&](const std::string& why) {
        log_.line("could not save store file " + path_ + " (" + why + "); the previous file is kept");
    };
    // Another copy of the game (two windows opened at once) may have saved since this one
    // read the file: what it stored stays, and only what this copy changed goes over it. This
    // copy keeps its own view: its name field still shows the name it read, and storing that
    // again is no change of this copy's.
    StoreValues now;
    const bool merged = readTextMembers(path_, now);
    if (merged) {
        for (const std::string& key : changedKeys_) now.insert_or_assign(key, values_.find(key)->second);
        damaged_ = false;  // what is there now is a good file, nothing to keep aside
    }
    const auto& written = merged ? now : values_;

    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : written) doc[key] = value;
    // `replace` instead of the default strict handler: strict throws on bad UTF-8, and a
    // player name with one stray byte must not cost every other setting.
    std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';

    const std::string error =
        writeFileAtomically(path_, text, [this] { return proceedToRename() && keepDamagedFile(); });
    if (!error.empty()) return fail(error);
    changedKeys_.clear();
}

bool FileKeyValueStore::keepDamagedFile() {
    if (!damaged_) return true;
    damaged_ = false;
    // One copy, the latest: an older one was already replaced once by a file written here.
    const std::string aside = path_ + ".unreadable";
    if (std::rename(path_.c_str(), aside.c_str()) == 0)
        log_.line("store file " + path_ + " could not be read; it is kept as " + aside);
    else
        log_.line("store file " + path_ + " could not be read, nor kept aside (" + std::strerror(errno) +
                  "); it is replaced");
    return true;
}

}  // namespace hl
