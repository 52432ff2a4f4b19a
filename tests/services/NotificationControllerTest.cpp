// The launch reminders against a scripted scheduler: what a launch leaves pending and in the
// tray, the channel they use, and the texts they are drawn from.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Random.h"
#include "services/NotificationController.h"
#include "support/ServicesFixture.h"

namespace hl {
namespace {

// Building a ServicesFixture already runs a launch, so a test finds the reminders in the fake
// scheduler before it calls anything itself. What that launch must see, such as the clock or old
// entries, goes into the fixture's callback; settings made afterwards affect only later calls. The
// tests then read the scheduler's pending and displayed lists, its channels and the ordered list
// of calls. Setting the clock to this constant lets fire times be compared exactly.
constexpr double kLaunch = 1766484000.0;  // a Tuesday morning

// The titles passed in lie outside the two a launch uses, so an old entry that survived would be
// caught by its title as well as by the count.
FakeNotificationScheduler::Sent leftOver(const char* title) {
    LocalNotification n;
    n.title = title;
    n.text = "Play Now";
    n.fireTime = kLaunch - 3600.0;
    return {n, "channel_id"};
}

TEST(Reminders, ALaunchLeavesExactlyFourNewOnesAndAnEmptyTray) {
    ServicesFixture f([](ServiceClients& c) {
        c.notifications.clock = kLaunch;
        c.notifications.pending = {leftOver("from the last launch"), leftOver("and another")};
        c.notifications.displayed = {leftOver("shown yesterday")};
    });
    const FakeNotificationScheduler& s = f.notifications;
    EXPECT_TRUE(s.displayed.empty());
    ASSERT_EQ(s.pending.size(), 4u);
    const double days[] = {1, 2, 7, 30};
    const std::set<std::string> titles = {"Hueland !", "Time to Draw !"};
    const std::set<std::string> bodies = {"Play Now", "Let's Play"};
    for (std::size_t i = 0; i < 4; ++i) {
        const LocalNotification& n = s.pending[i].notification;
        // Delays count from the scheduler's clock: the third reminder is due 7 * 86400 = 604800 s
        // after launch. Whole seconds of this size are exact in a double, so plain equality works.
        EXPECT_EQ(n.fireTime, kLaunch + days[i] * 86400.0) << i;
        EXPECT_EQ(s.pending[i].channelId, "channel_id");
        EXPECT_TRUE(titles.count(n.title)) << n.title;
        EXPECT_TRUE(bodies.count(n.text)) << n.text;
        EXPECT_EQ(n.largeIcon, "icon_0");
        // Everything else stays at its zero value.
        LocalNotification plain;
        plain.title = n.title;
        plain.text = n.text;
        plain.fireTime = n.fireTime;
        plain.largeIcon = n.largeIcon;
        // From here on the expected side is a field that was not set on plain, so it holds
        // LocalNotification's own default.
        EXPECT_EQ(n.smallIcon, plain.smallIcon);
        EXPECT_EQ(n.autoCancel, plain.autoCancel);
        EXPECT_EQ(n.style, plain.style);
        EXPECT_EQ(n.color, plain.color);
        EXPECT_EQ(n.number, plain.number);
        EXPECT_EQ(n.showTimestamp, plain.showTimestamp);
        EXPECT_EQ(n.repeatInterval, plain.repeatInterval);
        EXPECT_EQ(n.extraData, plain.extraData);
        EXPECT_EQ(n.group, plain.group);
        EXPECT_EQ(n.groupSummary, plain.groupSummary);
        EXPECT_EQ(n.sortKey, plain.sortKey);
        EXPECT_EQ(n.groupAlertBehaviour, plain.groupAlertBehaviour);
    }
    // The order is part of the check: cancelling after the sends would also remove the new
    // reminders, and the channel is registered before the first send names it.
    EXPECT_EQ(s.calls, (std::vector<std::string>{"cancelAllScheduled", "cancelAllDisplayed", "registerChannel channel_id",
                                                 "send channel_id", "send channel_id", "send channel_id",
                                                 "send channel_id"}));
}

TEST(Reminders, TheChannelIsRegisteredAsAHighImportanceDefaultChannel) {
    ServicesFixture f;
    ASSERT_EQ(f.notifications.channels.size(), 1u);
    const NotificationChannel& c = f.notifications.channels[0];
    EXPECT_EQ(c.id, "channel_id");
    EXPECT_EQ(c.name, "Default Channel");
    EXPECT_EQ(c.importance, 4);
    EXPECT_EQ(c.description, "Generic notifications");
    EXPECT_FALSE(c.bypassDoNotDisturb);
    EXPECT_FALSE(c.showBadge);
    EXPECT_FALSE(c.enableLights);
    EXPECT_FALSE(c.enableVibration);
    EXPECT_EQ(c.vibrationPattern, "");
    EXPECT_EQ(c.lockScreenVisibility, 0);
}

// Each reminder draws its title, then its body, from the scene's generator: a second launch
// with a known seed gives exactly the texts those draws pick, and replaces the first four.
TEST(Reminders, EachReminderDrawsItsTitleThenItsBody) {
    // The order of the entries matters, as the drawn number is used as the index.
    const char* titles[] = {"Hueland !", "Time to Draw !"};
    const char* bodies[] = {"Play Now", "Let's Play"};
    std::set<std::string> seenTitles, seenBodies;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        ServicesFixture f;
        f.notifications.clock = kLaunch + 7.0;
        // The launch in the constructor has already drawn texts, so the generator is seeded again
        // before the second launch.
        f.scene.random().setSeed(seed);
        Random expect(seed);
        f.h.notifications->start();
        // Four and not eight, because the second launch cancels what the first one scheduled.
        ASSERT_EQ(f.notifications.pending.size(), 4u);
        for (const auto& sent : f.notifications.pending) {
            // The upper end is excluded, so 0 or 1 comes out. Both generators must be read in
            // step: one draw more, or body before title, would shift the texts that follow.
            const std::string title = titles[expect.range(0, 2)];
            const std::string body = bodies[expect.range(0, 2)];
            EXPECT_EQ(sent.notification.title, title) << "seed " << seed;
            EXPECT_EQ(sent.notification.text, body) << "seed " << seed;
            EXPECT_GT(sent.notification.fireTime, kLaunch + 7.0);
            seenTitles.insert(sent.notification.title);
            seenBodies.insert(sent.notification.text);
        }
    }
    EXPECT_EQ(seenTitles.size(), 2u) << "both titles turn up";
    EXPECT_EQ(seenBodies.size(), 2u) << "both bodies turn up";
}

TEST(Reminders, SendNotificationSchedulesOneFromNow) {
    ServicesFixture f;
    f.notifications.clock = kLaunch;
    f.h.notifications->SendNotification("Hueland !", "Play Now", 90.0);
    // Four from the launch plus this one; a single send cancels nothing.
    ASSERT_EQ(f.notifications.pending.size(), 5u);
    EXPECT_EQ(f.notifications.pending.back().notification.fireTime, kLaunch + 90.0);
    EXPECT_EQ(f.notifications.pending.back().channelId, "channel_id");
}

TEST(Reminders, WithoutASchedulerNothingIsDrawnOrSent) {
    ServicesFixture with([](ServiceClients& c) { c.withNotifications = false; });
    FlowFixture without(1, 0.125f);
    // The same seed gives the same match whether or not reminders exist elsewhere.
    EXPECT_EQ(with.scene.random().next(), without.scene.random().next());
    // A launch with a scheduler makes eight draws, two for each of four reminders; the equal
    // numbers above show that none was made, and the empty list that the scheduler was not
    // touched.
    EXPECT_TRUE(with.notifications.calls.empty());
}

}  // namespace
}  // namespace hl
