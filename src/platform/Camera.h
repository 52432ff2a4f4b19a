#pragma once
// How the scene's main camera projects: a perspective lens. Where it stands and where it looks
// are its object's position and rotation (it looks along its local +z, local +y up).
#include "platform/Component.h"

namespace hl {

class Camera : public Behaviour<Camera> {
public:
    Camera() = default;
    Camera(float fieldOfView, float nearPlane, float farPlane)
        : fieldOfView(fieldOfView), nearPlane(nearPlane), farPlane(farPlane) {}

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearPlane = 0.3f;     // world units
    float farPlane = 100.0f;
};

}  // namespace hl
