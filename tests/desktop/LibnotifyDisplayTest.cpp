// Reminders through a real D-Bus: a private bus started by the test, with a stand-in for the
// desktop's notification service on it. A due reminder reaches the service with its texts and
// the game's icon, its id comes back, and cancelling takes it away again, by that id, but
// never an id that another run of the service gave.
#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/FileNotificationScheduler.h"
#include "desktop/LibnotifyDisplay.h"
#include "support/CaptureLog.h"

// A test body starts a private dbus-daemon and a service thread, points DBUS_SESSION_BUS_ADDRESS
// at that bus, then builds a Launch whose scheduler talks to it. Calls arrive on the service
// thread, which notes them under a mutex, while the test thread drives the scheduler by polling
// and reads copies of those notes. Because the answers cross threads and processes, results are
// awaited by repeated checks with a time limit. Two runs of the service share one folder, so the
// second can start from a reminder file naming ids it never gave.
extern char** environ;

namespace hl {
namespace {

namespace fs = std::filesystem;

// GDBus checks an incoming call's argument types against this description before handing it to
// onCall, so the format strings used there rely on these signatures and must change together with
// them.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/>
    </method>
  </interface>
</node>)";

// A private session bus (its own dbus-daemon) and a notification service on it that notes
// every call, answered from a thread of its own.
class FakeNotificationService {
public:
    // Notify's texts as owned copies, since the message they came from is gone once the call is
    // answered, plus the id given in reply.
    struct Shown {
        std::string app, icon, summary, body;
        std::uint32_t id;
    };

    // Blocks the caller until the service owns its name on the bus; on false, `why` holds the
    // reason for the test's message. The folder must exist already, as the socket is created in
    // it.
    bool start(const fs::path& folder, std::string& why) {
        address_ = "unix:path=" + (folder / "bus").string();
        const std::string addressArg = "--address=" + address_;
        char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"),
                        const_cast<char*>("--nofork"), const_cast<char*>(addressArg.c_str()), nullptr};
        if (posix_spawnp(&daemon_, "dbus-daemon", nullptr, nullptr, argv, environ) != 0) {
            why = "no dbus-daemon to run";
            return false;
        }
        // Waits at most 100 × 20 ms = 2 s for the socket file, because serve() tries to connect
        // only once.
        for (int i = 0; i < 100 && !fs::exists(folder / "bus"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        thread_ = std::thread([this] { serve(); });
        // A failed connection sets failed_ and ends the wait early; a name that is never granted
        // uses up the whole 250 × 20 ms = 5 s.
        for (int i = 0; i < 250 && !ready_ && !failed_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!ready_) why = "the stand-in service could not take its name on the private bus";
        return ready_;
    }

    // The service thread is joined before the daemon is stopped, so it can still give up its name
    // and close its connection on a live bus. The wakeup is there because the loop sleeps until an
    // event comes, and setting stop_ is not one.
    ~FakeNotificationService() {
        stop_ = true;
        if (context_) g_main_context_wakeup(context_);
        if (thread_.joinable()) thread_.join();
        // A pid of 0 means no daemon was started; passing 0 to kill would signal the test's own
        // process group. The waitpid reaps the child so that it doesn't stay behind as a zombie.
        if (daemon_ > 0) {
            ::kill(daemon_, SIGTERM);
            ::waitpid(daemon_, nullptr, 0);
        }
    }

    const std::string& address() const { return address_; }
    // Returns a copy, so the caller can look through it without the lock while the service thread
    // goes on appending.
    std::vector<Shown> shown() {
        std::lock_guard<std::mutex> lock(mutex_);
        return shown_;
    }
    std::vector<std::uint32_t> closed() {
        std::lock_guard<std::mutex> lock(mutex_);
        return closed_;
    }

private:
    void serve() {
        GMainContext* context = g_main_context_new();
        // GDBus delivers method calls and name callbacks to the context that is the thread's
        // default at registration, so this must come before the connection, object and name are
        // set up.
        g_main_context_push_thread_default(context);
        context_ = context;
        // A connection of its own rather than the process's shared session one. The message-bus
        // flag makes it register with the daemon, without which it could not own a name. Errors
        // are not collected: a failure shows as a null connection.
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        guint owner = 0, object = 0;
        if (connection && node) {
            static const GDBusInterfaceVTable vtable = {&FakeNotificationService::onCall, nullptr, nullptr, {}};
            // The object is registered before the name is requested, so a client that calls as
            // soon as the name appears finds it there.
            object = g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications",
                                                       node->interfaces[0], &vtable, this, nullptr, nullptr);
            owner = g_bus_own_name_on_connection(connection, "org.freedesktop.Notifications",
                                                 G_BUS_NAME_OWNER_FLAGS_NONE, &FakeNotificationService::onName,
                                                 nullptr, this, nullptr);
        } else {
            failed_ = true;
        }
        while (!stop_) g_main_context_iteration(context, TRUE);
        if (owner) g_bus_unown_name(owner);
        if (object) g_dbus_connection_unregister_object(connection, object);
        if (node) g_dbus_node_info_unref(node);
        if (connection) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        // Runs whatever the teardown queued, without blocking, before the context is released.
        while (g_main_context_iteration(context, FALSE)) {
        }
        g_main_context_pop_thread_default(context);
        context_ = nullptr;
        g_main_context_unref(context);
    }

