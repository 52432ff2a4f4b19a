// The widgets as the player's mouse, finger and keyboard reach them, on the game's own scene
// with synthetic SDL events through the window's translation (no window needed): which presses click, which are kept from the
// pawn's steering, and what typing leaves in the name field and in the store.
#include "desktop/SdlInput.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/GameObject.h"
#include "platform/UIButton.h"
#include "platform/UIInputField.h"
#include "frontend/InputRouter.h"
#include "frontend/UiInput.h"
#include "frontend/UiLayout.h"
#include "screens/Preferences.h"
#include "screens/SkinManager.h"
#include "screens/UIController.h"
#include "support/MatchFixture.h"

namespace hl {
namespace {

// A high-DPI window: 540 × 960 points, twice as many pixels.
ViewInfo portraitView() {
    ViewInfo v;
    v.windowWidth = 540;
    v.windowHeight = 960;
    v.drawableWidth = 1080;
    v.drawableHeight = 1920;
    return v;
}

struct Point {
    float x, y;  // window points, y down, as SDL reports them
};

// Joins the match's scene to the whole input path: an SDL event enters at `input`, goes through
// `router` and reaches `ui`. The bool that the helpers return is handleEvent's answer: true means
// the widgets took the event, false leaves it to the game.
struct UiFixture : MatchFixture {
    // The router gets the same view that centreOf converts with, so a computed point and a press
    // sent there refer to one window.
    UiFixture() : ui(scene, layout, &editor), router(ui, pointer), input(router) { router.setView(view); }

    // The centre of a visible widget in window points.
    Point centreOf(const Component& widget) {
        // Built anew on each call, because panels come and go between clicks. The boxes are in
        // drawable pixels, not window points.
        layout.build(scene, static_cast<float>(view.drawableWidth), static_cast<float>(view.drawableHeight));
        const UiNode* node = layout.find(&widget.gameObject());
        EXPECT_NE(node, nullptr) << widget.gameObject().name() << " is not shown";
        // A widget that is not shown has no node. The expectation above has then failed already,
        // and this return keeps the test from reading through null.
        if (!node) return {0, 0};
        const float k = view.pixelRatio();
        // The layout's y runs up in pixels while SDL's runs down in points, hence the division and
        // the flip. At ratio 2 a box centred on pixel (540, 600) gives x = 540 / 2 = 270 and y =
        // 960 - 600 / 2 = 660.
        return {(node->box.x + node->box.w * 0.5f) / k, view.windowHeight - (node->box.y + node->box.h * 0.5f) / k};
    }
    bool mouse(Uint32 type, Point p) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        // SDL's button coordinates are whole points, so a fraction is dropped: 107.5 is sent as
        // 107.
        e.button.x = static_cast<Sint32>(p.x);
        e.button.y = static_cast<Sint32>(p.y);
        return input.handleEvent(e);
    }
    bool down(Point p) { return mouse(SDL_MOUSEBUTTONDOWN, p); }
    bool up(Point p) { return mouse(SDL_MOUSEBUTTONUP, p); }
    // True when both halves were taken. The release stands first in the && so that it is sent even
    // after a press nobody took; the other way round, the button would stay down for the next
    // click.
    bool clickAt(Point p) {
        const bool taken = down(p);
        return up(p) && taken;
    }
    // SDL's text buffer holds 32 bytes and the last is kept for the terminator, so longer text is
    // cut at 31 without notice. Keep test strings short or type them in pieces.
    bool type(const std::string& text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        text.copy(e.text.text, sizeof e.text.text - 1);
        return input.handleEvent(e);
    }
    // Sends what an input method shows while a character is still being composed; the finished
    // character arrives through type() instead.
    bool compose(const std::string& text) {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING;
        text.copy(e.edit.text, sizeof e.edit.text - 1);
        return input.handleEvent(e);
    }
    // Sends the press alone, with no key up and no text event. A letter therefore changes the
    // field through type(), not through this.
    bool key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        return input.handleEvent(e);
    }
    // The marker tells a name that was never stored from one stored as an empty string.
    std::string stored() { return store.hasKey("playerName") ? store.getString("playerName") : "<none>"; }
    bool menuShown() const { return h.ui->mainMenuPanel->activeSelf(); }
    bool countdownShown() const { return h.ui->beforeStartPanel->activeSelf(); }

