#pragma once
// The desktop's local notification scheduler. It keeps the channels, the pending notifications
// (title, text, fire time, large icon, channel) and the ones it has shown in one JSON file in
// the user's data folder, "notifications.json" beside the store, so `hueland notifications`
// and the next launch see them.
//
// The file:
//   - is read once, in the constructor. No file yet: empty, nothing logged. A file that cannot
//     be read or is not what we write: one log line, empty; the bad file stays on disk until
//     the next save replaces it. Entries that do not make sense are skipped (one line in all).
//   - is saved after every change, atomically (a temp file beside it, synced, then renamed),
//     so a crash leaves the previous file whole. A save that fails (read-only or missing
//     folder that cannot be made) logs one line, keeps everything in memory and goes on; the
//     same failure is not logged again until a save has worked.
//
// A pending notification whose time has come while the game runs is shown through the
// NotificationDisplay (the desktop's notification service) and moves to the displayed list;
// poll() looks at most once a second. The desktop cannot wake a game that is not running, so a
// reminder is shown only while the game runs; the next launch replaces what is left anyway.
// cancelAllDisplayed() closes the shown ones through the display, those of earlier runs too.
//
// now() is the system clock (seconds since the Unix epoch) unless a test gives a clock.
// Not thread-safe: it lives on the main loop, like the scene that calls it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/NotificationDisplay.h"
#include "platform/Log.h"
#include "platform/Notifications.h"

namespace hl {

class FileNotificationScheduler : public NotificationScheduler {
public:
    using Clock = std::function<double()>;

    struct Pending {
        std::string title;
        std::string text;
        double fireTime = 0.0;  // seconds since the Unix epoch
        std::string largeIcon;
        std::string channel;
    };
    struct Displayed {
        std::string title;
        std::string text;
        double shownAt = 0.0;
        std::uint32_t serviceId = 0;  // 0 until the display reports it
        std::string service;          // the service run that gave the id ("" if unknown)
        std::uint64_t token = 0;      // this run's handle while the id is on its way
    };

    // The file name the scheduler keeps in a data folder.
    static constexpr const char* kFileName = "notifications.json";

    // `path` "" keeps everything in memory. `log` is borrowed and must outlive the scheduler.
    // `display` null: due notifications are only moved to the displayed list.
    FileNotificationScheduler(std::string path, Log& log, std::unique_ptr<NotificationDisplay> display = nullptr,
                              Clock clock = {});
    ~FileNotificationScheduler() override;
    FileNotificationScheduler(const FileNotificationScheduler&) = delete;
    FileNotificationScheduler& operator=(const FileNotificationScheduler&) = delete;

    void cancelAllScheduled() override;
    void cancelAllDisplayed() override;
    // Replaces the channel of the same id, or adds it.
    void registerChannel(const NotificationChannel& channel) override;
    void send(const LocalNotification& notification, std::string_view channelId) override;
    double now() const override;

    // Once a frame on the main loop, never blocks: at most once a second it shows what has come
    // due and takes in what the display reported.
    void poll();

    const std::vector<NotificationChannel>& channels() const { return channels_; }
    const std::vector<Pending>& pending() const { return pending_; }
    const std::vector<Displayed>& displayed() const { return displayed_; }
    const std::string& path() const { return path_; }
    // Why the file could not be read at all ("<path> is unreadable (why)"), or "" when it was
    // read or was not there yet. The game starts with no reminders then; a listing must say so.
    const std::string& unreadable() const { return unreadable_; }

private:
    void load();
    void save();
    void showDue(double at);
    void takeReports();

    std::string path_;
    Log& log_;
    std::unique_ptr<NotificationDisplay> display_;
    Clock clock_;
    std::vector<NotificationChannel> channels_;
    std::vector<Pending> pending_;
    std::vector<Displayed> displayed_;
    std::vector<std::uint64_t> closeOnArrival_;  // tokens cancelled before their id came back
    std::vector<NotificationDisplay::Report> reports_;
    std::uint64_t nextToken_ = 1;
    double lastCheck_ = -1e300;
    std::string lastSaveError_;
    std::string unreadable_;
};

}  // namespace hl
