// Which world labels the panels hide: a pickup's label under the results, the offer or the
// menu card is not drawn (it would read as if it were written on the panel), one over the open
// ground is.
#include "render/UiDrawer.h"

#include <gtest/gtest.h>

#include "platform/GameObject.h"
#include "screens/UIController.h"
#include "support/MatchFixture.h"

namespace hl {
namespace {

TEST(UiDrawerTest, PanelsHideTheWorldLabelsBehindThem) {
    MatchFixture f;
    UiLayout layout;
    constexpr float kW = 540, kH = 960;
    struct Case {
        const char* screen;
        GameObject* panel;
        float x, y;  // a label's centre, shares of the window, y up
        bool hidden;
    };
    const Case cases[] = {
        {"menu", f.h.ui->mainMenuPanel, 0.5f, 0.25f, true},    // on the card
        {"menu", f.h.ui->mainMenuPanel, 0.5f, 0.6f, false},    // over the spinning pawn
        {"menu", f.h.ui->mainMenuPanel, 0.5f, 0.9f, true},     // on the title band
        {"menu", f.h.ui->mainMenuPanel, 0.5f, 0.8f, false},    // below the title
        {"results", f.h.ui->timeoutPanel, 0.5f, 0.5f, true},
        {"results", f.h.ui->timeoutPanel, 0.5f, 0.97f, false},
        {"offer", f.h.ui->secondPanel, 0.5f, 0.45f, true},
        {"offer", f.h.ui->secondPanel, 0.5f, 0.8f, false},
        {"match", f.h.ui->inGamePanel, 0.6f, 0.5f, false},     // the in-match panel is see-through
    };
    for (GameObject* p : {f.h.ui->mainMenuPanel, f.h.ui->timeoutPanel, f.h.ui->secondPanel, f.h.ui->inGamePanel})
        p->setActive(false);
    for (const Case& c : cases) {
        c.panel->setActive(true);
        layout.build(f.scene, kW, kH);
        const float w = 60, h = 20;
        EXPECT_EQ(UiDrawer::underPanel(layout, c.x * kW - w / 2, c.y * kH - h / 2, w, h), c.hidden)
            << c.screen << " at (" << c.x << ", " << c.y << ")";
        c.panel->setActive(false);
    }
}

}  // namespace
}  // namespace hl
