/*
 * Logs every call that changes something and applies it to the in-memory lists. Sending only fills
 * `pending`; a test that needs notifications in the tray puts them into `displayed` itself.
 */
#include "support/FakeNotificationScheduler.h"

namespace hl {

void FakeNotificationScheduler::cancelAllScheduled() {
    calls.emplace_back("cancelAllScheduled");
    pending.clear();
}

void FakeNotificationScheduler::cancelAllDisplayed() {
    calls.emplace_back("cancelAllDisplayed");
    displayed.clear();
}

void FakeNotificationScheduler::registerChannel(const NotificationChannel& channel) {
    calls.push_back("registerChannel " + channel.id);
    // Registering an id again replaces it, as on a phone.
    for (NotificationChannel& c : channels)
        if (c.id == channel.id) {
            // Overwriting in place keeps the channel's position in the list.
            c = channel;
            return;
        }
    channels.push_back(channel);
}

// The channel id is not checked against the registered channels.
void FakeNotificationScheduler::send(const LocalNotification& notification, std::string_view channelId) {
    calls.push_back("send " + std::string(channelId));
    pending.push_back({notification, std::string(channelId)});
}

}  // namespace hl
