#pragma once
// The game's own scene, headless, for match tests: a captured log, an in-memory store, a seeded
// scene built by buildHuelandScene and a backend with a scripted clock and pointer.
#include <cstdint>
#include <string>

#include "frontend/HuelandScene.h"
#include "frontend/HeadlessBackend.h"
#include "engine/MemoryKeyValueStore.h"
#include "platform/Scene.h"
#include "support/CaptureLog.h"

namespace hl {

class PlayerController;

struct MatchFixture {
    explicit MatchFixture(std::uint64_t seed = 1, float frameTime = 1.0f / 60.0f, int canvasSize = 256);
    // The same with service clients: `services` gives the clients, settings and number format;
    // its log and store are replaced by the fixture's own.
    MatchFixture(SceneServices services, float frameTime, int canvasSize = 256);
    MatchFixture(const MatchFixture&) = delete;
    MatchFixture& operator=(const MatchFixture&) = delete;

    // Presses the start button and runs frames until the match is IN_GAME (the 3 s countdown).
    void startMatch();
    // True while every pawn's score equals the cells holding its id and the sum fits the grid;
    // otherwise `why` says what is off.
    bool scoresMatchCells(std::string* why = nullptr) const;
    // The bot with id 1 to 6, or the player's pawn for 999.
    PlayerController& pawn(int id) const;
    bool resultsShown() const;
    bool offerShown() const;

    CaptureLog log;
    MemoryKeyValueStore store;
    Scene scene;
    HeadlessBackend backend;
    HuelandScene h;
};

}  // namespace hl
