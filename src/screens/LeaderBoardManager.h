#pragma once
// The ranking of all seven pawns and its rows: colours and percentages, best first, the rows
// of eliminated pawns hidden; in the last seconds of a step a leader mark, a danger mark and
// the warning line. Row i always shows the pawn at index i of allPlayerList.
#include <string>
#include <vector>

#include "platform/Component.h"

namespace hl {

class LeaderBoardRowInfo;
class PlayerController;

class LeaderBoardManager : public Behaviour<LeaderBoardManager> {
public:
    static inline LeaderBoardManager* instance = nullptr;

    std::vector<LeaderBoardRowInfo*> leaderBoardRowInfoList;  // scene, top row first
    std::vector<PlayerController*> allPlayerList;             // references; pawns are the match's

    void awake() override;
    // Logs once when there is no GameController; the board then stays empty.
    void start() override;
    void onDestroy() override;

    void init();
    void resetAll();
    void arrangeList();
    // The playerIndex-th living pawn in rank order, from 1; nullptr past the last.
    PlayerController* getPcAtIndex(int playerIndex);
    void updateToKillTimer(int currentStepToKill, int currentStepTimer);
    // The last living pawn in the list's current order (the one a warning names), or nullptr.
    PlayerController* lowestLiving() const;

    // Stable in-place sort by PlayerController::CompareTo, highest percentage first.
    static void sortByRank(std::vector<PlayerController*>& list);
    static std::string rowText(const PlayerController& pawn);
    static std::string warningText(const PlayerController& pawn, int secondsLeft);
    // The same warning line written over `out`, reusing its storage: no allocation once `out`
    // holds the longest line (init() reserves that in every row's label).
    static void writeWarningText(std::string& out, const PlayerController& pawn, int secondsLeft);
};

}  // namespace hl
