/*
 * Paints the ground below a side brush and claims the matching cell in the ColorMap for its pawn.
 * The claim follows only when the ray hits a canvas and paint() succeeds, so the grid gains no
 * cell without a stroke.
 */
#include "match/ChildBrusher.h"

#include "match/ColorMap.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "platform/GameObject.h"
#include "platform/PaintCanvas.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"

namespace hl {

void ChildBrusher::skinUpdated() {
    if (!p) return;
    if (auto* body = gameObject().getComponent<Renderer>()) body->color = p->playerColor;
    brush.color = p->playerColor;
}

void ChildBrusher::update() {
    const Vec3 pos = gameObject().position();
    const std::optional<RayHit> hit = scene().raycastDown(pos);
    if (!hit) return;
    PaintCanvas* canvas = GameController::canvasOn(*hit->object);
    if (!canvas || !canvas->paint(brush, *hit)) return;
    if (!p || !ColorMap::instance) return;
    ColorMap& map = *ColorMap::instance;
    // The ground plane is x and z; world z becomes the grid's y.
    map.setPoint(map.getCellIndex(pos.x), map.getCellIndex(pos.z), p->playerId);
}

}  // namespace hl
