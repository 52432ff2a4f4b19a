#pragma once
// Plays the player's side of a match the way a person would: it presses, drags and releases
// the pointer through the headless backend and clicks on-screen buttons, reading only what a
// player can see (the pawn, the painted ground, the panels).
//
// Three skill levels, so that balance can be seen for weak and strong players. Each one drives
// the pointer only, and none reaches into the game's state beyond what the screen shows (where
// the pawn and the pickups stand, the panels) plus, for greedy, the ownership grid, which stands
// for the colours a player sees on the ground:
//   idle    never touches the pointer in a match: the pawn runs on in the heading it starts
//           with until a wall stops it. It still answers the second-chance offer.
//   wander  holds the pointer down and drags toward a heading it picks at random every 1 to 3
//           seconds, from a generator of its own (never the scene's), turning away from a wall
//           it is about to meet, as a distracted player does.
//   greedy  (the default) heads for a pickup within 4 units, else for the one of 16 directions
//           whose next 2.5 units hold the most cells it does not own, taking others' cells
//           before free ones, and lifts the pointer for sharp turns.
#include <cstdint>

#include "frontend/AutopilotSkill.h"
#include "frontend/HuelandScene.h"
#include "frontend/HeadlessBackend.h"

namespace hl {

class HouseAdPlayer;

class Autopilot {
public:
    // `ads`, when given, is the ad player whose overlay the autopilot watches for.
    Autopilot(HuelandScene& scene, HeadlessBackend& backend, const HouseAdPlayer* ads = nullptr)
        : h_(scene), backend_(backend), ads_(ads) {}

    // The level it plays at from now on, and the seed of wander's own generator.
    void setSkill(AutopilotSkill skill, std::uint64_t seed);
    AutopilotSkill skill() const { return skill_; }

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
    void wander(double now);
    float nextUnit();  // in [0, 1), from wander's generator

    HuelandScene& h_;
    HeadlessBackend& backend_;
    const HouseAdPlayer* ads_;
    bool watched_ = false;  // pressed "watch" on the offer now showing
    Vec2 anchor_;
    Vec2 heading_{1.0f, 0.0f};
    double nextPlan_ = 0.0;
    AutopilotSkill skill_ = AutopilotSkill::Greedy;
    std::uint64_t rng_ = 0x853C49E6748FEA9Bull;
};

}  // namespace hl
