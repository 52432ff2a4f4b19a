/*
 * Ranks the match's pawns and writes that ranking into the scene's rows. init() copies the pawn
 * pointers into allPlayerList, and sorting then reorders that one list in place, so a pawn's index
 * is both its rank and its row. Both getPcAtIndex() and updateToKillTimer() go through
 * arrangeList() first and see a fresh order, while lowestLiving() reads whatever order the last
 * sort left. Loops that touch rows stop at the shorter of the two lists.
 */
#include "screens/LeaderBoardManager.h"

#include <charconv>
#include <string_view>

#include "match/GameController.h"
#include "match/PlayerController.h"
#include "platform/GameObject.h"
#include "platform/UIImage.h"
#include "platform/UIText.h"
#include "screens/LeaderBoardRowInfo.h"
#include "screens/NumberFormat.h"
#include "screens/Palette.h"

namespace hl {

namespace {
// A null widget is skipped, so callers pass a row's fields unchecked.
void show(Component* widget, bool shown) {
    if (widget) widget->gameObject().setActive(shown);
}

constexpr std::string_view kWarningMiddle = " will be eliminated in ";
constexpr std::string_view kWarningEnd = " secs";
// A name of the field's 24 characters at four bytes each, the middle, an int and the end.
constexpr std::size_t kWarningCapacity = 24 * 4 + kWarningMiddle.size() + 11 + kWarningEnd.size();
}  // namespace

void LeaderBoardManager::awake() {
    instance = this;
    allPlayerList.reserve(8);
}

void LeaderBoardManager::onDestroy() {
    // A second manager may have registered since; its pointer must survive this one's end.
    if (instance == this) instance = nullptr;
}

void LeaderBoardManager::start() {
    requireReferences("LeaderBoardManager", {{GameController::instance, "GameController.instance"}});
}

void LeaderBoardManager::init() {
    // Cleared before the early return, so a repeated init() neither doubles the pawns nor keeps
    // old ones.
    allPlayerList.clear();
    // Called from GameController's own start, which may come before this component's.
    if (!GameController::instance) return;
    const GameController& game = *GameController::instance;
    for (PlayerController* bot : game.aiPlayerList) allPlayerList.push_back(bot);
    allPlayerList.push_back(game.myPlayerController);
    // The warning is rewritten every second of a step's end; its label keeps this storage.
    for (LeaderBoardRowInfo* row : leaderBoardRowInfoList)
        if (row->playerEliminationText) row->playerEliminationText->text.reserve(kWarningCapacity);
}

void LeaderBoardManager::sortByRank(std::vector<PlayerController*>& list) {
    // Insertion sort: stable, allocation-free, and seven entries long.
    for (std::size_t i = 1; i < list.size(); ++i) {
        PlayerController* p = list[i];
        std::size_t j = i;
        // Strictly less than zero: pawns that compare equal never pass each other, which keeps the
        // sort stable and rows from swapping on a tie.
        while (j > 0 && p->CompareTo(*list[j - 1]) < 0) {
            list[j] = list[j - 1];
            --j;
        }
        list[j] = p;
    }
}

std::string LeaderBoardManager::rowText(const PlayerController& pawn) {
    return "%  " + formatOneDecimal(pawn.getCompletePercentage());
}

std::string LeaderBoardManager::warningText(const PlayerController& pawn, int secondsLeft) {
    std::string text;
    writeWarningText(text, pawn, secondsLeft);
    return text;
}

void LeaderBoardManager::writeWarningText(std::string& out, const PlayerController& pawn, int secondsLeft) {
    char digits[12];
    // to_chars writes no terminator, so `end` alone marks where the digits stop.
    const auto end = std::to_chars(digits, digits + sizeof digits, secondsLeft).ptr;
    out.assign(pawn.playerName).append(kWarningMiddle).append(digits, end).append(kWarningEnd);
}

void LeaderBoardManager::resetAll() {
    // Bounded by the pawns as well: with an empty list no mark is touched.
    for (std::size_t i = 0; i < allPlayerList.size() && i < leaderBoardRowInfoList.size(); ++i) {
        show(leaderBoardRowInfoList[i]->eliminationImage, false);
        show(leaderBoardRowInfoList[i]->playerLeaderImage, false);
    }
}

void LeaderBoardManager::arrangeList() {
    sortByRank(allPlayerList);
    for (std::size_t i = 0; i < allPlayerList.size() && i < leaderBoardRowInfoList.size(); ++i) {
        const PlayerController& pawn = *allPlayerList[i];
        LeaderBoardRowInfo& row = *leaderBoardRowInfoList[i];
        // Set before the killed check below, whose early exit would otherwise leave an eliminated
        // player's mark showing.
        if (row.playerMark) row.playerMark->setActive(pawn.isMyPlayer && !pawn.isPlayerKilled());
        if (pawn.isPlayerKilled()) {
            show(row.playerImage, false);
            continue;
        }
        show(row.playerImage, true);
        if (row.playerText) {
            row.playerText->text = rowText(pawn);
            row.playerText->color = inkOn(pawn.playerColor);
        }
        if (row.playerImage) row.playerImage->color = pawn.playerColor;
    }
}

PlayerController* LeaderBoardManager::getPcAtIndex(int playerIndex) {
    arrangeList();
    int living = 0;
    for (PlayerController* pawn : allPlayerList) {
        if (!pawn->isPlayerKilled()) ++living;
        // The count rises only on a living pawn, so from 1 up the match is always a living one.
        // With ranks living, killed, living, index 2 counts 1, 1, 2 and returns the third.
        if (living == playerIndex) return pawn;
    }
    return nullptr;
}

PlayerController* LeaderBoardManager::lowestLiving() const {
    for (auto it = allPlayerList.rbegin(); it != allPlayerList.rend(); ++it)
        if (!(*it)->isPlayerKilled()) return *it;
    return nullptr;
}

void LeaderBoardManager::updateToKillTimer(int /*currentStepToKill*/, int currentStepTimer) {
    arrangeList();
    const PlayerController* lastPawn = nullptr;
    LeaderBoardRowInfo* lastRow = nullptr;
    for (std::size_t i = 0; i < allPlayerList.size() && i < leaderBoardRowInfoList.size(); ++i) {
        LeaderBoardRowInfo& row = *leaderBoardRowInfoList[i];
        show(row.eliminationImage, false);
        show(row.playerLeaderImage, false);
        if (allPlayerList[i]->isPlayerKilled()) continue;
        if (i == 0) show(row.playerLeaderImage, true);
        // Overwritten by each living pawn, so the loop ends on the lowest one that has a row. A
        // sole survivor at the top gets both the leader and the danger mark.
        lastPawn = allPlayerList[i];
        lastRow = &row;
    }
    // Nobody living has a row: all marks stay off and no warning is written.
    if (!lastRow) return;
    show(lastRow->eliminationImage, true);
    if (lastRow->playerEliminationText) writeWarningText(lastRow->playerEliminationText->text, *lastPawn, currentStepTimer);
}

}  // namespace hl
