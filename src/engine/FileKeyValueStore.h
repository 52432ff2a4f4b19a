#pragma once
// A KeyValueStore kept in one JSON file: an object whose members are the keys, each with a
// text value.
//
// The file is read once, in the constructor:
//   - no file yet: an empty store, nothing logged (the first run of the game);
//   - a file that cannot be read or is not a JSON object: one log line and an empty store.
//     The bad file stays as it is on disk until the next save(), which first moves it to
//     "<path>.unreadable" (one line logged), so a player (or a developer) can still recover
//     what it held. A FIFO, a device or a folder in its place is not kept;
//   - members whose value is not text are skipped, one log line each; the others load.
//
// The file is read without blocking and only when it is a regular file, so a FIFO or a device
// in its place is one log line, not a hang.
//
// save() writes only when a value changed since the file was read or last saved (a value set
// to what it already was is no change), so a file that could not be read stays untouched
// until something new is stored. It reads the file again first: what another copy of the
// game saved meanwhile is kept, and only the keys this store changed are written over it.
// The store's own values stay as this copy read or set them. It never leaves a half-written file behind at `path`: it
// writes "<path>.tmp" in the same folder (created afresh: a stale or planted one is removed
// first, never written through), flushes it to disk, then renames it over `path`. A crash
// before the rename leaves the previous file intact; the stale .tmp is never read. save()
// creates the parent folder if it is missing. When saving fails, it logs one line, keeps the
// previous file and keeps the values in memory, so a later save() can still succeed. It
// never throws.
//
// Not thread-safe: like everything the scene touches, it lives on the main loop.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/StoreText.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace hl {

class FileKeyValueStore : public KeyValueStore {
public:
    // `log` is borrowed and must outlive the store.
    FileKeyValueStore(std::string path, Log& log);

    bool hasKey(std::string_view key) const override;
    std::string getString(std::string_view key, std::string_view fallback = {}) const override;
    void setString(std::string_view key, std::string_view value) override;
    // Text that is not valid UTF-8 is written with U+FFFD in place of the bad bytes, since a
    // JSON file can only hold UTF-8.
    void save() override;

    const std::string& path() const { return path_; }
    std::string tempPath() const { return path_ + ".tmp"; }

protected:
    // Test seam, called by save() once the temp file is complete and synced, right before the
    // rename. Returning false makes save() stop there without a word, exactly as a crash at
    // that moment would leave things: the temp file written, the old file untouched.
    virtual bool proceedToRename() { return true; }

private:
    void load();
    // Just before the first save replaces a file that could not be read, moves it to
    // "<path>.unreadable" so what the player had in it can still be recovered by hand.
    bool keepDamagedFile();

    std::string path_;
    Log& log_;
    StoreValues values_;
    std::set<std::string, std::less<>> changedKeys_;  // set since the last successful save
    bool damaged_ = false;  // a file was there but could not be used; not yet kept aside
};

}  // namespace hl
