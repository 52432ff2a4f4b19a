#include "frontend/Frontend.h"

#include <algorithm>
#include <cmath>

#include "engine/FileKeyValueStore.h"
#include "frontend/Controls.h"
#include "engine/MemoryKeyValueStore.h"
#include "match/GameController.h"
#include "match/GameStates.h"
#include "match/PlayerController.h"
#include "platform/GameObject.h"
#include "platform/UIButton.h"
#include "screens/Preferences.h"
#include "screens/UIController.h"

namespace hl {

namespace {

std::unique_ptr<Scene> makeScene(const FrontendSetup& s, FrontendServices& frontendServices) {
    SceneServices services;
    services.log = s.log;
    services.store = s.store;
    services.seed = s.seed;
    services.decimalSeparator = s.decimalSeparator;
    frontendServices.fill(services);
    return std::make_unique<Scene>(services);
}

// A watched match is built in --palette's colours; its store's choice and then --palette
// again are applied as it begins, as for a played match.
SceneOptions watchOptions(const FrontendSetup& setup) {
    SceneOptions options = setup.scene;
    if (setup.palette) options.palette = *setup.palette;
    return options;
}

}  // namespace

Frontend::Frontend(FrontendSetup setup)
    : settings_(setup.settings), seed_(setup.watch ? matchSeed(setup.watch->runSeed, setup.watch->match) : setup.seed),
      clock_(setup.clock),
      watch_(setup.watch ? std::make_unique<WatchedMatch>(*setup.watch, *setup.log, watchOptions(setup), setup.store)
                         : nullptr),
      services_(watch_ ? nullptr
                       : std::make_unique<FrontendServices>(settings_, *setup.log, setup.seed, setup.dataFolder,
                                                            std::move(setup.clients))),
      ownScene_(watch_ ? nullptr : makeScene(setup, *services_)), scene_(watch_ ? &watch_->scene() : ownScene_.get()),
      handles_(watch_ ? watch_->handles() : buildHuelandScene(*scene_, setup.scene)),
      mute_(setup.mute), palette_(setup.palette), ui_(*scene_, layout_, setup.editor), router_(ui_, pointer_) {
    if (services_) services_->attachScene(*scene_);
    if (handles_.resumeButton) handles_.resumeButton->onClick = [this] { resume(); };
    // A tool's observer (a test's, a watched match's) comes first; the game itself has none.
    if (handles_.game && !handles_.game->observer) handles_.game->observer = &cuePlayer_;
    if (watch_) watch_->setListener(&cuePlayer_);  // a watched match sounds as a played one
    ui_.setClickListener([this] { cuePlayer_.buttonPressed(); });
    if (!watch_) ui_.setSettleTime(kButtonSettleSeconds);
    if (watch_) router_.soundOnly();  // a watched match takes no presses, but M still mutes it
    setView(view_);
}

Frontend::~Frontend() {
    scene_->setDrawHook({});
    if (watch_) watch_->setListener(nullptr);
    if (handles_.game && handles_.game->observer == &cuePlayer_) handles_.game->observer = nullptr;
}

void Frontend::setView(const ViewInfo& view) {
    const std::array<float, 16> projection = view_.viewProjection;
    view_ = view;
    view_.viewProjection = projection;
    // A watched match keeps the simulator's screen, where its autopilot anchors its drags.
    if (!watch_) scene_->setScreenSize({static_cast<float>(view.windowWidth), static_cast<float>(view.windowHeight)});
    router_.setView(view_);
}

void Frontend::begin(bool autostart) {
    if (watch_)
        watch_->begin();
    else
        scene_->begin();
    if (Preferences* prefs = handles_.preferences) {
        if (mute_) prefs->setMuted(true, false);
        if (palette_) prefs->setPalette(*palette_, false);
    }
    followPreferences();
    if (watch_) return;
    if (autostart && handles_.startButton) handles_.startButton->click();
}

void Frontend::frame(double now) {
    if (watch_) {
        watch_->frame();
        followPreferences();
        return;
    }
    services_->poll(now);
    FrameInput input = clock_.next(now);
    ui_.advance(input.realDeltaTime);
    if (paused_) input.deltaTime = 0.0f;
    largestStep_ = std::max(largestStep_, input.deltaTime);
    // The pawns steer only in a match, so a press made before it began (a finger put down on
    // the countdown, a steering key held) was never seen; without it the first drag would
    // steer from an old anchor, the wrong way.
    const bool inMatch = handles_.game && handles_.game->gameState == GameStates::IN_GAME;
    if (inMatch && !wasInMatch_) pointer_.pressAgain();
    wasInMatch_ = inMatch;
    input.pointer = pointer_.sample();
    scene_->runFrame(input);
    // The player left during the offer's ad: once it is over, a revived match waits for them.
    if (pauseAfterAd_ && !services_->adPlayer().isPlaying()) {
        pauseAfterAd_ = false;
        pause();
    }
    followPreferences();
}

void Frontend::followPreferences() {
    if (const Preferences* prefs = handles_.preferences) {
        mixer_.setMuted(prefs->muted() || paused_);  // the pause screen is silent
        mixer_.setVolume(prefs->volume());
    }
}

void Frontend::pause() {
    router_.releaseAll();
    // A watched match is the simulator's, step for step; nothing of it waits for the player.
    if (watch_) return;
    const UIController* ui = handles_.ui;
    auto shown = [](const GameObject* panel) { return panel && panel->activeInHierarchy(); };
    // The offer counts down on game time, so it waits too; its ad plays on the real clock,
    // as an ad does, and the pause comes when it is over.
    const bool offer = ui && shown(ui->secondPanel);
    if (offer && services_->adPlayer().isPlaying()) {
        pauseAfterAd_ = true;
        return;
    }
    const bool playing = handles_.game && (handles_.game->gameState == GameStates::IN_GAME || offer ||
                                           (ui && shown(ui->beforeStartPanel)));
    if (paused_ || !playing || !handles_.pausePanel) return;
    paused_ = true;
    handles_.pausePanel->setActive(true);
}

void Frontend::resume() {
    if (!paused_) return;
    paused_ = false;
    handles_.pausePanel->setActive(false);
    clock_.restart();  // the time spent on the pause screen is no frame's step
}

void Frontend::layOut() {
    layout_.build(*scene_, static_cast<float>(view_.drawableWidth), static_cast<float>(view_.drawableHeight));
    ui_.validate(layout_, view_);
}

bool Frontend::escapeQuits() const {
    const UIController* ui = handles_.ui;
    return ui && ui->mainMenuPanel && ui->mainMenuPanel->activeInHierarchy() && !ui_.isEditing();
}

FrameReport Frontend::report() const {
    FrameReport r;
    if (handles_.player) r.player = handles_.player->gameObject().position();
    r.inMatch = handles_.game && handles_.game->gameState == GameStates::IN_GAME;
    const UIController* ui = handles_.ui;
    r.menuShown = ui && ui->mainMenuPanel && ui->mainMenuPanel->activeInHierarchy();
    r.paused = paused_;
    r.largestStep = largestStep_;
    return r;
}

std::string Frontend::screenJson(float offsetX, float offsetY) const {
    const FrameReport r = report();
    std::string out = "{\"seconds\": " + std::to_string(static_cast<long>(std::floor(scene_->time().time)));
    out += std::string(", \"inMatch\": ") + (r.inMatch ? "true" : "false");
    out += std::string(", \"menu\": ") + (r.menuShown ? "true" : "false");
    const UiNode* editing = ui_.isEditing() ? layout_.find(ui_.focusedObject()) : nullptr;
    out += ", \"editing\": " + (editing ? jsonString(editing->object->name()) : std::string("null"));
    out += ", \"controls\": " + controlsJson(layout_, ui_, view_, offsetX, offsetY) + "}";
    return out;
}

std::uint64_t Frontend::screenSignature() const {
    const FrameReport r = report();
    std::uint64_t h = controlsSignature(layout_, ui_);
    h = (h ^ static_cast<std::uint64_t>(std::floor(scene_->time().time))) * 0x100000001B3ull;
    h = (h ^ (r.inMatch ? 1u : 0u) ^ (r.menuShown ? 2u : 0u) ^ (ui_.isEditing() ? 4u : 0u)) * 0x100000001B3ull;
    return h;
}

std::unique_ptr<KeyValueStore> openStore(const std::string& folder, Log& log) {
    if (folder.empty()) {
        log.line("hueland: no user data folder (HOME unset); the player's name is kept for this run only");
        return std::make_unique<MemoryKeyValueStore>();
    }
    return std::make_unique<FileKeyValueStore>(folder + "/store.json", log);
}

}  // namespace hl
