/*
 * Runs the push client through its start sequence, then delivers a notification by hand to check
 * that the handler set before endInit still gets called.
 */
#include "engine/OfflinePushClient.h"

#include <gtest/gtest.h>

#include "support/CaptureLog.h"

namespace hl {
namespace {

TEST(OfflinePushClientTest, KeepsItsHandlerAndReachesNoServer) {
    CaptureLog log;
    OfflinePushClient push(log, "the desktop");
    int opened = 0;
    push.beginInit("0a1b2c3d-0000-4000-8000-00000000abcd", "");
    push.setOpenedHandler([&](const PushOpenedResult& r) { opened += r.title == "Hueland !"; });
    push.endInit();
    // A repeated endInit must not log again: the whole sequence may leave one line.
    push.endInit();
    push.setInFocusDisplaying(PushDisplayMode::Notification);
    EXPECT_TRUE(push.isStarted());
    EXPECT_EQ(push.inFocusDisplaying(), PushDisplayMode::Notification);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("for the desktop"), std::string::npos);
    // The first argument of beginInit must stay out of the log.
    EXPECT_EQ(log.lines[0].find("0a1b2c3d"), std::string::npos);
    push.deliverOpened({"1", "Hueland !", "Play Now"});
    EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace hl
