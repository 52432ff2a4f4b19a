#pragma once
// The game's sounds. Every one is synthesised by CueBank at start; none is read from a file.
#include <cstddef>

namespace hl {

enum class Cue {
    Pickup,            // the player's pawn took a pickup
    WarningTick,       // one second of an elimination warning
    WarningTickMine,   // the same while the player's own pawn is the one in danger
    Elimination,       // a bot went out
    PlayerEliminated,  // the player's pawn went out
    MatchWon,
    MatchOver,         // the results after a loss
    Button,            // an on-screen button was pressed
    MatchLoop,         // the quiet music under a match; loops seamlessly
};

inline constexpr std::size_t kCueCount = static_cast<std::size_t>(Cue::MatchLoop) + 1;

}  // namespace hl
