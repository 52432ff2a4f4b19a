/*
 * Builds a complete match scene for tests and offers helpers to start it, look up pawns and check
 * the score bookkeeping. Construction wires in the fixture's log and store, builds the scene and
 * begins it; the backend then advances it frame by frame.
 */
#include "support/MatchFixture.h"

#include "match/ColorMap.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "platform/GameObject.h"
#include "platform/UIButton.h"
#include "screens/UIController.h"

namespace hl {

namespace {
SceneServices withLogAndStore(SceneServices services, Log& log, KeyValueStore& store) {
    services.log = &log;
    services.store = &store;
    return services;
}
}  // namespace

MatchFixture::MatchFixture(std::uint64_t seed, float frameTime, int canvasSize)
    : MatchFixture(SceneServices{nullptr, nullptr, seed}, frameTime, canvasSize) {}

// The scene gets pointers to log and store, which the class declares ahead of it, so they are
// built earlier and destroyed later.
MatchFixture::MatchFixture(SceneServices services, float frameTime, int canvasSize)
    : scene(withLogAndStore(std::move(services), log, store)), backend(scene, frameTime) {
    SceneOptions options;
    options.canvasSize = canvasSize;
    h = buildHuelandScene(scene, options);
    scene.begin();
}

void MatchFixture::startMatch() {
    h.startButton->click();
    // The guard ends the loop after 100000 frames without reporting anything, so gameState tells
    // whether the match began.
    for (int guard = 0; guard < 100000 && h.game->gameState != GameStates::IN_GAME; ++guard) backend.step();
}

bool MatchFixture::scoresMatchCells(std::string* why) const {
    int sum = 0;
    auto check = [&](const PlayerController& p) {
        const int owned = h.colorMap->countOwnedBy(p.playerId);
        sum += p.score;
        if (owned == p.score) return true;
        if (why) *why = p.playerName + " (id " + std::to_string(p.playerId) + ") score " + std::to_string(p.score) +
                        " owns " + std::to_string(owned);
        return false;
    };
    for (const PlayerController* bot : h.game->aiPlayerList)
        if (!check(*bot)) return false;
    if (!check(*h.player)) return false;
    // Comparing totals catches owned cells that belong to none of the pawns checked above, which
    // the separate comparisons would miss.
    if (sum != h.colorMap->countOwned() || sum > 6400) {
        if (why) *why = "sum of scores " + std::to_string(sum) + " vs owned " + std::to_string(h.colorMap->countOwned());
        return false;
    }
    return true;
}

PlayerController& MatchFixture::pawn(int id) const {
    if (id == 999) return *h.player;
    // Bot ids start at 1 and the list at 0, so id 6 is entry 5.
    return *h.game->aiPlayerList.at(static_cast<std::size_t>(id - 1));
}

bool MatchFixture::resultsShown() const { return h.ui->timeoutPanel->activeSelf(); }
bool MatchFixture::offerShown() const { return h.ui->secondPanel->activeSelf(); }

}  // namespace hl
