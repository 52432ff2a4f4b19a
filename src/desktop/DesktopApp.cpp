#include "desktop/DesktopApp.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <utility>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>

#include "HuelandScene.h"
#include "desktop/DesktopServices.h"
#include "desktop/DisplayLoss.h"
#include "desktop/PointerInput.h"
#include "desktop/Screenshot.h"
#include "desktop/Settings.h"
#include "desktop/UiLayer.h"
#include "desktop/Window.h"
#include "engine/FileKeyValueStore.h"
#include "engine/MemoryKeyValueStore.h"
#include "engine/StderrLog.h"
#include "engine/UserDataFolder.h"
#include "engine/UserLocale.h"
#include "platform/GameObject.h"
#include "platform/ServiceSettings.h"
#include "platform/UIButton.h"
#include "render/ViewInfo.h"
#include "render/WorldRenderer.h"
#include "match/PlayerController.h"
#include "screens/UIController.h"

namespace hl {

namespace {

std::unique_ptr<KeyValueStore> openStore(const DesktopOptions& options, Log& log) {
    const std::string folder = options.dataDir.empty() ? userDataFolder("hueland") : options.dataDir;
    if (folder.empty()) {
        log.line("hueland: no user data folder (HOME unset); the player's name is kept for this run only");
        return std::make_unique<MemoryKeyValueStore>();
    }
    return std::make_unique<FileKeyValueStore>(folder + "/store.json", log);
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

bool writeFrameStats(const std::string& path, const std::vector<std::pair<float, std::size_t>>& frames) {
    std::ofstream out(path);
    for (const auto& [ms, bytes] : frames) out << ms << ' ' << bytes << '\n';
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace

int runDesktop(const DesktopOptions& options) {
    StderrLog log;
    std::string error;
    // The window first: without a display nothing else is worth creating.
    std::unique_ptr<Window> window =
        Window::create("Hueland", options.windowWidth, options.windowHeight, options.fullscreen, error);
    if (!window) {
        std::cerr << "hueland: " << error << "\n";
        return 1;
    }
    DisplayLoss::watch();

    std::unique_ptr<KeyValueStore> store = openStore(options, log);
    Settings settings;
    settings.load(options.settingsPath.empty() ? Settings::defaultPath() : options.settingsPath, log);
    // Kept for the whole run: the scene's components read identifiers and addresses from it.
    const ServiceSettings serviceSettings = toServiceSettings(settings);
    DesktopServices desktopServices(settings, log, options.dataDir.empty() ? userDataFolder("hueland") : options.dataDir);

    SceneServices services;
    services.log = &log;
    services.store = store.get();
    services.seed = options.seed ? *options.seed
                                 : static_cast<std::uint64_t>(
                                       std::chrono::system_clock::now().time_since_epoch().count());
    services.settings = &serviceSettings;
    services.decimalSeparator = userDecimalSeparator();
    desktopServices.fill(services);

    Scene scene(services);
    const HuelandScene h = buildHuelandScene(scene);
    desktopServices.attachScene(scene);

    ViewInfo view;
    auto refreshSizes = [&] {
        window->size(view.windowWidth, view.windowHeight);
        window->drawableSize(view.drawableWidth, view.drawableHeight);
        scene.setScreenSize({static_cast<float>(view.windowWidth), static_cast<float>(view.windowHeight)});
    };
    refreshSizes();

    std::unique_ptr<WorldRenderer> world = WorldRenderer::create(error);
    if (!world) {
        std::cerr << "hueland: " << error << "\n";
        return 1;
    }
    world->markPlayer(&h.player->gameObject());
    std::unique_ptr<UiLayer> ui = UiLayer::create(scene, options.fontPath, error);
    if (!ui) {
        std::cerr << "hueland: " << error << "\n";
        return 1;
    }

    PointerInput pointer;
    pointer.setWindowSize(view.windowWidth, view.windowHeight);
    Screenshot screenshot;
    std::vector<std::pair<float, std::size_t>> frameStats;
    if (!options.frameStatsPath.empty()) frameStats.reserve(options.frames > 0 ? static_cast<std::size_t>(options.frames) : 1u << 16);

    long frame = 0;
    bool lastFrame = false;
    scene.setDrawHook([&] {
        world->draw(scene, view);
        ui->draw(view);
        if (lastFrame && !options.screenshotPath.empty()) screenshot.capture(view.drawableWidth, view.drawableHeight);
    });

    scene.begin();
    // Scripted runs (tests, screenshots, the benchmark) say what they ran on, to replay it.
    if (options.seed || options.frames > 0) {
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        log.line("hueland: seed " + std::to_string(services.seed) + ", " + (version ? version : "?") + " on " +
                 (renderer ? renderer : "?"));
    }
    if (options.autostart && h.startButton) h.startButton->click();

    constexpr double kMinFrameSeconds = 0.004;
    const double tick = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 previous = SDL_GetPerformanceCounter();
    float deltaTime = 1.0f / 60.0f;  // the first frame has no previous one to measure
    bool quit = false;
    while (!quit) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                quit = true;
                continue;
            }
            if (event.type == SDL_WINDOWEVENT) {
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    refreshSizes();
                    pointer.setWindowSize(view.windowWidth, view.windowHeight);
                } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    pointer.releaseAll();
                }
                continue;
            }
            if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_F11 && !event.key.repeat) {
                window->toggleFullscreen();
                continue;
            }
            if (ui->handleEvent(event, view)) continue;
            if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE && h.ui &&
                h.ui->mainMenuPanel && h.ui->mainMenuPanel->activeInHierarchy() && !ui->isEditingText()) {
                quit = true;
                continue;
            }
            // Typing a name must not steer the pawn behind the menu.
            if (ui->isEditingText() && (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)) continue;
            pointer.handleEvent(event);
        }
        if (quit) break;

        desktopServices.poll();
        ++frame;
        lastFrame = options.frames > 0 && frame >= options.frames;
        FrameInput input;
        input.deltaTime = deltaTime;
        input.realDeltaTime = deltaTime;
        input.pointer = pointer.sample();
        scene.runFrame(input);
        window->swap();
        if (window->contextLost()) {
            // Nothing can be drawn any more; the name reached the store file when it was edited.
            std::cerr << "hueland: the graphics context was lost; exiting (the saved name is kept)\n";
            store->save();
            return 1;
        }

        // Where vsync does not pace the swap (some drivers, a virtual display) the loop would
        // spin a core flat out; hold frames to at least 4 ms, which no real display outpaces.
        // Scripted runs (--frames) stay unpaced so tests and benchmarks see the bare frame.
        if (options.frames == 0) {
            const double spent = static_cast<double>(SDL_GetPerformanceCounter() - previous) * tick;
            if (spent < kMinFrameSeconds) SDL_Delay(static_cast<Uint32>((kMinFrameSeconds - spent) * 1000.0));
        }

        const Uint64 now = SDL_GetPerformanceCounter();
        deltaTime = static_cast<float>(static_cast<double>(now - previous) * tick);
        previous = now;
        if (!options.frameStatsPath.empty()) frameStats.emplace_back(deltaTime * 1000.0f, world->uploadedBytes());
        if (lastFrame) break;
    }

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
    if (!options.frameStatsPath.empty() && !writeFrameStats(options.frameStatsPath, frameStats)) {
        std::cerr << "hueland: cannot write the frame statistics to " << options.frameStatsPath << "\n";
        code = 1;
    }
    scene.setDrawHook({});
    return code;
}

}  // namespace hl
