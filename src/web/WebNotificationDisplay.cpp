/*
 * Hands each reminder to the browser and queues what came of it, until drain() passes the queue on
 * and empties it. A report with a nonzero second field was taken by the browser; zero there means
 * nothing was shown.
 */
#include "web/WebNotificationDisplay.h"

#include "engine/WebAddress.h"
#include "web/WebBridge.h"

namespace hl {

void WebNotificationDisplay::show(std::uint64_t token, const std::string& title, const std::string& body,
                                  const std::string& icon) {
    // Only page-relative or web icons; a setting must not point the page at local files.
    const bool webIcon = isWebAddress(icon);
    if (hlweb_notification_show(title.c_str(), body.c_str(), webIcon ? icon.c_str() : "")) {
        reports_.push_back({token, nextId_++, {}, {}});
        return;
    }
    // nextId_ starts at 1 and moves on only when a reminder is shown, so a refusal uses up no
    // number.
    reports_.push_back({token, 0, {}, {}});
    if (refusalLogged_) return;
    refusalLogged_ = true;
    const int permission = hlweb_notification_permission();
    // A second entry, with token 0 and only a log text. The permission is read at the first
    // refusal alone, so a later change gets no new line.
    reports_.push_back({0, 0,
                        permission == -2   ? "notifications: this browser cannot show them; reminders stay listed"
                        : permission == -1 ? "notifications: the player did not allow them; reminders stay listed"
                        : permission == 1  ? "notifications: the browser would not show one; reminders stay listed"
                                           : "notifications: not allowed yet; reminders stay listed",
                        {}});
}

void WebNotificationDisplay::close(std::uint32_t, const std::string&) {}

void WebNotificationDisplay::drain(std::vector<Report>& out) {
    out.insert(out.end(), reports_.begin(), reports_.end());
    reports_.clear();
}

}  // namespace hl
