// The desktop's reminder scheduler: what survives in its file, what it does with a damaged file
// or a folder it cannot write, when due reminders reach the desktop's notification service, and
// `hueland notifications` listing what a launch of the game scheduled.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frontend/HuelandScene.h"
#include "frontend/FileNotificationScheduler.h"
#include "desktop/LibnotifyDisplay.h"
#include "desktop/NotificationsCommand.h"
#include "frontend/HeadlessBackend.h"
#include "engine/MemoryKeyValueStore.h"
#include "platform/Scene.h"
#include "support/CaptureLog.h"
#include "support/ChildProcess.h"

namespace hl {
namespace {

namespace fs = std::filesystem;

// What the desktop service was asked to do, and what it answers.
struct FakeDisplay : NotificationDisplay {
    struct Shown {
        std::uint64_t token;
        std::string title, body, icon;
    };
    void show(std::uint64_t token, const std::string& title, const std::string& body, const std::string& icon) override {
        shown->push_back({token, title, body, icon});
    }
    void close(std::uint32_t id, const std::string& service) override {
        closed->push_back(id);
        closedFor->push_back(service);
    }
    // Hands over everything queued and empties the queue, so each answer reaches the scheduler
    // once, at the next poll after a test adds it.
    void drain(std::vector<Report>& out) override {
        for (Report& r : *answers) out.push_back(r);
        answers->clear();
    }
    // These point into the fixture and are not owned. The scheduler owns the display, so records
    // kept here would vanish with it, while the tests go on reading them after a scheduler is
    // gone. They have no initial values: open() must set all four before the display is used.
    std::vector<Shown>* shown;
    std::vector<std::uint32_t>* closed;
    std::vector<std::string>* closedFor;  // the service run named with each close
    std::vector<Report>* answers;
};

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// The time is in seconds since the Unix epoch, on the same scale as the fixture's clock.
LocalNotification reminder(std::string title, std::string text, double at) {
    LocalNotification n;
    n.title = std::move(title);
    n.text = std::move(text);
    n.fireTime = at;
    n.largeIcon = "icon_0";
    return n;
}

NotificationChannel channel() {
    NotificationChannel c;
    c.id = "channel_id";
    c.name = "Default Channel";
    c.importance = 4;
    c.description = "Generic notifications";
    return c;
}

class FileNotificationSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's inside the string itself, so it needs a writable buffer, and
        // dir can be taken from it only afterwards. Every test gets a folder of its own.
        std::string templ = (fs::temp_directory_path() / "hueland-notes-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ;
        path = (dir / FileNotificationScheduler::kFileName).string();
    }
    void TearDown() override {
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not turn into a failure of the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Opening the same path again plays the part of the next launch: the new scheduler knows only
    // what the file holds, while the log, the clock and the display's records carry on. The clock
    // function reads the fixture's member at each call, so a test moves time by changing `clock`.
    std::unique_ptr<FileNotificationScheduler> open(const std::string& where) {
        auto display = std::make_unique<FakeDisplay>();
        display->shown = &shown;
        display->closed = &closed;
        display->closedFor = &closedFor;
        display->answers = &answers;
        return std::make_unique<FileNotificationScheduler>(where, log, std::move(display), [this] { return clock; });
    }
    std::unique_ptr<FileNotificationScheduler> open() { return open(path); }

    fs::path dir;
    std::string path;
    CaptureLog log;
    // A fixed start, moved by hand, so that due times do not depend on when the tests run.
    double clock = 1'800'000'000.0;
    std::vector<FakeDisplay::Shown> shown;
    std::vector<std::uint32_t> closed;
    std::vector<std::string> closedFor;
    std::vector<NotificationDisplay::Report> answers;
};

TEST_F(FileNotificationSchedulerTest, ChannelsAndPendingRemindersSurviveTheProcess) {
    {
        // The inner block destroys this scheduler before the file is opened again, as the end of a
        // process would.
        auto s = open();
        s->registerChannel(channel());
        s->send(reminder("Hueland !", "Play Now", clock + 86400), "channel_id");
        s->send(reminder("Time to Draw !", "Let's Play", clock + 172800), "channel_id");
    }
    auto again = open();
    ASSERT_EQ(again->channels().size(), 1u);
    EXPECT_EQ(again->channels()[0].name, "Default Channel");
    EXPECT_EQ(again->channels()[0].importance, 4);
    EXPECT_EQ(again->channels()[0].description, "Generic notifications");
    ASSERT_EQ(again->pending().size(), 2u);
    // The second entry is the second one sent: the file keeps the order.
    const auto& p = again->pending()[1];
    EXPECT_EQ(p.title, "Time to Draw !");
    EXPECT_EQ(p.text, "Let's Play");
    EXPECT_EQ(p.fireTime, clock + 172800);
    EXPECT_EQ(p.largeIcon, "icon_0");
    EXPECT_EQ(p.channel, "channel_id");
    EXPECT_FALSE(fs::exists(path + ".tmp")) << "the temp file is renamed over the real one";
    EXPECT_TRUE(log.lines.empty());

    // Registering the same channel again replaces it; cancelling empties the file's list too.
    again->registerChannel(channel());
    again->cancelAllScheduled();
    // The second scheduler is still alive here, so an empty list in the third shows that
    // cancelling wrote the file at once and did not leave it to the destructor.
    auto third = open();
    EXPECT_EQ(third->channels().size(), 1u);
    EXPECT_TRUE(third->pending().empty());
}

TEST_F(FileNotificationSchedulerTest, ASaveThatCannotWriteKeepsThePreviousFileWhole) {
    auto s = open();
    s->send(reminder("Hueland !", "Play Now", clock + 60), "channel_id");
    // The file is already there, since each send saves right away. This is the content the failed
    // saves below must leave alone.
    const std::string before = readFile(path);
    // A folder where the temp file should go: the write fails before anything is renamed.
    fs::create_directory(path + ".tmp");
    // Two sends, because it takes two failures of the same kind to show that the second is not
    // logged again.
    s->send(reminder("Hueland !", "Let's Play", clock + 120), "channel_id");
    s->send(reminder("Hueland !", "Let's Play", clock + 180), "channel_id");
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(s->pending().size(), 3u) << "still scheduled for this run";
    int lines = 0;
    // The comparison adds 1 for a line that holds the text and 0 for one that does not.
    for (const std::string& l : log.lines) lines += l.find("could not save") != std::string::npos;
    EXPECT_EQ(lines, 1) << "the same failure is told once";

    fs::remove(path + ".tmp");
    s->cancelAllScheduled();
    // The old file still held one reminder, so an empty list here can only come from a new save.
    EXPECT_TRUE(open()->pending().empty()) << "saving works again once the way is clear";
}

TEST_F(FileNotificationSchedulerTest, DamagedFilesGiveOneLineAndStayUntilTheNextSave) {
    const nlohmann::json good = {{"title", "Hueland !"}, {"text", "Play Now"}, {"fireTime", 1.9e9}};
    struct Case {
        const char* name;
        std::string content;
        std::size_t pendingKept;
        const char* logged;  // part of the one line
    };
    // Each row gives the file's content, how many reminders survive and a part of the log line. In
    // the row of wrong shapes the list has four entries: the good one is kept, while a number as
    // title, a bare string and an object without a time are skipped, which makes 3. A list that is
    // itself a number counts as one skipped entry. The last row is 2 << 20, that is 2097152,
    // spaces.
    const std::vector<Case> cases = {
        {"garbage", "\x01\xff not json at all", 0, "not valid JSON"},
        {"cut short", R"({"pending": [{"title": "Hueland !", "te)", 0, "not valid JSON"},
        {"an array", "[1, 2, 3]", 0, "not a JSON object"},
        {"list of the wrong type", R"({"pending": 5})", 0, "skipped 1 entry"},
        {"entries of the wrong shape",
         nlohmann::json({{"pending", {good, {{"title", 7}}, "text", {{"title", "a"}, {"text", "b"}}}}}).dump(), 1,
         "skipped 3 entries"},
        {"too large", std::string(2u << 20, ' '), 0, "unreadable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log belongs to the fixture and would otherwise carry the lines of earlier rows into
        // the count below.
        log.lines.clear();
        writeFile(path, c.content);
        auto s = open();
        EXPECT_EQ(s->pending().size(), c.pendingKept);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(c.logged), std::string::npos) << log.lines[0];
        EXPECT_EQ(readFile(path), c.content) << "loading never rewrites the file";
        // The first change after loading replaces the damaged file with a valid one. Until then it
        // stays readable for whoever wants to rescue something from it.
        s->send(reminder("Hueland !", "Play Now", clock + 60), "channel_id");
        EXPECT_FALSE(nlohmann::json::parse(readFile(path), nullptr, false).is_discarded());
    }
}

TEST_F(FileNotificationSchedulerTest, AFolderThatCannotBeMadeStillLetsTheGameRun) {
    // A regular file in the middle of the path makes creating the folder fail whatever rights the
    // test runs with, which taking away write permission would not do for root.
    writeFile(dir / "taken", "a file where the folder should be");
    auto s = open((dir / "taken" / FileNotificationScheduler::kFileName).string());
    s->cancelAllScheduled();
    s->registerChannel(channel());
    for (double days : {1, 2, 7, 30}) s->send(reminder("Hueland !", "Play Now", clock + days * 86400), "channel_id");
    EXPECT_EQ(s->pending().size(), 4u);
    // Six calls were made on a schedule that cannot be stored, and the failure is told once. The
    // reminders are still held in memory.
    EXPECT_EQ(log.lines.size(), 1u);

    // A missing folder that can be made is made.
    auto fresh = open((dir / "new" / "deeper" / FileNotificationScheduler::kFileName).string());
    fresh->send(reminder("Hueland !", "Play Now", clock), "channel_id");
    EXPECT_TRUE(fs::exists(dir / "new" / "deeper" / FileNotificationScheduler::kFileName));
}

TEST_F(FileNotificationSchedulerTest, DueRemindersReachTheDesktopAtMostOnceASecond) {
    auto s = open();
    s->send(reminder("Hueland !", "Play Now", clock + 10), "channel_id");
    s->send(reminder("Time to Draw !", "Let's Play", clock + 86400), "channel_id");
    s->poll();
    EXPECT_TRUE(shown.empty());
    // The reminder is due at +10 s and the polls come at 0, 9.5, 10.1 and 10.6. The one at 10.1 is
    // 0.6 s after the last look and does nothing; the one at 10.6 is 1.1 s after it and shows the
    // reminder. So a poll that is turned away must not count as a look, or the wait would start
    // over.
    clock += 9.5;
    s->poll();
    clock += 0.6;  // due now, but the last look was under a second ago
    s->poll();
    EXPECT_TRUE(shown.empty());
    clock += 0.5;
    s->poll();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Hueland !");
    EXPECT_EQ(shown[0].body, "Play Now");
    EXPECT_EQ(shown[0].icon, "icon_0");
    // The shown reminder has moved from the pending list to the displayed one; what remains is the
    // one due a day later.
    EXPECT_EQ(s->pending().size(), 1u);
    ASSERT_EQ(s->displayed().size(), 1u);

    // The service's id is kept, and the run of the service that gave it, so the next launch
    // can take the notification away again, and only from that run.
    answers.push_back({shown[0].token, 42, {}, "bus-1 :1.7"});
    answers.push_back({0, 0, "notifications: a line from the service", {}});
    // Answers are collected on a look as well, so the clock has to move a full second before they
    // are taken in.
    clock += 1.0;
    s->poll();
    EXPECT_TRUE(log.contains("a line from the service"));
    // The id must now come from the file, since the new scheduler has not seen the answer itself.
    s.reset();
    auto next = open();
    next->cancelAllDisplayed();
    EXPECT_EQ(closed, std::vector<std::uint32_t>{42});
    EXPECT_EQ(closedFor, std::vector<std::string>{"bus-1 :1.7"});
    EXPECT_TRUE(open()->displayed().empty());
}

TEST_F(FileNotificationSchedulerTest, ANotificationCancelledBeforeItsIdArrivesIsClosedWhenItDoes) {
    auto s = open();
    // Due at exactly the current time, which counts as due: the first poll shows it.
    s->send(reminder("Hueland !", "Play Now", clock), "channel_id");
    s->poll();
    ASSERT_EQ(shown.size(), 1u);
    s->cancelAllDisplayed();
    // There is no id to close yet, so the scheduler has to remember that the token was cancelled.
    // Forgetting it would leave the notification on the desktop for good.
    EXPECT_TRUE(closed.empty());
    answers.push_back({shown[0].token, 7, {}, "bus-1 :1.7"});
    clock += 1.0;
    s->poll();
    EXPECT_EQ(closed, std::vector<std::uint32_t>{7});
    EXPECT_EQ(closedFor, std::vector<std::string>{"bus-1 :1.7"});
    // The late answer must not put the cancelled notification back on the list.
    EXPECT_TRUE(s->displayed().empty());
}

TEST_F(FileNotificationSchedulerTest, WithoutANotificationServiceOneLineAndNoCrash) {
    // A bus address that leads nowhere: what a session without a notification service sees.
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied because the setenv below may invalidate the pointer that getenv returned.
    const std::string restore = saved ? saved : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus").string()).c_str(), 1);
    {
        // This test uses the real display in place of the fake one. The inner block ends its life
        // before the bus address is put back, so it cannot reach the real service.
        FileNotificationScheduler s(path, log, std::make_unique<LibnotifyDisplay>(), [this] { return clock; });
        s.send(reminder("Hueland !", "Play Now", clock), "channel_id");
        s.send(reminder("Hueland !", "Let's Play", clock), "channel_id");
        const auto started = std::chrono::steady_clock::now();
        s.poll();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(50)) << "poll never waits";
        // Waits up to 100 times 50 ms, 5 s of real time, for the failure to be reported from
        // outside poll(). The scheduler's clock is moved a second each round, since otherwise
        // poll() would not look again.
        for (int i = 0; i < 100 && log.lines.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            clock += 1.0;
            s.poll();
        }
    }
    // A variable that was not set is removed again instead of being left empty, which is a
    // different state for code that reads it later.
    if (saved)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", restore.c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Two reminders were due at once, yet the missing service is told in one line.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("no desktop notification service"), std::string::npos) << log.lines[0];
}

// ---------------------------------------------------------------------------------------------
// `hueland notifications`

struct TimeZone {
    // Sets the process's time zone for as long as the object lives and then restores it. tzset()
    // makes the C library read TZ again after each change. The old value is copied, as the pointer
    // from getenv does not survive setenv. The setting is global, so two of these must be nested
    // and not overlap in any other way.
    explicit TimeZone(const char* tz) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (old) old_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~TimeZone() {
        if (had_)
            ::setenv("TZ", old_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    bool had_ = false;
    std::string old_;
};

struct Command {
    int code;
    std::string out, err;
};

// Runs the command inside the test process, with string streams in place of the terminal. The
// arguments are those after the word "notifications".
Command list(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = runNotificationsCommand(args, out, err);
    return {code, out.str(), err.str()};
}

TEST_F(FileNotificationSchedulerTest, TheCommandListsTheFourRemindersOfALaunchInLocalTime) {
    // 2026-12-23 08:18:30 UTC: a launch of the game, with the scheduler's clock at that moment.
    clock = 1798013910.0;
    {
        CaptureLog sceneLog;
        MemoryKeyValueStore store;
        // Declared before the scene, so it outlives it: the services hold a plain pointer to the
        // scheduler. Both are gone by the end of the block, and the command below works from the
        // file alone.
        auto scheduler = open();
        SceneServices services{&sceneLog, &store, 5};
        services.notifications = scheduler.get();
        Scene scene(services);
        SceneOptions small;
        small.canvasSize = 128;
        buildHuelandScene(scene, small);
        scene.begin();
    }
    struct Zone {
        const char* tz;
        std::vector<std::string> times;
    };
    // In a POSIX TZ string the sign is reversed: "XST-9" lies nine hours ahead of UTC, so 08:18
    // becomes 17:18. The form needs no time zone database. The dates are 1, 2, 7 and 30 days after
    // the launch, and the last one crosses into the new year.
    for (const Zone& z : {Zone{"UTC0", {"2026-12-24 08:18", "2026-12-25 08:18", "2026-12-30 08:18", "2027-01-22 08:18"}},
                          Zone{"XST-9", {"2026-12-24 17:18", "2026-12-25 17:18", "2026-12-30 17:18", "2027-01-22 17:18"}}}) {
        SCOPED_TRACE(z.tz);
        TimeZone zone(z.tz);
        const Command c = list({"--data-dir", dir.string()});
        EXPECT_EQ(c.code, 0);
        EXPECT_EQ(c.err, "");
        std::istringstream lines(c.out);
        std::string line;
        std::vector<std::string> times;
        while (std::getline(lines, line)) {
            // The date and time, as in "2026-12-24 08:18", take exactly 16 characters; the rest of
            // the line is checked separately.
            times.push_back(line.substr(0, 16));
            const std::string rest = line.substr(16);
            // rfind with position 0 can match only at the start, so this asks whether the rest
            // begins with either title.
            const bool known = rest.rfind("  Hueland !  \u2014  ", 0) == 0 || rest.rfind("  Time to Draw !  \u2014  ", 0) == 0;
            EXPECT_TRUE(known) << line;
            EXPECT_TRUE(line.ends_with("  Play Now") || line.ends_with("  Let's Play")) << line;
        }
        EXPECT_EQ(times, z.times);
    }
}

TEST_F(FileNotificationSchedulerTest, TheCommandWithNothingPendingOrABadFile) {
    // The folder is still empty here. A missing file means that nothing was scheduled and is not
    // an error.
    EXPECT_EQ(list({"--data-dir", dir.string()}).out, "no reminders pending\n");
    // Before, a file it could not read was listed as "no reminders pending", status 0.
    for (const char* damage : {"{\"pending\": [", "[]"}) {
        writeFile(path, damage);
        const Command damaged = list({"--data-dir", dir.string()});
        EXPECT_EQ(damaged.code, 1) << damage;
        EXPECT_EQ(damaged.out, "");
        EXPECT_NE(damaged.err.find("cannot list the reminders: " + path + " is unreadable ("), std::string::npos)
            << damaged.err;
        EXPECT_EQ(damaged.err.find("starting with"), std::string::npos) << "the game's words, not the listing's";
    }
    // An entry that makes no sense is passed over, and said.
    writeFile(path, "{\"pending\": [7]}");
    const Command skipped = list({"--data-dir", dir.string()});
    EXPECT_EQ(skipped.code, 0);
    EXPECT_EQ(skipped.out, "no reminders pending\n");
    EXPECT_NE(skipped.err.find("skipped 1 entry"), std::string::npos) << skipped.err;
    // Matching at position 0 means the message starts with this prefix.
    EXPECT_EQ(skipped.err.rfind("hueland notifications: " + path, 0), 0u) << "one prefix: " << skipped.err;
    // Status 2 is for a command line that makes no sense, here a missing value and an unknown
    // option, while 1 above means the file could not be read.
    EXPECT_EQ(list({"--data-dir"}).code, 2);
    EXPECT_EQ(list({"--everything"}).code, 2);
}

// A FIFO where the file or its temp file should be would block `hueland notifications` and the
// game at start or at the first save. Run in a child with a deadline, so a hang fails the test.
TEST_F(FileNotificationSchedulerTest, AFifoInPlaceOfTheFileOrItsTempFileIsNeverWaitedOn) {
    for (const std::string& fifo : {path, path + ".tmp"}) {
        SCOPED_TRACE(fifo);
        // Both names are cleared on each pass, because the first leaves a saved file at the real
        // path and mkfifo fails if its name is taken.
        fs::remove(path);
        fs::remove(path + ".tmp");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const fs::path report = dir / "report";
        // The child covers the three places that could block: the listing, the scheduler's load
        // and its first save. Its memory is not shared with the test, so what the command said
        // comes back through a file and its status through the exit code.
        const int code = runInChildWithin(std::chrono::seconds(5), [&] {
            const Command c = list({"--data-dir", dir.string()});
            auto s = open();
            s->send(reminder("Hueland !", "Play Now", clock + 60), "channel_id");
            std::ofstream(report) << c.out << c.err;
            return c.code;
        });
        const std::string said = readFile(report);
        // A FIFO at the real path is something the command cannot read, hence status 1. With the
        // FIFO at the temp name the real file is simply missing, hence an empty list and status 0.
        if (fifo == path) {
            ASSERT_EQ(code, 1) << "the command or the scheduler hung, or listed what it could not read";
            EXPECT_NE(said.find("not a regular file"), std::string::npos) << said;
        } else {
            ASSERT_EQ(code, 0) << "the command or the scheduler hung or failed";
            EXPECT_NE(said.find("no reminders pending\n"), std::string::npos) << said;
        }
        // Read here in the parent, so the reminder the child sent did reach the disk and the real
        // path is a regular file again.
        EXPECT_EQ(open()->pending().size(), 1u) << "the save after it went through";
    }
}

TEST(ReminderLine, ControlCharactersCannotReachTheTerminal) {
    TimeZone zone("UTC0");
    // Each control character becomes one question mark and the harmless text after it stays:
    // without the escape character, "[2J" is just three letters on the screen.
    EXPECT_EQ(reminderLine(0.0, "Hue\x1b[2Jland", "Play\nNow"), "1970-01-01 00:00  Hue?[2Jland  \u2014  Play?Now");
    // 1e300 seconds is far beyond what a calendar date can express, so a fixed text takes the
    // place of the date.
    EXPECT_EQ(reminderLine(1e300, "a", "b").substr(0, 15), "(no valid time)");
    // The C1 controls too: U+009B alone starts an escape sequence on many terminals.
    const struct {
        const char* title;
        const char* shown;
    } cases[] = {
        {"a\u009b2Jb", "a?2Jb"},
        {"\u0080\u0085\u009f", "???"},
        {"\u00a0\u00e9\U0001F3A8", "\u00a0\u00e9\U0001F3A8"},  // no-break space, letters and emoji stay
        {"bad \xff\xc2 bytes", "bad ?? bytes"},
        {"\xc0\x9b overlong", "?? overlong"},
    };
    // A C1 control such as U+009B is two bytes in UTF-8 but gives one question mark, while bytes
    // that form no character give one each. The last row spells the escape character, 0x1B, as the
    // overlong pair C0 9B, which a lenient decoder would accept; it must come out as two question
    // marks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(reminderLine(0.0, c.title, "x"), std::string("1970-01-01 00:00  ") + c.shown + "  \u2014  x");
    }
}

}  // namespace
}  // namespace hl
