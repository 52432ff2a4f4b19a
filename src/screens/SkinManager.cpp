/*
 * Keeps one list of pawn colours and the player's index into it; the bots get whatever that index
 * leaves over. Stepping the index or swapping the list recolours the player's pawn through
 * GameController, if there is one. Only a swap recolours the bots here.
 */
#include "screens/SkinManager.h"

#include "match/GameController.h"
#include "match/PlayerController.h"
#include "platform/Random.h"

namespace hl {

void SkinManager::awake() {
    instance = this;
    // Without colours the pawns keep the fallback colour and the colour controls do nothing.
    if (!requireReferences("SkinManager", {{colorList.empty() ? nullptr : colorList.data(), "colorList (empty)"}})) return;
    playerColorIndex = random().range(0, static_cast<int>(colorList.size()));
}

void SkinManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

void SkinManager::recolourPlayer() const {
    if (GameController::instance && GameController::instance->myPlayerController)
        GameController::instance->myPlayerController->skinUpdated();
}

void SkinManager::getLeftSkin() {
    const int n = static_cast<int>(colorList.size());
    // Wraps from the first colour to the last; an empty list leaves the index at 0.
    if (--playerColorIndex < 0) playerColorIndex = n > 0 ? n - 1 : 0;
    recolourPlayer();
}

void SkinManager::getRightSkin() {
    const int n = static_cast<int>(colorList.size());
    if (++playerColorIndex >= n) playerColorIndex = 0;
    recolourPlayer();
}

void SkinManager::usePalette(const std::vector<Color>& colors) {
    if (colors.empty()) return;
    colorList = colors;
    // The index must fit the new list before anything reads a colour: index 7 has no entry in a
    // list of seven and returns to 0.
    if (playerColorIndex >= static_cast<int>(colorList.size())) playerColorIndex = 0;
    recolourPlayer();
    if (!GameController::instance) return;
    const std::vector<Color> left = getAIColorList();
    const auto& bots = GameController::instance->aiPlayerList;
    // Bots beyond the leftover colours start again from the front: eight colours leave seven, so
    // the bot at index 7 takes colour 0 of those left.
    for (std::size_t i = 0; i < bots.size() && !left.empty(); ++i) bots[i]->recolour(left[i % left.size()]);
}

Color SkinManager::getMyPlayerColor() const {
    if (colorList.empty()) return {};
    return colorList[static_cast<std::size_t>(playerColorIndex)];
}

std::vector<Color> SkinManager::getAIColorList() const {
    std::vector<Color> left;
    getAIColorList(left);
    return left;
}

void SkinManager::getAIColorList(std::vector<Color>& out) const {
    out.clear();
    out.reserve(colorList.size());
    for (std::size_t i = 0; i < colorList.size(); ++i)
        if (static_cast<int>(i) != playerColorIndex) out.push_back(colorList[i]);
}

}  // namespace hl
