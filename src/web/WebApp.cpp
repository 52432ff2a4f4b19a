#include "web/WebApp.h"

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "engine/StderrLog.h"
#include "frontend/DrawScale.h"
#include "frontend/Frontend.h"
#include "frontend/ViewInfo.h"
#include "match/PlayerController.h"
#include "screens/Palette.h"
#include "render/Gl.h"
#include "render/UiDrawer.h"
#include "render/WorldRenderer.h"
#include "render/WorldTarget.h"
#include "web/CanvasTextRenderer.h"
#include "web/FetchAnalyticsClient.h"
#include "web/LocalStorageStore.h"
#include "web/WebAudio.h"
#include "web/WebBridge.h"
#include "web/WebBrowser.h"
#include "web/WebInput.h"
#include "web/WebNotificationDisplay.h"
#include "engine/OfflinePushClient.h"
#include "web/WebTextEditor.h"

extern "C" {
void hlweb_canvas_rect(float* x, float* y, float* w, float* h);
void hlweb_frame_report(double workMs, double frameMs, float playerX, float playerZ, int inMatch, int menuShown);
void hlweb_page_status(const char* text);
void hlweb_page_menu(int shown);
void hlweb_page_shape(int wide);
void hlweb_frame_state(double largestStepMs, int paused, double smallestTextPx);
void hlweb_screen_report(const char* json);
void hlweb_watch_results(const char* table);
void hlweb_texts_report(const char* lines);
char* hlweb_decimal_separator();
}

