#include "frontend/Autopilot.h"

#include <cmath>

#include "match/Bonus.h"
#include "match/BonusManager.h"
#include "match/ColorMap.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "engine/HouseAdPlayer.h"
#include "platform/GameObject.h"
#include "platform/UIButton.h"
#include "screens/UIController.h"

namespace hl {

namespace {
constexpr double kPlanEvery = 0.2;   // seconds between changes of mind
constexpr float kLookAhead = 2.5f;   // world units scanned in each direction
constexpr float kDragPixels = 60.0f;
constexpr int kDirections = 16;
constexpr float kPickupSight = 4.0f;  // pickups closer than this are worth a detour
constexpr float kWallSight = 1.0f;    // wander turns away from a wall this close ahead
}  // namespace

void Autopilot::setSkill(AutopilotSkill skill, std::uint64_t seed) {
    skill_ = skill;
    rng_ = seed;
}

float Autopilot::nextUnit() {
    // splitmix64: a generator of its own, so the scene's draws are the same at every level.
    std::uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) / static_cast<float>(1u << 24);
}

void Autopilot::wander(double now) {
    if (now >= nextPlan_) {
        const float a = 6.2831853f * nextUnit();
        heading_ = {std::cos(a), std::sin(a)};
        nextPlan_ = now + 1.0 + 2.0 * static_cast<double>(nextUnit());
    }
    // About to meet a wall: turn away from it, as anyone who sees it coming does.
    const Vec3 pos = h_.player->gameObject().position();
    const GameController& g = *h_.game;
    if ((pos.x < g.minX + kWallSight && heading_.x < 0) || (pos.x > g.maxX - kWallSight && heading_.x > 0))
        heading_.x = -heading_.x;
    if ((pos.z < g.minZ + kWallSight && heading_.y < 0) || (pos.z > g.maxZ - kWallSight && heading_.y > 0))
        heading_.y = -heading_.y;
    backend_.pointerMove(anchor_ + heading_ * kDragPixels);
}

Vec2 Autopilot::chooseDirection() const {
    const PlayerController& me = *h_.player;
    const GameController& game = *h_.game;
    const ColorMap& map = *h_.colorMap;
    const Vec3 pos = me.gameObject().position();
    // A pickup's splash is worth far more than a stretch of trail: go for a near one.
    if (h_.bonuses) {
        const Bonus* nearest = nullptr;
        float nearestDistance = kPickupSight;
        for (const Bonus* b : h_.bonuses->bonusList) {
            const float d = Vec3::distance(b->gameObject().position(), pos);
            if (d < nearestDistance) {
                nearestDistance = d;
                nearest = b;
            }
        }
        if (nearest) {
            const Vec3 to = nearest->gameObject().position() - pos;
            const Vec2 d = Vec2{to.x, to.z}.normalized();
            if (d.magnitude() > 0.0f) return d;
        }
    }
    float bestScore = -1e9f;
    Vec2 best = heading_;
    for (int k = 0; k < kDirections; ++k) {
        const float a = 6.2831853f * static_cast<float>(k) / kDirections;
        const Vec2 d{std::cos(a), std::sin(a)};
        float score = 0.0f;
        for (float s = 0.25f; s <= kLookAhead; s += 0.25f) {
            const float x = pos.x + d.x * s;
            const float z = pos.z + d.y * s;
            if (x < game.minX || x > game.maxX || z < game.minZ || z > game.maxZ) {
                score -= 2.0f;  // a wall ahead
                continue;
            }
            const int owner = map.cell(map.getCellIndex(x), map.getCellIndex(z));
            score += owner == me.playerId ? 0.0f : (owner == -1 ? 1.0f : 1.3f);  // stealing ranks too
        }
        // Prefer going on roughly as before: a person does not zigzag every moment.
        score += 0.6f * (d.x * heading_.x + d.y * heading_.y);
        if (score > bestScore) {
            bestScore = score;
            best = d;
        }
    }
    return best;
}

void Autopilot::steer() {
    if (skill_ == AutopilotSkill::Idle) return;
    const double now = h_.game->scene().time().time;
    if (!backend_.pointerHeld()) {
        anchor_ = h_.game->scene().screenSize() * 0.5f;
        backend_.pointerDown(anchor_);
        nextPlan_ = now;  // the frame of the press stands still; aim from the next one
        return;
    }
    if (skill_ == AutopilotSkill::Wander) {
        wander(now);
        return;
    }
    if (now >= nextPlan_) {
        const Vec2 next = chooseDirection();
        nextPlan_ = now + kPlanEvery;
        // For a sharp turn a person lifts the finger and puts it down again.
        if (next.x * heading_.x + next.y * heading_.y < -0.5f) {
            heading_ = next;
            backend_.pointerUp();
            return;
        }
        heading_ = next;
    }
    // Screen x drives world x, screen y (upward) drives world z.
    backend_.pointerMove(anchor_ + heading_ * kDragPixels);
}

void Autopilot::release() {
    if (backend_.pointerHeld()) backend_.pointerUp();
}

bool Autopilot::answerOffer() {
    const GameObject* offer = h_.ui ? h_.ui->secondPanel : nullptr;
    if (!offer || !offer->activeInHierarchy()) {
        watched_ = false;
        return false;
    }
    // An ad on screen covers the offer: wait for it to end, as a person would.
    const GameObject* ad = ads_ ? ads_->adPanel() : nullptr;
    if (ad && ad->activeInHierarchy()) return false;
    if (!watched_) {
        watched_ = true;
        h_.watchButton->click();
    } else {
        // The ad closed without a reward, or none came: nothing else ends the offer.
        h_.declineButton->click();
    }
    return true;
}

}  // namespace hl
