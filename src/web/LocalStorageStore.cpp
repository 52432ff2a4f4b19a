#include "web/LocalStorageStore.h"

#include <nlohmann/json.hpp>

#include "web/WebBridge.h"

namespace hl {

namespace {

// The entry's text members as it is now, quietly: false when it is missing or unreadable.
bool readTextMembers(const std::string& entry, StoreValues& out) {
    char* raw = hlweb_storage_get(entry.c_str());
    return hasWebString(raw) && readStoreText(takeWebString(raw), out);
}

}  // namespace

LocalStorageStore::LocalStorageStore(Log& log, std::string entry) : log_(log), entry_(std::move(entry)) {
    char* raw = hlweb_storage_get(entry_.c_str());
    if (!hasWebString(raw)) return;  // first visit, or no storage at all
    const std::string text = takeWebString(raw);
    // A NUL would end the parser's input early and pass what came before as whole.
    const auto doc = text.find('\0') == std::string::npos ? nlohmann::json::parse(text, nullptr, false)
                                                          : nlohmann::json(nlohmann::json::value_t::discarded);
    if (doc.is_discarded() || !doc.is_object()) {
        log_.line("store: the saved data in local storage is not readable; starting empty");
        unreadable_ = text;
        return;
    }
    std::size_t skipped = 0;
    for (const auto& [key, value] : doc.items()) {
        if (value.is_string())
            values_[key] = value.get<std::string>();
        else
            ++skipped;
    }
    if (skipped) log_.line("store: skipped " + std::to_string(skipped) + " saved value(s) that are not text");
}

bool LocalStorageStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::string LocalStorageStore::getString(std::string_view key, std::string_view fallback) const {
    const auto it = values_.find(key);
    return it != values_.end() ? it->second : std::string(fallback);
}

void LocalStorageStore::setString(std::string_view key, std::string_view value) {
    const auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;
    values_.insert_or_assign(std::string(key), std::string(value));
    if (changedKeys_.find(key) == changedKeys_.end()) changedKeys_.emplace(key);
}

void LocalStorageStore::save() {
    // Only a change is written: the page saves at every hide, and an entry that could not be
    // read (cut short, too large to set aside) may still hold the player's name.
    if (changedKeys_.empty()) return;
    // Another tab may have saved since this one read the entry: what it stored stays, and
    // only what this tab changed goes over it. This tab keeps its own view (its name field
    // still shows the name it read, and storing that again is no change of this tab's).
    StoreValues now;
    const bool merged = readTextMembers(entry_, now);
    if (merged) {
        for (const std::string& key : changedKeys_) now.insert_or_assign(key, values_.find(key)->second);
        unreadable_.clear();  // what is there now is a good entry, nothing to set aside
    }
    const auto& written = merged ? now : values_;
    const std::string aside = entry_ + ".unreadable";
    if (!unreadable_.empty()) {
        // By its length: an entry made unreadable by a NUL is set aside whole.
        if (hlweb_storage_set(aside.c_str(), unreadable_.data(), static_cast<int>(unreadable_.size()))) unreadable_.clear();
    }
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : written) doc[key] = value;
    // Bad UTF-8 in a value becomes U+FFFD rather than failing the whole save.
    const std::string text = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (hlweb_storage_set(entry_.c_str(), text.data(), static_cast<int>(text.size()))) {
        // The player's data is gone now: said once, as the window's file store says it.
        if (!unreadable_.empty())
            log_.line("store: the saved data in local storage could not be read, nor kept aside as " + aside +
                      " (the browser refused it); it is replaced");
        unreadable_.clear();
        saveFailing_ = false;
        changedKeys_.clear();
        return;
    }
    if (!saveFailing_) log_.line("store: the browser refused to save to local storage; values kept for this visit");
    saveFailing_ = true;
}

}  // namespace hl
