#pragma once
// Turns what happens in the game into cues: told of the match's events as GameController's
// observer, and of button presses by the host's input. Only the player's own pickups sound;
// the player's elimination has its own cue, and a loss that follows it at once adds no second
// one. The quiet loop runs while the player is in a match.
#include "audio/CueOutput.h"
#include "match/MatchObserver.h"

namespace hl {

class CuePlayer : public MatchObserver {
public:
    static constexpr float kLoopGain = 0.3f;
    static constexpr float kButtonGain = 0.6f;

    // `out` is borrowed and must outlive the player.
    explicit CuePlayer(CueOutput& out) : out_(out) {}

    void matchStarted() override;
    void pawnEliminated(const PlayerController& victim) override;
    void pickupCollected(const PlayerController& pawn, BonusType kind) override;
    void eliminationWarning(const PlayerController& pawn, int secondsLeft) override;
    void secondChanceOffered() override;
    void secondChanceTaken() override;
    void matchEnded(bool isWinner) override;
    // Any on-screen button was pressed.
    void buttonPressed();

private:
    CueOutput& out_;
    bool playerJustOut_ = false;  // the player's elimination cue is sounding the match's end
};

}  // namespace hl
