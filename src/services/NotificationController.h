#pragma once
// Reminders that bring the player back: at every launch the pending reminders of the last
// launch are cancelled, the tray is cleared, the channel is registered and four new reminders
// are scheduled 1, 2, 7 and 30 days from the scheduler's now(). Without a scheduler in the
// scene's services it does nothing.
#include <string>

#include "platform/Component.h"

namespace hl {

class NotificationScheduler;

class NotificationController : public Behaviour<NotificationController> {
public:
    static inline NotificationController* instance = nullptr;

    static constexpr const char* CHANNEL_ID = "channel_id";
    static constexpr const char* LARGE_ICON = "icon_0";
    // Delays from the moment of scheduling, in seconds, in the order they are sent.
    static constexpr double REMINDER_DELAYS[] = {86400.0, 172800.0, 604800.0, 2592000.0};

    void awake() override;
    // CancelAllNotifications, the channel, then the four reminders, each with its own title and
    // body drawn in that order from the scene's random generator.
    void start() override;
    void onDestroy() override;

    // Every scheduled notification of the game, then every displayed one.
    void CancelAllNotifications();
    // One of the two titles, or one of the two bodies, with equal chance (an integer draw in [0, 2)).
    std::string getRandomTitle();
    std::string getRandomBody();
    // Sends a reminder `second` seconds from now on CHANNEL_ID, large icon LARGE_ICON.
    void ScheduleLocalNotification(const std::string& title, const std::string& body, double second);
    // The same as ScheduleLocalNotification.
    void SendNotification(const std::string& title, const std::string& body, double second);

private:
    NotificationScheduler* scheduler() const;
};

}  // namespace hl
