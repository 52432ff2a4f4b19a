#pragma once
// The one-line steering hint over a run's first match: shown while the player's pawn waits in
// a match, fading out once the player first drags (presses and moves the pointer, or steers
// with the keys), and never shown again in that run.
#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Vec3.h"

namespace hl {

class UIText;

class SteerHint : public Behaviour<SteerHint> {
public:
    static constexpr float FADE_SECONDS = 0.6f;

    UIText* hint = nullptr;  // scene: on the in-match panel
    Color* band = nullptr;   // optional: the background behind it, faded alike

    void start() override;
    void update() override;

    bool finished() const { return finished_; }

private:
    float alpha_ = 1.0f, bandAlpha_ = 1.0f;  // as the scene authored them; drawn times the fade
    static constexpr float kDragPixels = 6.0f;
    Vec2 pressedAt_;
    float fade_ = 1.0f;
    bool fading_ = false;
    bool finished_ = false;
};

}  // namespace hl
