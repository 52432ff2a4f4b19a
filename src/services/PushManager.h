#pragma once
// Starts the push-notification client at launch, so that pushes sent from a server reach the
// player; one that arrives while the game is in front shows as an ordinary notification.
// Without a push client in the scene's services it does nothing.
#include "platform/Component.h"

namespace hl {

struct PushOpenedResult;

class PushManager : public Behaviour<PushManager> {
public:
    // Begin with the application id from the settings and no sender id, the opened handler,
    // end, then the in-focus display mode.
    void start() override;
    // Takes the handler back from the client, which outlives the scene.
    void onDestroy() override;

    // The opened-notification handler the client calls when the player opens a push. Opening
    // one changes nothing in the game.
    void HandleNotificationOpened(const PushOpenedResult& result);

private:
    bool registered_ = false;
};

}  // namespace hl
