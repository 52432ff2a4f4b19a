/*
 * Maps each match event to a one-shot cue or a change of the loop, and carries playerJustOut_ from
 * the player's elimination to the match's end, where it decides whether a loss still needs a cue.
 */
#include "audio/CuePlayer.h"

#include "match/PlayerController.h"

namespace hl {

void CuePlayer::matchStarted() {
    playerJustOut_ = false;
    out_.startLoop(Cue::MatchLoop, kLoopGain);
}

void CuePlayer::pawnEliminated(const PlayerController& victim) {
    if (victim.isMyPlayer) {
        out_.stopLoop();
        out_.play(Cue::PlayerEliminated);
        playerJustOut_ = true;
    } else {
        out_.play(Cue::Elimination, 0.8f);
    }
}

void CuePlayer::pickupCollected(const PlayerController& pawn, BonusType) {
    if (pawn.isMyPlayer) out_.play(Cue::Pickup, 0.8f);
}

void CuePlayer::eliminationWarning(const PlayerController& pawn, int) {
    out_.play(pawn.isMyPlayer ? Cue::WarningTickMine : Cue::WarningTick, pawn.isMyPlayer ? 0.8f : 0.5f);
}

void CuePlayer::secondChanceOffered() {
    out_.stopLoop();
    // The offer clears the mark, so a loss after it plays MatchOver although the elimination cue
    // has already sounded.
    playerJustOut_ = false;
}

void CuePlayer::secondChanceTaken() { out_.startLoop(Cue::MatchLoop, kLoopGain); }

void CuePlayer::matchEnded(bool isWinner) {
    out_.stopLoop();
    if (isWinner)
        out_.play(Cue::MatchWon);
    else if (!playerJustOut_)
        out_.play(Cue::MatchOver);
    playerJustOut_ = false;
}

void CuePlayer::buttonPressed() { out_.play(Cue::Button, kButtonGain); }

}  // namespace hl
