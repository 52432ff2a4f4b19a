#pragma once
// Where the desktop's reminders appear: the desktop's notification service, or a fake in tests.
// Calls come from the main loop and never block it; the work happens elsewhere and its results
// come back through drain(), again on the main loop.
#include <cstdint>
#include <string>
#include <vector>

namespace hl {

class NotificationDisplay {
public:
    // What came back since the last drain(): a shown notification's id on the service (so it
    // can be closed later, also by a later run), or a line for the log.
    struct Report {
        std::uint64_t token = 0;     // as passed to show(); 0 for a log line
        std::uint32_t serviceId = 0;  // 0: not shown
        std::string logLine;
        // Which run of the service showed it: ids count afresh in each, so a close is sent only
        // to the run that gave the id. "" when the display cannot tell.
        std::string service;
    };

    virtual ~NotificationDisplay() = default;
    // Asks for a notification to be shown; `token` comes back in its report.
    virtual void show(std::uint64_t token, const std::string& title, const std::string& body,
                      const std::string& icon) = 0;
    // Asks for the notification with that service id to be closed, if it is still shown by
    // `service` (as reported with the id); under any other run of the service that id may be
    // another program's, and nothing is closed.
    virtual void close(std::uint32_t serviceId, const std::string& service) = 0;
    // Appends the reports since the last call to `out`. Never blocks.
    virtual void drain(std::vector<Report>& out) = 0;
};

}  // namespace hl
