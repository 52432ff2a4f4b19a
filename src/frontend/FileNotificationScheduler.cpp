/*
 * Holds channels, pending reminders and shown ones in memory, and mirrors them to one JSON file.
 * The constructor loads the file; after that, whatever changes a list saves all three. poll()
 * drives the rest: showDue() moves a due reminder to the shown list under a fresh token, and a
 * later takeReports() uses that token to attach the id the desktop service gave. With the id
 * saved, a later run can still close the notification.
 */
#include "frontend/FileNotificationScheduler.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/AtomicFile.h"

namespace hl {

namespace {

using nlohmann::json;

// Four reminders and a channel are a few hundred bytes; anything this large is not ours.
constexpr std::size_t kMaxFileBytes = 1u << 20;

bool text(const json& j, const char* key, std::string& out) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// Refuses a value that is not finite: a NaN fire time would fail the "not yet due" test in
// showDue() and be shown at once. `out` may already be written when this returns false, so callers
// drop the whole entry.
bool number(const json& j, const char* key, double& out) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return false;
    out = it->get<double>();
    return std::isfinite(out);
}

// An optional member: absent keeps the default; present must have the right type.
template <class T>
bool optional(const json& j, const char* key, T& out) {
    const auto it = j.find(key);
    if (it == j.end()) return true;
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) return false;
    } else if constexpr (std::is_same_v<T, int>) {
        if (!it->is_number_integer()) return false;
        // Read wide and bounded before it is narrowed: 5000000000 is refused here instead of being
        // cut down to some unrelated int.
        const auto v = it->get<long long>();
        if (v < -1000000 || v > 1000000) return false;
    } else {
        if (!it->is_string()) return false;
    }
    out = it->get<T>();
    return true;
}

// The keys must match those in fromJson() below. A renamed optional key would load as its default
// without a word, and a renamed "id" would cost the whole channel.
json toJson(const NotificationChannel& c) {
    return {{"id", c.id},
            {"name", c.name},
            {"importance", c.importance},
            {"description", c.description},
            {"bypassDoNotDisturb", c.bypassDoNotDisturb},
            {"showBadge", c.showBadge},
            {"enableLights", c.enableLights},
            {"enableVibration", c.enableVibration},
            {"vibrationPattern", c.vibrationPattern},
            {"lockScreenVisibility", c.lockScreenVisibility}};
}

bool fromJson(const json& j, NotificationChannel& c) {
    return j.is_object() && text(j, "id", c.id) && optional(j, "name", c.name) &&
           optional(j, "importance", c.importance) && optional(j, "description", c.description) &&
           optional(j, "bypassDoNotDisturb", c.bypassDoNotDisturb) && optional(j, "showBadge", c.showBadge) &&
           optional(j, "enableLights", c.enableLights) && optional(j, "enableVibration", c.enableVibration) &&
           optional(j, "vibrationPattern", c.vibrationPattern) &&
           optional(j, "lockScreenVisibility", c.lockScreenVisibility);
}

bool fromJson(const json& j, FileNotificationScheduler::Pending& p) {
    return j.is_object() && text(j, "title", p.title) && text(j, "text", p.text) &&
           number(j, "fireTime", p.fireTime) && optional(j, "largeIcon", p.largeIcon) &&
           optional(j, "channel", p.channel);
}

bool fromJson(const json& j, FileNotificationScheduler::Displayed& d) {
    if (!j.is_object() || !text(j, "title", d.title) || !text(j, "text", d.text) || !number(j, "shownAt", d.shownAt))
        return false;
    if (!optional(j, "service", d.service)) return false;
    // A missing id is normal, since save() leaves it out while it is 0, that is, until the service
    // has reported one. A present one must fit 32 bits, so -1 or 4294967296 makes the entry bad.
    const auto id = j.find("serviceId");
    if (id == j.end()) return true;
    if (!id->is_number_unsigned() || id->get<std::uint64_t>() > 0xFFFFFFFFu) return false;
    d.serviceId = static_cast<std::uint32_t>(id->get<std::uint64_t>());
    return true;
}

