// The hosts drive one core, and these are the rows where their own copies once told the game
// different things: a tap within one frame, where a press anchors the drag, a NUL byte in a
// settings or store file, and the house ads' fills under a run's seed. Each row runs for every
// host's own translation: the window's SDL events (mouse and finger), the page's events (mouse
// and touch) and the headless script.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "desktop/DesktopApp.h"
#include "desktop/SdlInput.h"
#include "engine/FileKeyValueStore.h"
#include "engine/MemoryKeyValueStore.h"
#include "frontend/FrontendServices.h"
#include "frontend/HeadlessBackend.h"
#include "frontend/InputRouter.h"
#include "frontend/PointerState.h"
#include "frontend/Settings.h"
#include "frontend/UiInput.h"
#include "frontend/UiLayout.h"
#include "platform/AdNetworks.h"
#include "screens/Preferences.h"
#include "support/BareRouting.h"
#include "support/CaptureLog.h"
#include "support/MatchFixture.h"
#include "support/TempFolder.h"
#include "web/LocalStorageStore.h"
#include "web/WebInput.h"

// The page's local storage, for the browser's store, handing text over as the page's library
// does: its byte length, then the text and a NUL. The browser refuses to set the keys in
// refusedKeys, as a full storage does.
namespace {
std::map<std::string, std::string> pageStorage;
std::set<std::string> refusedKeys;
char* copyOut(const std::string& s) {
    const auto length = static_cast<std::uint32_t>(s.size());
    char* block = static_cast<char*>(std::malloc(s.size() + 5));
    std::memcpy(block, &length, 4);
    std::memcpy(block + 4, s.data(), s.size());
    block[4 + s.size()] = '\0';
    return block + 4;
}
}  // namespace

extern "C" {
char* hlweb_storage_get(const char* key) {
    const auto it = pageStorage.find(key);
    if (it == pageStorage.end()) return nullptr;
    return copyOut(it->second);
}
int hlweb_storage_set(const char* key, const char* value, int length) {
    if (refusedKeys.count(key)) return 0;
    pageStorage[key] = std::string(value, static_cast<std::size_t>(length));
    return 1;
}
}

