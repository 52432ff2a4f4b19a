// The window's pointer as SDL events reach it through SdlInput and the shared routing, on a
// scene with no widgets, so every press steers.
#include "desktop/SdlInput.h"

#include <gtest/gtest.h>

#include "support/BareRouting.h"

namespace hl {
namespace {

constexpr int kW = BareRouting::kWidth, kH = BareRouting::kHeight;

SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event finger(Uint32 type, float x, float y, SDL_FingerID id = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    return e;
}

class SdlInputTest : public ::testing::Test {
protected:
    Pointer sample() { return core.pointer.sample(); }
    void releaseAll() { core.router.releaseAll(); }

    BareRouting core;
    SdlInput input{core.router};
};

// The pawn steers by the drag's direction in y-up pixels: a drag up the window must read as
// +y, whatever the source.
TEST_F(SdlInputTest, MouseDragIsInWindowPixelsWithYUpward) {
    input.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 900));
    Pointer p = sample();
    EXPECT_TRUE(p.pressed);
    EXPECT_TRUE(p.held);
    EXPECT_FALSE(p.released);
    EXPECT_FLOAT_EQ(p.position.x, 100.0f);
    EXPECT_FLOAT_EQ(p.position.y, 60.0f);

    input.handleEvent(mouseMotion(130, 700));  // right and up the screen
    p = sample();
    EXPECT_FALSE(p.pressed);
    EXPECT_TRUE(p.held);
    EXPECT_FLOAT_EQ(p.position.x, 130.0f);
    EXPECT_FLOAT_EQ(p.position.y, 260.0f);

    input.handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 130, 700));
    p = sample();
    EXPECT_TRUE(p.released);
    EXPECT_FALSE(p.held);
    p = sample();
    EXPECT_FALSE(p.pressed || p.held || p.released);
}

TEST_F(SdlInputTest, ATapWithinOneFrameStillPressesAndReleases) {
    input.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
    input.handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 10, 10));
    const Pointer p = sample();
    EXPECT_TRUE(p.pressed);
    EXPECT_TRUE(p.held);
    EXPECT_TRUE(p.released);
}

TEST_F(SdlInputTest, TouchUsesShareOfTheWindowAndIgnoresItsMouseEcho) {
    EXPECT_FALSE(input.handleEvent(finger(SDL_FINGERDOWN, 0.5f, 0.25f))) << "it steers";
    // SDL repeats touches as mouse events; taking them too would press twice.
    input.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    Pointer p = sample();
    EXPECT_TRUE(p.pressed);
    EXPECT_FLOAT_EQ(p.position.x, 270.0f);
    EXPECT_FLOAT_EQ(p.position.y, 720.0f);
    // A second finger does not take over the drag.
    input.handleEvent(finger(SDL_FINGERMOTION, 0.9f, 0.9f, 2));
    input.handleEvent(finger(SDL_FINGERMOTION, 0.6f, 0.25f));
    p = sample();
    EXPECT_FLOAT_EQ(p.position.x, 324.0f);
    EXPECT_FLOAT_EQ(p.position.y, 720.0f);
    input.handleEvent(finger(SDL_FINGERUP, 0.6f, 0.25f, 2));
    EXPECT_FALSE(sample().released);
    input.handleEvent(finger(SDL_FINGERUP, 0.6f, 0.25f));
    EXPECT_TRUE(sample().released);
}

TEST_F(SdlInputTest, OnlyTheLeftButtonSteers) {
    EXPECT_FALSE(input.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT)));
    EXPECT_FALSE(sample().held);
}

// Keys drive the same path as a drag: press at the centre (where the pawn anchors), then an
// offset in the keys' direction, release when the last key goes up.
TEST_F(SdlInputTest, SteeringKeysDragFromTheCentre) {
    const Vec2 centre{kW / 2.0f, kH / 2.0f};
    struct Case {
        SDL_Scancode a, b;
        float dx, dy;  // expected direction of the offset
    };
    const Case cases[] = {
        {SDL_SCANCODE_UP, SDL_SCANCODE_UNKNOWN, 0, 1},     {SDL_SCANCODE_W, SDL_SCANCODE_UNKNOWN, 0, 1},
        {SDL_SCANCODE_DOWN, SDL_SCANCODE_UNKNOWN, 0, -1},  {SDL_SCANCODE_S, SDL_SCANCODE_UNKNOWN, 0, -1},
        {SDL_SCANCODE_RIGHT, SDL_SCANCODE_UNKNOWN, 1, 0},  {SDL_SCANCODE_D, SDL_SCANCODE_UNKNOWN, 1, 0},
        {SDL_SCANCODE_LEFT, SDL_SCANCODE_UNKNOWN, -1, 0},  {SDL_SCANCODE_A, SDL_SCANCODE_UNKNOWN, -1, 0},
        {SDL_SCANCODE_UP, SDL_SCANCODE_RIGHT, 1, 1},
    };
    for (const Case& c : cases) {
        input.handleEvent(key(SDL_KEYDOWN, c.a));
        if (c.b != SDL_SCANCODE_UNKNOWN) input.handleEvent(key(SDL_KEYDOWN, c.b));
        Pointer p = sample();
        EXPECT_TRUE(p.pressed);
        EXPECT_FLOAT_EQ(p.position.x, centre.x);
        EXPECT_FLOAT_EQ(p.position.y, centre.y);
        p = sample();
        EXPECT_TRUE(p.held);
        EXPECT_FLOAT_EQ(p.position.x, centre.x + c.dx * PointerState::kKeyReach) << c.a;
        EXPECT_FLOAT_EQ(p.position.y, centre.y + c.dy * PointerState::kKeyReach) << c.a;
        input.handleEvent(key(SDL_KEYUP, c.a));
        if (c.b != SDL_SCANCODE_UNKNOWN) {
            EXPECT_FALSE(sample().released) << "one key is still down";
            input.handleEvent(key(SDL_KEYUP, c.b));
        }
        p = sample();
        EXPECT_TRUE(p.released) << c.a;
        EXPECT_FALSE(p.held);
    }
}

TEST_F(SdlInputTest, MouseAndKeysDoNotFightOverTheDrag) {
    input.handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 50, 50));
    input.handleEvent(key(SDL_KEYDOWN, SDL_SCANCODE_UP));
    sample();
    input.handleEvent(mouseMotion(60, 40));
    Pointer p = sample();
    EXPECT_FLOAT_EQ(p.position.x, 60.0f);
    input.handleEvent(key(SDL_KEYUP, SDL_SCANCODE_UP));
    EXPECT_FALSE(sample().released) << "the key never owned the pointer";
    releaseAll();
    p = sample();
    EXPECT_TRUE(p.released);
    EXPECT_FALSE(p.held);
}

}  // namespace
}  // namespace hl
