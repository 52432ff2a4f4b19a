#pragma once
// An axis-aligned box that ray casts can hit. Its world box is centred on the object's world
// position plus `center` and sized `size` times the object's lossy scale. Accepted limit: the
// object's rotation is ignored, which suits the flat ground and pickups it is used for.
#include "platform/Component.h"
#include "platform/Vec3.h"

namespace hl {

class BoxCollider : public Behaviour<BoxCollider> {
public:
    BoxCollider() = default;
    explicit BoxCollider(Vec3 size, Vec3 center = {}) : size(size), center(center) {}

    Vec3 size{1.0f, 1.0f, 1.0f};
    Vec3 center;

    void onDestroy() override;
    void awake() override;
};

// Result of a ray cast.
struct RayHit {
    GameObject* object = nullptr;
    Vec3 point;
};

}  // namespace hl
