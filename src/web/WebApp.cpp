#include "web/WebApp.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "frontend/HuelandScene.h"
#include "frontend/Settings.h"
#include "engine/StderrLog.h"
#include "match/GameController.h"
#include "match/GameStates.h"
#include "match/PlayerController.h"
#include "platform/GameObject.h"
#include "platform/ServiceSettings.h"
#include "platform/UIButton.h"
#include "render/Gl.h"
#include "render/UiDrawer.h"
#include "render/UiLayout.h"
#include "render/ViewInfo.h"
#include "render/WorldRenderer.h"
#include "screens/UIController.h"
#include "web/CanvasTextRenderer.h"
#include "web/LocalStorageStore.h"
#include "web/WebBridge.h"
#include "frontend/PointerState.h"
#include "web/WebServices.h"
#include "web/WebSettings.h"
#include "web/WebUiInput.h"

extern "C" {
void hlweb_canvas_rect(float* x, float* y, float* w, float* h);
void hlweb_frame_report(double workMs, double frameMs, float playerX, float playerZ, int inMatch, int menuShown);
}

namespace hl {

namespace {

constexpr const char* kCanvas = "#canvas";

struct WebGame {
    StderrLog log;
    Settings settings;
    ServiceSettings serviceSettings;
    std::unique_ptr<LocalStorageStore> store;
    std::unique_ptr<WebServices> services;
    std::unique_ptr<Scene> scene;
    HuelandScene h;
    ViewInfo view;
    std::unique_ptr<WorldRenderer> world;
    CanvasTextRenderer text;
    std::unique_ptr<UiDrawer> ui;
    UiLayout layout;
    std::unique_ptr<WebUiInput> uiInput;
    PointerState pointer;
    float canvasLeft = 0.0f, canvasTop = 0.0f;
    double cssWidth = 0.0, cssHeight = 0.0, pixelRatio = 0.0;
    bool mouseOnUi = false;
    bool touchOnUi = false;
    long uiTouch = 0;
    double previous = 0.0;
    float deltaTime = 1.0f / 60.0f;  // the first frame has no previous one to measure
};

WebGame* game = nullptr;  // the page's one game, alive until the page goes

std::string queryValue(const char* name, bool& present) {
    char* raw = hlweb_query_value(name);
    present = hasWebString(raw);
    return takeWebString(raw);
}

ServiceSettings toServiceSettings(const Settings& s) {
    ServiceSettings out;
    out.primaryGameId = s.primaryGameId;
    out.secondarySdkKey = s.secondarySdkKey;
    out.pushAppId = s.pushAppId;
    out.privacyPolicyAddress = s.privacyPolicyUrl;
    out.remoteValuesAddress = s.remoteValuesUrl;
    return out;
}

// Keeps the canvas's backing store at its CSS size times the device's pixel ratio, so the
// picture is sharp on phones; the game sees CSS pixels, as the desktop's points.
void refreshSize(WebGame& g) {
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    const double ratio = emscripten_get_device_pixel_ratio();
    if (w == g.cssWidth && h == g.cssHeight && ratio == g.pixelRatio) return;
    g.cssWidth = w, g.cssHeight = h, g.pixelRatio = ratio > 0.0 ? ratio : 1.0;
    const int pw = std::max(1, static_cast<int>(std::lround(w * g.pixelRatio)));
    const int ph = std::max(1, static_cast<int>(std::lround(h * g.pixelRatio)));
    emscripten_set_canvas_element_size(kCanvas, pw, ph);
    g.view.windowWidth = std::max(1, static_cast<int>(std::lround(w)));
    g.view.windowHeight = std::max(1, static_cast<int>(std::lround(h)));
    g.view.drawableWidth = pw;
    g.view.drawableHeight = ph;
    g.scene->setScreenSize({static_cast<float>(w), static_cast<float>(h)});
    g.pointer.setViewSize(static_cast<float>(w), static_cast<float>(h));
    float x = 0, y = 0, cw = 0, ch = 0;
    hlweb_canvas_rect(&x, &y, &cw, &ch);
    g.canvasLeft = x, g.canvasTop = y;
}

// CSS pixels of the canvas (y down) to framebuffer pixels (y up), as the UI lays out.
void toFramebuffer(const WebGame& g, float x, float y, float& fx, float& fy) {
    const float r = static_cast<float>(g.pixelRatio);
    fx = x * r;
    fy = (static_cast<float>(g.cssHeight) - y) * r;
}

bool pressAt(WebGame& g, float x, float y) {
    g.services->playerGesture();
    float fx = 0, fy = 0;
    toFramebuffer(g, x, y, fx, fy);
    return g.uiInput->press(fx, fy, g.view);
}

void releaseAt(WebGame& g, float x, float y) {
    float fx = 0, fy = 0;
    toFramebuffer(g, x, y, fx, fy);
    g.uiInput->release(fx, fy, g.view);
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    WebGame& g = *game;
    const float x = static_cast<float>(e->clientX) - g.canvasLeft;
    const float y = static_cast<float>(e->clientY) - g.canvasTop;
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (e->button != 0) return EM_FALSE;
            if (pressAt(g, x, y)) {
                g.mouseOnUi = true;
            } else {
                g.pointer.down(PointerState::Source::Mouse, 0, x, y);
            }
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (e->button != 0) return EM_FALSE;
            if (g.mouseOnUi) {
                g.mouseOnUi = false;
                releaseAt(g, x, y);
            } else {
                g.pointer.up(PointerState::Source::Mouse, 0, x, y);
            }
            return EM_FALSE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE: {
            float fx = 0, fy = 0;
            toFramebuffer(g, x, y, fx, fy);
            g.uiInput->hover(fx, fy);
            g.pointer.move(PointerState::Source::Mouse, 0, x, y);
            return EM_FALSE;
        }
        case EMSCRIPTEN_EVENT_MOUSELEAVE:
            g.uiInput->leave();
            return EM_FALSE;
        default:
            return EM_FALSE;
    }
}

// Touches: the first finger down may be the UI's; any other is the game's. Handled (so the page
// neither scrolls nor zooms nor makes mouse events from them).
EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    WebGame& g = *game;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const float x = static_cast<float>(t.clientX) - g.canvasLeft;
        const float y = static_cast<float>(t.clientY) - g.canvasTop;
        const bool uiFinger = g.touchOnUi && t.identifier == g.uiTouch;
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                if (!g.touchOnUi && !g.pointer.owns(PointerState::Source::Touch, t.identifier) && pressAt(g, x, y)) {
                    g.touchOnUi = true;
                    g.uiTouch = t.identifier;
                } else {
                    g.pointer.down(PointerState::Source::Touch, t.identifier, x, y);
                }
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                if (uiFinger) {
                    float fx = 0, fy = 0;
                    toFramebuffer(g, x, y, fx, fy);
                    g.uiInput->hover(fx, fy);
                } else {
                    g.pointer.move(PointerState::Source::Touch, t.identifier, x, y);
                }
                break;
            case EMSCRIPTEN_EVENT_TOUCHEND:
            case EMSCRIPTEN_EVENT_TOUCHCANCEL:
                if (uiFinger) {
                    g.touchOnUi = false;
                    // A cancelled touch clicks nothing: release it where no button can be.
                    if (type == EMSCRIPTEN_EVENT_TOUCHEND)
                        releaseAt(g, x, y);
                    else
                        g.uiInput->release(-1e6f, -1e6f, g.view);
                    g.uiInput->leave();
                } else {
                    g.pointer.up(PointerState::Source::Touch, t.identifier, x, y);
                }
                break;
            default:
                break;
        }
    }
    return EM_TRUE;
}

