#pragma once
// Switches the screens (main menu, countdown, in-match overlay, second-chance offer, results)
// and runs their two countdowns. The screen state is the set of active panels.
#include <vector>

#include "platform/Component.h"
#include "platform/CopyMap.h"
#include "platform/Routine.h"

namespace hl {

class GameObject;
class UIText;
class UIImage;
class TextMesh;

class UIController : public Behaviour<UIController> {
public:
    static inline UIController* instance = nullptr;
    static constexpr const char* COUNTDOWN_ROUTINE = "gameStartTimer";
    static constexpr const char* OFFER_ROUTINE = "SecondChanceTimer";

    GameObject* mainMenuPanel = nullptr;
    GameObject* beforeStartPanel = nullptr;
    GameObject* inGamePanel = nullptr;
    GameObject* timeoutPanel = nullptr;
    UIText* beforeStartRemainingTimeText = nullptr;
    UIText* timeoutPanel_1_name = nullptr;
    UIText* timeoutPanel_2_name = nullptr;
    UIText* timeoutPanel_3_name = nullptr;
    UIText* timeoutPanel_4_name = nullptr;
    UIText* timeoutPanel_5_name = nullptr;
    UIText* timeoutPanel_6_name = nullptr;
    UIText* timeoutPanel_7_name = nullptr;
    UIText* timeoutPanel_1_score = nullptr;
    UIText* timeoutPanel_2_score = nullptr;
    UIText* timeoutPanel_3_score = nullptr;
    UIText* timeoutPanel_4_score = nullptr;
    UIText* timeoutPanel_5_score = nullptr;
    UIText* timeoutPanel_6_score = nullptr;
    UIText* timeoutPanel_7_score = nullptr;
    GameObject* secondPanel = nullptr;
    UIImage* progressSecondChance = nullptr;
    TextMesh* timerText = nullptr;
    // Optional, one per rank from the top: the mark shown on the results row of the player.
    std::vector<GameObject*> timeoutPanelPlayerMarks;

    void awake() override;
    void start() override;
    void onDestroy() override;

    void startClicked();
    void gameOver(bool isWinner);
    void continueClicked();
    void ShowSecondChancePanel();
    void ContinueClicked();
    void StopSecondChance();
    void JustStopSecondChance();
    void SecondClicked();
    // The privacy-policy control: opens the address from the build's settings.
    void showPolicy();

    UIText* nameLabel(int rank) const;   // rank 1 to 7
    UIText* scoreLabel(int rank) const;

private:
    Routine gameStartTimer();
    Routine SecondChanceTimer();
    void timeout();
};

}  // namespace hl
