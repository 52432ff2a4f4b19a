#pragma once
// A running match on the game's own scene, narrowed down so that one pawn's steering or painting
// can be watched on its own: the elimination clock stopped, the other pawns eliminated, the
// pickups lifted out of reach until a test puts one down where it wants it.
#include <cstdint>
#include <set>
#include <utility>

#include "match/GameStates.h"
#include "platform/Vec3.h"
#include "support/MatchFixture.h"

namespace hl {

class Bonus;

using Cell = std::pair<int, int>;  // (x index, y index)
using CellSet = std::set<Cell>;

struct ArenaFixture : MatchFixture {
    static constexpr int PLAYER_ID = 999;
    static constexpr float PAWN_HEIGHT = 0.5f;
    static constexpr Vec2 SCREEN_CENTRE{640.0f, 360.0f};

    // 0.02 s frames keep the arithmetic of speeds and turn rates round.
    explicit ArenaFixture(std::uint64_t seed = 1, float frameTime = 0.02f);

    // Starts a match and stops its elimination clock, so the test decides how long it runs.
    // No frame of the match has run yet when this returns.
    void startQuietMatch();
    // startQuietMatch, every bot eliminated, the pickups lifted, and one frame with a tap, so
    // the player's pawn stands still (it claims the cell under it in that frame).
    void startSoloMatch();
    // Eliminates every bot but the one with id `keep` (0 keeps none).
    void eliminateBotsExcept(int keep = 0);
    // Moves every pickup high above the ground: out of reach of every pawn.
    void liftPickups();
    // Puts every pickup at (x, 0.5, z).
    void putAllPickups(float x, float z);
    // Puts the first listed pickup of that kind at (x, 0.5, z).
    Bonus& putPickup(BonusType kind, float x, float z);
    // Press and release inside the next frame: from that frame on the player's pawn stands.
    void tap();
    // Puts a pawn at (x, 0.5, z).
    void place(PlayerController& pawn, float x, float z) const;

    Cell cellAt(Vec3 world) const;
    CellSet cellsOf(int id) const;
    PlayerController& player() const { return *h.player; }
    Vec3 cameraPosition() const;
};

}  // namespace hl
