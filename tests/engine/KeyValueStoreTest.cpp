// The settings store: what survives a restart, a crash mid-save and a damaged file.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/FileKeyValueStore.h"
#include "engine/MemoryKeyValueStore.h"
#include "engine/UserDataFolder.h"
#include "support/CaptureLog.h"
#include "support/ChildProcess.h"

namespace hl {
namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, std::string>;

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

// The file's bytes, or nullopt when there is no regular file there.
std::optional<std::string> readFile(const fs::path& path) {
    if (!fs::is_regular_file(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Dies, as far as the file is concerned, between writing the temp file and the rename.
class CrashBeforeRenameStore : public FileKeyValueStore {
public:
    using FileKeyValueStore::FileKeyValueStore;

protected:
    bool proceedToRename() override { return false; }
};

class FileKeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "hueland-kv-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        path_ = (dir_ / "settings.json").string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // What a fresh start of the game would see in `path`, and what it logged meanwhile.
    Values reload(const std::string& path, CaptureLog& log) const {
        FileKeyValueStore store(path, log);
        Values found;
        for (const char* key : {"name", "best", "color", "sound", "empty", "quoted", "long"})
            if (store.hasKey(key)) found[key] = store.getString(key);
        return found;
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(FileKeyValueStoreTest, RoundTripsEveryValueThroughTheFile) {
    const Values values = {
        {"name", "Zoë 🎨"},
        {"best", "17"},
        {"empty", ""},
        {"quoted", "say \"hi\"\\ \n\ttab"},
        {"long", std::string(10000, 'x')},
    };
    CaptureLog log;
    {
        FileKeyValueStore store(path_, log);
        store.setString("name", "overwritten before saving");
        for (const auto& [key, value] : values) store.setString(key, value);
        EXPECT_EQ(store.getString("name"), "Zoë 🎨");
        store.save();
    }
    EXPECT_EQ(reload(path_, log), values);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    EXPECT_FALSE(fs::exists(path_ + ".tmp"));
}

TEST_F(FileKeyValueStoreTest, MissingFileIsAnEmptyStoreWithoutComplaint) {
    CaptureLog log;
    FileKeyValueStore store(path_, log);
    EXPECT_FALSE(store.hasKey("name"));
    EXPECT_EQ(store.getString("name", "Player"), "Player");
    EXPECT_EQ(store.getString("name"), "");
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(fs::exists(path_)) << "reading must not create the file";
}

TEST_F(FileKeyValueStoreTest, CrashBetweenTempWriteAndRenameKeepsThePreviousValue) {
    struct Case {
        const char* name;
        std::optional<std::string> previous;  // what a completed earlier save left
    };
    const Case cases[] = {
        {"after an earlier save", "old"},
        {"on the very first save", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir_ / c.name / "settings.json").string();
        CaptureLog log;
        if (c.previous) {
            FileKeyValueStore store(path, log);
            store.setString("name", *c.previous);
            store.save();
        }
        const std::optional<std::string> before = readFile(path);
        {
            CrashBeforeRenameStore crashing(path, log);
            // Longer than what is saved next, so a temp file reopened without truncating
            // would leave a tail of this behind.
            crashing.setString("name", std::string(200, 'n'));
            crashing.setString("color", "3");
            crashing.save();
        }
        ASSERT_TRUE(fs::exists(path + ".tmp")) << "the seam must leave the temp file as a crash would";
        EXPECT_EQ(readFile(path), before);

        Values expected;
        if (c.previous) expected["name"] = *c.previous;
        EXPECT_EQ(reload(path, log), expected) << "the stale temp file must never be read";
        EXPECT_TRUE(log.lines.empty());

        // The next good save replaces the stale temp file and lands in full.
        {
            FileKeyValueStore store(path, log);
            store.setString("name", "mid");
            store.save();
        }
        EXPECT_EQ(reload(path, log), (Values{{"name", "mid"}}));
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        EXPECT_FALSE(fs::exists(path + ".tmp"));
    }
}

TEST_F(FileKeyValueStoreTest, DamagedFileIsReportedOnceAndKeptAsideByTheNextSave) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> logged;  // one expected line each, by a fragment
        Values kept;                      // what still loads from it
    };
    const Case cases[] = {
        {"garbage bytes", std::string("\xff\xfe{garbage", 10), {"unreadable (not valid JSON)"}, {}},
        {"garbage after a NUL", std::string("\x00\xff\xfe{garbage", 11), {"unreadable (it holds a NUL byte)"}, {}},
        // The JSON reader alone would stop at the NUL and take the object before it.
        {"an object, a NUL, more", std::string("{\"name\": \"Ann\"}\0{\"x", 19), {"unreadable (it holds a NUL byte)"}, {}},
        {"empty file", "", {"unreadable (not valid JSON)"}, {}},
        {"cut off mid-write", R"({"name": "Ann", "be)", {"unreadable (not valid JSON)"}, {}},
        {"bad UTF-8 inside a value", "{\"name\": \"A\xff\"}", {"unreadable (not valid JSON)"}, {}},
        {"a JSON array", R"(["name", "Ann"])", {"unreadable (an array in JSON, not an object)"}, {}},
        {"a bare JSON text", R"("Ann")", {"unreadable (a string in JSON, not an object)"}, {}},
        {"an object with a number value",
         R"({"best": 12, "name": "Ann"})",
         {"ignoring \"best\", its value is a number"},
         {{"name", "Ann"}}},
        // A terminal's escape codes and a line break in a key reach the log as '?'.
        {"a key of control characters",
         "{\"\\u001b[2J\\u001b[31mfake\\nline\": 1, \"name\": \"Ann\"}",
         {"ignoring \"?[2J?[31mfake?line\", its value is a number"},
         {{"name", "Ann"}}},
        {"a file far too large for settings",
         "{\"name\": \"Ann\"}" + std::string(2u << 20, ' '),
         {"unreadable (File too large)"},
         {}},
        {"an object with null and nested values",
         R"({"name": null, "color": {"r": 1}, "sound": "on"})",
         {"ignoring \"color\", its value is an object", "ignoring \"name\", its value is a null"},
         {{"sound", "on"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path_, c.bytes);
        CaptureLog log;
        {
            FileKeyValueStore store(path_, log);
            ASSERT_EQ(log.lines.size(), c.logged.size());
            for (std::size_t i = 0; i < c.logged.size(); ++i) {
                EXPECT_NE(log.lines[i].find(path_), std::string::npos) << log.lines[i];
                EXPECT_TRUE(log.contains(c.logged[i])) << "missing: " << c.logged[i];
            }
            for (const auto& [key, value] : c.kept) EXPECT_EQ(store.getString(key), value);
            EXPECT_EQ(store.getString("best", "0"), "0");

            store.setString("best", "5");
            EXPECT_EQ(readFile(path_), c.bytes) << "only save() may replace the damaged file";
            log.lines.clear();
            store.save();
        }
        // A file read in part is replaced; one read not at all is kept aside, for the player.
        const fs::path aside = path_ + ".unreadable";
        if (c.kept.empty()) {
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_TRUE(log.contains("could not be read; it is kept as " + aside.string())) << log.lines[0];
            EXPECT_EQ(readFile(aside), c.bytes);
        } else {
            EXPECT_TRUE(log.lines.empty()) << log.lines.front();
            EXPECT_FALSE(fs::exists(aside));
        }
        fs::remove(aside);
        Values expected = c.kept;
        expected["best"] = "5";
        log.lines.clear();
        EXPECT_EQ(reload(path_, log), expected);
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    }
}

TEST_F(FileKeyValueStoreTest, SaveCreatesMissingFolders) {
    const std::string path = (dir_ / "share" / "hueland" / "settings.json").string();
    CaptureLog log;
    {
        FileKeyValueStore store(path, log);
        store.setString("name", "Ann");
        store.save();
    }
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(reload(path, log), (Values{{"name", "Ann"}}));
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(FileKeyValueStoreTest, FailedSaveIsLoggedAndKeepsThePreviousFileAndTheValues) {
    struct Case {
        const char* name;
        const char* fragment;  // what the log line names as the cause
        bool previousFile;     // whether a good save can happen before the obstacle
        bool needsFullDevice;  // runs only where /dev/full exists
        // Puts an obstacle in save()'s way; returns the store path. `unblock` removes it.
        std::function<std::string(const fs::path&)> block;
        std::function<void(const fs::path&)> unblock;
    };
    const Case cases[] = {
        {"temp path taken by a folder", "cannot open", true, false,
         [](const fs::path& d) {
             fs::create_directories(d / "settings.json.tmp");
             return (d / "settings.json").string();
         },
         [](const fs::path& d) { fs::remove(d / "settings.json.tmp"); }},
        // A link planted at the temp path is removed, never written through (see below), so
        // the write is made to fail midway by the file size limit instead.
        {"write that fails midway", "cannot write", true, false,
         [](const fs::path& d) {
             limitFileSize(8);
             return (d / "settings.json").string();
         },
         [](const fs::path&) { limitFileSize(-1); }},
        {"store path taken by a folder", "cannot replace", false, false,
         [](const fs::path& d) {
             fs::create_directories(d / "settings.json" / "inside");
             return (d / "settings.json").string();
         },
         [](const fs::path& d) { fs::remove_all(d / "settings.json"); }},
        {"parent folder is a file", "cannot create folder", false, false,
         [](const fs::path& d) {
             writeFile(d / "data", "not a folder");
             return (d / "data" / "settings.json").string();
         },
         [](const fs::path& d) { fs::remove(d / "data"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A dangling link would make save() create a plain file named /dev/full.
        if (c.needsFullDevice && !fs::is_character_file("/dev/full")) continue;
        const fs::path d = dir_ / c.name;
        fs::create_directories(d);
        CaptureLog log;
        if (c.previousFile) {
            FileKeyValueStore store((d / "settings.json").string(), log);
            store.setString("name", "old");
            store.save();
        }
        const std::string path = c.block(d);
        const std::optional<std::string> before = readFile(path);

        FileKeyValueStore store(path, log);
        log.lines.clear();
        store.setString("name", "new");
        store.save();
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.contains("could not save store file " + path)) << log.lines[0];
        EXPECT_TRUE(log.contains(c.fragment)) << log.lines[0];
        EXPECT_EQ(readFile(path), before);
        EXPECT_EQ(store.getString("name"), "new") << "a failed save must not lose what is in memory";

        // Once the obstacle is gone, the same store saves what it holds.
        c.unblock(d);
        log.lines.clear();
        store.save();
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        EXPECT_EQ(reload(path, log), (Values{{"name", "new"}}));
    }
}

// Something planted where the store reads or writes: a FIFO would block the game at start or at
// save, a link at the temp path would send the save into the file it names. Each case runs in a
// child with a deadline, so a hang fails the test.
TEST_F(FileKeyValueStoreTest, AFifoOrALinkBesideTheStoreIsNeitherWaitedOnNorWrittenThrough) {
    const fs::path victim = dir_ / "victim.txt";
    const struct {
        const char* name;
        std::function<void()> plant;
        const char* logged;  // at load; nullptr: nothing
    } cases[] = {
        {"a FIFO in place of the store", [&] { ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0); }, "not a regular file"},
        {"a FIFO at the temp path", [&] { ASSERT_EQ(::mkfifo((path_ + ".tmp").c_str(), 0600), 0); }, nullptr},
        {"a link at the temp path", [&] { fs::create_symlink(victim, path_ + ".tmp"); }, nullptr},
        {"a dangling link at the temp path", [&] { fs::create_symlink(dir_ / "nowhere", path_ + ".tmp"); }, nullptr},
        {"a device in place of the store", [&] { fs::create_symlink("/dev/zero", path_); }, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        writeFile(victim, "keep me");
        c.plant();
        const std::string logFile = (dir_ / "log").string();
        const int code = runInChildWithin(std::chrono::seconds(5), [&] {
            CaptureLog log;
            FileKeyValueStore store(path_, log);
            std::ofstream(logFile) << (log.lines.empty() ? "" : log.lines.front());
            store.setString("name", "Ann");
            store.save();
            return static_cast<int>(log.lines.size());
        });
        ASSERT_NE(code, -1) << "the store hung or crashed";
        const std::optional<std::string> atLoad = readFile(logFile);
        if (c.logged) {
            EXPECT_EQ(code, 1) << "one line at load, none at save";
            EXPECT_NE(atLoad.value_or("").find(c.logged), std::string::npos) << atLoad.value_or("");
        } else {
            EXPECT_EQ(code, 0) << atLoad.value_or("");
        }
        EXPECT_EQ(readFile(victim), "keep me");
        EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
        EXPECT_FALSE(fs::exists(path_ + ".tmp"));
        CaptureLog log;
        EXPECT_EQ(reload(path_, log), (Values{{"name", "Ann"}}));
    }
}

// Only a change is written: a file the store could not read may still hold what the player
// saved (cut short by a crash, grown past the cap), and opening and closing the game, whose
// window saves at exit, must leave it for the player to recover.
TEST_F(FileKeyValueStoreTest, ASaveWithNothingChangedLeavesTheFileAsItIs) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut short, the name still in it", "{\"name\": \"Alice\""},
        {"over the 1 MiB cap", "{\"name\": \"Alice\"}" + std::string(2u << 20, ' ')},
        {"valid, written by hand", "{\"name\":\"Alice\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path_, c.bytes);
        CaptureLog log;
        {
            FileKeyValueStore store(path_, log);
            store.save();
            if (store.hasKey("name")) store.setString("name", store.getString("name"));  // the same value again
            store.save();
        }
        EXPECT_EQ(readFile(path_), c.bytes);
        EXPECT_FALSE(fs::exists(path_ + ".tmp"));
    }
    // A real change is still written.
    CaptureLog log;
    {
        FileKeyValueStore store(path_, log);
        store.setString("name", "Bob");
        store.save();
    }
    EXPECT_EQ(reload(path_, log), (Values{{"name", "Bob"}}));
}

TEST_F(FileKeyValueStoreTest, BadUtf8InAValueDoesNotStopTheSave) {
    CaptureLog log;
    {
        FileKeyValueStore store(path_, log);
        store.setString("name", "A\xff" "B");
        store.setString("best", "9");
        store.save();  // must not throw
    }
    EXPECT_EQ(reload(path_, log), (Values{{"name", "A\xEF\xBF\xBD" "B"}, {"best", "9"}}));
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST(MemoryKeyValueStoreTest, KeepsValuesAndCountsSaves) {
    MemoryKeyValueStore store;
    EXPECT_FALSE(store.hasKey("name"));
    EXPECT_EQ(store.getString("name", "Player"), "Player");
    store.setString("name", "Ann");
    store.setString("name", "Bo");
    store.setString("empty", "");
    EXPECT_EQ(store.saveCount(), 0);
    store.save();
    store.save();
    EXPECT_EQ(store.saveCount(), 2);
    EXPECT_EQ(store.getString("name"), "Bo");
    EXPECT_TRUE(store.hasKey("empty"));
    EXPECT_EQ(store.getString("empty", "fallback"), "");
}

// Each test runs in its own process under CTest, but restore the environment anyway so the
// suite can also run as one binary.
class UserDataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"})
            if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
            else saved_.emplace_back(name, std::nullopt);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) set(name.c_str(), value);
    }
    static void set(const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(UserDataFolderTest, FollowsXdgDataHomeThenHome) {
    struct Case {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string expected;
    };
    const std::optional<std::string> unset;
    const Case cases[] = {
        {"/xdg/data", "/home/ann", "/xdg/data/hueland"},
        {"/xdg/data/", "/home/ann", "/xdg/data/hueland"},
        {"/xdg/data", unset, "/xdg/data/hueland"},
        {unset, "/home/ann", "/home/ann/.local/share/hueland"},
        // Empty must not become "/hueland" at the root of the file system.
        {"", "/home/ann", "/home/ann/.local/share/hueland"},
        {"relative/data", "/home/ann", "/home/ann/.local/share/hueland"},
        {unset, unset, ""},
        {"", "", ""},
        {unset, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("XDG_DATA_HOME=" + c.xdg.value_or("<unset>") + " HOME=" + c.home.value_or("<unset>"));
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(userDataFolder("hueland"), c.expected);
    }
}

}  // namespace
}  // namespace hl
