// The desktop's service clients in the game's own scene, without a window: the reminders a
// launch leaves in the data folder, the house ads on top of every screen, taking the presses
// meant for what lies under them, and the settings that tune them.
#include "frontend/FrontendServices.h"

#include "desktop/DesktopApp.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frontend/HuelandScene.h"
#include "frontend/FileNotificationScheduler.h"
#include "frontend/Settings.h"
#include "frontend/HeadlessBackend.h"
#include "engine/MemoryKeyValueStore.h"
#include "platform/GameObject.h"
#include "platform/UIButton.h"
#include "frontend/UiLayout.h"
#include "screens/UIController.h"
#include "services/AdvertisementManager.h"
#include "support/CaptureLog.h"
#include "support/TempFolder.h"

namespace hl {
namespace {

namespace fs = std::filesystem;

// A launch of the game with the desktop's clients, played on the scripted clock.
struct DesktopLaunch {
    // The order matters. The settings must be complete before the clients are made from them, the
    // clients fill in the services before the scene is constructed with those, and they are
    // attached once the scene's objects are built but before begin() starts it. The three
    // identifiers are made up and distinctive, so that a search of the log can find them.
    explicit DesktopLaunch(double loadSeconds = 1.0) {
        settings.primaryGameId = "7654321";
        settings.pushAppId = "0a1b2c3d-0000-4000-8000-00000000abcd";
        settings.secondarySdkKey = std::string(86, 'k');
        settings.houseAdLoadSeconds = loadSeconds;
        clients = std::make_unique<FrontendServices>(settings, log, 9, folder.path.string(), desktopClients(settings, log));
        SceneServices services{&log, &store, 9};
        clients->fill(services);
        scene = std::make_unique<Scene>(services);
        SceneOptions small;
        small.canvasSize = 128;
        h = buildHuelandScene(*scene, small);
        clients->attachScene(*scene);
        scene->begin();
        // A frame of 0.125 s is an exact binary fraction, so sums of frames carry no rounding:
        // eight of them are exactly 1 s.
        backend = std::make_unique<HeadlessBackend>(*scene, 0.125f);
    }
    // Plays whole frames, polling the clients before each one as a main loop would. The small
    // tolerance keeps rounding from adding a frame: run(0.875) takes the steps at 0 to 0.75, seven
    // in all.
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += backend->frameTime()) {
            clients->poll(0.0);
            backend->step();
        }
    }
    GameObject* find(const char* name) const { return scene->find(name); }

    // Members are destroyed from the bottom up. The backend goes before the scene it drives, the
    // scene before the clients, log and store it was given, and the folder last, after everything
    // that may write into it.
    TempFolder folder;
    CaptureLog log;
    MemoryKeyValueStore store;
    Settings settings;
    std::unique_ptr<FrontendServices> clients;
    std::unique_ptr<Scene> scene;
    HuelandScene h;
    std::unique_ptr<HeadlessBackend> backend;
};