    // Members are built in the order they are declared: `ui` is given `layout` and `editor`,
    // `router` is given `ui` and `pointer`, and `input` is given `router`. Moving one above what
    // it is given would hand over an object not yet built.
    ViewInfo view = portraitView();
    UiLayout layout;
    SdlTextEditor editor;
    UiInput ui;
    PointerState pointer;
    InputRouter router;
    SdlInput input;
    // Between the title and the menu card: the arena, away from every menu widget.
    const Point world{270, 300};
};

// The press decides who owns the gesture. A press on the button keeps its release from the game
// even when the finger has slid off, and a press on the world leaves its release to the game even
// over the button.
TEST(UiInputTest, AButtonClicksOnlyWhenReleasedOverIt) {
    struct Case {
        const char* what;
        bool pressOnStart, releaseOnStart;
        bool pressTaken, releaseTaken, started;
    };
    const Case cases[] = {
        {"press and release on start", true, true, true, true, true},
        {"slide off before releasing", true, false, true, true, false},
        {"press on the world, release on start", false, true, false, false, false},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case, since a started countdown hides the menu that the next case
        // needs.
        UiFixture f;
        const Point start = f.centreOf(*f.h.startButton);
        EXPECT_EQ(f.down(c.pressOnStart ? start : f.world), c.pressTaken) << c.what;
        EXPECT_FALSE(f.countdownShown()) << c.what << ": a press alone does nothing";
        EXPECT_EQ(f.up(c.releaseOnStart ? start : f.world), c.releaseTaken) << c.what;
        EXPECT_EQ(f.countdownShown(), c.started) << c.what;
        EXPECT_EQ(f.menuShown(), !c.started) << c.what;
    }
}

TEST(UiInputTest, PanelsKeepPressesFromTheGameButTheOpenArenaDoesNot) {
    UiFixture f;
    // The menu card's background, between the colour row and the start button.
    const Point start = f.centreOf(*f.h.startButton);
    const Point field = f.centreOf(*f.h.nameField);
    // Level with the start button but near the card's left edge, so the press lands on bare
    // background: it is taken, though it clicks nothing.
    EXPECT_TRUE(f.clickAt({50, start.y})) << "card edge beside start";
    EXPECT_FALSE(f.clickAt(f.world));
    EXPECT_FALSE(f.ui.isEditing());
    EXPECT_TRUE(f.clickAt({field.x, field.y}));
    EXPECT_TRUE(f.ui.isEditing());

    f.startMatch();
    // The centre of the 540 x 960 window. The same point is pressed again once the offer panel is
    // up, so the differing answer comes from the panel and not from the place.
    EXPECT_FALSE(f.clickAt({270, 480})) << "the middle of the arena steers";
    EXPECT_FALSE(f.clickAt({30, 20})) << "the leaderboard rows do not block steering";
    // The layout is not rebuilt here by the test, so the next press has to notice the new panel by
    // itself.
    f.h.ui->ShowSecondChancePanel();
    EXPECT_TRUE(f.clickAt({270, 480})) << "the offer panel covers the middle";
}

// Runs one edit through four endings. Whichever way it ends, the name must reach the store exactly
// once editing is over and not before.
TEST(UiInputTest, TypedNameIsStoredWhenEditingEnds) {
    struct Case {
        const char* what;
        int howToFinish;  // 0 Enter, 1 keypad Enter, 3 press elsewhere, 4 press start
    };
    const Case cases[] = {{"Enter", 0}, {"keypad Enter", 1}, {"press on the world", 3}, {"start", 4}};
    for (const Case& c : cases) {
        UiFixture f;
        EXPECT_EQ(f.h.nameField->text, "") << "first run: the default is only a placeholder";
        EXPECT_TRUE(f.clickAt(f.centreOf(*f.h.nameField)));
        ASSERT_TRUE(f.ui.isEditing()) << c.what;
        EXPECT_TRUE(f.type("Zo\xC3\xAB"));     // Zoë
        // The ë is two bytes, C3 AB. Removing one would leave a stray C3 in front of the é typed
        // next, and the stored name below would not match.
        EXPECT_TRUE(f.key(SDLK_BACKSPACE));   // the whole ë
        EXPECT_TRUE(f.type("\xC3\xA9\xF0\x9F\x8E\xA8"));  // é 🎨
        EXPECT_EQ(f.stored(), "<none>") << c.what << ": nothing stored while typing";
        switch (c.howToFinish) {
            case 0: EXPECT_TRUE(f.key(SDLK_RETURN)); break;
            case 1: EXPECT_TRUE(f.key(SDLK_KP_ENTER)); break;
            // False, because the press still belongs to the game; ending the edit is a side effect
            // that must not swallow it.
            case 3: EXPECT_FALSE(f.clickAt(f.world)); break;
            // One click does two things: it ends the edit, which stores the name, and it presses
            // the button.
            case 4: EXPECT_TRUE(f.clickAt(f.centreOf(*f.h.startButton))); break;
        }
        EXPECT_FALSE(f.ui.isEditing()) << c.what;
        EXPECT_EQ(f.stored(), "Zo\xC3\xA9\xF0\x9F\x8E\xA8") << c.what;
    }
}

