/*
 * Narrows a started match down in stages: the elimination routine stops, bots are killed, pickups
 * move away, and a tap is handed to the backend before a frame runs. The remaining helpers move or
 * read the live pawns, pickups and colour map reached through `h`, so those must exist before a
 * helper is called.
 */
#include "support/ArenaFixture.h"

#include <gtest/gtest.h>

#include "match/Bonus.h"
#include "match/BonusManager.h"
#include "match/ColorMap.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "platform/GameObject.h"

namespace hl {

ArenaFixture::ArenaFixture(std::uint64_t seed, float frameTime) : MatchFixture(seed, frameTime) {}

void ArenaFixture::startQuietMatch() {
    startMatch();
    h.game->stopRoutines(GameController::ELIMINATION_ROUTINE);
}

void ArenaFixture::startSoloMatch() {
    startQuietMatch();
    eliminateBotsExcept(0);
    liftPickups();
    tap();
    backend.step();
}

void ArenaFixture::eliminateBotsExcept(int keep) {
    for (PlayerController* bot : h.game->aiPlayerList)
        if (bot->playerId != keep) bot->kill();
}

void ArenaFixture::liftPickups() {
    // Spreads the pickups 2 units apart at height 100, at x = -5, -3, -1 and so on, so no two
    // share a spot.
    float x = -5.0f;
    for (Bonus* b : h.bonuses->bonusList) {
        b->gameObject().setPosition({x, 100.0f, 0.0f});
        x += 2.0f;
    }
}

void ArenaFixture::putAllPickups(float x, float z) {
    for (Bonus* b : h.bonuses->bonusList) b->gameObject().setPosition({x, PAWN_HEIGHT, z});
}

// Other pickups of the same kind stay where they are. If none matches, the test is marked failed
// but goes on, with the first pickup returned unmoved so the reference is still valid.
Bonus& ArenaFixture::putPickup(BonusType kind, float x, float z) {
    for (Bonus* b : h.bonuses->bonusList) {
        if (b->bonusType != kind) continue;
        b->gameObject().setPosition({x, PAWN_HEIGHT, z});
        return *b;
    }
    ADD_FAILURE() << "no pickup of kind " << static_cast<int>(kind);  // two of each always exist
    return *h.bonuses->bonusList.at(0);
}

void ArenaFixture::tap() {
    backend.pointerDown(SCREEN_CENTRE);
    backend.pointerUp();
}

void ArenaFixture::place(PlayerController& pawn, float x, float z) const {
    pawn.gameObject().setPosition({x, PAWN_HEIGHT, z});
}

// The ground plane is x and z, so world z becomes the cell's y index and height is ignored.
Cell ArenaFixture::cellAt(Vec3 world) const {
    return {h.colorMap->getCellIndex(world.x), h.colorMap->getCellIndex(world.z)};
}

CellSet ArenaFixture::cellsOf(int id) const {
    CellSet cells;
    const int d = h.colorMap->mapDimension;
    for (int x = 0; x < d; ++x)
        for (int y = 0; y < d; ++y)
            if (h.colorMap->cell(x, y) == id) cells.insert({x, y});
    return cells;
}

Vec3 ArenaFixture::cameraPosition() const { return scene.mainCamera()->position(); }

}  // namespace hl
