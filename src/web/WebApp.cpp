#include "web/WebApp.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "HuelandScene.h"
#include "desktop/Settings.h"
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
#include "web/WebPointer.h"
#include "web/WebServices.h"
#include "web/WebSettings.h"
#include "web/WebUiInput.h"

extern "C" {
void hlweb_canvas_rect(float* x, float* y, float* w, float* h);
void hlweb_frame_report(double workMs, double frameMs, float playerX, float playerZ, int inMatch, int menuShown);
void hlweb_page_status(const char* text);
void hlweb_page_menu(int shown);
}

namespace hl {

namespace {

constexpr const char* kCanvas = "#canvas";

struct WebGame {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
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
    WebPointer pointer;
    float canvasLeft = 0.0f, canvasTop = 0.0f;
    double cssWidth = 0.0, cssHeight = 0.0, pixelRatio = 0.0;
    bool mouseOnUi = false;
    bool touchOnUi = false;
    long uiTouch = 0;
    double previous = 0.0;
    float deltaTime = 1.0f / 60.0f;  // the first frame has no previous one to measure
    bool contextLost = false;
    int menuReported = -1;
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
                g.pointer.down(WebPointer::Source::Mouse, 0, x, y);
            }
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (e->button != 0) return EM_FALSE;
            if (g.mouseOnUi) {
                g.mouseOnUi = false;
                releaseAt(g, x, y);
            } else {
                g.pointer.up(WebPointer::Source::Mouse, 0, x, y);
            }
            return EM_FALSE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE: {
            float fx = 0, fy = 0;
            toFramebuffer(g, x, y, fx, fy);
            g.uiInput->hover(fx, fy);
            g.pointer.move(WebPointer::Source::Mouse, 0, x, y);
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
                if (!g.touchOnUi && !g.pointer.owns(WebPointer::Source::Touch, t.identifier) && pressAt(g, x, y)) {
                    g.touchOnUi = true;
                    g.uiTouch = t.identifier;
                } else {
                    g.pointer.down(WebPointer::Source::Touch, t.identifier, x, y);
                }
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                if (uiFinger) {
                    float fx = 0, fy = 0;
                    toFramebuffer(g, x, y, fx, fy);
                    g.uiInput->hover(fx, fy);
                } else {
                    g.pointer.move(WebPointer::Source::Touch, t.identifier, x, y);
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
                    g.pointer.up(WebPointer::Source::Touch, t.identifier, x, y);
                }
                break;
            default:
                break;
        }
    }
    return EM_TRUE;
}

bool steeringKey(const char* code, WebPointer::Key& key) {
    struct Entry {
        const char* code;
        WebPointer::Key key;
    };
    static constexpr Entry kKeys[] = {
        {"ArrowRight", WebPointer::Key::Right}, {"KeyD", WebPointer::Key::Right}, {"ArrowLeft", WebPointer::Key::Left},
        {"KeyA", WebPointer::Key::Left},        {"ArrowUp", WebPointer::Key::Up}, {"KeyW", WebPointer::Key::Up},
        {"ArrowDown", WebPointer::Key::Down},   {"KeyS", WebPointer::Key::Down},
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
    WebPointer::Key key;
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

// Every GL object of the page: the world's programs, meshes and paint textures, the UI's
// painter and label textures. Made afresh on a restored context, whose old objects are gone;
// the paint comes back from the CPU canvas, the labels from their text.
bool makeRenderers(WebGame& g, std::string& error) {
    g.world = WorldRenderer::create(error);
    g.ui = std::make_unique<UiDrawer>(g.text);
    return g.world && g.ui->init(error);
}

// A phone drops the GL context under memory pressure or after a GPU reset. The game stops where
// it is (no frames, so no game time) until the browser gives the context back.
EM_BOOL onContextLost(int, const void*, void*) {
    WebGame& g = *game;
    g.contextLost = true;
    // Their GL objects died with the context; deleting them now is a harmless no-op.
    g.ui.reset();
    g.world.reset();
    g.pointer.releaseAll();
    g.log.line("hueland: the browser took the picture away (WebGL context lost); waiting for it to come back");
    hlweb_page_status("The picture was lost. Hueland waits for the browser to bring it back…");
    return EM_TRUE;  // preventDefault: without it the browser never restores the context
}

EM_BOOL onContextRestored(int, const void*, void*) {
    WebGame& g = *game;
    std::string error;
    if (emscripten_webgl_make_context_current(g.context) != EMSCRIPTEN_RESULT_SUCCESS || !makeRenderers(g, error)) {
        g.log.line("hueland: the picture came back but cannot be drawn: " + (error.empty() ? std::string("no context") : error));
        hlweb_page_status("Hueland cannot draw any more. Reload the page to play again.");
        return EM_TRUE;
    }
    g.contextLost = false;
    g.previous = 0.0;  // the time it was away is no frame's delta
    g.log.line("hueland: the picture is back (WebGL context restored)");
    hlweb_page_status("");
    return EM_TRUE;
}

void frame() {
    WebGame& g = *game;
    const double start = emscripten_get_now();
    if (g.contextLost) {
        g.services->poll(start / 1000.0);
        return;
    }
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
    if (static_cast<int>(menu) != g.menuReported) {
        g.menuReported = menu ? 1 : 0;
        hlweb_page_menu(g.menuReported);
    }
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
    g.context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (g.context <= 0 || emscripten_webgl_make_context_current(g.context) != EMSCRIPTEN_RESULT_SUCCESS) {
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
    if (!makeRenderers(g, error)) {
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
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_TRUE, onContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_TRUE, onContextRestored);

    g.scene->begin();
    if (autostart && g.h.startButton) g.h.startButton->click();
    // Frames on requestAnimationFrame; the game lives on after this function returns.
    emscripten_set_main_loop(frame, 0, EM_FALSE);
    return 0;
}

}  // namespace hl