    // Called on the service thread once the bus grants the name; start() is watching ready_ from
    // the test thread.
    static void onName(GDBusConnection*, const gchar*, gpointer self) {
        static_cast<FakeNotificationService*>(self)->ready_ = true;
    }

    // Runs on the service thread. Each branch answers the invocation exactly once, which also uses
    // it up; the last branch serves GetServerInformation, the one remaining method in the
    // description.
    static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* params, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<FakeNotificationService*>(data);
        const std::string name = method;
        if (name == "GetCapabilities") {
            const gchar* caps[] = {"body", "body-markup", nullptr};
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
        } else if (name == "Notify") {
            const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
            guint32 replaces = 0;
            gint32 timeout = 0;
            GVariantIter* actions = nullptr;
            GVariantIter* hints = nullptr;
            // The & forms borrow the strings from `params`, so they are not freed here, whereas
            // the two containers come back as new iterators that are.
            g_variant_get(params, "(&su&s&s&sasa{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                          &timeout);
            std::uint32_t id = 0;
            {
                std::lock_guard<std::mutex> lock(self->mutex_);
                // Ids count up from 100: the first reminder gets 100, the next 101. They are never
                // 0, which the test reads as no id yet, and stay clear of the 7 and 8 in the old
                // file.
                id = 100 + static_cast<std::uint32_t>(self->shown_.size());
                self->shown_.push_back({app, icon, summary, body, id});
            }
            g_variant_iter_free(actions);
            g_variant_iter_free(hints);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
        } else if (name == "CloseNotification") {
            guint32 id = 0;
            g_variant_get(params, "(u)", &id);
            {
                std::lock_guard<std::mutex> lock(self->mutex_);
                self->closed_.push_back(id);
            }
            // CloseNotification has no out arguments, so a null value is its empty reply.
            g_dbus_method_invocation_return_value(invocation, nullptr);
        } else {
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(ssss)", "stand-in", "hueland tests", "1", "1.2"));
        }
    }

