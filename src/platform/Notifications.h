#pragma once
// The local notification scheduler and the push-notification client.
#include <functional>
#include <string>
#include <string_view>

namespace hl {

struct NotificationChannel {
    std::string id;
    std::string name;
    int importance = 0;  // none 0, low 2, default 3, high 4
    std::string description;
    bool bypassDoNotDisturb = false;
    bool showBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    std::string vibrationPattern;
    int lockScreenVisibility = 0;
};

struct LocalNotification {
    std::string title;
    std::string text;
    double fireTime = 0.0;  // seconds since the Unix epoch, local wall clock
    std::string largeIcon;
    std::string smallIcon;
    bool autoCancel = false;
    int style = 0;
    int color = 0;
    int number = 0;
    bool showTimestamp = false;
    double repeatInterval = 0.0;
    std::string extraData;
    std::string group;
    bool groupSummary = false;
    std::string sortKey;
    int groupAlertBehaviour = 0;
};

class NotificationScheduler {
public:
    virtual ~NotificationScheduler() = default;
    virtual void cancelAllScheduled() = 0;
    virtual void cancelAllDisplayed() = 0;
    virtual void registerChannel(const NotificationChannel& channel) = 0;
    virtual void send(const LocalNotification& notification, std::string_view channelId) = 0;
    // Seconds since the Unix epoch now; the scheduler's own clock, so tests can script it.
    virtual double now() const = 0;
};

// What the push client hands the opened-notification handler.
struct PushOpenedResult {
    std::string notificationId;
    std::string title;
    std::string body;
};

enum class PushDisplayMode { None = 0, InAppAlert = 1, Notification = 2 };

class PushClient {
public:
    virtual ~PushClient() = default;
    virtual void beginInit(std::string_view appId, std::string_view senderId) = 0;
    // Called on the main loop when the user opens a push notification. An empty handler
    // removes the one set before.
    virtual void setOpenedHandler(std::function<void(const PushOpenedResult&)> handler) = 0;
    virtual void endInit() = 0;
    virtual void setInFocusDisplaying(PushDisplayMode mode) = 0;
};

}  // namespace hl
