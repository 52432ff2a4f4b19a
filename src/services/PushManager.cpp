/*
 * Connects the scene's push client to this component at start and disconnects it on destruction,
 * with a flag so that teardown touches the client only if `start` reached it.
 */
#include "services/PushManager.h"

#include <string>

#include "platform/Notifications.h"
#include "platform/Scene.h"
#include "platform/ServiceSettings.h"

namespace hl {

void PushManager::start() {
    const SceneServices& services = scene().services();
    PushClient* push = services.push;
    if (!push) return;
    push->beginInit(services.settings ? services.settings->pushAppId : std::string(), "");
    PushManager* self = this;
    // The lambda holds a bare pointer to this component, so it must not stay installed past
    // `onDestroy`.
    push->setOpenedHandler([self](const PushOpenedResult& result) { self->HandleNotificationOpened(result); });
    registered_ = true;
    push->endInit();
    push->setInFocusDisplaying(PushDisplayMode::Notification);
}

void PushManager::onDestroy() {
    // The client outlives the scene; it must not call into a component that is gone.
    if (registered_ && scene().services().push) scene().services().push->setOpenedHandler({});
    registered_ = false;
}

void PushManager::HandleNotificationOpened(const PushOpenedResult&) {}

}  // namespace hl