namespace hl {

namespace {

constexpr const char* kCanvas = "#canvas";

struct WebGame {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    StderrLog log;
    std::unique_ptr<LocalStorageStore> store;
    WebTextEditor editor;
    std::unique_ptr<Frontend> game;
    std::unique_ptr<WebInput> input;
    ViewInfo view;
    std::unique_ptr<WorldRenderer> world;
    std::unique_ptr<WorldTarget> worldTarget;
    ViewInfo worldView;
    CanvasTextRenderer text;
    std::unique_ptr<UiDrawer> ui;
    std::unique_ptr<WebAudio> audio;
    double cssWidth = 0.0, cssHeight = 0.0, pixelRatio = 0.0;
    float canvasLeft = 0.0f, canvasTop = 0.0f;
    double previous = 0.0;
    bool contextLost = false;
    // The programs are linked (at once, unless the context compiles in parallel); until then
    // frames show the page's background and the page hears of no menu.
    bool pictureReady = false;
    bool pictureFailed = false;
    int pageControlsReported = -1;
    int shapeReported = -1;
    std::uint64_t reportedScreen = 0;
    bool resultsReported = false;
    // ?dumpTexts: every drawn text in window.hueland.texts, as the window's --dump-texts.
    bool dumpTexts = false;
    long framesSinceTexts = 0;
    // A watched match keeps to real speed where frames come slower than its step: the steps
    // due by the wall clock run back to back, only the last of them drawn.
    double watchStarted = -1.0;
    long watchSteps = 0;
    // After a gap without frames (a hidden page, a lost picture) the count starts again: the
    // time away is no step the match owes, as it is none of the game clock's.
    void restartWatchCount() {
        watchStarted = -1.0;
        watchSteps = 0;
    }
    bool skipDraw = false;
    double frameStart = 0.0;
};

WebGame* game = nullptr;  // the page's one game, alive until the page goes

std::string queryValue(const char* name, bool& present) {
    char* raw = hlweb_query_value(name);
    present = hasWebString(raw);
    return takeWebString(raw);
}

// The results write scores as the phone's number format does (the browser's language);
// anything odd for one (empty, long, a digit, a control) keeps the point.
std::string pageDecimalSeparator() {
    char* raw = hlweb_decimal_separator();
    if (!hasWebString(raw)) return ".";
    const std::string found = takeWebString(raw);
    const bool plain = !found.empty() && found.size() <= 4 && std::none_of(found.begin(), found.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f || (c >= '0' && c <= '9');
    });
    return plain ? found : ".";
}

// Keeps the canvas's backing store at its CSS size times the device's pixel ratio, so the
// picture is sharp on phones; the game sees CSS pixels, as the desktop's points. The canvas's
// place is read every frame, not only when its size changes: a wider window moves a canvas of
// the same size, and touches must still land where the player sees the buttons.
void refreshSize(WebGame& g) {
    float x = 0, y = 0, cw = 0, ch = 0;
    hlweb_canvas_rect(&x, &y, &cw, &ch);
    if (x != g.canvasLeft || y != g.canvasTop) {
        g.input->setCanvasOrigin(x, y);
        g.canvasLeft = x, g.canvasTop = y;
        g.reportedScreen = 0;  // the controls moved on the page
    }
    const double w = cw, h = ch;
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
    g.game->setView(g.view);
    g.reportedScreen = 0;  // the controls moved on the page
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    WebGame& g = *game;
    if (g.game->watching()) return EM_FALSE;  // a watched match is the autopilot's
    if (g.contextLost) return EM_FALSE;       // no press on buttons the player cannot see
    PageMouseEvent m;
    m.button = e->button;
    m.clientX = e->clientX;
    m.clientY = e->clientY;
    switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
        m.type = PageMouseEvent::Type::Down;
        break;
    case EMSCRIPTEN_EVENT_MOUSEUP: m.type = PageMouseEvent::Type::Up; break;
    case EMSCRIPTEN_EVENT_MOUSEMOVE: m.type = PageMouseEvent::Type::Move; break;
    case EMSCRIPTEN_EVENT_MOUSELEAVE: m.type = PageMouseEvent::Type::Leave; break;
    default: return EM_FALSE;
    }
    return g.input->mouse(m) ? EM_TRUE : EM_FALSE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    WebGame& g = *game;
    if (g.game->watching() || g.contextLost) return EM_TRUE;
    PageTouchPoint points[32];
    const int n = std::min(e->numTouches, 32);
    for (int i = 0; i < n; ++i) {
        points[i].identifier = e->touches[i].identifier;
        points[i].clientX = e->touches[i].clientX;
        points[i].clientY = e->touches[i].clientY;
        points[i].isChanged = e->touches[i].isChanged;
    }
    PageTouchEvent t;
    t.touches = points;
    t.numTouches = n;
    switch (type) {
    case EMSCRIPTEN_EVENT_TOUCHSTART:
        t.type = PageTouchEvent::Type::Start;
        break;
    case EMSCRIPTEN_EVENT_TOUCHMOVE: t.type = PageTouchEvent::Type::Move; break;
    case EMSCRIPTEN_EVENT_TOUCHEND: t.type = PageTouchEvent::Type::End; break;
    case EMSCRIPTEN_EVENT_TOUCHCANCEL: t.type = PageTouchEvent::Type::Cancel; break;
    default: return EM_TRUE;
    }
    return g.input->touch(t) ? EM_TRUE : EM_FALSE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    // In a watched match only the sound keys reach it (the router says no to the rest).
    if (game->contextLost) return EM_FALSE;
    PageKeyEvent k;
    k.code = e->code;
    k.key = e->key;
    k.down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    k.repeat = e->repeat;
    k.ctrl = e->ctrlKey;
    k.alt = e->altKey;
    k.meta = e->metaKey;
    return game->input->key(k) ? EM_TRUE : EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void*) {
    game->input->releaseAll();
    return EM_FALSE;
}

// A hidden page runs no frames, but its reminders come due all the same. The browser may run
// the timer as seldom as once a minute; a reminder is a day away.
constexpr double kHiddenPollMs = 10'000.0;
long hiddenPoll = 0;

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (hiddenPoll) emscripten_clear_interval(hiddenPoll);
    hiddenPoll = 0;
    if (e->hidden) {
        hiddenPoll = emscripten_set_interval([](void*) { game->game->pollServices(emscripten_get_now() / 1000.0); },
                                             kHiddenPollMs, nullptr);
        game->input->releaseAll();
        // No frames run while hidden; on return the match waits behind the pause screen.
        game->game->pause();
        // A phone may drop a hidden page without warning; what the player chose is kept, a
        // name being typed too (what the page's editor holds first).
        game->editor.poll(game->game->ui());
        game->game->keepEdit();
        game->store->save();
    } else {
        game->restartWatchCount();
    }
    return EM_FALSE;
}

