#pragma once
// Plays the player's side of a match the way a person would: it presses, drags and releases
// the pointer through the headless backend and clicks on-screen buttons, reading only what a
// player can see (the pawn, the painted ground, the panels).
#include "HuelandScene.h"
#include "engine/HeadlessBackend.h"

namespace hl {

class Autopilot {
public:
    Autopilot(HuelandScene& scene, HeadlessBackend& backend) : h_(scene), backend_(backend) {}

    // Called once before every frame while a match runs.
    void steer();
    // Lets go of the pointer, as a player does when the match ends.
    void release();

private:
    Vec2 chooseDirection() const;

    HuelandScene& h_;
    HeadlessBackend& backend_;
    Vec2 anchor_;
    Vec2 heading_{1.0f, 0.0f};
    double nextPlan_ = 0.0;
};

}  // namespace hl