TEST(UiInputTest, EscapeCancelsTheEditAndStoresNothing) {
    UiFixture f;
    // The store and the field are set separately to the same name, so that restoring the one and
    // leaving the other alone can each be checked.
    f.store.setString("playerName", "Mirela");
    f.h.nameField->text = "Mirela";
    f.clickAt(f.centreOf(*f.h.nameField));
    f.key(SDLK_BACKSPACE);
    f.type("x");
    EXPECT_EQ(f.h.nameField->text, "Mirelx");
    // Counted after the typing and just before Escape, so the comparison below covers the
    // cancelling alone.
    const int saves = f.store.saveCount();
    EXPECT_TRUE(f.key(SDLK_ESCAPE));
    EXPECT_FALSE(f.ui.isEditing());
    EXPECT_EQ(f.h.nameField->text, "Mirela") << "the field shows the name it had";
    EXPECT_EQ(f.stored(), "Mirela");
    EXPECT_EQ(f.store.saveCount(), saves) << "a cancelled edit writes nothing";
    EXPECT_TRUE(f.menuShown()) << "and the first Escape does not quit";
}

// The caret keys and Delete while editing, as a player fixes a typo in the middle of a name.
TEST(UiInputTest, TheCaretKeysAndDeleteEditInsideTheName) {
    UiFixture f;
    f.h.nameField->text = "Mrela";
    f.clickAt(f.centreOf(*f.h.nameField));
    EXPECT_EQ(f.ui.caret(), 5u) << "the caret starts at the end";
    struct Step {
        SDL_Keycode key;
        const char* typed;
        const char* text;
        // In bytes, not characters: with é before it the caret goes from 3 to 5, and one Left
        // takes it back from 5 to 3.
        std::size_t caret;
    };
    // The rows build on one another, each starting from the text and caret the row above left. A
    // row with `typed` sends text and its key of 0 goes unused. The second Delete in a row stands
    // at the end of the text: it changes nothing but is still taken.
    const Step steps[] = {
        {SDLK_HOME, nullptr, "Mrela", 0},
        {SDLK_RIGHT, nullptr, "Mrela", 1},
        {0, "i", "Mirela", 2},
        {SDLK_END, nullptr, "Mirela", 6},
        {SDLK_LEFT, nullptr, "Mirela", 5},
        {SDLK_DELETE, nullptr, "Mirel", 5},
        {SDLK_DELETE, nullptr, "Mirel", 5},
        {SDLK_LEFT, nullptr, "Mirel", 4},
        {SDLK_BACKSPACE, nullptr, "Mirl", 3},
        {0, "\xC3\xA9", "Mir\xC3\xA9l", 5},
        {SDLK_LEFT, nullptr, "Mir\xC3\xA9l", 3},
        {SDLK_DELETE, nullptr, "Mirl", 3},
    };
    for (const Step& st : steps) {
        if (st.typed)
            EXPECT_TRUE(f.type(st.typed));
        else
            EXPECT_TRUE(f.key(st.key));
        EXPECT_EQ(f.h.nameField->text, st.text);
        EXPECT_EQ(f.ui.caret(), st.caret) << st.text;
    }
    EXPECT_TRUE(f.key(SDLK_RETURN));
    EXPECT_EQ(f.stored(), "Mirl");
}