namespace hl {
namespace {

namespace fs = std::filesystem;

constexpr int kW = BareRouting::kWidth, kH = BareRouting::kHeight;

// One host's way in: its event translation (positions in the view's points, y down), how it
// reads a settings and a store file, and the services it plays with.
class Host {
public:
    virtual ~Host() = default;
    virtual void down(float x, float y) = 0;
    virtual void move(float x, float y) = 0;
    virtual void up(float x, float y) = 0;
    virtual Pointer sample() = 0;
    // The settings as this host reads them from `text`; none when it reads no settings file.
    virtual std::optional<Settings> readSettings(const std::string&, Log&) { return std::nullopt; }
    // The saved name as this host's store reads it from `text`; none when it keeps no file.
    virtual std::optional<std::string> readStoredName(const std::string&, Log&) { return std::nullopt; }
    // What this host's store holds, then beside it as the unreadable copy, once it was opened
    // on `text`, given a name if `name` is set, and saved (with `asideRefused`, the copy cannot
    // be made); none when it keeps no file.
    struct Kept {
        std::string entry, aside;
    };
    virtual std::optional<Kept> storeAfterSave(const std::string&, const char*, Log&, bool = false) { return std::nullopt; }
    // Two copies of the game open the store holding `text`; the first stores a name, then the
    // second turns the sound off and presses Start with the name it read. What the store holds
    // then; none when it keeps no file.
    virtual std::optional<std::string> twoCopies(const std::string&, Log&) { return std::nullopt; }
    // The house ads this host plays with for a run seeded `seed`; null when it has none.
    virtual std::unique_ptr<FrontendServices> services(const Settings&, Log&, std::uint64_t) { return nullptr; }
};

using Core = BareRouting;

// Two copies on one store, whatever keeps it: the first stores a name, then the second turns
// the sound off and presses Start with the name its field still shows.
void playTwoCopies(KeyValueStore& first, KeyValueStore& second) {
    first.setString("playerName", "Bo");
    first.save();
    second.setString("soundMuted", "1");
    second.save();
    second.setString("playerName", "Ann");
    second.save();
}

class DesktopHost : public Host {
public:
    explicit DesktopHost(bool finger) : finger_(finger), sdl_(core_.router) {}
    void down(float x, float y) override { send(finger_ ? SDL_FINGERDOWN : SDL_MOUSEBUTTONDOWN, x, y); }
    void move(float x, float y) override { send(finger_ ? SDL_FINGERMOTION : SDL_MOUSEMOTION, x, y); }
    void up(float x, float y) override { send(finger_ ? SDL_FINGERUP : SDL_MOUSEBUTTONUP, x, y); }
    Pointer sample() override { return core_.pointer.sample(); }
    std::optional<Settings> readSettings(const std::string& text, Log& log) override {
        const fs::path file = folder_.path / "settings.json";
        std::ofstream(file, std::ios::binary) << text;
        Settings s;
        s.load(file.string(), log);
        return s;
    }
    std::optional<std::string> readStoredName(const std::string& text, Log& log) override {
        const fs::path file = folder_.path / "store.json";
        std::ofstream(file, std::ios::binary) << text;
        FileKeyValueStore store(file.string(), log);
        return store.getString("playerName", "<none>");
    }
    std::optional<Kept> storeAfterSave(const std::string& text, const char* name, Log& log, bool asideRefused) override {
        const fs::path file = folder_.path / "store.json";
        const fs::path aside = folder_.path / "store.json.unreadable";
        fs::remove_all(aside);
        // A folder in the copy's place: the file cannot be moved there.
        if (asideRefused) fs::create_directories(aside / "taken");
        std::ofstream(file, std::ios::binary) << text;
        {
            FileKeyValueStore store(file.string(), log);
            if (name) store.setString("playerName", name);
            store.save();
        }
        auto read = [](const fs::path& p) {
            if (!fs::is_regular_file(p)) return std::string();
            std::ifstream in(p, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        const Kept kept{read(file), read(aside)};
        fs::remove_all(aside);
        return kept;
    }
    std::optional<std::string> twoCopies(const std::string& text, Log& log) override {
        const fs::path file = folder_.path / "store.json";
        std::ofstream(file, std::ios::binary) << text;
        FileKeyValueStore first(file.string(), log), second(file.string(), log);
        playTwoCopies(first, second);
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::unique_ptr<FrontendServices> services(const Settings& settings, Log& log, std::uint64_t seed) override {
        return std::make_unique<FrontendServices>(settings, log, seed, std::string(), desktopClients(settings, log));
    }

private:
    void send(Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        if (finger_) {
            e.tfinger.fingerId = 3;
            e.tfinger.x = x / kW;
            e.tfinger.y = y / kH;
        } else if (type == SDL_MOUSEMOTION) {
            e.motion.x = static_cast<Sint32>(x);
            e.motion.y = static_cast<Sint32>(y);
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<Sint32>(x);
            e.button.y = static_cast<Sint32>(y);
        }
        sdl_.handleEvent(e);
    }
    bool finger_;
    Core core_;
    SdlInput sdl_;
    TempFolder folder_;
};

class PageHost : public Host {
public:
    explicit PageHost(bool touch) : touch_(touch), page_(core_.router) { page_.setCanvasOrigin(10, 20); }
    void down(float x, float y) override { send(0, x, y); }
    void move(float x, float y) override { send(1, x, y); }
    void up(float x, float y) override { send(2, x, y); }
    Pointer sample() override { return core_.pointer.sample(); }
    std::optional<Settings> readSettings(const std::string& text, Log& log) override {
        Settings s;
        s.parse(text, "settings.json", log);
        return s;
    }
    std::optional<std::string> readStoredName(const std::string& text, Log& log) override {
        pageStorage.clear();
        pageStorage["hueland.store"] = text;
        LocalStorageStore store(log);
        return store.getString("playerName", "<none>");
    }
    std::optional<Kept> storeAfterSave(const std::string& text, const char* name, Log& log, bool asideRefused) override {
        pageStorage.clear();
        pageStorage["hueland.store"] = text;
        if (asideRefused) refusedKeys.insert("hueland.store.unreadable");
        {
            LocalStorageStore store(log);
            if (name) store.setString("playerName", name);
            store.save();  // the page hidden
        }
        refusedKeys.clear();
        return Kept{pageStorage["hueland.store"], pageStorage["hueland.store.unreadable"]};
    }
    std::optional<std::string> twoCopies(const std::string& text, Log& log) override {
        pageStorage.clear();
        pageStorage["hueland.store"] = text;
        LocalStorageStore first(log), second(log);  // two tabs
        playTwoCopies(first, second);
        return pageStorage["hueland.store"];
    }
    std::unique_ptr<FrontendServices> services(const Settings& settings, Log& log, std::uint64_t seed) override {
        // The page's own clients need a browser; the house ads are the shared ones.
        return std::make_unique<FrontendServices>(settings, log, seed, std::string(), PlatformClients{});
    }

private:
    // 0 down, 1 move, 2 up; client pixels are the canvas's plus its corner.
    void send(int what, float x, float y) {
        if (touch_) {
            PageTouchPoint p;
            p.identifier = 5;
            p.clientX = x + 10;
            p.clientY = y + 20;
            PageTouchEvent e;
            e.type = what == 0 ? PageTouchEvent::Type::Start : what == 1 ? PageTouchEvent::Type::Move : PageTouchEvent::Type::End;
            e.touches = &p;
            e.numTouches = 1;
            page_.touch(e);
        } else {
            PageMouseEvent e;
            e.type = what == 0 ? PageMouseEvent::Type::Down : what == 1 ? PageMouseEvent::Type::Move : PageMouseEvent::Type::Up;
            e.clientX = x + 10;
            e.clientY = y + 20;
            page_.mouse(e);
        }
    }
    bool touch_;
    Core core_;
    WebInput page_;
};

class HeadlessHost : public Host {
public:
    HeadlessHost() : scene_({&log_, &store_, 1}), backend_(scene_) { scene_.setScreenSize({kW, kH}); }
    void down(float x, float y) override { backend_.pointerDown({x, kH - y}); }
    void move(float x, float y) override { backend_.pointerMove({x, kH - y}); }
    void up(float, float) override { backend_.pointerUp(); }
    Pointer sample() override {
        // The headless host samples inside its frame; a probe reads what the frame saw.
        backend_.step();
        return scene_.pointer();
    }

private:
    CaptureLog log_;
    MemoryKeyValueStore store_;
    Scene scene_;
    HeadlessBackend backend_;
};

struct HostKind {
    const char* name;
    std::unique_ptr<Host> (*make)();
};

const HostKind kHosts[] = {
    {"window, mouse", [] { return std::unique_ptr<Host>(new DesktopHost(false)); }},
    {"window, finger", [] { return std::unique_ptr<Host>(new DesktopHost(true)); }},
    {"page, mouse", [] { return std::unique_ptr<Host>(new PageHost(false)); }},
    {"page, touch", [] { return std::unique_ptr<Host>(new PageHost(true)); }},
    {"headless script", [] { return std::unique_ptr<Host>(new HeadlessHost()); }},
};

// What the primary network reported, in order, over 30 s of frames: "ready video@2.0".
class AdRecord : public PrimaryAdListener {
public:
    void onPrimaryReady(const std::string& id) override { lines.push_back("ready " + id + at()); }
    void onPrimaryDidError(const std::string& message) override { lines.push_back("error " + message + at()); }
    void onPrimaryDidStart(const std::string&) override {}
    void onPrimaryDidFinish(const std::string&, ShowResult) override {}
    std::string at() const {
        std::string when = "@";  // appended, not "@" + ...: GCC 12 warns falsely of an overlap there
        when += std::to_string(scene ? scene->time().time : 0.0);
        return when;
    }
    const Scene* scene = nullptr;
    std::vector<std::string> lines;
};

std::vector<std::string> adFills(Host& host, std::uint64_t seed, bool& has) {
    CaptureLog log;
    MemoryKeyValueStore store;
    Settings settings;
    settings.houseAdLoadSeconds = 0.5;
    settings.houseAdFillRate = 0.5;
    std::unique_ptr<FrontendServices> services = host.services(settings, log, seed);
    has = services != nullptr;
    if (!services) return {};
    SceneServices s{&log, &store, seed};
    services->fill(s);
    Scene scene(s);
    services->attachScene(scene);
    scene.begin();
    AdRecord record;
    record.scene = &scene;
    s.primaryAds->addListener(&record);
    s.primaryAds->initialize("1234567", false);
    HeadlessBackend frames(scene, 0.25f);
    frames.runFor(30.0);
    s.primaryAds->removeListener(&record);
    return record.lines;
}

TEST(HostAgreementTest, EveryHostTellsTheGameTheSame) {
    enum class Row { TapWithinOneFrame, PressAnchor, NulByteInAFile, UnreadableStoreKept, TwoCopiesKeepEachOthersValues,
                     AdFillsFollowTheSeed };
    const struct {
        Row row;
        const char* what;
    } rows[] = {
        {Row::TapWithinOneFrame, "a tap down and up within one frame is held in that frame"},
        {Row::PressAnchor, "the press frame reports where the press went down"},
        {Row::NulByteInAFile, "a NUL byte makes a settings or store file unreadable"},
        {Row::UnreadableStoreKept, "an unreadable store stays until a name is stored, then is set aside or said lost"},
        {Row::TwoCopiesKeepEachOthersValues, "two copies of the game keep what the other stored"},
        {Row::AdFillsFollowTheSeed, "the house ads' fills replay from the run's seed"},
    };
    std::map<std::string, std::vector<std::string>> fillsByHost;
    for (const auto& r : rows) {
        for (const HostKind& kind : kHosts) {
            SCOPED_TRACE(std::string(kind.name) + ": " + r.what);
            std::unique_ptr<Host> host = kind.make();
            switch (r.row) {
            case Row::TapWithinOneFrame: {
                host->down(100, 900);
                host->up(100, 900);
                const Pointer p = host->sample();
                EXPECT_TRUE(p.pressed);
                EXPECT_TRUE(p.held);
                EXPECT_TRUE(p.released);
                const Pointer after = host->sample();
                EXPECT_FALSE(after.pressed || after.held || after.released);
                break;
            }
            case Row::PressAnchor: {
                host->down(100, 900);
                host->move(300, 500);
                Pointer p = host->sample();
                EXPECT_TRUE(p.pressed);
                EXPECT_FLOAT_EQ(p.position.x, 100.0f);
                EXPECT_FLOAT_EQ(p.position.y, kH - 900.0f);
                p = host->sample();
                EXPECT_TRUE(p.held);
                EXPECT_FLOAT_EQ(p.position.x, 300.0f) << "the move steers from the next frame";
                EXPECT_FLOAT_EQ(p.position.y, kH - 500.0f);
                host->up(300, 500);
                EXPECT_TRUE(host->sample().released);
                break;
            }
            case Row::NulByteInAFile: {
                // What comes before the NUL is a whole, valid object.
                const std::string settingsText("{\"primaryGameId\": \"7654321\"}\0{\"pushAppId\": 1", 44);
                const std::string storeText("{\"playerName\": \"Ann\"}\0garbage", 29);
                CaptureLog log;
                if (const std::optional<Settings> s = host->readSettings(settingsText, log)) {
                    EXPECT_EQ(s->primaryGameId, "") << "the object before the NUL was taken for the file";
                    EXPECT_EQ(log.lines.size(), 1u);
                }
                log.lines.clear();
                if (const std::optional<std::string> name = host->readStoredName(storeText, log)) {
                    EXPECT_EQ(*name, "<none>") << "the object before the NUL was taken for the store";
                    EXPECT_EQ(log.lines.size(), 1u);
                }
                break;
            }
            case Row::UnreadableStoreKept: {
                // Cut short: it may still hold the name. Before, every hide of the page
                // replaced it with "{}".
                const std::string cut = "{\"playerName\": \"Ann\", \"notes\": \"yyy";
                CaptureLog log;
                if (const auto kept = host->storeAfterSave(cut, nullptr, log)) {
                    EXPECT_EQ(kept->entry, cut) << "saved with nothing new";
                    EXPECT_EQ(kept->aside, "");
                }
                if (const auto kept = host->storeAfterSave(cut, "Bo", log)) {
                    EXPECT_EQ(nlohmann::json::parse(kept->entry, nullptr, false), nlohmann::json({{"playerName", "Bo"}}));
                    EXPECT_EQ(kept->aside, cut);
                }
                // Set aside whole: before, the page's copy stopped at the NUL.
                const std::string nul("{\"playerName\": \"Ann\"}\0{\"x", 23);
                if (const auto kept = host->storeAfterSave(nul, "Bo", log)) {
                    EXPECT_EQ(kept->aside, nul);
                }
                // No room for the copy (the page's storage full, a folder in the file's place):
                // it is replaced all the same, and one line says so. Before, the page said nothing.
                CaptureLog refused;
                if (const auto kept = host->storeAfterSave(cut, "Bo", refused, true)) {
                    EXPECT_EQ(nlohmann::json::parse(kept->entry, nullptr, false), nlohmann::json({{"playerName", "Bo"}}));
                    EXPECT_EQ(kept->aside, "");
                    const auto said = std::count_if(refused.lines.begin(), refused.lines.end(), [](const std::string& l) {
                        return l.find("could not be read, nor kept aside") != std::string::npos &&
                               l.find("it is replaced") != std::string::npos;
                    });
                    EXPECT_EQ(said, 1) << ::testing::PrintToString(refused.lines);
                }
                break;
            }
            case Row::TwoCopiesKeepEachOthersValues: {
                // Before, the second copy wrote back the name it had read, "Ann", with its
                // sound; then, once it had taken the first's values in, at its Start.
                CaptureLog log;
                if (const auto text = host->twoCopies("{\"playerName\": \"Ann\", \"palette\": \"colour-blind\"}", log)) {
                    EXPECT_EQ(nlohmann::json::parse(*text, nullptr, false),
                              nlohmann::json({{"playerName", "Bo"}, {"palette", "colour-blind"}, {"soundMuted", "1"}}));
                }
                break;
            }
            case Row::AdFillsFollowTheSeed: {
                bool has = false;
                const std::vector<std::string> first = adFills(*host, 42, has);
                if (!has) break;
                EXPECT_EQ(adFills(*host, 42, has), first) << "the same seed, other fills";
                EXPECT_NE(adFills(*host, 43, has), first) << "another seed, the same fills";
                fillsByHost[kind.name] = first;
                break;
            }
            }
        }
    }
    // The window and the page play one rule: the same seed gives them the same ads.
    ASSERT_TRUE(fillsByHost.count("window, mouse") && fillsByHost.count("page, mouse"));
    EXPECT_EQ(fillsByHost["window, mouse"], fillsByHost["page, mouse"]);
}

// The keys on the game's own scene, as the window and the page each read them: steering by
// where the key sits, M, minus and plus by the letter the layout puts on it. Before, the page
// read all of them by position, so on AZERTY the key labelled M did nothing and the comma key
// muted, and on German the "+" key did not raise the volume. A key pressed with Ctrl, Alt or
// Meta is the browser's on the page: before, Ctrl+minus stepped the volume and the page kept
// the browser from zooming out.
TEST(HostAgreementTest, KeysDoWhatTheirLabelsSayOnTheWindowAndThePage) {
    enum class Does { Nothing, ToggleSound, Quieter, Louder, SteerUp };
    const struct {
        const char* what;
        SDL_Scancode scancode;  // SDL_SCANCODE_UNKNOWN: a row for the page only
        SDL_Keycode sym;
        Uint16 mod;
        PageKeyEvent page;
        Does does;
    } rows[] = {
        {"M on QWERTY", SDL_SCANCODE_M, SDLK_m, KMOD_NONE, {"KeyM", "m"}, Does::ToggleSound},
        {"M on AZERTY", SDL_SCANCODE_SEMICOLON, SDLK_m, KMOD_NONE, {"Semicolon", "m"}, Does::ToggleSound},
        {"Shift+M", SDL_SCANCODE_M, SDLK_m, KMOD_LSHIFT, {"KeyM", "M"}, Does::ToggleSound},
        {"the comma where QWERTY has M", SDL_SCANCODE_M, SDLK_COMMA, KMOD_NONE, {"KeyM", ","}, Does::Nothing},
        {"minus on German", SDL_SCANCODE_SLASH, SDLK_MINUS, KMOD_NONE, {"Slash", "-"}, Does::Quieter},
        {"the sharp s where QWERTY has minus", SDL_SCANCODE_MINUS, 0xDF, KMOD_NONE, {"Minus", "\xC3\x9F"}, Does::Nothing},
        {"plus on German", SDL_SCANCODE_RIGHTBRACKET, SDLK_PLUS, KMOD_NONE, {"BracketRight", "+"}, Does::Louder},
        {"equals on QWERTY", SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_NONE, {"Equal", "="}, Does::Louder},
        {"Shift+equals on QWERTY", SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LSHIFT, {"Equal", "+"}, Does::Louder},
        {"the keypad's minus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, KMOD_NONE, {"NumpadSubtract", "-"}, Does::Quieter},
        {"the keypad's plus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NONE, {"NumpadAdd", "+"}, Does::Louder},
        {"Z on AZERTY, where QWERTY has W", SDL_SCANCODE_W, SDLK_z, KMOD_NONE, {"KeyW", "z"}, Does::SteerUp},
        {"Ctrl+minus", SDL_SCANCODE_UNKNOWN, 0, 0, {"Minus", "-", true, false, true}, Does::Nothing},
        {"Ctrl+plus", SDL_SCANCODE_UNKNOWN, 0, 0, {"Equal", "+", true, false, true}, Does::Nothing},
        {"Meta+equals", SDL_SCANCODE_UNKNOWN, 0, 0, {"Equal", "=", true, false, false, false, true}, Does::Nothing},
        {"Alt+M", SDL_SCANCODE_UNKNOWN, 0, 0, {"KeyM", "m", true, false, false, true}, Does::Nothing},
        {"Ctrl+W", SDL_SCANCODE_UNKNOWN, 0, 0, {"KeyW", "w", true, false, true}, Does::Nothing},
    };
    struct KeyRouting : MatchFixture {
        KeyRouting() : ui(scene, layout), router(ui, pointer) {
            ViewInfo view;
            view.windowWidth = view.drawableWidth = kW;
            view.windowHeight = view.drawableHeight = kH;
            router.setView(view);
        }
        UiLayout layout;
        UiInput ui;
        PointerState pointer;
        InputRouter router;
    };
    for (const auto& r : rows) {
        for (const bool page : {false, true}) {
            if (!page && r.scancode == SDL_SCANCODE_UNKNOWN) continue;
            SCOPED_TRACE(std::string(page ? "page: " : "window: ") + r.what);
            KeyRouting k;
            const bool mutedBefore = k.h.preferences->muted();
            const float volumeBefore = k.h.preferences->volume();
            if (page) {
                WebInput input(k.router);
                EXPECT_EQ(input.key(r.page), r.does != Does::Nothing) << "whether the page keeps the key from the browser";
            } else {
                SdlInput input(k.router);
                SDL_Event e{};
                e.type = SDL_KEYDOWN;
                e.key.keysym.scancode = r.scancode;
                e.key.keysym.sym = r.sym;
                e.key.keysym.mod = r.mod;
                input.handleEvent(e);
            }
            const float step = k.h.preferences->volume() - volumeBefore;
            // A key's press lands at the centre; the frame after leans its way.
            k.pointer.sample();
            const bool steersUp = k.pointer.steeringWithKeys() && k.pointer.sample().position.y > kH / 2.0f;
            const Does did = k.h.preferences->muted() != mutedBefore ? Does::ToggleSound
                             : step < -0.05f                           ? Does::Quieter
                             : step > 0.05f                            ? Does::Louder
                             : steersUp                                ? Does::SteerUp
                                                                       : Does::Nothing;
            EXPECT_EQ(did, r.does);
        }
    }
}

}  // namespace
}  // namespace hl