// Every GL object of the page: the world's programs, meshes and paint textures, the UI's
// painter and label textures. Made afresh on a restored context, whose old objects are gone;
// the paint comes back from the CPU canvas, the labels from their text.
bool makeRenderers(WebGame& g, std::string& error) {
    // A compiler that works beside the page lets frames run while the programs build. The
    // extension is asked for on each context: a restored one has none switched on.
    GlProgram::useParallelCompile(emscripten_webgl_enable_extension(g.context, "KHR_parallel_shader_compile") == EM_TRUE);
    g.pictureReady = false;
    g.worldTarget = std::make_unique<WorldTarget>();
    g.world = WorldRenderer::create(error);
    // The renderer marks the player's pawn only when told which it is, a restored one too.
    if (g.world) g.world->markPlayer(&g.game->handles().player->gameObject());
    g.ui = std::make_unique<UiDrawer>(g.text);
    return g.world && g.worldTarget->init(error) && g.ui->init(error);
}

// Ready once every program is linked, asked once a frame (the asking never waits); a
// program the driver refused stops the drawing with a line on the page, as a failed start
// would.
bool pollPicture(WebGame& g) {
    if (g.pictureReady || g.pictureFailed) return g.pictureReady;
    std::string error;
    const GlProgram::State states[] = {g.world->poll(error), g.worldTarget->poll(error), g.ui->poll(error)};
    bool ready = true;
    for (const GlProgram::State s : states) {
        if (s == GlProgram::State::Failed) {
            g.pictureFailed = true;
            g.log.line("hueland: " + (error.empty() ? std::string("cannot set up drawing") : error));
            hlweb_page_status("Hueland cannot draw here. Reload the page to try again.");
            return false;
        }
        ready = ready && s == GlProgram::State::Ready;
    }
    g.pictureReady = ready;
    return ready;
}

void sayPictureLost(WebGame& g) {
    g.log.line("hueland: the browser took the picture away (WebGL context lost); waiting for it to come back");
    hlweb_page_status("The picture was lost. Hueland waits for the browser to bring it back…");
}

// A phone drops the GL context under memory pressure or after a GPU reset. The game stops where
// it is (no frames, so no game time) until the browser gives the context back.
EM_BOOL onContextLost(int, const void*, void*) {
    WebGame& g = *game;
    g.contextLost = true;
    // Their GL objects died with the context; deleting them now is a harmless no-op.
    g.ui.reset();
    g.world.reset();
    g.worldTarget.reset();
    // Input waits for the picture: what is held lets go, and the page's own controls stand
    // aside with the menu they belong to until it is drawn again, the name's input too (over
    // the lost picture it would still take typing).
    g.input->releaseAll();
    g.pageControlsReported = 0;
    hlweb_page_menu(0);
    g.editor.hide(g.game->ui());
    sayPictureLost(g);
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
    g.game->clock().restart();  // the time it was away is no frame's step
    g.restartWatchCount();
    g.editor.show(g.game->ui());
    g.log.line("hueland: the picture is back (WebGL context restored)");
    hlweb_page_status("");
    return EM_TRUE;
}