// Reads one list of the file into `out`; a list of the wrong type counts as one bad entry.
template <class T>
int readList(const json& doc, const char* key, std::vector<T>& out) {
    const auto it = doc.find(key);
    if (it == doc.end()) return 0;
    if (!it->is_array()) return 1;
    int bad = 0;
    for (const json& entry : *it) {
        // A fresh value for each entry, so members read before a failure do not leak into the next
        // one. Good entries around a bad one are kept: five entries with two bad ones add three
        // and return 2.
        T value;
        if (fromJson(entry, value))
            out.push_back(std::move(value));
        else
            ++bad;
    }
    return bad;
}

}  // namespace

FileNotificationScheduler::FileNotificationScheduler(std::string path, Log& log,
                                                     std::unique_ptr<NotificationDisplay> display, Clock clock)
    : path_(std::move(path)), log_(log), display_(std::move(display)), clock_(std::move(clock)) {
    // Loading neither saves nor shows anything, so reminders that came due between runs wait for
    // the first poll().
    load();
}

FileNotificationScheduler::~FileNotificationScheduler() = default;

double FileNotificationScheduler::now() const {
    if (clock_) return clock_();
    // Fire times are stored in the file and compared in later runs, so this has to be the calendar
    // clock; a steady clock's origin need not be the same from run to run.
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void FileNotificationScheduler::load() {
    if (path_.empty()) return;
    std::string content;
    if (const int err = readFileCapped(path_, kMaxFileBytes, content); err != 0) {
        // No file yet is the first launch; no folder yet (or a file in its way) is told by
        // the first save, which would have to make it.
        if (err != ENOENT && err != ENOTDIR) {
            unreadable_ = path_ + " is unreadable (" + readErrorText(err) + ")";
            log_.line("notifications: " + unreadable_ + "; starting with no reminders");
        }
        return;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
    // turns into a log line.
    const json doc = json::parse(content, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        unreadable_ = path_ + " is unreadable (" +
                      (doc.is_discarded() ? std::string("not valid JSON") : std::string("not a JSON object")) + ")";
        log_.line("notifications: " + unreadable_ + "; starting with no reminders");
        return;
    }
    const int bad = readList(doc, "channels", channels_) + readList(doc, "pending", pending_) +
                    readList(doc, "displayed", displayed_);
    if (bad > 0)
        log_.line("notifications: " + path_ + ": skipped " + std::to_string(bad) +
                  (bad == 1 ? " entry that makes" : " entries that make") + " no sense");
}

void FileNotificationScheduler::save() {
    if (path_.empty()) return;
    json channels = json::array(), pending = json::array(), displayed = json::array();
    for (const NotificationChannel& c : channels_) channels.push_back(toJson(c));
    for (const Pending& p : pending_)
        pending.push_back(
            {{"title", p.title}, {"text", p.text}, {"fireTime", p.fireTime}, {"largeIcon", p.largeIcon}, {"channel", p.channel}});
    for (const Displayed& d : displayed_) {
        json entry = {{"title", d.title}, {"text", d.text}, {"shownAt", d.shownAt}};
        // The token is left out on purpose: it has meaning in this run alone. A loaded entry has
        // token 0, and nextToken_ starts at 1, so the two do not mix.
        if (d.serviceId) entry["serviceId"] = d.serviceId;
        if (!d.service.empty()) entry["service"] = d.service;
        displayed.push_back(std::move(entry));
    }
    const json doc = {{"channels", channels}, {"pending", pending}, {"displayed", displayed}};
    // `replace`: a stray byte in a text must not cost every other reminder.
    std::string out = doc.dump(2, ' ', false, json::error_handler_t::replace);
    out += '\n';
    const std::string error = writeFileAtomically(path_, out);
    if (error.empty()) {
        // Forgetting the last error lets the same failure be logged again after a save that
        // worked.
        lastSaveError_.clear();
    } else if (error != lastSaveError_) {
        lastSaveError_ = error;
        log_.line("notifications: could not save " + path_ + " (" + error + "); reminders are kept for this run only");
    }
}

void FileNotificationScheduler::cancelAllScheduled() {
    pending_.clear();
    save();
}

void FileNotificationScheduler::cancelAllDisplayed() {
    for (const Displayed& d : displayed_) {
        if (!display_) break;
        // Three cases: with an id the notification is closed now; with just a token the id is
        // still on its way, so the token is kept for takeReports() to close it later; with
        // neither, as for an entry loaded without an id, there is nothing to address and it is
        // simply dropped from the list.
        if (d.serviceId)
            display_->close(d.serviceId, d.service);
        else if (d.token)
            closeOnArrival_.push_back(d.token);
    }
    displayed_.clear();
    save();
}

void FileNotificationScheduler::registerChannel(const NotificationChannel& channel) {
    auto it = std::find_if(channels_.begin(), channels_.end(),
                           [&](const NotificationChannel& c) { return c.id == channel.id; });
    if (it != channels_.end())
        *it = channel;
    else
        channels_.push_back(channel);
    save();
}

// Takes a fire time in the past as well; such a reminder is shown at the next poll() that gets
// past its one-second limit.
void FileNotificationScheduler::send(const LocalNotification& notification, std::string_view channelId) {
    Pending p;
    p.title = notification.title;
    p.text = notification.text;
    p.fireTime = notification.fireTime;
    p.largeIcon = notification.largeIcon;
    p.channel.assign(channelId);
    pending_.push_back(std::move(p));
    save();
}

void FileNotificationScheduler::poll() {
    const double t = now();
    // A clock set back counts as time to look again.
    if (t >= lastCheck_ && t - lastCheck_ < 1.0) return;
    // After a look at 100.0, a call at 100.6 returns early and one at 101.0 goes on. If the clock
    // is set back to 40.0, the call goes on and 40.0 becomes the new mark; otherwise reminders
    // would stall until the clock reached 101 again.
    lastCheck_ = t;
    takeReports();
    showDue(t);
}

void FileNotificationScheduler::showDue(double at) {
    bool changed = false;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // A fire time equal to `at` counts as due.
        if (it->fireTime > at) {
            ++it;
            continue;
        }
        Displayed d;
        d.title = it->title;
        d.text = it->text;
        d.shownAt = at;
        d.token = nextToken_++;
        // Must come before the move below, which takes the title and text out of `d`.
        if (display_) display_->show(d.token, d.title, d.text, it->largeIcon);
        displayed_.push_back(std::move(d));
        it = pending_.erase(it);
        changed = true;
    }
    // One save covers all the reminders that came due together. Their service ids are still 0 in
    // it; takeReports() saves again once they arrive.
    if (changed) save();
}

void FileNotificationScheduler::takeReports() {
    if (!display_) return;
    reports_.clear();
    display_->drain(reports_);
    bool changed = false;
    for (const NotificationDisplay::Report& r : reports_) {
        if (!r.logLine.empty()) {
            // A report that carries a log line is taken as a message alone; its ids are not looked
            // at.
            log_.line(r.logLine);
            continue;
        }
        if (r.serviceId == 0) continue;
        // Looked up first because cancelAllDisplayed() has already removed the entry from
        // displayed_. If token 7 was cancelled while its id was under way, its report lands here,
        // closes the notification and uses up the token, with no save needed.
        const auto cancelled = std::find(closeOnArrival_.begin(), closeOnArrival_.end(), r.token);
        if (cancelled != closeOnArrival_.end()) {
            closeOnArrival_.erase(cancelled);
            display_->close(r.serviceId, r.service);
            continue;
        }
        for (Displayed& d : displayed_)
            if (d.token == r.token) {
                // The service run is kept beside the id because close() is given both.
                d.serviceId = r.serviceId;
                d.service = r.service;
                changed = true;
            }
    }
    // The ids go to the file, so a later launch can close what this run showed.
    if (changed) save();
}

}  // namespace hl
