#pragma once
// The game as every host runs it: the services, the scene, the UI input routing, the pointer
// and the frame clock, assembled once. A host (the window, the page) supplies its platform's
// clients and editor, translates its events into input(), calls frame() once per frame and
// draws what layout() and the scene hold; it asks this class, never the scene's panels or
// `gameState`, what the game wants of it (escapeQuits(), report()).
#include <cstdint>
#include <memory>
#include <string>

#include <optional>

#include "audio/CueBank.h"
#include "audio/CuePlayer.h"
#include "audio/Mixer.h"
#include "frontend/FrameClock.h"
#include "frontend/FrontendServices.h"
#include "frontend/HuelandScene.h"
#include "frontend/InputRouter.h"
#include "frontend/PointerState.h"
#include "frontend/Settings.h"
#include "frontend/UiInput.h"
#include "frontend/UiLayout.h"
#include "frontend/ViewInfo.h"
#include "frontend/WatchedMatch.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "screens/Palette.h"

namespace hl {

struct FrontendSetup {
    Log* log = nullptr;             // required, outlives the front end
    KeyValueStore* store = nullptr;  // required, outlives the front end
    Settings settings;
    std::uint64_t seed = 1;
    std::string dataFolder;  // the reminders' file goes here; "" keeps them in memory
    std::string decimalSeparator = ".";
    PlatformClients clients;
    SceneOptions scene;
    FrameClock clock = FrameClock::wall();
    TextEditorHost* editor = nullptr;  // the host's own text editor, if it has one
    // Watch match k of a simulator run instead of playing: the simulator's scene, step and
    // autopilot; store, seed, clients and clock above are then not used.
    std::optional<WatchRequest> watch;
    // For this run only, not stored: the command line's --mute and --palette.
    bool mute = false;
    std::optional<PaletteKind> palette;
};

// What a frame leaves for the host to report (the page's window.hueland, diagnostics).
struct FrameReport {
    Vec3 player;              // the player's pawn in the world
    bool inMatch = false;     // a match is being played (countdown over, results not shown)
    bool menuShown = false;   // the main menu is on screen
    bool paused = false;      // the pause screen is up
    float largestStep = 0.0f; // the largest game-time step any frame has taken, in seconds
};

class Frontend {
public:
    // A button just shown takes no press for this long (UiInput::setSettleTime): longer than
    // the gap of a quick double tap, shorter than anyone reads a new screen and aims.
    static constexpr float kButtonSettleSeconds = 0.3f;

    explicit Frontend(FrontendSetup setup);
    ~Frontend();
    Frontend(const Frontend&) = delete;
    Frontend& operator=(const Frontend&) = delete;

    // The host's view changed size (or this is the first frame): the scene's screen, the
    // pointer's centre and the routing's coordinates follow.
    void setView(const ViewInfo& view);
    // Wakes the scene; `autostart` presses Start at once, before the first frame.
    void begin(bool autostart);
    // One frame: polls the services, samples the pointer and runs the scene (which draws
    // through its draw hook). `now` is the host's clock in seconds.
    void frame(double now);
    // Between frames, for a host that runs none for a while (a hidden page): reminders still
    // come due and answers still arrive.
    void pollServices(double now) {
        if (!watch_) services_->poll(now);
    }
    // The host lost the player (the page hidden, the window minimised or out of focus): a
    // match in play, counting down or offering a second chance stops behind the pause screen
    // until Resume is pressed; during the offer's ad, once the ad is over. Elsewhere (menus,
    // results) nothing waits, so nothing is shown. Game time stands still while paused; real
    // time (the house ads' countdowns) goes on.
    void pause();
    // The host is closing, or may be dropped without warning (a phone's hidden page): a name
    // being typed is kept, as Enter would keep it, and the edit ends.
    void keepEdit() { ui_.endEditing(); }
    void resume();
    bool paused() const { return paused_; }
    // Lays the UI out for drawing at the view's framebuffer size, notes which buttons are
    // newly shown and lets a focused field that is no longer shown end its edit. Call from the
    // draw hook, before drawing the UI, every frame.
    void layOut();

    // While watching: the match's results table once it has ended, else null.
    const std::string* watchResults() const { return watch_ ? watch_->results() : nullptr; }
    bool watching() const { return watch_ != nullptr; }

    // Escape leaves the game from here: the main menu is shown and no name is being typed.
    bool escapeQuits() const;
    FrameReport report() const;
    // What a test driver reads of the screen (--dump-layout, window.hueland.controls): the
    // controls by name with their rectangles in view points shifted by the offset, whether a
    // match runs or the menu shows, the field being edited and the whole seconds of game time:
    // {"seconds": 4, "inMatch": true, "menu": false, "editing": null, "controls": [...]}.
    std::string screenJson(float offsetX = 0, float offsetY = 0) const;
    // Changes whenever screenJson would; allocates nothing, so a host may ask every frame.
    std::uint64_t screenSignature() const;

    Scene& scene() { return *scene_; }
    const Scene& scene() const { return *scene_; }
    const HuelandScene& handles() const { return handles_; }
    InputRouter& input() { return router_; }
    UiInput& ui() { return ui_; }
    const UiLayout& layout() const { return layout_; }
    FrontendServices* services() { return services_.get(); }  // null while watching
    const ViewInfo& view() const { return view_; }
    const Settings& settings() const { return settings_; }
    std::uint64_t seed() const { return seed_; }
    FrameClock& clock() { return clock_; }
    // The game's sound, mixed by the host's device from frame() to frame(): the cues follow
    // the match and the buttons, the volume and mute follow the player's choice.
    Mixer& sound() { return mixer_; }

private:
    void followPreferences();

    Settings settings_;
    std::uint64_t seed_;
    FrameClock clock_;
    std::unique_ptr<WatchedMatch> watch_;
    std::unique_ptr<FrontendServices> services_;
    std::unique_ptr<Scene> ownScene_;
    Scene* scene_;
    HuelandScene handles_;
    CueBank cues_;
    Mixer mixer_{cues_};
    CuePlayer cuePlayer_{mixer_};
    bool mute_ = false;
    std::optional<PaletteKind> palette_;
    ViewInfo view_;
    UiLayout layout_;
    bool wasInMatch_ = false;  // at the last frame's start
    UiInput ui_;
    PointerState pointer_;
    InputRouter router_;
    bool paused_ = false;
    bool pauseAfterAd_ = false;  // the player left while the offer's ad played
    float largestStep_ = 0.0f;
};

// The key-value store of a host with a file system: "<folder>/store.json", or one in memory
// (with one log line) when there is no folder.
std::unique_ptr<KeyValueStore> openStore(const std::string& folder, Log& log);

}  // namespace hl