TEST(DesktopServicesTest, ALaunchLeavesFourRemindersInTheDataFolderAndLogsNoIdentifier) {
    DesktopLaunch launch;
    launch.run(1.0);
    const fs::path file = launch.folder.path / FileNotificationScheduler::kFileName;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, a damaged file gives a discarded value and the next line can
    // print its text.
    const auto doc = nlohmann::json::parse(text.str(), nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << text.str();
    ASSERT_EQ(doc.at("pending").size(), 4u);
    EXPECT_EQ(doc.at("channels").at(0).at("id"), "channel_id");
    EXPECT_EQ(doc.at("pending").at(3).at("largeIcon"), "icon_0");
    EXPECT_TRUE(launch.log.contains("no push service is configured for the desktop"));
    // Goes through the whole log and not just the lines about ads or pushes, since any client
    // could let an identifier slip out.
    for (const std::string& line : launch.log.lines) {
        EXPECT_EQ(line.find(launch.settings.pushAppId), std::string::npos) << line;
        EXPECT_EQ(line.find(launch.settings.primaryGameId), std::string::npos) << line;
        EXPECT_EQ(line.find(launch.settings.secondarySdkKey), std::string::npos) << line;
    }
}

TEST(DesktopServicesTest, HouseAdsComeUpOnTopOfTheGameAndTakeItsPresses) {
    DesktopLaunch launch;
    // Seven frames, one short of the 1 s load time, so nothing may be ready. The next run brings
    // the total to 1.125 s, which is past it.
    launch.run(0.875);
    EXPECT_FALSE(launch.h.ads->canShowRewarded());
    launch.run(0.25);
    EXPECT_TRUE(launch.h.ads->canShowRewarded()) << "loads take the settings' 1 s";
    launch.run(0.5);
    GameObject* banner = launch.find("House Banner");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->activeInHierarchy()) << "the game shows the banner once its placement is ready";

    // The banner strip leaves every control of every screen free.
    UIController& ui = *launch.h.ui;
    // One panel at a time is shown by hand while the inner loop hides the other four. The timeout
    // panel has to stay last in this list, because the interstitial part below relies on it still
    // being up.
    for (GameObject* panel : {ui.mainMenuPanel, ui.secondPanel, ui.timeoutPanel}) {
        for (GameObject* p : {ui.mainMenuPanel, ui.beforeStartPanel, ui.inGamePanel, ui.timeoutPanel, ui.secondPanel})
            p->setActive(p == panel);
        UiLayout layout;
        // Built anew for each panel, because the layout must reflect which objects are active now.
        // It uses the default portrait window size.
        layout.build(*launch.scene, 540, 960);
        const UiNode* strip = layout.find(banner);
        ASSERT_NE(strip, nullptr);
        for (const UiNode& n : layout.nodes()) {
            if (n.button || n.field) {
                // A control may touch the strip's edge but not overlap it. With a strip from y = 0
                // and 60 high, a control at 60 passes and one at 59 fails.
                EXPECT_GE(n.box.y, strip->box.y + strip->box.h) << panel->name() << ": " << n.object->name();
            }
        }
    }

    // The results (shown last above) get their interstitial over the Continue button: a press
    // there is the ad's, not the game's.
    launch.h.ads->showInterstitial(false);
    // Built after showInterstitial so that the ad is part of it; a layout made earlier would still
    // find the Continue button on top.
    UiLayout layout;
    layout.build(*launch.scene, 540, 960);
    const UiNode* cont = layout.find(&launch.h.continueButton->gameObject());
    ASSERT_NE(cont, nullptr);
    const UiNode* hit = layout.hit(cont->box.x + cont->box.w / 2, cont->box.y + cont->box.h / 2);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->object, launch.find("House Ad"));
    const UiNode* close = layout.find(launch.find("House Ad Close"));
    ASSERT_NE(close, nullptr);
    // Hit testing again, and not clicking the close button directly, proves that the ad's own
    // cover does not swallow the press meant for it.
    hit = layout.hit(close->box.x + close->box.w / 2, close->box.y + close->box.h / 2);
    ASSERT_NE(hit, nullptr);
    ASSERT_NE(hit->button, nullptr);
    hit->button->click();
    // One frame is enough for the click to take the ad down.
    launch.run(0.125);
    EXPECT_FALSE(launch.find("House Ad")->activeInHierarchy());
}

TEST(DesktopServicesTest, SettingsTuneTheHouseAds) {
    TempFolder folder;
    struct Case {
        const char* json;
        double load, fill;
        bool logged;
    };
    // Each row gives a settings text, the two values expected after loading and whether a line is
    // logged. The built-in values are 2.0 and 1.0. Zero seconds is a valid load time, but -1 is
    // refused and leaves 2.0 instead of being raised to 0, and the string "3" is not converted to
    // a number.
    const Case cases[] = {
        {R"({"houseAdLoadSeconds": 0.5, "houseAdFillRate": 0.25})", 0.5, 0.25, false},
        {R"({"houseAdLoadSeconds": 0})", 0.0, 1.0, false},
        {R"({"houseAdFillRate": 1.5})", 2.0, 1.0, true},
        {R"({"houseAdLoadSeconds": -1})", 2.0, 1.0, true},
        {R"({"houseAdLoadSeconds": "3"})", 2.0, 1.0, true},
        {R"({"houseAdFillRate": null})", 2.0, 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const fs::path file = folder.path / "settings.json";
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // load() reads it. Opening it also empties what the previous row wrote.
        std::ofstream(file) << c.json;
        CaptureLog log;
        Settings s;
        // A refused value does not make the load fail; it costs one log line and that setting
        // keeps its built-in value.
        EXPECT_TRUE(s.load(file.string(), log));
        EXPECT_EQ(s.houseAdLoadSeconds, c.load);
        EXPECT_EQ(s.houseAdFillRate, c.fill);
        EXPECT_EQ(log.lines.size(), c.logged ? 1u : 0u);
    }
}

}  // namespace
}  // namespace hl
