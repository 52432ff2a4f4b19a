#pragma once
// Diagnostics for tools and tests (the simulator's event log): told what happened in a match,
// after it happened. The game never depends on it; implementations must not change the match.
#include "match/GameStates.h"

namespace hl {

class PlayerController;

class MatchObserver {
public:
    virtual ~MatchObserver() = default;
    virtual void matchStarted() {}
    // The leaderboard's allPlayerList is in the order the elimination used.
    virtual void pawnEliminated(const PlayerController& /*victim*/) {}
    virtual void pickupCollected(const PlayerController& /*pawn*/, BonusType /*kind*/) {}
    // A second of an elimination step's warning has been shown: `pawn` goes in `secondsLeft`
    // seconds (1 to 5; the step's last tick eliminates instead).
    virtual void eliminationWarning(const PlayerController& /*pawn*/, int /*secondsLeft*/) {}
    virtual void secondChanceOffered() {}
    virtual void secondChanceTaken() {}
    virtual void matchEnded(bool /*isWinner*/) {}
};

}  // namespace hl
