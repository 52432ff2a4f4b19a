#include "desktop/DesktopApp.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>

#include "desktop/CurlAnalyticsClient.h"
#include "engine/OfflinePushClient.h"
#include "desktop/DisplayLoss.h"
#include "desktop/LibnotifyDisplay.h"
#include "desktop/Screenshot.h"
#include "desktop/SdlAudio.h"
#include "desktop/SdlBrowser.h"
#include "desktop/SdlInput.h"
#include "desktop/SettingsPath.h"
#include "desktop/UiLayer.h"
#include "desktop/Window.h"
#include "engine/OutputFile.h"
#include "engine/StderrLog.h"
#include "engine/UserDataFolder.h"
#include "engine/UserLocale.h"
#include "frontend/Frontend.h"
#include "frontend/ViewInfo.h"
#include "match/PlayerController.h"
#include "render/WorldRenderer.h"

namespace hl {

namespace {

bool writeFrameStats(const std::string& path, const std::vector<std::pair<float, std::size_t>>& frames) {
    std::ofstream out(path);
    for (const auto& [ms, bytes] : frames) out << ms << ' ' << bytes << '\n';
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace

PlatformClients desktopClients(const Settings& settings, Log& log) {
    PlatformClients c;
    c.browser = std::make_unique<SdlBrowser>(log);
    auto analytics = std::make_unique<CurlAnalyticsClient>(settings.remoteValuesUrl, log);
    CurlAnalyticsClient* curl = analytics.get();
    c.pollAnalytics = [curl](double) { curl->poll(); };
    c.analytics = std::move(analytics);
    c.notificationDisplay = std::make_unique<LibnotifyDisplay>();
    c.push = std::make_unique<OfflinePushClient>(log, "the desktop");
    return c;
}

int runDesktop(const DesktopOptions& options) {
    StderrLog log;
    std::string error;
    // Launched from the desktop's menu nobody sees the terminal: with --error-dialog (the menu
    // entry's) the reason shows in a dialog too, where a display is there to show one.
    const auto cannotStart = [&options](const std::string& why) {
        std::cerr << "hueland: " << why << "\n";
        if (options.errorDialog)
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Hueland cannot start", ("Hueland cannot start: " + why).c_str(),
                                     nullptr);
        return 1;
    };
    // The window first: without a display nothing else is worth creating.
    std::unique_ptr<Window> window =
        Window::create("Hueland", options.windowWidth, options.windowHeight, options.fullscreen,
                       !options.windowSizeGiven, error);
    if (!window) return cannotStart(error);
    DisplayLoss::watch();

    const std::string dataFolder = options.dataDir.empty() ? userDataFolder("hueland") : options.dataDir;
    std::unique_ptr<KeyValueStore> store = openStore(dataFolder, log);
    SdlTextEditor editor;
    FrontendSetup setup;
    setup.log = &log;
    setup.store = store.get();
    setup.settings.load(options.settingsPath.empty() ? desktopSettingsPath() : options.settingsPath, log);
    setup.seed = options.seed ? *options.seed
                              : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    setup.dataFolder = dataFolder;
    setup.decimalSeparator = userDecimalSeparator();
    setup.clients = desktopClients(setup.settings, log);
    setup.clock = options.fixedStep ? FrameClock::fixed() : FrameClock::wall();
    setup.editor = &editor;
    setup.watch = options.watch;
    setup.mute = options.mute;
    setup.palette = options.palette;
    Frontend game(std::move(setup));
    // Without a device the game plays silent; nothing waits for one.
    std::unique_ptr<SdlAudio> audio = SdlAudio::open(game.sound(), log);
    SdlInput input(game.input());

    ViewInfo view;
    auto refreshSizes = [&] {
        window->size(view.windowWidth, view.windowHeight);
        window->drawableSize(view.drawableWidth, view.drawableHeight);
        game.setView(view);
    };
    refreshSizes();

    std::unique_ptr<WorldRenderer> world = WorldRenderer::create(error);
    if (!world) return cannotStart(error);
    world->markPlayer(&game.handles().player->gameObject());
    std::unique_ptr<UiLayer> ui = UiLayer::create(options.fontPath, error);
    if (!ui) return cannotStart(error);
    std::ostringstream textDump;

    Screenshot screenshot;
    std::vector<std::pair<float, std::size_t>> frameStats;
    if (!options.frameStatsPath.empty()) frameStats.reserve(options.frames > 0 ? static_cast<std::size_t>(options.frames) : 1u << 16);

    long frame = 0;
    bool lastFrame = false;
    Uint64 frameStart = 0;
    Scene& scene = game.scene();
    std::uint64_t dumpedControls = 0;
    bool layoutDumpFailed = false;
    const double tick = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    const auto msSince = [tick](Uint64 since) {
        return static_cast<double>(SDL_GetPerformanceCounter() - since) * tick * 1000.0;
    };
    const auto draw = [&] {
        world->draw(scene, view);
        game.layOut();
        if (!options.dumpLayoutPath.empty() && !layoutDumpFailed) {
            const std::uint64_t now = game.screenSignature();
            if (now != dumpedControls || frame == 1) {
                dumpedControls = now;
                // A driver may hand a FIFO or /dev/stdout: written in place, never replaced.
                std::string why;
                const auto file = OutputFile::open(options.dumpLayoutPath, "layout", why);
                if (!file || !file->commit(game.screenJson() + "\n", why)) {
                    std::cerr << "hueland: " << why << "\n";
                    layoutDumpFailed = true;
                }
            }
        }
        ui->draw(game.layout(), view, game.ui(), editor.focusTicks(), msSince(frameStart));
        if (lastFrame && !options.screenshotPath.empty()) screenshot.capture(view.drawableWidth, view.drawableHeight);
        if (lastFrame && !options.textDumpPath.empty()) ui->drawer().writeDrawnTexts(textDump);
    };
    scene.setDrawHook(draw);

    game.begin(options.autostart);
    // Scripted runs (tests, screenshots, the benchmark) say what they ran on, to replay it.
    if (options.seed || options.frames > 0) {
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        log.line("hueland: seed " + std::to_string(game.seed()) + ", " + (version ? version : "?") + " on " +
                 (renderer ? renderer : "?"));
    }

    // The first draw of a run waits for the driver to build its programs and takes the whole
    // ground: done while the window is still hidden, it holds up no frame on the screen, and
    // the window shows once it can be drawn at the pace of the rest.
    {
        frameStart = SDL_GetPerformanceCounter();
        draw();
        glFinish();
        window->show();
        if (!options.frameStatsPath.empty())
            log.line("hueland: the first picture was prepared in " + std::to_string(std::lround(msSince(frameStart))) +
                     " ms before the window showed");
    }

    constexpr double kMinFrameSeconds = 0.004;
    // A watched match plays at real speed: one simulator step per step of wall time.
    // So does a fixed step outside --frames: a game second is a second on the screen, wherever
    // vsync is missing.
    const double minFrameSeconds = options.watch       ? 1.0 / static_cast<double>(options.watch->fps)
                                   : options.fixedStep ? static_cast<double>(FrameClock::kDefaultStep)
                                                       : kMinFrameSeconds;
    // After a watched match's results show, the window stays this long, then closes.
    constexpr double kWatchLingerSeconds = 3.0;
    double watchEndedAt = -1.0;
    bool watchOutputFailed = false;
    const Uint64 started = SDL_GetPerformanceCounter();
    Uint64 previous = started;
    bool quit = false;
    while (!quit) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                quit = true;
                continue;
            }
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                refreshSizes();
                continue;
            }
            // Minimised or left for another window: a running match waits behind the pause screen.
            if (event.type == SDL_WINDOWEVENT &&
                (event.window.event == SDL_WINDOWEVENT_MINIMIZED || event.window.event == SDL_WINDOWEVENT_FOCUS_LOST))
                game.pause();
            if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_F11 && !event.key.repeat) {
                window->toggleFullscreen();
                continue;
            }
            // Not a repeat: Escape held to cancel the name's edit must not go on to quit.
            if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE && !event.key.repeat &&
                (game.escapeQuits() || game.watching())) {
                quit = true;
                continue;
            }
            // In a watched match only the sound keys reach it (the router says no to the rest).
            input.handleEvent(event);
        }
        if (quit) break;

        ++frame;
        frameStart = SDL_GetPerformanceCounter();
        lastFrame = options.frames > 0 && frame >= options.frames;
        const double clock = static_cast<double>(SDL_GetPerformanceCounter() - started) * tick;
        // Known before the frame draws, so a screenshot or text dump asked for takes this one.
        if (watchEndedAt >= 0 && clock - watchEndedAt >= kWatchLingerSeconds) lastFrame = true;
        game.frame(clock);
        if (audio) audio->pump();
        window->swap();
        if (const std::string* results = game.watchResults(); results && watchEndedAt < 0) {
            std::cout << *results << std::flush;
            watchEndedAt = clock;
            // The table is what watching promises; a full disk or a closed output is an error.
            if (!std::cout) {
                std::cerr << "hueland: cannot write the results to standard output: " << std::strerror(errno) << "\n";
                watchOutputFailed = true;
            }
        }
        if (window->contextLost()) {
            // Nothing can be drawn any more; the name reached the store file when it was edited.
            std::cerr << "hueland: the graphics context was lost; exiting (the saved name is kept)\n";
            game.keepEdit();
            store->save();
            return 1;
        }

        // Where vsync does not pace the swap (some drivers, a virtual display) the loop would
        // spin a core flat out; hold frames to at least 4 ms, which no real display outpaces.
        // Scripted runs (--frames) stay unpaced so tests and benchmarks see the bare frame.
        if (options.frames == 0 || options.watch) {
            const double spent = static_cast<double>(SDL_GetPerformanceCounter() - previous) * tick;
            if (spent < minFrameSeconds) SDL_Delay(static_cast<Uint32>((minFrameSeconds - spent) * 1000.0));
        }

        const Uint64 now = SDL_GetPerformanceCounter();
        const float frameSeconds = static_cast<float>(static_cast<double>(now - previous) * tick);
        previous = now;
        if (!options.frameStatsPath.empty()) frameStats.emplace_back(frameSeconds * 1000.0f, world->uploadedBytes());
        // A driver waits on the layout report: one that cannot be written ends the run now.
        if (lastFrame || layoutDumpFailed) break;
    }

    // Closed while the name was being typed: what was typed is kept.
    game.keepEdit();
    store->save();
    int code = 0;
    if (!options.screenshotPath.empty()) {
        if (!lastFrame) {
            std::cerr << "hueland: the window closed before frame " << options.frames << "; no screenshot written\n";
            code = 1;
        } else if (!screenshot.save(options.screenshotPath, error)) {
            std::cerr << "hueland: " << error << "\n";
            code = 1;
        }
    }
    if (!options.textDumpPath.empty()) {
        std::ofstream out(options.textDumpPath);
        out << textDump.str();
        out.flush();
        if (!lastFrame || !out) {
            std::cerr << "hueland: cannot write the drawn texts to " << options.textDumpPath << "\n";
            code = 1;
        }
    }
    if (layoutDumpFailed || watchOutputFailed) code = 1;
    if (!options.frameStatsPath.empty() && !writeFrameStats(options.frameStatsPath, frameStats)) {
        std::cerr << "hueland: cannot write the frame statistics to " << options.frameStatsPath << "\n";
        code = 1;
    }
    scene.setDrawHook({});
    return code;
}

}  // namespace hl
