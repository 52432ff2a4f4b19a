#pragma once
// Where the browser's reminders appear: the page's Notification API, once the player has
// allowed it. Permission is asked only from the page's own "Allow reminders" control, after a
// line saying what the reminders are (web/index.html). Without it (not asked yet, refused, or no such API) nothing is shown and the
// scheduler keeps the reminder listed as shown-nowhere; one log line says why.
#include <string>
#include <vector>

#include "frontend/NotificationDisplay.h"

namespace hl {

class WebNotificationDisplay : public NotificationDisplay {
public:
    void show(std::uint64_t token, const std::string& title, const std::string& body, const std::string& icon) override;
    // Browser notifications close themselves; nothing to do.
    void close(std::uint32_t serviceId, const std::string& service) override;
    void drain(std::vector<Report>& out) override;

private:
    std::vector<Report> reports_;
    std::uint32_t nextId_ = 1;
    bool refusalLogged_ = false;
};

}  // namespace hl