bool steeringKey(const char* code, PointerState::Key& key) {
    struct Entry {
        const char* code;
        PointerState::Key key;
    };
    static constexpr Entry kKeys[] = {
        {"ArrowRight", PointerState::Key::Right}, {"KeyD", PointerState::Key::Right}, {"ArrowLeft", PointerState::Key::Left},
        {"KeyA", PointerState::Key::Left},        {"ArrowUp", PointerState::Key::Up}, {"KeyW", PointerState::Key::Up},
        {"ArrowDown", PointerState::Key::Down},   {"KeyS", PointerState::Key::Down},
    };
    for (const Entry& e : kKeys)
        if (std::strcmp(code, e.code) == 0) {
            key = e.key;
            return true;
        }
    return false;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    WebGame& g = *game;
    // Typing a name must not steer the pawn behind the menu (the page's input keeps its keys).
    if (g.uiInput->isEditing()) return EM_FALSE;
    PointerState::Key key;
    if (!steeringKey(e->code, key)) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN && e->repeat) return EM_TRUE;
    g.pointer.key(key, type == EMSCRIPTEN_EVENT_KEYDOWN);
    return EM_TRUE;  // no page scrolling under the game
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void*) {
    game->pointer.releaseAll();
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden) {
        game->pointer.releaseAll();
        // A phone may drop a hidden page without warning; what the player chose is kept.
        game->store->save();
    }
    return EM_FALSE;
}

