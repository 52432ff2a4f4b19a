#pragma once
// Shows reminders through the desktop's notification service (libnotify over D-Bus). The calls
// only queue work: one worker thread, started at the first call, talks to the service, so a
// slow or missing D-Bus never holds up a frame. Its results (service ids, one log line when
// there is no service) come back through drain() on the main loop.
//
// On destruction the worker finishes what is queued and stops. Should the service hang, the
// destructor waits at most two seconds and then leaves the worker to end on its own; the state
// the worker uses is its own, so nothing it touches goes away under it.
#include <memory>
#include <string>
#include <thread>

#include "frontend/NotificationDisplay.h"

namespace hl {

class LibnotifyDisplay : public NotificationDisplay {
public:
    explicit LibnotifyDisplay(std::string appName = "Hueland");
    ~LibnotifyDisplay() override;
    LibnotifyDisplay(const LibnotifyDisplay&) = delete;
    LibnotifyDisplay& operator=(const LibnotifyDisplay&) = delete;

    // The game's "icon_0" is its application icon, the theme icon "hueland" once installed.
    void show(std::uint64_t token, const std::string& title, const std::string& body,
              const std::string& icon) override;
    void close(std::uint32_t serviceId, const std::string& service) override;
    void drain(std::vector<Report>& out) override;

    struct Shared;

private:
    void ensureWorker();

    std::string appName_;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
};

}  // namespace hl
