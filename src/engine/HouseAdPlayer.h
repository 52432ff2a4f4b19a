#pragma once
// The screen half of the house ad networks: a full-screen ad drawn over the game out of scene
// widgets, and a banner strip along the bottom edge. Both house networks share one player, so
// two ads never cover each other. Backend-neutral: the window draws the widgets like any other
// panel, and headless runs (tests, the simulator) play the same ads on the scripted clock.
//
// attach() creates, once per scene, a root object "House Ads" after everything the scene's
// author built, so its widgets are drawn last, on top:
//   "House Banner"  a strip at the bottom edge with the banner's text (hidden until shown).
//   "House Ad"      a panel filling the screen, over the banner too (hidden until an ad plays):
//                   the kind of ad, the ad's text, the countdown "Ad ends in 5" and the close
//                   control "Close". Its opaque background takes every press, so the game's
//                   pointer cannot steer through it.
// The root carries a component whose update() runs the player and its clients once a frame,
// so every notification of the networks is delivered inside the frame loop, on the main loop.
//
// The countdown runs on the scene's real-time clock. An ad closes by itself once it has run
// its length (watched to the end), or early through the close control (not watched).
//
// Lifetime: the player and its clients must outlive the scene they are attached to (as every
// SceneServices client must). Should the scene go first, the player forgets it; should the
// player go first, the overlay stays hidden and inert.
#include <string>
#include <string_view>
#include <vector>

namespace hl {

class GameObject;
class HouseAdDriver;
class Scene;
class UIButton;
class UIText;

// What the house networks are tuned with; the desktop reads the first two from its settings.
struct HouseAdTuning {
    float loadSeconds = 2.0f;       // from a load request to its ready or failure report
    float interstitialFill = 1.0f;  // chance, 0 to 1, that a load finds an ad of that kind
    float rewardedFill = 1.0f;
    float bannerFill = 1.0f;
    float adSeconds = 5.0f;     // length of a full-screen ad
    float retrySeconds = 30.0f;  // the primary network's wait after a load found nothing
};

enum class HouseAdKind { Interstitial, Rewarded, Banner };

class HouseAdPlayer {
public:
    // A network using the player. Both calls come from the overlay's update(), on the main loop.
    class Client {
    public:
        // Every frame, after the ad on screen (if any) has been advanced; `now` is the scene's
        // real-time clock. The place to deliver due notifications.
        virtual void onFrame(float now) = 0;
        // The ad this client started has closed: run to its end, or closed early.
        virtual void onAdClosed(bool watchedToEnd) = 0;

    protected:
        ~Client() = default;
    };

    explicit HouseAdPlayer(float adSeconds = 5.0f);
    ~HouseAdPlayer();
    HouseAdPlayer(const HouseAdPlayer&) = delete;
    HouseAdPlayer& operator=(const HouseAdPlayer&) = delete;

    // Clients are borrowed and run in the order added; remove one before it dies.
    void addClient(Client& client);
    void removeClient(Client& client);

    // Creates the overlay in `scene` (see above); again for the same scene does nothing. Call it
    // after the scene is built and before it begins. Until a scene is attached no frame runs, so
    // nothing is delivered and no ad can play.
    void attach(Scene& scene);
    bool isAttached() const { return scene_ != nullptr; }
    Scene* scene() const { return scene_; }
    // The attached scene's real-time clock; 0 while none is attached.
    float now() const;

    // Puts a full-screen ad on screen at once; `owner.onAdClosed` follows in a later frame.
    // Returns false, showing nothing, when no scene is attached or another ad is on screen.
    bool play(Client& owner, HouseAdKind kind, std::string_view text);
    // True from play() until the owner has been told the ad closed.
    bool isPlaying() const { return owner_ != nullptr; }
    // What the close control does: hides the ad at once; the owner hears of it in the next frame.
    void close();

    // Shows the banner strip with `text`, or changes its text; it stays for the scene's life.
    void showBanner(std::string_view text);
    bool isBannerShown() const;

    // The overlay's parts, for tests and the autopilot; null while no scene is attached.
    GameObject* adPanel() const { return panel_; }
    GameObject* bannerStrip() const { return banner_; }
    UIButton* closeButton() const { return close_; }
    const UIText* countdownText() const { return countdown_; }
    const UIText* adText() const { return text_; }

private:
    friend class HouseAdDriver;
    void frame();
    void sceneGone();
    void forgetScene();
    void showCountdown(int seconds);

    float adSeconds_;
    std::vector<Client*> clients_;
    Scene* scene_ = nullptr;
    HouseAdDriver* driver_ = nullptr;
    GameObject* panel_ = nullptr;
    GameObject* banner_ = nullptr;
    UIButton* close_ = nullptr;
    UIText* kind_ = nullptr;
    UIText* text_ = nullptr;
    UIText* countdown_ = nullptr;
    UIText* bannerText_ = nullptr;

    Client* owner_ = nullptr;  // of the ad on screen
    float startedAt_ = 0.0f;
    float closedAt_ = 0.0f;
    bool closeRequested_ = false;
    int shownSeconds_ = -1;
};

}  // namespace hl
