// The UI drawn for real into a GL framebuffer, on SDL's offscreen driver so no display is
// needed (skipped where no GL context can be made): text appears where the widgets are, a
// steady screen rasterises nothing, and typing rasterises only the label that changed.
#include "desktop/UiLayer.h"

#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <array>
#include <vector>

#include "desktop/SdlInput.h"
#include "frontend/InputRouter.h"
#include "frontend/UiInput.h"
#include "frontend/UiLayout.h"
#include "platform/GameObject.h"
#include "platform/UIButton.h"
#include "platform/UIInputField.h"
#include "platform/UIRect.h"
#include "screens/UIController.h"
#include "support/MatchFixture.h"
#include "support/OffscreenGl.h"

namespace hl {
namespace {

constexpr int kW = 270, kH = 480;

class UiLayerTest : public OffscreenGlTest {
protected:
    UiLayerTest() : OffscreenGlTest("ui", kW, kH) {}
    void SetUp() override {
        OffscreenGlTest::SetUp();
        if (IsSkipped()) return;
        HL_GL_LEAKS_IGNORED;
        std::string error;
        ui_ = UiLayer::create("", error);
        ASSERT_NE(ui_, nullptr) << error;
        view_.windowWidth = view_.drawableWidth = kW;
        view_.windowHeight = view_.drawableHeight = kH;
        router_.setView(view_);
    }
    void TearDown() override {
        HL_GL_LEAKS_IGNORED;
        ui_.reset();
        OffscreenGlTest::TearDown();
    }
    void frame() {
        HL_GL_LEAKS_IGNORED;
        glViewport(0, 0, kW, kH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        layout_.build(f_.scene, kW, kH);
        input_.validate(layout_, view_);
        ui_->draw(layout_, view_, input_, editor_.focusTicks());
        glFinish();
    }
    // Draws the screen shown as a w x h view (only the drawn sizes are read, so views larger
    // than the framebuffer will do), enough times for every label to be made.
    void drawAt(int w, int h) {
        view_.windowWidth = view_.drawableWidth = w;
        view_.windowHeight = view_.drawableHeight = h;
        for (int i = 0; i < 10; ++i) {
            HL_GL_LEAKS_IGNORED;
            layout_.build(f_.scene, static_cast<float>(w), static_cast<float>(h));
            ui_->draw(layout_, view_, input_, editor_.focusTicks());
        }
    }
    // Frames until one makes no label: a slow machine (or a sanitizer) spreads a screen's
    // first labels over a few frames.
    void settle() {
        frame();
        for (int i = 0; i < 20; ++i) {
            const std::size_t before = ui_->rasterCount();
            frame();
            if (ui_->rasterCount() == before) return;
        }
    }
    // Pixels brighter than mid-grey in a band of rows given as shares of the height, y up.
    int brightPixels(float y0, float y1) {
        const int r0 = static_cast<int>(y0 * kH), r1 = static_cast<int>(y1 * kH);
        std::vector<std::array<unsigned char, 4>> px(static_cast<std::size_t>(kW * (r1 - r0)));
        glReadPixels(0, r0, kW, r1 - r0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        int n = 0;
        for (const auto& p : px) n += p[0] > 200 && p[1] > 200 && p[2] > 200;
        return n;
    }

    MatchFixture f_;
    std::unique_ptr<UiLayer> ui_;
    ViewInfo view_;
    UiLayout layout_;
    SdlTextEditor editor_;
    UiInput input_{f_.scene, layout_, &editor_};
    PointerState pointer_;
    InputRouter router_{input_, pointer_};
    SdlInput sdl_{router_};
};

TEST_F(UiLayerTest, MenuTextIsDrawnAndASteadyScreenRasterisesNothing) {
    settle();
    // The start button's label ("Start", white) on the card's middle band, and nothing white
    // in the empty middle of the view.
    EXPECT_GT(brightPixels(0.12f, 0.2f), 20);
    EXPECT_EQ(brightPixels(0.45f, 0.55f), 0);
    const std::size_t made = ui_->rasterCount();
    EXPECT_GT(made, 0u);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(ui_->rasterCount(), made) << "labels are cached between frames";
}

TEST_F(UiLayerTest, TypingRasterisesOnlyTheChangedLabel) {
    frame();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = kW / 2;
    e.button.y = static_cast<Sint32>(kH * (1.0f - (0.03f + 0.39f * 0.86f)));  // the name field
    EXPECT_TRUE(sdl_.handleEvent(e));
    e.type = SDL_MOUSEBUTTONUP;
    sdl_.handleEvent(e);
    ASSERT_TRUE(input_.isEditing());
    settle();
    const std::size_t before = ui_->rasterCount();
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    t.text.text[0] = 'W';
    EXPECT_TRUE(sdl_.handleEvent(t));
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(ui_->rasterCount(), before + 1);
    EXPECT_EQ(f_.h.nameField->text, "W");
}

// Before, a name too long for the field showed its end, its first letters cut mid-glyph,
// after the edit as while typing.
TEST_F(UiLayerTest, ANameTooLongForTheFieldShowsWholeOnceTyped) {
    f_.h.nameField->text = "ABCDEFGHIJKLMNOPQRSTUVWX";
    settle();
    const DrawnText* name = nullptr;
    for (const DrawnText& d : ui_->drawer().drawnTexts())
        if (d.object == &f_.h.nameField->gameObject()) name = &d;
    ASSERT_NE(name, nullptr) << "the field's text is drawn";
    EXPECT_FALSE(name->shortened);
    EXPECT_GE(name->x, name->room.x);
    EXPECT_NEAR(name->width, name->labelWidth, 0.5f) << "drawn whole, not cut";
}

TEST_F(UiLayerTest, TheColourCaptionIsTheSizeOfTheArrowButtonsLabelsInEveryShape) {
    const struct {
        int w, h;
    } shapes[] = {{540, 960}, {390, 844}, {1200, 700}, {844, 390}, {1920, 1080}};
    for (const auto& shape : shapes) {
        drawAt(shape.w, shape.h);
        int caption = 0, arrow = 0;
        for (const DrawnText& d : ui_->drawer().drawnTexts()) {
            if (d.object == &f_.h.previousColourButton->gameObject()) arrow = d.pixelSize;
            if (d.text == "Colour") caption = d.pixelSize;
        }
        EXPECT_GT(arrow, 0) << shape.w << " x " << shape.h;
        EXPECT_EQ(caption, arrow) << shape.w << " x " << shape.h;
    }
}

// Before, upright on the smallest phones, "Palette: colour-blind" shrank to 10 px in a chip
// sized for "Palette: standard", and sideways "Sound: off" to 11 px, below the 12 points
// every other label keeps.
TEST_F(UiLayerTest, NoMenuTextIsSmallerThanTwelvePointsOnASmallPhoneWhateverTheToggles) {
    const struct {
        int w, h;
    } shapes[] = {{320, 568}, {360, 640}, {568, 320}, {640, 360}};
    for (int toggles = 0; toggles < 4; ++toggles) {
        // Each pass flips one toggle: both on, palette, both, sound.
        if (toggles % 2) f_.h.paletteButton->click();
        if (toggles == 2) f_.h.soundButton->click();
        for (const auto& shape : shapes) {
            drawAt(shape.w, shape.h);
            for (const DrawnText& d : ui_->drawer().drawnTexts())
                EXPECT_GE(d.pixelSize, 12) << "\"" << d.text << "\" at " << shape.w << " x " << shape.h;
        }
    }
}

// The offer's main button reads at least as large as the way out beside it. Before, on phone
// shapes "Watch an ad" shrank to 19 px beside a 24 px "No thanks" in a button of equal width.
TEST_F(UiLayerTest, TheOffersWatchButtonReadsAsLargeAsNoThanksInEveryShape) {
    f_.h.ui->mainMenuPanel->setActive(false);
    f_.h.ui->secondPanel->setActive(true);
    const struct {
        int w, h;
    } shapes[] = {{390, 844}, {360, 640}, {320, 568}, {540, 960}, {400, 1060}, {844, 390}, {1920, 1080}};
    for (const auto& shape : shapes) {
        drawAt(shape.w, shape.h);
        int watch = 0, decline = 0;
        for (const DrawnText& d : ui_->drawer().drawnTexts()) {
            if (d.object == &f_.h.watchButton->gameObject()) watch = d.pixelSize;
            if (d.object == &f_.h.declineButton->gameObject()) decline = d.pixelSize;
        }
        EXPECT_GT(decline, 0) << shape.w << " x " << shape.h;
        EXPECT_GE(watch, decline) << shape.w << " x " << shape.h;
    }
}

// A button taller than wide keeps room for its label. Before, its side padding followed its
// height, and in a 300 x 2800 window the ad's "Close" was drawn as "…".
TEST_F(UiLayerTest, ATallNarrowButtonStillShowsItsLabel) {
    f_.h.ui->mainMenuPanel->setActive(false);
    GameObject& tall = f_.scene.createObject("Tall Close");
    tall.addComponent<UIRect>(0.38f, 0.45f, 0.24f, 0.07f);  // 72 x 196 in 300 x 2800
    tall.addComponent<UIButton>("Close", std::function<void()>{});
    drawAt(300, 2800);
    const DrawnText* close = nullptr;
    for (const DrawnText& d : ui_->drawer().drawnTexts())
        if (d.object == &tall) close = &d;
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->shortened);
    EXPECT_GE(close->pixelSize, 12);
}

}  // namespace
}  // namespace hl
