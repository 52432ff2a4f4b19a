#pragma once
// The browser's KeyValueStore: every value in one JSON object under one local-storage entry
// ("hueland.store"), read once in the constructor and written whole by save().
//
// save() writes only when a value changed since the entry was read or last saved, as the
// window's file store does: the page saves at every hide, and that alone must not replace
// what is there. It reads the entry again first, so what another tab saved meanwhile stays
// and only the keys this store changed are written over it; the store's own values stay as
// this tab read or set them.
//
// Local storage can be missing (some private modes), full or hold something that is not what
// we write: a bad entry gives one log line and an empty store, and is copied to
// "hueland.store.unreadable" before the next save replaces it (a save with something new to
// keep: a copy the browser refuses is lost then, with one log line, as a file the window cannot
// move aside is). A save the browser refuses logs one line (once per run of failures) and keeps
// the values in memory. Not thread-safe; lives on the main loop.
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/StoreText.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace hl {

class LocalStorageStore : public KeyValueStore {
public:
    // `log` is borrowed and must outlive the store.
    explicit LocalStorageStore(Log& log, std::string entry = "hueland.store");

    bool hasKey(std::string_view key) const override;
    std::string getString(std::string_view key, std::string_view fallback = {}) const override;
    void setString(std::string_view key, std::string_view value) override;
    void save() override;

private:
    Log& log_;
    std::string entry_;
    StoreValues values_;
    std::string unreadable_;  // the entry as found, when it could not be read
    std::set<std::string, std::less<>> changedKeys_;  // set since the last successful save
    bool saveFailing_ = false;
};

}  // namespace hl
