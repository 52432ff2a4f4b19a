#pragma once

namespace hl {

// Pawns move, paint and collect pickups only IN_GAME. MAIN_MENU also covers the countdown,
// the second-chance offer and the results.
enum class GameStates { MAIN_MENU = 0, IN_GAME = 1 };

enum class BonusType { SPEED_UP = 0, SCALE_UP = 1, TRIPLE_UP = 2 };

}  // namespace hl
