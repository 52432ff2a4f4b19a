#pragma once
// The visible body of an object: a simple mesh drawn in its material colour.
#include "platform/Color.h"
#include "platform/Component.h"

namespace hl {

enum class MeshShape { Box, Sphere, Capsule, Cylinder };

class Renderer : public Behaviour<Renderer> {
public:
    Renderer() = default;
    Renderer(MeshShape shape, Color color) : shape(shape), color(color) {}

    MeshShape shape = MeshShape::Box;
    Color color;  // the material colour
};

}  // namespace hl
