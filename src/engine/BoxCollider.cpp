/*
 * Registers the collider with its scene on awake, unregisters on destroy.
 */
#include "platform/BoxCollider.h"

#include "platform/Scene.h"

namespace hl {

void BoxCollider::awake() { scene().registerCollider(this); }
void BoxCollider::onDestroy() { scene().unregisterCollider(this); }

}  // namespace hl
