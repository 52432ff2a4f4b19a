#pragma once
// A local notification scheduler held in memory, with a clock the test sets: the pending and
// the displayed notifications and the channels, and every call in order.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Notifications.h"

namespace hl {

class FakeNotificationScheduler : public NotificationScheduler {
public:
    struct Sent {
        LocalNotification notification;
        std::string channelId;
    };

    void cancelAllScheduled() override;
    void cancelAllDisplayed() override;
    void registerChannel(const NotificationChannel& channel) override;
    void send(const LocalNotification& notification, std::string_view channelId) override;
    double now() const override { return clock; }

    double clock = 1.7e9;  // seconds since the Unix epoch
    std::vector<Sent> pending;
    std::vector<Sent> displayed;  // in the tray
    std::vector<NotificationChannel> channels;
    // "cancelAllScheduled", "cancelAllDisplayed", "registerChannel <id>", "send <channel id>".
    std::vector<std::string> calls;
};

}  // namespace hl
