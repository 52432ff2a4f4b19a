#pragma once
// The Hueland scene, authored in one place: which objects exist, their fields, the colour list,
// the ground and its bounds, the panels and their layout. The game, the simulator and the
// tests all build it from here.
#include "platform/Scene.h"
#include "screens/Palette.h"

namespace hl {

class AdvertisementManager;
class BonusManager;
class ColorMap;
class GameObject;
class GameController;
class LeaderBoardManager;
class NameManager;
class NotificationController;
class PaintCanvas;
class PlayerController;
class Preferences;
class PushManager;
class SkinManager;
class UIButton;
class UIController;
class UIInputField;

// Borrowed handles into a built scene, for backends and tests.
struct HuelandScene {
    GameController* game = nullptr;
    PlayerController* player = nullptr;
    ColorMap* colorMap = nullptr;
    BonusManager* bonuses = nullptr;
    NameManager* names = nullptr;
    SkinManager* skins = nullptr;
    LeaderBoardManager* leaderBoard = nullptr;
    UIController* ui = nullptr;
    AdvertisementManager* ads = nullptr;
    NotificationController* notifications = nullptr;
    PushManager* push = nullptr;
    PaintCanvas* ground = nullptr;
    UIInputField* nameField = nullptr;
    UIButton* previousColourButton = nullptr;
    UIButton* nextColourButton = nullptr;
    UIButton* startButton = nullptr;
    UIButton* policyButton = nullptr;
    UIButton* continueButton = nullptr;
    UIButton* watchButton = nullptr;
    UIButton* declineButton = nullptr;
    GameObject* pausePanel = nullptr;  // shown by the front end while paused
    UIButton* resumeButton = nullptr;  // its onClick is the front end's
    UIButton* soundButton = nullptr;
    UIButton* paletteButton = nullptr;
    Preferences* preferences = nullptr;
};

struct SceneOptions {
    int canvasSize = 1024;  // texels per side of the ground's paint
    PaletteKind palette = PaletteKind::Default;  // the pawn colours the scene starts with
};

// Builds every object of the scene; call scene.begin() afterwards.
HuelandScene buildHuelandScene(Scene& scene, const SceneOptions& options = {});

}  // namespace hl
