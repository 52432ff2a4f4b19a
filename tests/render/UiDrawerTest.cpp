// Which world labels the panels hide: a pickup's label under the results, the offer or the
// menu card is not drawn (it would read as if it were written on the panel), one over the open
// ground is; and where a typed field's text goes.
#include "render/UiDrawer.h"

#include <gtest/gtest.h>

#include <limits>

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

// A typed name longer than its field first shows its end, where typing happens; from then on
// the view moves only as far as keeps the caret in sight. Before, it always showed the end, so
// after Home the caret was drawn beside letters several places on and Delete took a letter
// nobody saw; and a view pinned to the caret hid the letters typed after Home.
TEST(UiDrawerTest, ATypedFieldKeepsItsCaretInView) {
    // A field 200 px wide at x = 100 whose text may use 120..280, so 122..278 within its margins.
    const float boxX = 100, boxW = 200, clip0 = 120, clip1 = 280;
    const float none = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        float total, caret, previous;
        float x;  // where the text starts
    } cases[] = {
        {"fits: centred, caret anywhere", 100, 0, none, 150},
        {"longer, first frame: the end in view", 400, 400, none, -122},
        {"longer, caret inside the view: the view stays", 400, 300, -122, -122},
        {"Home: the start comes into view", 400, 0, -122, 122},
        {"typing after Home: the view stays at the start", 430, 30, 122, 122},
        {"the caret walks past the right edge: the view follows it", 430, 170, 122, 108},
        {"the text got shorter: no room left past its end", 300, 300, -122, -22},
    };
    for (const auto& c : cases) {
        const float x = UiDrawer::fieldTextX(boxX, boxW, clip0, clip1, c.total, c.caret, c.previous);
        EXPECT_FLOAT_EQ(x, c.x) << c.what;
        EXPECT_GE(x + c.caret, clip0) << c.what << ": the caret is in view";
        EXPECT_LE(x + c.caret, clip1) << c.what << ": the caret is in view";
    }
}

}  // namespace
}  // namespace hl