// Enter and Space away from the field press the screen's main button; M turns the sound off
// and on, minus and plus step its volume (before, nothing set the volume it keeps), all kept.
TEST(UiInputTest, EnterAndSpacePressTheMainButtonMTogglesTheSoundAndMinusAndPlusStepIt) {
    UiFixture f;
    int clicks = 0;
    // Counts the click sounds asked for. M makes none, the volume keys and the main button do.
    f.ui.setClickListener([&] { ++clicks; });
    EXPECT_TRUE(f.key(SDLK_m));
    EXPECT_TRUE(f.h.preferences->muted());
    EXPECT_EQ(f.store.getString("soundMuted"), "1");
    EXPECT_TRUE(f.key(SDLK_m));
    EXPECT_FALSE(f.h.preferences->muted());
    EXPECT_EQ(clicks, 0);

    // Stored as a percentage in steps of 10, starting from 80. One minus gives 70; nine more reach
    // 0 after seven and stay there; four pluses give 40; nine more reach 100 after six and stay
    // there. Equals stands in for plus, as the same key without Shift.
    const struct {
        SDL_Keycode key;
        int times;
        const char* stored;
    } steps[] = {{SDLK_MINUS, 1, "70"}, {SDLK_KP_MINUS, 9, "0"}, {SDLK_EQUALS, 4, "40"}, {SDLK_KP_PLUS, 9, "100"}};
    for (const auto& st : steps) {
        for (int i = 0; i < st.times; ++i) EXPECT_TRUE(f.key(st.key));
        EXPECT_EQ(f.store.getString("soundVolume"), st.stored) << "held at 0 and 100";
    }
    EXPECT_FLOAT_EQ(f.h.preferences->volume(), 1.0f);
    // 1 + 9 + 4 + 9 presses, so those that had no room left to move the volume click as well.
    EXPECT_EQ(clicks, 23) << "each step is heard";
    EXPECT_TRUE(f.key(SDLK_m));
    // One press both unmutes and steps: the volume goes from 100 to 90, not just back to 100.
    EXPECT_TRUE(f.key(SDLK_MINUS));
    EXPECT_FALSE(f.h.preferences->muted()) << "a volume key unmutes";
    EXPECT_EQ(f.store.getString("soundMuted"), "0");
    EXPECT_EQ(f.store.getString("soundVolume"), "90");
    clicks = 0;

    EXPECT_TRUE(f.key(SDLK_RETURN));
    EXPECT_TRUE(f.countdownShown()) << "Enter on the menu is Start";
    EXPECT_EQ(clicks, 1);
    // Long enough for the countdown to run out, so Space is tried in the match itself.
    f.backend.runFor(3.5);
    EXPECT_FALSE(f.key(SDLK_SPACE)) << "no main button in a match";
    f.h.ui->gameOver(false);
    EXPECT_TRUE(f.key(SDLK_SPACE));
    EXPECT_TRUE(f.menuShown()) << "Space on the results is Continue";
    EXPECT_EQ(clicks, 2);
    // While the name is being typed, Enter ends the edit and M and Space are letters.
    f.clickAt(f.centreOf(*f.h.nameField));
    // A real keystroke brings a text event and a key event, so both are sent. The key has to be
    // taken without toggling the sound.
    f.type("m");
    EXPECT_TRUE(f.key(SDLK_m));
    EXPECT_FALSE(f.h.preferences->muted());
    EXPECT_TRUE(f.key(SDLK_RETURN));
    EXPECT_TRUE(f.menuShown()) << "the first Enter only ends the edit";
}

TEST(UiInputTest, FieldLimitCountsCharactersAndNeverSplitsOne) {
    UiFixture f;
    f.h.nameField->text.clear();
    f.h.nameField->maxLength = 5;
    f.clickAt(f.centreOf(*f.h.nameField));
    f.type("abcd");
    // Four characters are in, so the first € makes five and the second is refused. The text is
    // then 7 bytes long, which a limit counted in bytes would not have allowed.
    f.type("\xE2\x82\xAC\xE2\x82\xAC");  // €€: only one fits
    EXPECT_EQ(f.h.nameField->text, "abcd\xE2\x82\xAC");
    f.type("x\n");
    EXPECT_EQ(f.h.nameField->text, "abcd\xE2\x82\xAC") << "a full field refuses more";
    f.key(SDLK_BACKSPACE);
    // Backspace took the whole €, leaving room for one character. The control byte must be dropped
    // without using that room, or the one after it would be refused.
    f.type("\x01\xF0\x9F\x8E\xA8");  // a control byte, then a 4-byte character
    EXPECT_EQ(f.h.nameField->text, "abcd\xF0\x9F\x8E\xA8");
}

