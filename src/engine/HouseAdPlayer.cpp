#include "engine/HouseAdPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/UIButton.h"
#include "platform/UIRect.h"
#include "platform/UIText.h"

namespace hl {

// Runs the player from the frame loop. A copy of the overlay would run nothing: the copy
// does not carry the player.
class HouseAdDriver : public Behaviour<HouseAdDriver> {
public:
    explicit HouseAdDriver(HouseAdPlayer* player) : player(player) {}
    HouseAdDriver(const HouseAdDriver& other) : Behaviour<HouseAdDriver>(other) {}
    // A scene that never began destroys its objects without onDestroy.
    ~HouseAdDriver() override { onDestroy(); }

    void update() override {
        if (player) player->frame();
    }
    void onDestroy() override {
        if (player) player->sceneGone();
        player = nullptr;
    }

    HouseAdPlayer* player = nullptr;
};

namespace {

constexpr Color kBackdrop{0.05f, 0.06f, 0.10f, 1.0f};
constexpr Color kBannerColor{0.10f, 0.12f, 0.20f, 0.92f};
constexpr Color kInk{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kQuietInk{0.75f, 0.78f, 0.86f, 1.0f};
constexpr Color kTitleInk{0.98f, 0.80f, 0.25f, 1.0f};
// Float sums of frame times fall a hair short of whole seconds; an ad of 5 s must end in the
// frame at which 5 s have passed, not one later.
constexpr float kClockSlack = 1e-4f;

UIText& addLabel(Scene& scene, const char* name, GameObject& parent, UIRect rect, const char* text, float size,
                 Color color, TextAlign align = TextAlign::Center) {
    GameObject& o = scene.createObject(name, &parent);
    o.addComponent<UIRect>(rect);
    return o.addComponent<UIText>(text, size, color, align);
}

}  // namespace

HouseAdPlayer::HouseAdPlayer(float adSeconds) : adSeconds_(std::max(0.0f, adSeconds)) { clients_.reserve(4); }

HouseAdPlayer::~HouseAdPlayer() { forgetScene(); }

void HouseAdPlayer::addClient(Client& client) {
    if (std::find(clients_.begin(), clients_.end(), &client) == clients_.end()) clients_.push_back(&client);
}

void HouseAdPlayer::removeClient(Client& client) {
    clients_.erase(std::remove(clients_.begin(), clients_.end(), &client), clients_.end());
    if (owner_ == &client) owner_ = nullptr;
}

float HouseAdPlayer::now() const { return scene_ ? scene_->time().realtimeSinceStartup : 0.0f; }

void HouseAdPlayer::attach(Scene& scene) {
    if (scene_ == &scene) return;
    forgetScene();
    scene_ = &scene;

    GameObject& root = scene.createObject("House Ads");
    driver_ = &root.addComponent<HouseAdDriver>(this);

    // The banner first: a full-screen ad covers it too.
    GameObject& banner = scene.createObject("House Banner", &root);
    // Sideways, a strip of 3 % would be too low for its text: taller and centred there.
    banner.addComponent<UIRect>(0.0f, 0.0f, 1.0f, 0.03f, kBannerColor).wide(0.2f, 0.0f, 0.6f, 0.06f);
    bannerText_ = &addLabel(scene, "House Banner Text", banner, {0.02f, 0.0f, 0.96f, 1.0f}, "", 18.0f, kInk);
    banner.setActive(false);
    banner_ = &banner;

    GameObject& panel = scene.createObject("House Ad", &root);
    panel.addComponent<UIRect>(0.0f, 0.0f, 1.0f, 1.0f, kBackdrop);
    kind_ = &addLabel(scene, "House Ad Kind", panel, {0.05f, 0.88f, 0.62f, 0.06f}, "Advertisement", 20.0f, kQuietInk,
                      TextAlign::Left);
    GameObject& close = scene.createObject("House Ad Close", &panel);
    close.addComponent<UIRect>(0.72f, 0.88f, 0.24f, 0.07f).wide(0.8f, 0.83f, 0.16f, 0.13f);
    close_ = &close.addComponent<UIButton>("Close", [this] { this->close(); });
    close_->color = Color{0.30f, 0.30f, 0.36f, 0.95f};
    addLabel(scene, "House Ad Title", panel, {0.0f, 0.56f, 1.0f, 0.12f}, "Hueland", 72.0f, kTitleInk);
    text_ = &addLabel(scene, "House Ad Text", panel, {0.05f, 0.44f, 0.9f, 0.08f}, "", 30.0f, kInk);
    countdown_ = &addLabel(scene, "House Ad Countdown", panel, {0.0f, 0.22f, 1.0f, 0.06f}, "", 26.0f, kQuietInk);
    panel.setActive(false);
    panel_ = &panel;
    // Room for every text an ad shows, so showing one allocates nothing.
    kind_->text.reserve(64);
    text_->text.reserve(128);
    bannerText_->text.reserve(128);

}

void HouseAdPlayer::forgetScene() {
    if (driver_) driver_->player = nullptr;
    sceneGone();
}

void HouseAdPlayer::sceneGone() {
    // An ad cut off with its scene reports nothing: nobody is left to hear it.
    scene_ = nullptr;
    driver_ = nullptr;
    panel_ = banner_ = nullptr;
    close_ = nullptr;
    kind_ = text_ = countdown_ = bannerText_ = nullptr;
    owner_ = nullptr;
    closeRequested_ = false;
}

bool HouseAdPlayer::play(Client& owner, HouseAdKind kind, std::string_view text) {
    if (!scene_ || owner_ || kind == HouseAdKind::Banner) return false;
    owner_ = &owner;
    startedAt_ = now();
    closeRequested_ = false;
    kind_->text = kind == HouseAdKind::Rewarded ? "Rewarded ad: watch to the end" : "Advertisement";
    text_->text.assign(text);
    shownSeconds_ = -1;
    showCountdown(static_cast<int>(std::ceil(adSeconds_ - kClockSlack)));
    panel_->setActive(true);
    return true;
}

void HouseAdPlayer::close() {
    if (!owner_ || closeRequested_) return;
    closeRequested_ = true;
    closedAt_ = now();
    if (panel_) panel_->setActive(false);
}

void HouseAdPlayer::showBanner(std::string_view text) {
    if (!banner_) return;
    bannerText_->text.assign(text);
    banner_->setActive(true);
}

bool HouseAdPlayer::isBannerShown() const { return banner_ && banner_->activeSelf(); }

void HouseAdPlayer::showCountdown(int seconds) {
    if (seconds == shownSeconds_ || !countdown_) return;
    shownSeconds_ = seconds;
    // Short enough to stay in the string's own buffer: no allocation while an ad runs.
    countdown_->text = "Ad ends in ";
    countdown_->text += std::to_string(std::max(seconds, 0));
}

void HouseAdPlayer::frame() {
    if (owner_) {
        const float remaining = adSeconds_ - (now() - startedAt_);
        const bool ended = remaining <= kClockSlack;
        if (ended || closeRequested_) {
            // A close pressed before the end counts as closed early, even when the frame that
            // reports it comes after the end.
            const bool watched = closeRequested_ ? adSeconds_ - (closedAt_ - startedAt_) <= kClockSlack : true;
            Client* owner = owner_;
            owner_ = nullptr;
            closeRequested_ = false;
            if (panel_) panel_->setActive(false);
            owner->onAdClosed(watched);
        } else {
            showCountdown(static_cast<int>(std::ceil(remaining - kClockSlack)));
        }
    }
    // By index: a client may start an ad or add a notification while it runs.
    for (std::size_t i = 0; i < clients_.size(); ++i) clients_[i]->onFrame(now());
}

}  // namespace hl
