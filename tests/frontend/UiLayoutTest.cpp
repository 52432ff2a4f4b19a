// The screens as laid out in a real window: at every size, each visible widget lies inside
// the window, the controls of a screen never overlap, and the main menu leaves the pawn in the
// middle of the view in sight.
#include "frontend/UiLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/HouseAdPlayer.h"
#include "platform/GameObject.h"
#include "platform/TextMesh.h"
#include "platform/UIButton.h"
#include "platform/UIImage.h"
#include "platform/UIRect.h"
#include "platform/UIText.h"
#include "screens/LeaderBoardManager.h"
#include "screens/LeaderBoardRowInfo.h"
#include "screens/UIController.h"
#include "support/MatchFixture.h"

namespace hl {
namespace {

std::string describe(const UiNode& n) {
    return n.object->name() + " [" + std::to_string(n.box.x) + ", " + std::to_string(n.box.y) + ", " +
           std::to_string(n.box.w) + " x " + std::to_string(n.box.h) + "]";
}

bool overlap(const UiBox& a, const UiBox& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Whether anything of the node shows: a text, a picture, a control or its own background.
bool drawn(const UiNode& n) { return n.text || n.image || n.button || n.field || (n.rect && n.rect->background.a > 0); }

// Every node that shows and overlaps `box`, for a failure message; empty when none does.
std::string drawnOver(const UiLayout& layout, const UiBox& box) {
    std::string found;
    for (const UiNode& n : layout.nodes())
        if (drawn(n) && overlap(n.box, box)) found.append(" ").append(describe(n));
    return found;
}

// Shows exactly one screen, with every leaderboard mark on so the warning lines are laid out.
void show(MatchFixture& f, GameObject* panel) {
    UIController& ui = *f.h.ui;
    for (GameObject* p : {ui.mainMenuPanel, ui.beforeStartPanel, ui.inGamePanel, ui.timeoutPanel, ui.secondPanel})
        p->setActive(p == panel);
    for (LeaderBoardRowInfo* row : f.h.leaderBoard->leaderBoardRowInfoList) {
        row->playerLeaderImage->gameObject().setActive(true);
        row->eliminationImage->gameObject().setActive(true);
    }
}

// The house banner along the bottom edge, which stays once shown, counts as a control here:
// nothing may sit under it.
TEST(UiLayoutTest, EveryScreenFitsTheWindowWithoutOverlappingControls) {
    const struct {
        float w, h;
    } sizes[] = {{540, 960}, {1080, 1920}, {720, 1280}, {480, 1040}, {844, 390}, {1688, 780}, {640, 360}, {1920, 1080}};
    MatchFixture f;
    HouseAdPlayer ads;
    ads.attach(f.scene);
    ads.showBanner("Hueland: paint the arena, be the last one standing");
    UIController& ui = *f.h.ui;
    for (GameObject* panel : {ui.mainMenuPanel, ui.beforeStartPanel, ui.inGamePanel, ui.timeoutPanel, ui.secondPanel}) {
        show(f, panel);
        for (const auto& size : sizes) {
            UiLayout layout;
            layout.build(f.scene, size.w, size.h);
            const std::string where = panel->name() + " at " + std::to_string(int(size.w)) + "x" + std::to_string(int(size.h));
            std::vector<const UiNode*> controls;
            for (const UiNode& n : layout.nodes()) {
                const float slack = 0.5f;
                EXPECT_TRUE(n.box.x >= -slack && n.box.y >= -slack && n.box.x + n.box.w <= size.w + slack &&
                            n.box.y + n.box.h <= size.h + slack)
                    << where << ": " << describe(n) << " leaves the window";
                if (n.button || n.field || n.object == ads.bannerStrip()) controls.push_back(&n);
            }
            for (std::size_t i = 0; i < controls.size(); ++i)
                for (std::size_t j = i + 1; j < controls.size(); ++j)
                    EXPECT_FALSE(overlap(controls[i]->box, controls[j]->box))
                        << where << ": " << describe(*controls[i]) << " overlaps " << describe(*controls[j]);
        }
    }
}

TEST(UiLayoutTest, MenuControlsStayInTheLowerPartOfThePortraitWindow) {
    MatchFixture f;
    UiLayout layout;
    layout.build(f.scene, 540, 960);
    int controls = 0;
    for (const UiNode& n : layout.nodes()) {
        if (!n.button && !n.field) continue;
        ++controls;
        EXPECT_LE(n.box.y + n.box.h, 960 * 0.45f) << describe(n);
    }
    EXPECT_GT(controls, 0);
    EXPECT_EQ(layout.hit(270, 480), nullptr) << "the middle of the view belongs to the pawn";
}

// A phone turned sideways is under 400 points high: every control and line of text there must
// still be tall enough for 12-point text (a button's label is 0.4 of its height, a line of
// text at most 0.92), and the middle of the view stays the pawn's.
TEST(UiLayoutTest, OnAWideScreenTheControlsAndTextStayTallEnoughToRead) {
    const struct {
        float w, h;
    } sizes[] = {{844, 390}, {640, 360}};
    MatchFixture f;
    UIController& ui = *f.h.ui;
    for (GameObject* panel : {ui.mainMenuPanel, ui.beforeStartPanel, ui.inGamePanel, ui.timeoutPanel, ui.secondPanel}) {
        show(f, panel);
        for (const auto& size : sizes) {
            UiLayout layout;
            layout.build(f.scene, size.w, size.h);
            const std::string where = panel->name() + " at " + std::to_string(int(size.w)) + "x" + std::to_string(int(size.h));
            for (const UiNode& n : layout.nodes()) {
                if (n.button) {
                    EXPECT_GE(n.box.h * 0.4f, 12.0f) << where << ": " << describe(n);
                }
                if (n.text && !n.text->text.empty()) {
                    EXPECT_GE(n.box.h * 0.92f, 12.0f) << where << ": " << describe(n);
                }
            }
            if (panel == ui.mainMenuPanel) {
                EXPECT_EQ(layout.hit(size.w * 0.5f, size.h * 0.5f), nullptr) << where << ": the middle belongs to the pawn";
            }
        }
    }
}

// Where the thumb goes, under the pawn, which the camera keeps in the middle of the view.
TEST(UiLayoutTest, TheSteeringHintIsCentredUnderThePawnInEveryShape) {
    MatchFixture f;
    show(f, f.h.ui->inGamePanel);
    for (const auto& size : {UiBox{0, 0, 540, 960}, UiBox{0, 0, 1200, 700}, UiBox{0, 0, 640, 360}}) {
        UiLayout layout;
        layout.build(f.scene, size.w, size.h);
        const UiNode* hint = nullptr;
        for (const UiNode& n : layout.nodes())
            if (n.object->name() == "Steer Hint") hint = &n;
        ASSERT_NE(hint, nullptr);
        const std::string where = std::to_string(int(size.w)) + "x" + std::to_string(int(size.h)) + ": " + describe(*hint);
        EXPECT_NEAR(hint->box.x + hint->box.w * 0.5f, size.w * 0.5f, 1.0f) << where;
        EXPECT_LT(hint->box.y + hint->box.h, size.h * 0.5f) << where << ": not low on the screen";
    }
}

// The menu's pawn wears the colour being chosen, so nothing drawn may cover it. The camera keeps
// it in the middle of the view; the pawn, its ring and the pointer reach up to 0.075 of the
// view's height from there (measured on screenshots). A tablet turned sideways leaves the least room.
TEST(UiLayoutTest, TheMenuLeavesThePawnInSightInEveryShape) {
    MatchFixture f;
    show(f, f.h.ui->mainMenuPanel);
    for (const auto& size : {UiBox{0, 0, 540, 960}, UiBox{0, 0, 1024, 768}, UiBox{0, 0, 1200, 700},
                             UiBox{0, 0, 1920, 1080}, UiBox{0, 0, 844, 390}, UiBox{0, 0, 640, 360}}) {
        UiLayout layout;
        layout.build(f.scene, size.w, size.h);
        const float reach = 0.075f * size.h;
        const UiBox pawn{size.w * 0.5f - reach, size.h * 0.5f - reach, 2 * reach, 2 * reach};
        EXPECT_EQ(drawnOver(layout, pawn), "") << size.w << "x" << size.h << ": over the pawn";
    }
}

// The page lays its 44-point full-screen button over the menu (web/index.html): 8 points in from
// the top right corner upright, sideways centred at 0.51 of the width, between the title and
// the card. Nothing the menu draws may lie under it, down to a 320-point-wide phone.
TEST(UiLayoutTest, TheMenuLeavesRoomForThePagesFullScreenButton) {
    MatchFixture f;
    show(f, f.h.ui->mainMenuPanel);
    for (const auto& size : {UiBox{0, 0, 320, 568}, UiBox{0, 0, 360, 640}, UiBox{0, 0, 390, 844}, UiBox{0, 0, 568, 320},
                             UiBox{0, 0, 640, 360}, UiBox{0, 0, 844, 390}, UiBox{0, 0, 1024, 768}}) {
        UiLayout layout;
        layout.build(f.scene, size.w, size.h);
        // Boxes count from the bottom left; the page's from the top left.
        const float left = size.w > size.h ? size.w * 0.51f - 22 : size.w - 52;
        const UiBox button{left, size.h - 52, 44, 44};
        EXPECT_EQ(drawnOver(layout, button), "") << size.w << "x" << size.h << ": under the button";
    }
}

// Paused during the countdown: before, "Paused" was written across the countdown's badge,
// which showed through the dimming. The pause screen's card now hides it in every shape.
TEST(UiLayoutTest, ThePauseScreenHidesTheCountdownBehindIt) {
    MatchFixture f;
    show(f, f.h.ui->beforeStartPanel);
    f.h.pausePanel->setActive(true);
    for (const auto& size : {UiBox{0, 0, 540, 960}, UiBox{0, 0, 320, 568}, UiBox{0, 0, 390, 844}, UiBox{0, 0, 400, 1060},
                             UiBox{0, 0, 844, 390}, UiBox{0, 0, 640, 360}, UiBox{0, 0, 1200, 700}, UiBox{0, 0, 1024, 768}}) {
        UiLayout layout;
        layout.build(f.scene, size.w, size.h);
        const UiNode* badge = layout.find(f.h.ui->beforeStartPanel);
        const UiNode* card = layout.find(f.scene.find("Pause Card"));
        ASSERT_TRUE(badge && card) << size.w << "x" << size.h;
        const UiBox &b = badge->box, &c = card->box;
        EXPECT_TRUE(c.x <= b.x && c.y <= b.y && b.x + b.w <= c.x + c.w && b.y + b.h <= c.y + c.h)
            << size.w << "x" << size.h << ": the badge " << describe(*badge) << " is not under " << describe(*card);
        EXPECT_GE(card->rect->background.a, 0.95f) << "the badge does not show through";
        for (const char* inside : {"Pause Title", "Pause Line", "Resume"}) {
            const UiNode* n = layout.find(f.scene.find(inside));
            ASSERT_NE(n, nullptr) << inside;
            // The words are centred in rows as wide as the screen; their middle is on the card.
            const float mx = n->box.x + n->box.w * 0.5f, my = n->box.y + n->box.h * 0.5f;
            EXPECT_TRUE(c.contains(mx, my)) << size.w << "x" << size.h << ": " << describe(*n) << " off the card";
        }
    }
}

TEST(UiLayoutTest, HiddenPanelsAndTheirChildrenAreLeftOut) {
    MatchFixture f;
    UiLayout layout;
    layout.build(f.scene, 540, 960);
    EXPECT_NE(layout.find(&f.h.startButton->gameObject()), nullptr);
    EXPECT_EQ(layout.find(&f.h.continueButton->gameObject()), nullptr) << "results are hidden at start";
    f.h.ui->mainMenuPanel->setActive(false);
    layout.build(f.scene, 540, 960);
    EXPECT_EQ(layout.find(&f.h.startButton->gameObject()), nullptr);
    EXPECT_EQ(layout.hit(270, 100), nullptr) << "a hidden menu takes no presses";
}

TEST(UiLayoutTest, PickupLabelsStandInTheWorldAndTheOfferSecondsOnItsPanel) {
    MatchFixture f;
    UiLayout layout;
    f.h.ui->ShowSecondChancePanel();
    layout.build(f.scene, 540, 960);
    int pickupLabels = 0;
    for (const WorldLabel& w : layout.worldLabels()) {
        EXPECT_NE(w.textMesh, f.h.ui->timerText);
        pickupLabels += !w.textMesh->text.empty();
    }
    EXPECT_GT(pickupLabels, 0) << "the pickups' labels are drawn in the world";
    const UiNode* seconds = layout.find(&f.h.ui->timerText->gameObject());
    ASSERT_NE(seconds, nullptr);
    EXPECT_EQ(seconds->textMesh, f.h.ui->timerText);
}

}  // namespace
}  // namespace hl
