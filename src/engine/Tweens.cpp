#include "platform/Tweens.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/GameObject.h"

namespace hl {

void Tweens::moveYLoop(GameObject& object, float toY, float seconds) {
    entries_.push_back({&object, object.position().y, toY, seconds, 0.0f});
}

void Tweens::killFor(const GameObject* object) {
    std::erase_if(entries_, [object](const Entry& e) { return e.object == object; });
}

void Tweens::update(float deltaTime) {
    for (Entry& e : entries_) {
        float eased = 1.0f;  // a non-positive duration just holds the target
        if (e.seconds > 0.0f) {
            // One yoyo loop is 2 * seconds; keeping elapsed inside it stops float time from
            // losing precision over a long session.
            const float period = 2.0f * e.seconds;
            e.elapsed = std::fmod(e.elapsed + deltaTime, period);
            if (e.elapsed < 0.0f) e.elapsed += period;
            const float phase = e.elapsed;
            const float t = phase < e.seconds ? phase / e.seconds : 2.0f - phase / e.seconds;
            eased = 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * t);
        }
        // Time runs on for hidden objects so they rejoin the loop where it would be.
        GameObject& object = *e.object;
        if (object.isDestroyed() || !object.activeInHierarchy()) continue;
        object.setWorldY(e.fromY + (e.toY - e.fromY) * eased);
    }
}

}  // namespace hl
