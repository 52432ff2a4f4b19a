#include "desktop/LibnotifyDisplay.h"

#include <gio/gio.h>
#include <libnotify/notify.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace hl {

namespace {

struct Job {
    bool show = true;
    std::uint64_t token = 0;
    std::uint32_t serviceId = 0;
    std::string service;
    std::string title, body, icon;
};

constexpr auto kShutdownWait = std::chrono::seconds(2);

// Services that read markup in the body would otherwise take a '<' in the text as a tag.
std::string escapeMarkup(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

bool serviceReadsMarkup() {
    GList* caps = notify_get_server_caps();
    bool markup = false;
    for (GList* c = caps; c; c = c->next)
        if (c->data && g_strcmp0(static_cast<const char*>(c->data), "body-markup") == 0) markup = true;
    g_list_free_full(caps, g_free);
    return markup;
}

// The run of the notification service now answering on this session bus: the bus's own id and
// the service's unique name on it, neither of which is ever given again. "" when there is none.
std::string serviceRun(GDBusConnection* bus) {
    if (!bus) return {};
    GVariant* owner = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetNameOwner",
                                                  g_variant_new("(s)", "org.freedesktop.Notifications"),
                                                  G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (!owner) return {};
    const gchar* name = nullptr;
    g_variant_get(owner, "(&s)", &name);
    std::string run = std::string(g_dbus_connection_get_guid(bus)) + " " + (name ? name : "");
    g_variant_unref(owner);
    return run;
}

}  // namespace

struct LibnotifyDisplay::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<Job> jobs;
    std::vector<Report> reports;
    bool stop = false;
    bool finished = false;
};

namespace {

void report(LibnotifyDisplay::Shared& s, NotificationDisplay::Report r) {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.reports.push_back(std::move(r));
}

void runWorker(std::shared_ptr<LibnotifyDisplay::Shared> shared, std::string appName) {
    LibnotifyDisplay::Shared& s = *shared;
    // The shared session-bus connection ends the process when the bus goes away; a game must
    // not quit because a notification service did. Held for the worker's life, so the
    // notification client gets this same connection.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus) g_dbus_connection_set_exit_on_close(bus, FALSE);
    const bool initted = notify_init(appName.c_str());
    bool complained = false;
    auto complain = [&](const char* what, const GError* error) {
        if (complained) return;
        complained = true;
        report(s, {0, 0,
                   std::string("notifications: ") + what + (error && error->message ? std::string(" (") + error->message + ")" : "") +
                       "; reminders are kept but not shown on the desktop",
                   {}});
    };
    if (!initted) complain("cannot start the desktop notification client", nullptr);
    int markup = -1;  // asked of the service at the first notification
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(s.mutex);
            s.wake.wait(lock, [&] { return s.stop || !s.jobs.empty(); });
            if (s.jobs.empty()) break;  // stopping, and nothing left to do
            job = std::move(s.jobs.front());
            s.jobs.pop_front();
        }
        if (!initted) continue;
        GError* error = nullptr;
        if (job.show) {
            if (markup < 0) markup = serviceReadsMarkup() ? 1 : 0;
            if (markup == 1) job.body = escapeMarkup(job.body);
            NotifyNotification* n = notify_notification_new(job.title.c_str(), job.body.c_str(),
                                                             job.icon.empty() ? nullptr : job.icon.c_str());
            gint id = 0;
            std::string run;
            if (notify_notification_show(n, &error)) {
                g_object_get(n, "id", &id, nullptr);
                run = serviceRun(bus);
            } else {
                complain("no desktop notification service", error);
            }
            report(s, {job.token, static_cast<std::uint32_t>(id > 0 ? id : 0), {}, std::move(run)});
            g_object_unref(n);
        } else if (!job.service.empty() && job.service == serviceRun(bus)) {
            // A notification object carrying the service's id closes that notification, also
            // one shown by an earlier run of the game. Under another run of the service (a new
            // login, a restarted service) ours is gone and the id may be another program's.
            NotifyNotification* n = notify_notification_new("", nullptr, nullptr);
            g_object_set(n, "id", static_cast<gint>(job.serviceId), nullptr);
            if (!notify_notification_close(n, &error)) complain("no desktop notification service", error);
            g_object_unref(n);
        }
        if (error) g_error_free(error);
    }
    if (initted) notify_uninit();
    if (bus) g_object_unref(bus);
    std::lock_guard<std::mutex> lock(s.mutex);
    s.finished = true;
    s.done.notify_all();
}

}  // namespace

LibnotifyDisplay::LibnotifyDisplay(std::string appName)
    : appName_(std::move(appName)), shared_(std::make_shared<Shared>()) {}

LibnotifyDisplay::~LibnotifyDisplay() {
    if (!worker_.joinable()) return;
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->stop = true;
    shared_->wake.notify_all();
    const bool finished = shared_->done.wait_for(lock, kShutdownWait, [&] { return shared_->finished; });
    lock.unlock();
    if (finished)
        worker_.join();
    else
        worker_.detach();  // a hung D-Bus must not keep the game from quitting
}

void LibnotifyDisplay::ensureWorker() {
    if (!worker_.joinable()) worker_ = std::thread(runWorker, shared_, appName_);
}

void LibnotifyDisplay::show(std::uint64_t token, const std::string& title, const std::string& body,
                            const std::string& icon) {
    Job job;
    job.token = token;
    job.title = title;
    job.body = body;
    job.icon = icon == "icon_0" ? "hueland" : icon;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->jobs.push_back(std::move(job));
    }
    ensureWorker();
    shared_->wake.notify_one();
}

void LibnotifyDisplay::close(std::uint32_t serviceId, const std::string& service) {
    if (serviceId == 0 || service.empty()) return;
    Job job;
    job.show = false;
    job.serviceId = serviceId;
    job.service = service;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->jobs.push_back(std::move(job));
    }
    ensureWorker();
    shared_->wake.notify_one();
}

void LibnotifyDisplay::drain(std::vector<Report>& out) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    for (Report& r : shared_->reports) out.push_back(std::move(r));
    shared_->reports.clear();
}

}  // namespace hl
