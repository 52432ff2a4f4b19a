#include "screens/SteerHint.h"

#include <algorithm>

#include "match/GameController.h"
#include "platform/Pointer.h"
#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/UIText.h"

namespace hl {

void SteerHint::start() {
    if (!requireReferences("SteerHint", {{hint, "hint"}, {GameController::instance, "GameController.instance"}})) {
        finished_ = true;
        return;
    }
    alpha_ = hint->color.a;
    if (band) bandAlpha_ = band->a;
}

void SteerHint::update() {
    if (finished_) return;
    if (!fading_ && GameController::instance->gameState == GameStates::IN_GAME) {
        // A drag, not a tap: the pointer held and moved from where it went down.
        const Pointer& p = pointer();
        if (p.pressed) pressedAt_ = p.position;
        const float dx = p.position.x - pressedAt_.x, dy = p.position.y - pressedAt_.y;
        if (p.held && dx * dx + dy * dy >= kDragPixels * kDragPixels) fading_ = true;
    }
    if (fading_) fade_ = std::max(0.0f, fade_ - time().deltaTime / FADE_SECONDS);
    hint->color.a = alpha_ * fade_;
    if (band) band->a = bandAlpha_ * fade_;
    if (fade_ <= 0.0f) {
        finished_ = true;
        // The band is the text's parent: hiding it takes both off the screen for the run.
        GameObject* shown = hint->gameObject().parent() ? hint->gameObject().parent() : &hint->gameObject();
        shown->setActive(false);
    }
}

}  // namespace hl
