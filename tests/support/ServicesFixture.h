#pragma once
// The game's own headless scene with every service client present, each a scriptable fake.
// The clients are built before the scene, so a test can prime them (remote values, a clock,
// notifications left from an earlier launch) before the components start.
#include <cstdint>
#include <functional>

#include "platform/ServiceSettings.h"
#include "support/FakeAnalytics.h"
#include "support/FakeNotificationScheduler.h"
#include "support/FakePrimaryAdNetwork.h"
#include "support/FakePushClient.h"
#include "support/FakeSecondaryAdNetwork.h"
#include "support/FlowFixture.h"

namespace hl {

struct ServiceClients {
    using Setup = std::function<void(ServiceClients&)>;
    explicit ServiceClients(const Setup& setup);

    FakePrimaryAdNetwork primary;
    FakeSecondaryAdNetwork secondary;
    FakeAnalytics analytics;
    FakeNotificationScheduler notifications;
    FakePushClient push;
    ServiceSettings settings;
    // A client switched off here is absent from the scene (a null pointer).
    bool withPrimary = true;
    bool withSecondary = true;
    bool withAnalytics = true;
    bool withNotifications = true;
    bool withPush = true;

    SceneServices services(std::uint64_t seed);
};

struct ServicesFixture : ServiceClients, FlowFixture {
    // 1/8 s frames, as in FlowFixture: the real-time clock and game time add up exactly.
    explicit ServicesFixture(const Setup& setup = {}, std::uint64_t seed = 1, float frameTime = 0.125f);

    double realNow() const;
};

}  // namespace hl
