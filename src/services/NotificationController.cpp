/*
 * Clears the game's old local notifications and schedules a fresh set each time the component
 * starts. `start` registers the channel, then passes one drawn title and body per delay to
 * `ScheduleLocalNotification`, which builds the notification and sends it. The scheduler is looked
 * up in the scene's services at each use and may be null, so its users check it first.
 */
#include "services/NotificationController.h"

#include "platform/Notifications.h"
#include "platform/Random.h"
#include "platform/Scene.h"

namespace hl {

void NotificationController::awake() { instance = this; }

void NotificationController::onDestroy() {
    if (instance == this) instance = nullptr;
}

NotificationScheduler* NotificationController::scheduler() const { return scene().services().notifications; }

void NotificationController::start() {
    NotificationScheduler* s = scheduler();
    if (!s) return;
    // Has to run before the loop below, or it would cancel the reminders just scheduled.
    CancelAllNotifications();
    NotificationChannel channel;
    channel.id = CHANNEL_ID;
    channel.name = "Default Channel";
    channel.importance = 4;  // high
    channel.description = "Generic notifications";
    s->registerChannel(channel);
    for (double delay : REMINDER_DELAYS) {
        // Title before body: the order of the draws is part of a seeded run.
        const std::string title = getRandomTitle();
        const std::string body = getRandomBody();
        ScheduleLocalNotification(title, body, delay);
    }
}

void NotificationController::CancelAllNotifications() {
    if (NotificationScheduler* s = scheduler()) {
        s->cancelAllScheduled();
        s->cancelAllDisplayed();
    }
}

std::string NotificationController::getRandomTitle() {
    const std::string titles[] = {"Hueland !", "Time to Draw !"};
    // The upper bound is exclusive and must match the array: with 2 the index is 0 or 1, and a
    // third title would not be drawn until the bound is 3.
    return titles[random().range(0, 2)];
}

std::string NotificationController::getRandomBody() {
    const std::string bodies[] = {"Play Now", "Let's Play"};
    return bodies[random().range(0, 2)];
}

void NotificationController::ScheduleLocalNotification(const std::string& title, const std::string& body, double second) {
    NotificationScheduler* s = scheduler();
    if (!s) return;
    LocalNotification n;
    n.title = title;
    n.text = body;
    // The fire time is absolute on the scheduler's clock: with now() at 1000 and a delay of 86400
    // it is 87400.
    n.fireTime = s->now() + second;
    n.largeIcon = LARGE_ICON;
    s->send(n, CHANNEL_ID);
}

void NotificationController::SendNotification(const std::string& title, const std::string& body, double second) {
    ScheduleLocalNotification(title, body, second);
}

}  // namespace hl
