#include "frontend/HuelandScene.h"

#include "frontend/PlayerSwatch.h"

#include <string>

#include "match/Bonus.h"
#include "match/BonusManager.h"
#include "match/ChildBrusher.h"
#include "match/ColorMap.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "platform/BoxCollider.h"
#include "platform/Camera.h"
#include "platform/PaintCanvas.h"
#include "platform/Renderer.h"
#include "platform/TextMesh.h"
#include "platform/UIButton.h"
#include "platform/UIImage.h"
#include "platform/UIInputField.h"
#include "platform/UIRect.h"
#include "platform/UIText.h"
#include "screens/LeaderBoardManager.h"
#include "screens/LeaderBoardRowInfo.h"
#include "screens/NameManager.h"
#include "screens/Preferences.h"
#include "screens/SteerHint.h"
#include "screens/SkinManager.h"
#include "screens/UIController.h"
#include "services/AdvertisementManager.h"
#include "services/ConfigManager.h"
#include "services/NotificationController.h"
#include "services/PushManager.h"

namespace hl {

namespace {

constexpr float kGroundHalf = 10.0f;  // the grid's cells are all distinct within 10 units
constexpr float kBound = 9.5f;
constexpr Color kGroundColor{0.93f, 0.92f, 0.89f, 1.0f};
constexpr Color kPanelColor{0.08f, 0.09f, 0.14f, 0.82f};
constexpr Color kPauseCardColor{0.08f, 0.09f, 0.14f, 1.0f};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kBandColor{0.08f, 0.09f, 0.14f, 0.72f};
constexpr Color kTitleColor{1.0f, 0.86f, 0.30f, 1};
// The warning line's strip is darker than the other bands, and its red lighter, so the line
// reads at 4.5:1 or more even over the bare, lightest ground.
constexpr Color kWarningColor{1.0f, 0.56f, 0.5f, 1};
constexpr Color kWarningBandColor{0.08f, 0.09f, 0.14f, 0.9f};
constexpr Color kGoColor{0.16f, 0.62f, 0.38f, 1};
constexpr Color kQuietColor{1, 1, 1, 0.1f};
constexpr Color kChipColor{0.08f, 0.09f, 0.14f, 0.78f};
constexpr Color kRowEdge{0.0f, 0.0f, 0.0f, 0.55f};
// On a wide screen the house banner takes the bottom 6 %; the panels there start above it.
constexpr float kWideAboveBanner = 0.08f;

GameObject& panel(Scene& s, const std::string& name, GameObject* parent, UIRect rect, bool active) {
    GameObject& o = s.createObject(name, parent);
    o.addComponent<UIRect>(rect);
    o.setActive(active);
    return o;
}

// Where an object sits on a screen wider than high (a phone turned sideways): the arena keeps
// the whole width, the panels move beside the pawn and take the screen's height, so their
// text keeps its size (UiDrawer draws none below 12 points).
void wide(GameObject& o, float x, float y, float w, float h) { o.getComponent<UIRect>()->wide(x, y, w, h); }

UIText& label(Scene& s, const std::string& name, GameObject& parent, UIRect rect, std::string text, float size,
              TextAlign align = TextAlign::Center) {
    GameObject& o = s.createObject(name, &parent);
    o.addComponent<UIRect>(rect);
    return o.addComponent<UIText>(std::move(text), size, kWhite, align);
}

UIButton& button(Scene& s, const std::string& name, GameObject& parent, UIRect rect, std::string text,
                 std::function<void()> onClick) {
    GameObject& o = s.createObject(name, &parent);
    o.addComponent<UIRect>(rect);
    return o.addComponent<UIButton>(std::move(text), std::move(onClick));
}

PlayerController& buildPawn(Scene& s) {
    GameObject& pawn = s.createObject("Player Pawn");
    pawn.setPosition({0.0f, 0.5f, 0.0f});
    pawn.setLocalScale({0.2f, 1.0f, 0.3f});
    pawn.addComponent<Renderer>(MeshShape::Capsule, kWhite);
    auto& pc = pawn.addComponent<PlayerController>();
    pc.brush = Brush{kWhite, 0.01f, 0.8f};
    // Side brushes sit 0.6 units to each side (local z, across the direction of travel).
    for (int side = 0; side < 2; ++side) {
        GameObject& o = s.createObject(side == 0 ? "Side Brush 1" : "Side Brush 2", &pawn);
        o.setLocalPosition({0.0f, 0.0f, side == 0 ? 2.0f : -2.0f});
        o.setLocalScale({0.75f, 0.15f, 0.5f});
        o.addComponent<Renderer>(MeshShape::Sphere, kWhite);
        auto& brusher = o.addComponent<ChildBrusher>();
        brusher.brush = Brush{kWhite, 0.008f, 0.8f};
        brusher.p = &pc;
        o.setActive(false);
        (side == 0 ? pc.c1 : pc.c2) = &brusher;
    }
    return pc;
}

GameObject& buildBonusTemplate(Scene& s) {
    GameObject& root = s.createObject("Pickup Template");
    auto& bonus = root.addComponent<Bonus>();
    GameObject& model = s.createObject("Model", &root);
    model.setLocalScale({0.45f, 0.45f, 0.45f});
    model.addComponent<Renderer>(MeshShape::Box, kWhite);
    GameObject& text = s.createObject("Label", &root);
    text.setLocalPosition({0.0f, 0.7f, 0.0f});
    bonus.bonusDescriptionText = &text.addComponent<TextMesh>("", kWhite, 0.25f);
    GameObject& s1 = s.createObject("Triple Sphere 1", &model);
    s1.setLocalPosition({0.9f, 0.0f, 0.0f});
    s1.setLocalScale({0.5f, 0.5f, 0.5f});
    s1.addComponent<Renderer>(MeshShape::Sphere, Color{1, 235.0f / 255.0f, 4.0f / 255.0f, 1});
    GameObject& s2 = s.createObject("Triple Sphere 2", &model);
    s2.setLocalPosition({-0.9f, 0.0f, 0.0f});
    s2.setLocalScale({0.5f, 0.5f, 0.5f});
    s2.addComponent<Renderer>(MeshShape::Sphere, Color{1, 235.0f / 255.0f, 4.0f / 255.0f, 1});
    bonus.bonus3dModel = &model;
    bonus.triple_sphere_1 = &s1;
    bonus.triple_sphere_2 = &s2;
    root.setActive(false);
    return root;
}

}  // namespace

HuelandScene buildHuelandScene(Scene& s, const SceneOptions& options) {
    HuelandScene h;

    GameObject& camera = s.createObject("Main Camera");
    camera.setLocalEulerAngles({45.0f, 0.0f, 0.0f});
    camera.addComponent<Camera>(60.0f, 0.3f, 100.0f);
    s.setMainCamera(&camera);

    GameObject& ground = s.createObject("Ground");
    ground.setPosition({0.0f, -0.05f, 0.0f});
    ground.addComponent<Renderer>(MeshShape::Box, kGroundColor);
    ground.addComponent<BoxCollider>(Vec3{2 * kGroundHalf, 0.1f, 2 * kGroundHalf});
    h.ground = &ground.addComponent<PaintCanvas>(options.canvasSize, options.canvasSize,
                                                  Vec2{2 * kGroundHalf, 2 * kGroundHalf}, kGroundColor);

    h.player = &buildPawn(s);
    GameObject& bonusTemplate = buildBonusTemplate(s);

    h.colorMap = &s.createObject("Color Map").addComponent<ColorMap>();
    h.game = &s.createObject("Game Controller").addComponent<GameController>();
    h.game->myPlayerController = h.player;
    h.game->minX = -kBound;
    h.game->maxX = kBound;
    h.game->minZ = -kBound;
    h.game->maxZ = kBound;
    h.game->groundCanvas = h.ground;
    h.bonuses = &s.createObject("Bonus Manager").addComponent<BonusManager>();
    h.bonuses->bonusTemplate = &bonusTemplate;
    h.skins = &s.createObject("Skin Manager").addComponent<SkinManager>();
    h.skins->colorList = paletteColors(options.palette);
    s.createObject("Config Manager").addComponent<ConfigManager>();
    h.ads = &s.createObject("Advertisement Manager").addComponent<AdvertisementManager>();
    h.notifications = &s.createObject("Notification Controller").addComponent<NotificationController>();
    h.push = &s.createObject("Push Manager").addComponent<PushManager>();

    // Screens, for a portrait window: rectangles are shares of the parent, y upward. The
    // pawn stands in the middle of the view, so menus keep to the lower part of the screen
    // and the match overlay to the top edge.
    GameObject& canvas = s.createObject("Canvas");
    canvas.addComponent<UIRect>();

    GameObject& menu = panel(s, "Main Menu", &canvas, {0.0f, 0.0f, 1.0f, 1.0f}, false);
    // Upright, the page's full-screen button takes the top right corner: the band stays clear.
    GameObject& titleBand = panel(s, "Title Band", &menu, {0.17f, 0.855f, 0.66f, 0.095f, kBandColor}, true);
    wide(titleBand, 0.04f, 0.74f, 0.42f, 0.2f);
    UIText& title = label(s, "Title", titleBand, {0.0f, 0.0f, 1.0f, 1.0f}, "Hueland", 54.0f);
    title.color = kTitleColor;
    // Clear of the pawn in the middle, which wears the colour being chosen, even on a 4:3 screen.
    GameObject& card = panel(s, "Menu Card", &menu, {0.06f, 0.03f, 0.88f, 0.39f, kPanelColor}, true);
    wide(card, 0.56f, kWideAboveBanner, 0.42f, 0.97f - kWideAboveBanner);
    GameObject& nameObject = s.createObject("Name Field", &card);
    nameObject.addComponent<UIRect>(0.08f, 0.80f, 0.84f, 0.15f, Color{1, 1, 1, 0.12f});
    h.nameField = &nameObject.addComponent<UIInputField>();
    h.nameField->placeholder = NameManager::DEFAULT_PLAYER_NAME;
    h.names = &s.createObject("Name Manager").addComponent<NameManager>();
    h.names->nameText = h.nameField;
    NameManager* names = h.names;
    h.nameField->onEndEdit = [names] { names->setPlayerName(); };
    SkinManager* skins = h.skins;
    h.previousColourButton = &button(s, "Previous Colour", card, {0.08f, 0.61f, 0.18f, 0.14f}, "<", [skins] { skins->getLeftSkin(); });
    GameObject& swatchObject = s.createObject("Colour Swatch", &card);
    swatchObject.addComponent<UIRect>(0.3f, 0.61f, 0.4f, 0.14f);
    auto& swatch = swatchObject.addComponent<PlayerSwatch>();
    swatch.skins = h.skins;
    swatch.image = &swatchObject.addComponent<UIImage>(kWhite);
    // Sized as the arrow buttons' labels beside it are, in a wide window as in a tall one.
    swatch.caption = &label(s, "Colour Caption", swatchObject, {0.0f, 0.0f, 1.0f, 1.0f}, "Colour", UIButton::kLabelSize);
    swatch.caption->heightShare = UIButton::kLabelHeightShare;
    h.nextColourButton = &button(s, "Next Colour", card, {0.74f, 0.61f, 0.18f, 0.14f}, ">", [skins] { skins->getRightSkin(); });

    // A dark badge, square in the default window, so the number reads on any paint; above the
    // pawn at the middle of the screen, so the player still sees it.
    GameObject& before = panel(s, "Before Start", &canvas, {0.35f, 0.6f, 0.3f, 0.169f, kBandColor}, false);
    wide(before, 0.43f, 0.55f, 0.14f, 0.3f);
    before.getComponent<UIRect>()->letsPressesThrough = true;  // a finger put down early steers
    UIText& countdown = label(s, "Countdown", before, {0, 0, 1, 1}, "3", 100.0f);

    // Leaderboard rows down the top-left corner: the body in the pawn's colour with its
    // percentage, then the leader or danger mark, the warning line beside the danger mark.
    GameObject& inGame = panel(s, "In Game", &canvas, {0.0f, 0.0f, 1.0f, 1.0f}, false);
    constexpr float kWideColumn = 0.42f;  // a wide screen's share for the leaderboard
    wide(inGame, 0.0f, 0.0f, kWideColumn, 1.0f);
    h.leaderBoard = &s.createObject("Leader Board Manager").addComponent<LeaderBoardManager>();
    // Text follows the screen's height and rows its width, so the body is sized for a tall
    // phone upright (390 x 844) and the smallest sideways (12 points at 568 x 320): there a
    // two-digit percentage on the player's row still ends before the "YOU" tag.
    constexpr float kBodyWidth = 0.34f, kMarkX = 0.355f, kMarkWidth = 0.035f;
    constexpr float kWideBodyWidth = 0.40f, kWideMarkX = 0.415f;
    for (int i = 0; i < 7; ++i) {
        const float y = 0.955f - 0.042f * static_cast<float>(i);
        GameObject& rowObject = panel(s, "Row " + std::to_string(i + 1), &inGame, {0.025f, y, 0.95f, 0.036f}, true);
        wide(rowObject, 0.025f, 0.952f - 0.05f * static_cast<float>(i), 0.95f, 0.043f);
        auto& row = rowObject.addComponent<LeaderBoardRowInfo>();
        GameObject& body = s.createObject("Body", &rowObject);
        // A dark edge and a shadow, so a row reads over ground of its own colour.
        auto& bodyRect = body.addComponent<UIRect>(0.0f, 0.0f, kBodyWidth, 1.0f).wide(0.0f, 0.0f, kWideBodyWidth, 1.0f);
        bodyRect.border = kRowEdge;
        bodyRect.borderWidth = 1.5f;
        bodyRect.shadow = true;
        row.playerImage = &body.addComponent<UIImage>(kWhite);
        row.playerText = &label(s, "Percent", body, {0.08f, 0.0f, 0.86f, 1.0f}, "%  0.1", 17.0f, TextAlign::Left);
        // The player's row: a white frame round the body and a tag at its end.
        GameObject& mine = s.createObject("Player Mark", &body);
        auto& mineRect = mine.addComponent<UIRect>(-0.02f, -0.16f, 1.04f, 1.32f);
        mineRect.border = kWhite;
        mineRect.borderWidth = 2.5f;
        GameObject& tag = panel(s, "You Tag", &mine, {0.72f, 0.2f, 0.25f, 0.6f, kBandColor}, true);
        wide(tag, 0.64f, 0.14f, 0.33f, 0.72f);  // room for "YOU" at 12 points on a low screen
        tag.getComponent<UIRect>()->letsPressesThrough = true;
        label(s, "You", tag, {0.0f, 0.0f, 1.0f, 1.0f}, "YOU", 11.0f);
        mine.setActive(false);
        row.playerMark = &mine;
        GameObject& leader = s.createObject("Leader Mark", &rowObject);
        leader.addComponent<UIRect>(kMarkX, 0.15f, kMarkWidth, 0.7f).wide(kWideMarkX, 0.15f, kMarkWidth, 0.7f);
        row.playerLeaderImage = &leader.addComponent<UIImage>(Color{1.0f, 0.84f, 0.0f, 1});
        leader.setActive(false);
        GameObject& danger = s.createObject("Danger Mark", &rowObject);
        danger.addComponent<UIRect>(kMarkX, 0.15f, kMarkWidth, 0.7f).wide(kWideMarkX, 0.15f, kMarkWidth, 0.7f);
        row.eliminationImage = &danger.addComponent<UIImage>(Color{0.9f, 0.1f, 0.1f, 1});
        // Beside the mark, out to the screen's edge just past the row's end (shares of the
        // mark's own rectangle). On a wide screen the row is the left column's, and the strip
        // reaches on past it over the arena, above the pawn, to 0.7 of the screen's width: the
        // player's own line, with a 24-letter name, still reads at a sideways phone's 12 points.
        const float gap = 0.02f / kMarkWidth;
        auto upTo = [](float markX, float end) { return (end - markX - kMarkWidth - 0.02f) / kMarkWidth; };
        GameObject& strip =
            panel(s, "Warning Strip", &danger, {1.0f + gap, -0.2f, upTo(kMarkX, 1.02f), 1.4f, kWarningBandColor}, true);
        wide(strip, 1.0f + gap, -0.2f, upTo(kWideMarkX, 1.72f), 1.4f);
        // On screen most of a match, sideways over the arena: a drag begun on it steers.
        strip.getComponent<UIRect>()->letsPressesThrough = true;
        UIText& warning = label(s, "Warning", strip, {0.03f, 0.0f, 0.94f, 1.0f}, "", 16.0f, TextAlign::Left);
        warning.color = kWarningColor;
        warning.shrinkToFit = true;  // the name and the seconds, whole
        warning.twoLines = true;     // upright, a long name takes the line past reading
        row.playerEliminationText = &warning;
        danger.setActive(false);
        h.leaderBoard->leaderBoardRowInfoList.push_back(&row);
    }

    // The first match's hint, low on the screen where the thumb goes. Its band stays below
    // the panel alpha, so a press on it still steers.
    GameObject& hintBand =
        panel(s, "Steer Hint", &inGame, {0.2f, 0.16f, 0.6f, 0.05f, Color{0.08f, 0.09f, 0.14f, 0.25f}}, true);
    // There its parent is the leaderboard's column; the hint stays under the pawn, in the
    // middle of the whole screen.
    wide(hintBand, (0.5f - 0.15f) / kWideColumn, 0.16f, 0.3f / kWideColumn, 0.05f);
    UIText& hintText = label(s, "Steer Hint Text", hintBand, {0.0f, 0.0f, 1.0f, 1.0f}, "Drag to steer", 22.0f);
    auto& steerHint = s.createObject("Steer Hint Control").addComponent<SteerHint>();
    steerHint.hint = &hintText;
    steerHint.band = &hintBand.getComponent<UIRect>()->background;

    // Results: rank, the whole name, the score to the right, one strip per rank.
    GameObject& results = panel(s, "Results", &canvas, {0.05f, 0.07f, 0.9f, 0.86f, kPanelColor}, false);
    wide(results, 0.22f, kWideAboveBanner, 0.56f, 0.97f - kWideAboveBanner);
    label(s, "Results Title", results, {0.0f, 0.87f, 1.0f, 0.1f}, "Results", 40.0f);
    h.ui = &s.createObject("UI Controller").addComponent<UIController>();
    UIController& ui = *h.ui;
    UIText** names7[] = {&ui.timeoutPanel_1_name, &ui.timeoutPanel_2_name, &ui.timeoutPanel_3_name,
                         &ui.timeoutPanel_4_name, &ui.timeoutPanel_5_name, &ui.timeoutPanel_6_name,
                         &ui.timeoutPanel_7_name};
    UIText** scores7[] = {&ui.timeoutPanel_1_score, &ui.timeoutPanel_2_score, &ui.timeoutPanel_3_score,
                          &ui.timeoutPanel_4_score, &ui.timeoutPanel_5_score, &ui.timeoutPanel_6_score,
                          &ui.timeoutPanel_7_score};
    for (int r = 0; r < 7; ++r) {
        const float y = 0.755f - 0.092f * static_cast<float>(r);
        const std::string n = std::to_string(r + 1);
        const Color strip{1, 1, 1, r % 2 == 0 ? 0.07f : 0.03f};
        GameObject& row = panel(s, "Rank Row " + n, &results, {0.04f, y, 0.92f, 0.08f, strip}, true);
        label(s, "Rank " + n, row, {0.03f, 0.0f, 0.1f, 1.0f}, n + ".", 24.0f, TextAlign::Left);
        *names7[r] = &label(s, "Name " + n, row, {0.14f, 0.0f, 0.56f, 1.0f}, "", 24.0f, TextAlign::Left);
        (*names7[r])->shrinkToFit = true;  // names are shown whole
        *scores7[r] = &label(s, "Score " + n, row, {0.71f, 0.0f, 0.26f, 1.0f}, "", 24.0f, TextAlign::Right);
        // The player's row: a gold frame and a pointer in the margin to its left.
        GameObject& mine = s.createObject("Player Mark " + n, &row);
        auto& mineRect = mine.addComponent<UIRect>(0.0f, 0.0f, 1.0f, 1.0f);
        mineRect.border = kTitleColor;
        mineRect.borderWidth = 2.5f;
        UIText& pointer = label(s, "Pointer " + n, mine, {-0.045f, 0.0f, 0.04f, 1.0f}, "\u25B6", 18.0f);
        pointer.color = kTitleColor;
        mine.setActive(false);
        ui.timeoutPanelPlayerMarks.push_back(&mine);
    }

    GameObject& offer = panel(s, "Second Chance", &canvas, {0.07f, 0.3f, 0.86f, 0.36f, kPanelColor}, false);
    wide(offer, 0.25f, 0.1f, 0.5f, 0.8f);
    label(s, "Offer Title", offer, {0.0f, 0.76f, 1.0f, 0.18f}, "Second chance?", 34.0f);
    GameObject& bar = s.createObject("Offer Bar", &offer);
    bar.addComponent<UIRect>(0.1f, 0.6f, 0.8f, 0.07f, Color{1, 1, 1, 0.15f});
    ui.progressSecondChance = &bar.addComponent<UIImage>(Color{0.3f, 0.85f, 0.4f, 1});
    GameObject& seconds = s.createObject("Offer Seconds", &offer);
    seconds.addComponent<UIRect>(0.35f, 0.34f, 0.3f, 0.22f);
    ui.timerText = &seconds.addComponent<TextMesh>("5", kWhite, 0.4f);

    // The pause screen, over every other panel: the front end shows it when the page is hidden
    // or the window loses the player, and Resume (its onClick set by the front end) goes on.
    GameObject& paused = panel(s, "Pause", &canvas, {0.0f, 0.0f, 1.0f, 1.0f, Color{0.05f, 0.06f, 0.10f, 0.72f}}, false);
    // A card under its words, over the countdown's badge, which the dimming alone let through.
    GameObject& pauseCard = panel(s, "Pause Card", &paused, {0.06f, 0.32f, 0.88f, 0.48f, kPauseCardColor}, true);
    wide(pauseCard, 0.28f, 0.2f, 0.44f, 0.7f);
    label(s, "Pause Title", paused, {0.0f, 0.6f, 1.0f, 0.1f}, "Paused", 54.0f);
    label(s, "Pause Line", paused, {0.05f, 0.52f, 0.9f, 0.06f}, "The match waits for you.", 24.0f);
    h.resumeButton = &button(s, "Resume", paused, {0.2f, 0.36f, 0.6f, 0.08f}, "Resume", {});
    wide(h.resumeButton->gameObject(), 0.35f, 0.26f, 0.3f, 0.16f);
    h.resumeButton->color = kGoColor;
    h.resumeButton->isMain = true;
    h.pausePanel = &paused;

    ui.mainMenuPanel = &menu;
    ui.beforeStartPanel = &before;
    ui.inGamePanel = &inGame;
    ui.timeoutPanel = &results;
    ui.beforeStartRemainingTimeText = &countdown;
    ui.secondPanel = &offer;
    UIController* uiPtr = &ui;
    h.startButton = &button(s, "Start", card, {0.2f, 0.2f, 0.6f, 0.18f}, "Start", [names, uiPtr] {
        names->setPlayerName();  // a name typed but not confirmed still counts for this match
        uiPtr->startClicked();
    });
    h.startButton->color = kGoColor;
    h.startButton->isMain = true;
    h.policyButton = &button(s, "Privacy Policy", card, {0.28f, 0.04f, 0.44f, 0.1f}, "Privacy Policy",
                             [uiPtr] { uiPtr->showPolicy(); });
    h.policyButton->color = kQuietColor;
    // Sound and colours: two toggles between the colour choice and Start.
    h.preferences = &s.createObject("Preferences").addComponent<Preferences>();
    Preferences* prefs = h.preferences;
    // The palette's longer words get the wider chip: "Palette: colour-blind" keeps 12 points
    // on a 320-point phone upright, and sideways, where the card is narrower.
    h.soundButton = &button(s, "Sound Toggle", card, {0.08f, 0.44f, 0.32f, 0.12f}, Preferences::soundLabel(false),
                            [prefs] { prefs->toggleSound(); });
    h.soundButton->color = kChipColor;
    wide(h.soundButton->gameObject(), 0.06f, 0.44f, 0.31f, 0.12f);
    h.paletteButton = &button(s, "Palette Toggle", card, {0.44f, 0.44f, 0.48f, 0.12f}, paletteLabel(PaletteKind::Default),
                              [prefs] { prefs->togglePalette(); });
    h.paletteButton->color = kChipColor;
    wide(h.paletteButton->gameObject(), 0.385f, 0.44f, 0.555f, 0.12f);
    prefs->soundButton = h.soundButton;
    prefs->paletteButton = h.paletteButton;
    h.continueButton =
        &button(s, "Continue", results, {0.25f, 0.03f, 0.5f, 0.08f}, "Continue", [uiPtr] { uiPtr->continueClicked(); });
    h.continueButton->color = kGoColor;
    h.continueButton->isMain = true;
    wide(h.continueButton->gameObject(), 0.3f, 0.015f, 0.4f, 0.1f);
    // The main button's longer words get the wider half, so they read as large as the way out.
    h.watchButton = &button(s, "Watch", offer, {0.05f, 0.07f, 0.48f, 0.2f}, "Watch an ad", [uiPtr] { uiPtr->SecondClicked(); });
    h.watchButton->color = kGoColor;
    h.watchButton->isMain = true;
    h.declineButton =
        &button(s, "Decline", offer, {0.57f, 0.07f, 0.38f, 0.2f}, "No thanks", [uiPtr] { uiPtr->ContinueClicked(); });
    h.declineButton->isCancel = true;  // Escape: a keyboard player's way past an offer halted by a closed ad
    return h;
}

}  // namespace hl