void frame() {
    WebGame& g = *game;
    const double start = emscripten_get_now();
    const double frameMs = g.previous > 0.0 ? start - g.previous : 1000.0 / 60.0;
    if (g.previous > 0.0) g.deltaTime = static_cast<float>(frameMs / 1000.0);
    g.previous = start;

    refreshSize(g);
    g.services->poll(start / 1000.0);
    g.uiInput->poll();
    FrameInput input;
    input.deltaTime = g.deltaTime;
    input.realDeltaTime = g.deltaTime;
    input.pointer = g.pointer.sample();
    g.scene->runFrame(input);

    const double work = emscripten_get_now() - start;
    const Vec3 p = g.h.player ? g.h.player->gameObject().position() : Vec3{};
    const bool inMatch = g.h.game && g.h.game->gameState == GameStates::IN_GAME;
    const bool menu = g.h.ui && g.h.ui->mainMenuPanel && g.h.ui->mainMenuPanel->activeInHierarchy();
    hlweb_frame_report(work, frameMs, p.x, p.z, inMatch ? 1 : 0, menu ? 1 : 0);
}

}  // namespace

int startWebGame() {
    game = new WebGame();
    WebGame& g = *game;

    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.antialias = EM_TRUE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        g.log.line("hueland: this browser offers no WebGL 2");
        return 1;
    }

    char* settingsText = hlweb_settings_text();
    if (hasWebString(settingsText))
        WebSettings::parse(takeWebString(settingsText), g.settings, g.log);
    else
        g.log.line("settings: the page brought no settings.json; using the defaults");
    g.serviceSettings = toServiceSettings(g.settings);

    bool hasSeed = false, autostart = false;
    const std::string seedText = queryValue("seed", hasSeed);
    queryValue("autostart", autostart);
    std::uint64_t seed = static_cast<std::uint64_t>(emscripten_get_now() * 1000.0) ^
                         static_cast<std::uint64_t>(emscripten_random() * 4294967296.0);
    if (hasSeed) {
        std::uint64_t parsed = 0;
        const auto [end, ec] = std::from_chars(seedText.data(), seedText.data() + seedText.size(), parsed);
        if (ec == std::errc() && end == seedText.data() + seedText.size())
            seed = parsed;
        else
            g.log.line("hueland: ?seed is not a whole number; using a fresh one");
    }

    g.store = std::make_unique<LocalStorageStore>(g.log);
    g.services = std::make_unique<WebServices>(g.settings, g.log, ~seed * 0x9E3779B97F4A7C15ull);
    SceneServices services;
    services.log = &g.log;
    services.store = g.store.get();
    services.seed = seed;
    services.settings = &g.serviceSettings;
    g.services->fill(services);
    g.scene = std::make_unique<Scene>(services);
    g.h = buildHuelandScene(*g.scene);
    g.services->attachScene(*g.scene);

    std::string error;
    g.world = WorldRenderer::create(error);
    g.ui = std::make_unique<UiDrawer>(g.text);
    if (!g.world || !g.ui->init(error)) {
        g.log.line("hueland: " + (error.empty() ? std::string("cannot set up drawing") : error));
        return 1;
    }
    g.uiInput = std::make_unique<WebUiInput>(*g.scene, g.layout);
    refreshSize(g);

    g.scene->setDrawHook([] {
        WebGame& w = *game;
        w.world->draw(*w.scene, w.view);
        w.layout.build(*w.scene, static_cast<float>(w.view.drawableWidth), static_cast<float>(w.view.drawableHeight));
        w.uiInput->validate(w.layout, w.view);
        w.ui->draw(w.layout, w.view, w.uiInput->drawState());
    });

    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseleave_callback(kCanvas, nullptr, EM_TRUE, onMouse);
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onBlur);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, onVisibility);

    g.scene->begin();
    if (autostart && g.h.startButton) g.h.startButton->click();
    // Frames on requestAnimationFrame; the game lives on after this function returns.
    emscripten_set_main_loop(frame, 0, EM_FALSE);
    return 0;
}

}  // namespace hl