void frame() {
    WebGame& g = *game;
    const double start = emscripten_get_now();
    if (g.contextLost) {
        g.previous = 0.0;
        return;
    }
    g.frameStart = start;
    const double frameMs = g.previous > 0.0 ? start - g.previous : 1000.0 / 60.0;
    g.previous = start;
    pollPicture(g);

    refreshSize(g);
    g.editor.poll(g.game->ui());
    if (g.game->watching()) {
        constexpr long kMostStepsPerFrame = 8;
        if (g.watchStarted < 0) g.watchStarted = start;
        const double step = 1000.0 / 60.0;
        const long due = static_cast<long>((start - g.watchStarted) / step) + 1 - g.watchSteps;
        const long steps = std::clamp(due, 1L, kMostStepsPerFrame);
        for (long i = 0; i < steps; ++i) {
            g.skipDraw = i + 1 < steps;
            g.game->frame(start / 1000.0);
        }
        g.skipDraw = false;
        g.watchSteps += steps;
    } else {
        g.game->frame(start / 1000.0);
    }
    g.audio->pump(frameMs / 1000.0);

    const double work = emscripten_get_now() - start;
    const FrameReport r = g.game->report();
    // The menu is shown once it is drawn. The page's own controls stand over it, but not while
    // the name is typed: sideways the keyboard leaves too little of the page for them.
    const bool menuShown = r.menuShown && g.pictureReady;
    const bool pageControls = menuShown && !g.game->input().ui().isEditing();
    if (static_cast<int>(pageControls) != g.pageControlsReported) {
        g.pageControlsReported = pageControls ? 1 : 0;
        hlweb_page_menu(g.pageControlsReported);
    }
    // The page's own controls follow the shape the game lays out, which the name field's
    // edit holds while a keyboard shortens the page.
    if (const int wide = g.game->layout().wide() ? 1 : 0; wide != g.shapeReported) {
        g.shapeReported = wide;
        hlweb_page_shape(wide);
    }
    hlweb_frame_report(work, frameMs, r.player.x, r.player.z, r.inMatch ? 1 : 0, menuShown ? 1 : 0);
    hlweb_frame_state(r.largestStep * 1000.0, r.paused ? 1 : 0, g.ui->smallestTextPixels() / g.pixelRatio);
    // Test drivers find the controls in window.hueland.controls, in the page's client pixels.
    // Only controls the player can see: none before the first picture.
    if (const std::uint64_t screen = g.game->screenSignature(); g.pictureReady && screen != g.reportedScreen) {
        g.reportedScreen = screen;
        hlweb_screen_report(g.game->screenJson(g.canvasLeft, g.canvasTop).c_str());
    }
    if (g.dumpTexts && ++g.framesSinceTexts >= 30) {
        g.framesSinceTexts = 0;
        std::ostringstream texts;
        g.ui->writeDrawnTexts(texts);
        hlweb_texts_report(texts.str().c_str());
    }
    if (const std::string* results = g.game->watchResults(); results && !g.resultsReported) {
        g.resultsReported = true;
        hlweb_watch_results(results->c_str());
    }
}

PlatformClients webClients(const Settings& settings, Log& log) {
    PlatformClients c;
    c.browser = std::make_unique<WebBrowser>(log);
    auto analytics = std::make_unique<FetchAnalyticsClient>(settings.remoteValuesUrl, log);
    FetchAnalyticsClient* fetch = analytics.get();
    c.pollAnalytics = [fetch](double now) { fetch->poll(now); };
    c.analytics = std::move(analytics);
    // Reminders are kept in memory for the visit (the page cannot wake later anyway).
    c.notificationDisplay = std::make_unique<WebNotificationDisplay>();
    c.push = std::make_unique<OfflinePushClient>(log, "the browser");
    return c;
}

}  // namespace

