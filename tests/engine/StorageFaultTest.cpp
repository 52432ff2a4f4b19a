// The player's saved name against a hostile disk: a data folder that is missing, read-only or
// not a folder, a store file cut short or full of garbage, and a process killed in the middle
// of saving. Whatever happens, the game starts and plays, and the name the player saved last
// (or, after a kill mid-save, the one before it) is the one it shows.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/HuelandScene.h"
#include "engine/FileKeyValueStore.h"
#include "frontend/HeadlessBackend.h"
#include "match/GameController.h"
#include "match/GameStates.h"
#include "match/PlayerController.h"
#include "platform/Scene.h"
#include "platform/UIButton.h"
#include "platform/UIInputField.h"
#include "support/CaptureLog.h"

namespace hl {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

// What one run of the game did with the store at `path`.
struct Session {
    std::string fieldAtStart;  // the name field's text once the scene has started
    std::string playedAs;      // the player's pawn's name in the match
    bool played = false;       // the match reached IN_GAME and ran on
    std::vector<std::string> log;  // what the store logged (the game's own lines left out)
};

// Starts the game on a FileKeyValueStore at `path`, types `typed` into the name field if given,
// presses Start and plays two seconds of the match.
Session play(const std::string& path, const std::optional<std::string>& typed = std::nullopt) {
    CaptureLog log;
    Session s;
    {
        FileKeyValueStore store(path, log);
        Scene scene({&log, &store, 7});
        HuelandScene h = buildHuelandScene(scene, SceneOptions{128});
        HeadlessBackend backend(scene);
        scene.begin();
        backend.step();
        s.fieldAtStart = h.nameField->text;
        if (typed) {
            h.nameField->text = *typed;
            h.nameField->onEndEdit();
        }
        h.startButton->click();
        backend.runFor(3.5);
        s.played = h.game->gameState == GameStates::IN_GAME;
        backend.runFor(2.0);
        s.played = s.played && h.game->gameState == GameStates::IN_GAME;
        s.playedAs = h.player->playerName;
    }
    for (const std::string& line : log.lines)
        if (line.find("store file") != std::string::npos) s.log.push_back(line);
    return s;
}

int linesWith(const Session& s, const std::string& words) {
    int n = 0;
    for (const std::string& line : s.log) n += line.find(words) != std::string::npos;
    return n;
}

class StorageFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "hueland-storage-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        path_ = (dir_ / "store.json").string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    // A store file as the game itself writes it, holding `name`.
    std::string savedFileWith(const std::string& name) {
        const std::string path = (dir_ / "reference.json").string();
        CaptureLog log;
        FileKeyValueStore store(path, log);
        store.setString("playerName", name);
        store.save();
        return readFile(path).value_or("");
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(StorageFaultTest, MissingDataFolderStartsWithTheDefaultAndIsCreatedOnTheFirstSave) {
    const std::string deep = (dir_ / "not" / "there" / "yet" / "store.json").string();
    const Session first = play(deep, "Zoë");
    EXPECT_EQ(first.fieldAtStart, "");
    EXPECT_TRUE(first.played);
    EXPECT_EQ(first.playedAs, "Zoë");
    EXPECT_TRUE(first.log.empty()) << first.log.front();

    const Session second = play(deep);
    EXPECT_EQ(second.fieldAtStart, "Zoë");
    EXPECT_EQ(second.playedAs, "Zoë");
}

// The data folder's place is taken by a file, so neither reading nor saving can work (ENOTDIR).
// Unlike permissions this holds for root too.
TEST_F(StorageFaultTest, DataFolderThatIsAFileLogsTheFailedSaveAndPlaysWithTheTypedName) {
    writeFile(dir_ / "data", "not a folder");
    const std::string path = (dir_ / "data" / "store.json").string();
    const Session s = play(path, "Mirela");
    EXPECT_EQ(s.fieldAtStart, "");
    EXPECT_TRUE(s.played);
    EXPECT_EQ(s.playedAs, "Mirela");
    EXPECT_EQ(linesWith(s, "could not save"), 2) << "one line per save: the name field's, then Start's";
    EXPECT_EQ(readFile(dir_ / "data"), "not a folder");
}

// A read-only folder keeps the previous file. Root ignores permissions, so the session runs in
// a child that gives up root first (as "nobody"); anyone else just loses write permission.
TEST_F(StorageFaultTest, ReadOnlyDataFolderKeepsThePreviousNameAndStillPlays) {
    const std::string before = savedFileWith("Previous");
    writeFile(path_, before);
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    ::chmod(path_.c_str(), 0644);

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        // Only meaningful if this process really cannot write there.
        if (::access(dir_.c_str(), W_OK) == 0) ::_exit(4);
        const Session s = play(path_, "Newer");
        const std::string report = s.fieldAtStart + "|" + s.playedAs + "|" + (s.played ? "played" : "stuck") + "|" +
                                   std::to_string(linesWith(s, "could not save"));
        const ssize_t n = ::write(fds[1], report.data(), report.size());
        ::_exit(n == static_cast<ssize_t>(report.size()) ? 0 : 5);
    }
    ::close(fds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the session crashed";
    ASSERT_NE(WEXITSTATUS(status), 3) << "could not give up root";
    ASSERT_NE(WEXITSTATUS(status), 4) << "the folder is writable after all";
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // Field at start | name in the match | the match ran | failed saves, each logged.
    EXPECT_EQ(report, "Previous|Newer|played|2");
    EXPECT_EQ(readFile(path_), before);
    EXPECT_FALSE(fs::exists(path_ + ".tmp"));
}

// Every way the file can be cut short or spoiled: the game starts with the name the file still
// holds, else the default, and the next save repairs it.
TEST_F(StorageFaultTest, DamagedStoreFileStartsTheGameAndTheNextSaveRepairsIt) {
    const std::string good = savedFileWith("Ñandú 🎨");
    std::vector<std::pair<std::string, std::string>> cases;  // what, bytes
    for (std::size_t cut = 0; cut < good.size(); ++cut) cases.emplace_back("cut at " + std::to_string(cut), good.substr(0, cut));
    cases.emplace_back("zeros", std::string(4096, '\0'));
    cases.emplace_back("random bytes", "\x8f\xff{\"\x01playerName\xc3(");
    cases.emplace_back("name of the wrong type", R"({"playerName": ["Bob"]})");
    cases.emplace_back("invalid UTF-8 in the name", "{\"playerName\": \"B\xffob\"}");
    cases.emplace_back("a JSON text, not an object", R"("playerName")");
    cases.emplace_back("larger than a store file can be", "{\"playerName\": \"" + std::string(3u << 20, 'x') + "\"}");

    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        writeFile(path_, bytes);
        const Session s = play(path_);
        EXPECT_TRUE(s.played);
        // Only a cut that leaves the whole object (losing just the final newline) keeps the name.
        const bool whole = bytes.size() + 1 == good.size();
        EXPECT_EQ(s.fieldAtStart, whole ? "Ñandú 🎨" : "");
        EXPECT_EQ(s.playedAs, whole ? "Ñandú 🎨" : "Tintrix");
        EXPECT_EQ(s.log.size(), whole ? 0u : 1u) << (s.log.empty() ? "" : s.log.front());

        play(path_, "Again");
        EXPECT_EQ(play(path_).fieldAtStart, "Again");
    }
}

TEST_F(StorageFaultTest, StoreFileThatIsAFolderStartsWithTheDefault) {
    fs::create_directory(path_);
    const Session s = play(path_, "Keep");
    EXPECT_TRUE(s.played);
    EXPECT_EQ(s.fieldAtStart, "");
    EXPECT_EQ(s.playedAs, "Keep");
    EXPECT_FALSE(s.log.empty());
    EXPECT_TRUE(fs::is_directory(path_));
}

// A crash after the temp file was (partly) written and before the rename leaves the old file
// and a stale "<path>.tmp"; the next start must read the old file and ignore the leftover.
TEST_F(StorageFaultTest, LeftoverTempFileFromAKilledSaveIsIgnored) {
    writeFile(path_, savedFileWith("Before"));
    const std::string next = savedFileWith("Half-written");
    for (const std::string& partial : {next.substr(0, next.size() / 2), next, std::string()}) {
        writeFile(path_ + ".tmp", partial);
        const Session s = play(path_);
        EXPECT_EQ(s.fieldAtStart, "Before");
        EXPECT_TRUE(s.log.empty());
    }
    play(path_, "After");
    EXPECT_EQ(play(path_).fieldAtStart, "After");
}

// A real process saving names as fast as it can, killed with SIGKILL at a different moment each
// round. After each kill the file holds the name of the last save the child reported done, or
// the one it was writing, and the game starts with it.
TEST_F(StorageFaultTest, KillDuringSaveLoopKeepsTheLastOrPreviousName) {
    int lastReported = -1;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const int first = lastReported + 1;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            CaptureLog log;
            FileKeyValueStore store(path_, log);
            for (int i = first;; ++i) {
                // Names of growing length, so a torn write could not pass for a whole file;
                // within the name field's 24 characters, which is what the game shows.
                store.setString("playerName", "name-" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 16), '*'));
                store.save();
                if (!log.lines.empty() || ::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(1);
            }
        }
        ::close(fds[1]);
        // Let a few saves through, then kill at a moment that drifts round by round.
        int done = -1;
        for (int seen = 0; seen < 2 + round % 3;) {
            ASSERT_EQ(::read(fds[0], &done, sizeof done), static_cast<ssize_t>(sizeof done));
            ++seen;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(137 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";
        for (int i; ::read(fds[0], &i, sizeof i) == static_cast<ssize_t>(sizeof i);) done = i;
        ::close(fds[0]);

        const Session s = play(path_);
        EXPECT_TRUE(s.played);
        EXPECT_TRUE(s.log.empty()) << s.log.front();
        const std::string expectDone = "name-" + std::to_string(done) + std::string(static_cast<std::size_t>(done % 16), '*');
        const std::string expectNext =
            "name-" + std::to_string(done + 1) + std::string(static_cast<std::size_t>((done + 1) % 16), '*');
        EXPECT_TRUE(s.fieldAtStart == expectDone || s.fieldAtStart == expectNext)
            << "got '" << s.fieldAtStart << "', last finished save " << done;
        lastReported = done + 1;
    }
}

}  // namespace
}  // namespace hl