    std::string address_;
    pid_t daemon_ = 0;
    std::thread thread_;
    // Set by the service thread and read by the destructor on the test thread, hence atomic, like
    // the flags below.
    std::atomic<GMainContext*> context_{nullptr};
    std::atomic<bool> stop_{false}, ready_{false}, failed_{false};
    // Guards shown_ and closed_, which the service thread fills while the test reads them.
    std::mutex mutex_;
    std::vector<Shown> shown_;
    std::vector<std::uint32_t> closed_;
};

// Checks `done` first, then runs `step` and sleeps, for up to 250 rounds of 20 ms, about 5 s, with
// one last check after the final sleep. A condition already met costs no step.
template <class Pred>
bool waitFor(Pred done, const std::function<void()>& step) {
    for (int i = 0; i < 250; ++i) {
        if (done()) return true;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// One launch of the game's reminders, on the bus DBUS_SESSION_BUS_ADDRESS names, with one
// reminder due at once.
struct Launch {
    // The first poll comes at the very time the reminder is set for, so it is due without moving
    // the clock. The clock function holds `this`, so a Launch must stay where it was built.
    Launch(const fs::path& folder, const std::string& text)
        : scheduler((folder / FileNotificationScheduler::kFileName).string(), log, std::make_unique<LibnotifyDisplay>(),
                    [this] { return clock; }) {
        LocalNotification n;
        n.title = "Hueland !";
        n.text = text;
        n.fireTime = clock;
        n.largeIcon = "icon_0";
        scheduler.send(n, "channel_id");
        scheduler.poll();
    }
    // A second later.
    void poll() {
        clock += 1.0;
        scheduler.poll();
    }
    // `log` and `clock` stand before `scheduler` because members are built in declaration order
    // and the scheduler is given both; they also outlive it on destruction.
    CaptureLog log;
    double clock = 1'800'000'000.0;
    FileNotificationScheduler scheduler;
};

TEST(LibnotifyDisplayTest, AReminderGoesToTheServiceAndIsTakenAwayByItsIdFromThatRunOfTheServiceOnly) {
    std::string templ = (fs::temp_directory_path() / "hueland-bus-XXXXXX").string();
    // mkdtemp writes the real name over the X's in `templ`, so the path is taken from it only
    // afterwards.
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    const fs::path folder = templ;
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied because a later setenv may invalidate the text getenv pointed to; from then on
    // `saved` only tells whether the variable was set.
    const std::string restore = saved ? saved : "";
    {
        // Declared ahead of the Launch, so the scheduler and its display are destroyed while the
        // bus is still running.
        FakeNotificationService service;
        std::string why;
        ASSERT_TRUE(service.start(folder, why)) << why;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", service.address().c_str(), 1);

        Launch launch(folder, "Let's <b>Play</b> & win");
        FileNotificationScheduler& s = launch.scheduler;
        auto poll = [&] { launch.poll(); };
        ASSERT_TRUE(waitFor([&] { return !service.shown().empty(); }, poll)) << "nothing reached the service";
        const FakeNotificationService::Shown shown = service.shown().at(0);
        EXPECT_EQ(shown.app, "Hueland");
        EXPECT_EQ(shown.summary, "Hueland !");
        EXPECT_EQ(shown.body, "Let's &lt;b&gt;Play&lt;/b&gt; &amp; win") << "the service reads markup: ours is text";
        EXPECT_EQ(shown.icon, "hueland");

        // The id comes back some time after the service has seen the call, so polling goes on
        // until the entry has one.
        ASSERT_TRUE(waitFor([&] { return s.displayed().at(0).serviceId != 0; }, poll));
        EXPECT_EQ(s.displayed().at(0).serviceId, shown.id);
        EXPECT_FALSE(s.displayed().at(0).service.empty());
        s.cancelAllDisplayed();
        // The step is empty: the close has to reach the service without another poll.
        EXPECT_TRUE(waitFor([&] { return !service.closed().empty(); }, [] {}));
        EXPECT_EQ(service.closed(), std::vector<std::uint32_t>{shown.id});
        // The streamed front() is evaluated only when the check fails, and then there is a line to
        // show.
        EXPECT_TRUE(launch.log.lines.empty()) << launch.log.lines.front();
    }
    // A file left by an earlier login: its ids were given by another run of the service and
    // may now be another program's notifications. Before, the next launch closed them.
    {
        FakeNotificationService service;
        std::string why;
        ASSERT_TRUE(service.start(folder, why)) << why;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", service.address().c_str(), 1);
        {
            // Replaces the file the first launch left, and the inner block closes it before the
            // next Launch is built. One entry names a different run of the service, the other
            // names none; neither id may be closed.
            std::ofstream old(folder / FileNotificationScheduler::kFileName);
            old << R"({"channels": [], "pending": [], "displayed": [)"
                   R"({"title": "Hueland !", "text": "Play Now", "shownAt": 1, "serviceId": 7, "service": "gone :1.4"},)"
                   R"({"title": "Hueland !", "text": "Play Now", "shownAt": 1, "serviceId": 8}]})";
        }
        Launch launch(folder, "Play Now");
        FileNotificationScheduler& s = launch.scheduler;
        auto poll = [&] { launch.poll(); };
        // Two entries from the file plus the new reminder make three, with the new one at the
        // back.
        ASSERT_TRUE(waitFor([&] { return s.displayed().size() == 3 && s.displayed().back().serviceId != 0; }, poll));
        const std::uint32_t ours = s.displayed().back().serviceId;
        s.cancelAllDisplayed();
        // One worker does the closes in order: once ours is closed, the others were passed over.
        EXPECT_TRUE(waitFor([&] { return !service.closed().empty() && service.closed().back() == ours; }, [] {}));
        // The whole list is compared, so a close sent for 7 or 8 would fail here even though ours
        // came last.
        EXPECT_EQ(service.closed(), std::vector<std::uint32_t>{ours});
    }
    if (saved)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", restore.c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // With an error code the removal doesn't throw, so leftovers in the temporary folder can't
    // fail the test.
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace hl