int startWebGame() {
    game = new WebGame();
    WebGame& g = *game;

    // The page has made this context already, while the game downloaded (web/index.html), with
    // these same attributes; emscripten takes it over.
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    // The world brings its own multisampling (WorldTarget); the page's framebuffer only takes
    // the copy and the UI, and a multisampled one could not take the copy.
    attributes.antialias = EM_FALSE;
    // The renderer needs WebGL 2's core only. Switching on every extension the browser offers,
    // as emscripten does by default, took a tenth of a second of the start on a software GPU.
    attributes.enableExtensionsByDefault = EM_FALSE;
    g.context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (g.context <= 0 || emscripten_webgl_make_context_current(g.context) != EMSCRIPTEN_RESULT_SUCCESS) {
        g.log.line("hueland: this browser offers no WebGL 2");
        return 1;
    }

    FrontendSetup setup;
    char* settingsText = hlweb_settings_text();
    if (hasWebString(settingsText))
        setup.settings.parse(takeWebString(settingsText), "settings.json", g.log);
    else
        g.log.line("settings: the page brought no settings.json; using the defaults");

    bool hasSeed = false, autostart = false, fixedStep = false, hasWatch = false, mute = false, hasPalette = false;
    const std::string seedText = queryValue("seed", hasSeed);
    const std::string watchText = queryValue("watch", hasWatch);
    if (hasWatch) {
        setup.watch = parseWatchRequest(watchText);
        if (!setup.watch) g.log.line("hueland: ?watch is not SEED or SEED:K (whole numbers, K from 1); playing instead");
    }
    queryValue("autostart", autostart);
    queryValue("fixedStep", fixedStep);
    queryValue("mute", mute);
    queryValue("dumpTexts", g.dumpTexts);
    const std::string paletteText = queryValue("palette", hasPalette);
    if (hasPalette) {
        setup.palette = parsePalette(paletteText);
        if (!setup.palette) g.log.line("hueland: ?palette is default or colour-blind; keeping the stored one");
    }
    setup.mute = mute;
    setup.decimalSeparator = pageDecimalSeparator();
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
    setup.log = &g.log;
    setup.store = g.store.get();
    setup.seed = seed;
    setup.clients = webClients(setup.settings, g.log);
    setup.clock = fixedStep ? FrameClock::fixed() : FrameClock::wall();
    setup.editor = &g.editor;
    g.game = std::make_unique<Frontend>(std::move(setup));
    g.input = std::make_unique<WebInput>(g.game->input());
    g.audio = std::make_unique<WebAudio>(g.game->sound());

    std::string error;
    if (emscripten_is_webgl_context_lost(g.context)) {
        // Lost while the game downloaded (the page kept it restorable): the renderers are made
        // when it comes back, as after a loss in play.
        g.contextLost = true;
        sayPictureLost(g);
    } else if (!makeRenderers(g, error)) {
        g.log.line("hueland: " + (error.empty() ? std::string("cannot set up drawing") : error));
        hlweb_page_status("Hueland cannot draw here. Reload the page to try again.");
        return 1;
    }
    refreshSize(g);

    g.game->scene().setDrawHook([] {
        WebGame& w = *game;
        // Steps of a watched match caught up in one frame draw nothing but the last.
        if (w.skipDraw) return;
        if (!w.pictureReady) {
            // The page's own background (web/index.html) until the programs are linked.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, w.view.drawableWidth, w.view.drawableHeight);
            glClearColor(27.0f / 255.0f, 32.0f / 255.0f, 48.0f / 255.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            return;
        }
        // The arena at a capped resolution, the UI over it at the screen's own.
        const float ratio = w.view.pixelRatio();
        w.worldView = w.view;
        w.worldView.drawableWidth = DrawScale::worldPixels(w.view.drawableWidth, ratio);
        w.worldView.drawableHeight = DrawScale::worldPixels(w.view.drawableHeight, ratio);
        if (w.worldTarget->begin(w.worldView.drawableWidth, w.worldView.drawableHeight)) {
            w.world->draw(w.game->scene(), w.worldView);
            w.worldTarget->end(w.view.drawableWidth, w.view.drawableHeight);
            w.view.viewProjection = w.worldView.viewProjection;
        } else {
            w.world->draw(w.game->scene(), w.view);
        }
        w.game->layOut();
        const UiInput& edit = w.game->ui();
        UiDrawState state;
        state.focusedField = edit.isEditing() ? edit.focusedField() : nullptr;
        state.pressedButton = edit.pressedButton();
        state.pointerKnown = edit.pointer(state.pointerX, state.pointerY);
        state.drawFieldText = false;
        state.frameSpentMs = emscripten_get_now() - w.frameStart;
        w.ui->draw(w.game->layout(), w.view, state);
        w.worldTarget->endFrame();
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

    g.game->begin(autostart);
    // Frames on requestAnimationFrame; the game lives on after this function returns. The page's
    // own animation-frame loop rather than emscripten's main loop, whose helpers (full screen,
    // pointer lock, image decoding) would add a fifth to the script the page downloads.
    emscripten_request_animation_frame_loop([](double, void*) -> EM_BOOL {
        frame();
        return EM_TRUE;
    }, nullptr);
    return 0;
}

}  // namespace hl