TEST(UiInputTest, CompositionStaysOutOfTheTextUntilCommitted) {
    UiFixture f;
    f.h.nameField->text = "Li";
    f.clickAt(f.centreOf(*f.h.nameField));
    EXPECT_TRUE(f.compose("ni"));
    EXPECT_EQ(f.ui.composition(), "ni");
    EXPECT_EQ(f.h.nameField->text, "Li");
    // Both keys are taken, so the game does not see them either, yet Backspace leaves "Li" alone
    // and Enter does not end the edit.
    EXPECT_TRUE(f.key(SDLK_BACKSPACE));
    EXPECT_TRUE(f.key(SDLK_RETURN));
    EXPECT_EQ(f.h.nameField->text, "Li") << "keys go to the input method while it composes";
    EXPECT_TRUE(f.ui.isEditing());
    EXPECT_TRUE(f.type("\xE4\xBD\xA0"));  // 你
    EXPECT_EQ(f.ui.composition(), "");
    EXPECT_EQ(f.h.nameField->text, "Li\xE4\xBD\xA0");
}

TEST(UiInputTest, KeysGoToTheFieldOnlyWhileEditing) {
    UiFixture f;
    EXPECT_FALSE(f.key(SDLK_w)) << "not editing: the game steers with it";
    EXPECT_FALSE(f.key(SDLK_ESCAPE)) << "not editing: Escape quits from the menu";
    EXPECT_FALSE(f.type("w"));
    f.h.nameField->text = "Tintrix";  // a name of its own (a first run's field is empty)
    f.clickAt(f.centreOf(*f.h.nameField));
    // Taken so that it does not steer, but it adds no letter: the text is still "Tintrix" when
    // Left moves the caret from 7 to 6.
    EXPECT_TRUE(f.key(SDLK_w));
    EXPECT_TRUE(f.key(SDLK_LEFT));
    EXPECT_FALSE(f.key(SDLK_F11)) << "fullscreen still toggles";
    // Hiding the menu behind the field's back ends the edit and keeps what was typed.
    f.type("Q");
    f.h.ui->mainMenuPanel->setActive(false);
    f.layout.build(f.scene, 1080, 1920);
    // Building the layout and then validating against it is what notices that the field has gone;
    // hiding the panel alone tells the input nothing.
    f.ui.validate(f.layout, f.view);
    EXPECT_FALSE(f.ui.isEditing());
    EXPECT_EQ(f.stored(), "TintriQx") << "typed where Left put the caret";
}

// All four events of a touch must be taken, or the game would steer with the leftover ones, while
// the colour moves on by a single step.
TEST(UiInputTest, ATouchActsOnceThoughSdlReportsItTwice) {
    // A touch comes as finger events and as a copied mouse, in either order.
    for (bool mouseFirst : {true, false}) {
        UiFixture f;
        const Point next = f.centreOf(*f.h.nextColourButton);
        const int before = f.h.skins->colorIndex();
        auto finger = [&](Uint32 type) {
            SDL_Event e{};
            e.type = type;
            e.tfinger.fingerId = 7;
            // SDL gives finger positions as shares of the window, from 0 to 1, so the point is
            // divided by the window's size.
            e.tfinger.x = next.x / 540.0f;
            e.tfinger.y = next.y / 960.0f;
            return f.input.handleEvent(e);
        };
        auto copy = [&](Uint32 type) {
            SDL_Event e{};
            e.type = type;
            // SDL marks the mouse events it makes out of touches with this id, which is what lets
            // them be told from a real mouse.
            e.button.which = SDL_TOUCH_MOUSEID;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<Sint32>(next.x);
            e.button.y = static_cast<Sint32>(next.y);
            return f.input.handleEvent(e);
        };
        if (mouseFirst) {
            EXPECT_TRUE(copy(SDL_MOUSEBUTTONDOWN));
            EXPECT_TRUE(finger(SDL_FINGERDOWN));
            EXPECT_TRUE(copy(SDL_MOUSEBUTTONUP));
            EXPECT_TRUE(finger(SDL_FINGERUP));
        } else {
            EXPECT_TRUE(finger(SDL_FINGERDOWN));
            EXPECT_TRUE(copy(SDL_MOUSEBUTTONDOWN));
            EXPECT_TRUE(finger(SDL_FINGERUP));
            EXPECT_TRUE(copy(SDL_MOUSEBUTTONUP));
        }
        const int n = static_cast<int>(f.h.skins->colorList.size());
        // The modulo covers a start at the last colour, where the next is the first again.
        EXPECT_EQ(f.h.skins->colorIndex(), (before + 1) % n) << (mouseFirst ? "mouse first" : "finger first");
    }
}

}  // namespace
}  // namespace hl
