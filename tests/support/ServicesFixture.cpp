/*
 * Primes the fake clients through the test's setup, then hands the scene pointers to those left
 * switched on. The with flags are read only in services(), so setup is the place to change them.
 */
#include "support/ServicesFixture.h"

namespace hl {

ServiceClients::ServiceClients(const Setup& setup) {
    // Placeholders of the right shapes.
    settings.primaryGameId = "1234567";
    // 43 + 1 + 42 gives 86 characters.
    settings.secondarySdkKey = std::string(43, 'k') + "-" + std::string(42, 'K');
    settings.pushAppId = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
    if (setup) setup(*this);
}

SceneServices ServiceClients::services(std::uint64_t seed) {
    SceneServices s;
    s.seed = seed;
    s.primaryAds = withPrimary ? &primary : nullptr;
    s.secondaryAds = withSecondary ? &secondary : nullptr;
    s.analytics = withAnalytics ? &analytics : nullptr;
    s.notifications = withNotifications ? &notifications : nullptr;
    s.push = withPush ? &push : nullptr;
    s.settings = &settings;
    return s;
}

ServicesFixture::ServicesFixture(const Setup& setup, std::uint64_t seed, float frameTime)
    : ServiceClients(setup), FlowFixture(services(seed), frameTime) {
    // The scene exists only once the FlowFixture base is built, so these fakes receive it here,
    // even when switched off.
    secondary.attach(scene);
    analytics.attach(scene);
}

double ServicesFixture::realNow() const { return scene.time().realtimeSinceStartup; }

}  // namespace hl
