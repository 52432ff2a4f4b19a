/*
 * Keeps the owner of each ground cell and reports changes of owner to GameController, which moves
 * the scores. Brushes turn world coordinates into indices with getCellIndex() and claim with
 * setPoint(), which also marks the column as written.
 */
#include "match/ColorMap.h"

#include <algorithm>
#include <climits>

#include "match/GameController.h"

namespace hl {

void ColorMap::awake() {
    instance = this;
    mapDimension = 80;
    colorArray.assign(static_cast<std::size_t>(mapDimension) * mapDimension, -1);
    // One bit per column, rounded up to whole words: (80 + 63) / 64 gives 2. All bits start set,
    // so a first check compares the full grid.
    writtenColumns_.assign((static_cast<std::size_t>(mapDimension) + 63) / 64, ~std::uint64_t{0});
}

void ColorMap::onDestroy() {
    if (instance == this) instance = nullptr;
}

void ColorMap::reset() {
    std::fill(colorArray.begin(), colorArray.end(), -1);
    std::fill(writtenColumns_.begin(), writtenColumns_.end(), ~std::uint64_t{0});
}

void ColorMap::setPoint(int x, int y, int ownerId) {
    if (x < 0 || y < 0 || x >= mapDimension || y >= mapDimension) return;
    std::int32_t& entry = colorArray[static_cast<std::size_t>(x) * mapDimension + y];
    const int previous = entry;
    if (previous == ownerId) return;
    GameController* game = GameController::instance;
    // Loss before gain, with the cell written between them.
    if (previous != -1 && game) game->lostAPoint(previous);
    entry = ownerId;
    // Column 70 lands in word 1, bit 6.
    writtenColumns_[static_cast<std::size_t>(x) >> 6] |= std::uint64_t{1} << (x & 63);
    if (game) game->gainAPoint(ownerId);
}

int ColorMap::getCellIndex(float c) const {
    float v;
    if (c < 0.0f)
        v = static_cast<float>(mapDimension / 2) + c * -4.0f;
    else
        v = c * 4.0f;
    // Out-of-range floats (and NaN) cannot be converted safely; both land outside the grid.
    if (!(v < 2147483520.0f)) return v > 0.0f ? INT_MAX : -1;
    // Truncates towards zero: 2.6 gives 10.4 and cell 10, while -2.6 gives 40 + 10.4 and cell 50.
    return static_cast<int>(v);
}

int ColorMap::countOwnedBy(int ownerId) const {
    return static_cast<int>(std::count(colorArray.begin(), colorArray.end(), ownerId));
}

int ColorMap::countOwned() const {
    return static_cast<int>(colorArray.size()) - countOwnedBy(-1);
}

}  // namespace hl
