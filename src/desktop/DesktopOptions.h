#pragma once
// The command line of the window mode: `hueland [options]`.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/WatchedMatch.h"
#include "screens/Palette.h"

namespace hl {

struct DesktopOptions {
    bool help = false;
    bool version = false;
    bool fullscreen = false;  // desktop fullscreen from the first frame
    bool errorDialog = false;  // a start-up failure shows a dialog as well as its line
    int windowWidth = 540;    // portrait, like the phone the game was made for
    int windowHeight = 960;
    bool windowSizeGiven = false;  // --window: its size as asked, not fitted to the display
    std::string dataDir;         // "" = the user data folder
    std::string fontPath;        // "" = DejaVu Sans through fontconfig
    std::string settingsPath;    // "" = desktopSettingsPath()
    long frames = 0;             // 0 = run until the window is closed
    std::string screenshotPath;  // written after the last of `frames`
    std::string frameStatsPath;  // one "frame_ms uploaded_bytes" line per frame, written at exit
    bool autostart = false;      // press Start on the first frame
    bool fixedStep = false;      // a fixed 1/60 s game step instead of the wall clock
    std::optional<WatchRequest> watch;  // play match K of a simulator run on its clock and autopilot
    std::string dumpLayoutPath;  // kept holding every on-screen control's name and rectangle
    std::optional<std::uint64_t> seed;  // none = from the clock
    bool mute = false;                  // silent for this run (the stored choice stays)
    std::optional<PaletteKind> palette;  // for this run; none = the stored choice
    std::string textDumpPath;    // with frames: each text drawn in the last frame, one JSON object a line
};

// Parses the arguments after the program name. On a bad argument returns nothing and sets
// `error` to one line (without the program name).
std::optional<DesktopOptions> parseDesktopArgs(const std::vector<std::string>& args, std::string& error);
// The full usage text: every option of the window and the other modes.
const char* desktopUsage();

}  // namespace hl
