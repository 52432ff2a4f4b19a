#pragma once
// The primary pointer (mouse button 0 or the first touch) as sampled for one frame.
#include "platform/Vec3.h"

namespace hl {

struct Pointer {
    bool pressed = false;   // went down in this frame
    bool held = false;      // is down in this frame, the frame of the press included
    bool released = false;  // went up in this frame
    Vec2 position;          // screen pixels, x to the right, y upward, origin bottom left
};

}  // namespace hl
