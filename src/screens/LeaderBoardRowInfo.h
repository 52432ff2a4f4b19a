#pragma once
// The widgets of one leaderboard row, set in the scene.
#include "platform/Component.h"
#include "platform/CopyMap.h"

namespace hl {

class GameObject;
class UIImage;
class UIText;

class LeaderBoardRowInfo : public Behaviour<LeaderBoardRowInfo> {
public:
    UIImage* playerImage = nullptr;        // the row's body, in the pawn's colour
    UIText* playerText = nullptr;          // the percentage; inside playerImage
    UIImage* playerLeaderImage = nullptr;  // leader mark
    UIImage* eliminationImage = nullptr;   // danger mark
    UIText* playerEliminationText = nullptr;  // warning line; inside eliminationImage
    GameObject* playerMark = nullptr;  // optional: shown while the row is the player's

    void remapReferences(const CopyMap& map) override {
        map.remap(playerImage);
        map.remap(playerText);
        map.remap(playerLeaderImage);
        map.remap(eliminationImage);
        map.remap(playerEliminationText);
        map.remap(playerMark);
    }
};

}  // namespace hl
