#pragma once
// Plays the player's side of a match the way a person would: it presses, drags and releases
// the pointer through the headless backend and clicks on-screen buttons, reading only what a
// player can see (the pawn, the painted ground, the panels).
#include "HuelandScene.h"
#include "engine/HeadlessBackend.h"

namespace hl {

class HouseAdPlayer;

class Autopilot {
public:
    // `ads`, when given, is the ad player whose overlay the autopilot watches for.
    Autopilot(HuelandScene& scene, HeadlessBackend& backend, const HouseAdPlayer* ads = nullptr)
        : h_(scene), backend_(backend), ads_(ads) {}

    // Called once before every frame while a match runs.
    void steer();
    // Lets go of the pointer, as a player does when the match ends.
    void release();
    // Called before every frame outside a match. While the second-chance offer shows, presses
    // "watch" once and lets the ad that comes up play to its end; should the offer still show
    // once no ad is on screen, declines it. Returns true when it pressed a button.
    bool answerOffer();

private:
    Vec2 chooseDirection() const;

    HuelandScene& h_;
    HeadlessBackend& backend_;
    const HouseAdPlayer* ads_;
    bool watched_ = false;  // pressed "watch" on the offer now showing
    Vec2 anchor_;
    Vec2 heading_{1.0f, 0.0f};
    double nextPlan_ = 0.0;
};

}  // namespace hl
