/*
 * Turns the window mode's argument list into a DesktopOptions, or into one line of error text. The
 * parser walks the list once from left to right, matching names exactly and letting a lambda
 * consume the argument after an option as its value, while small local helpers check numbers,
 * sizes and file names. The first bad argument ends the parse, and no partly filled options are
 * returned. Rules that join two options run after the loop, so their order on the command line
 * does not matter.
 */
#include "desktop/DesktopOptions.h"

#include <charconv>

namespace hl {

namespace {

// Accepts text only when std::from_chars reads it to the very end, so "12" passes while "12a", "
// 12" and a value too large for T fail. A failure can still change out: "12a" leaves 12 in it, so
// callers must not use it after false.
template <class T>
bool parseWhole(const std::string& text, T& out) {
    // from_chars would take a minus for a signed T and let "-0" through as 0; refusing signs up
    // front gives signed and unsigned types the same rule.
    if (text.empty() || text[0] == '+' || text[0] == '-') return false;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// "WxH" with both sides whole numbers in range; 'x' or 'X'.
bool parseSize(const std::string& text, int& w, int& h) {
    // Cuts at the first x only: "540x960" gives "540" and "960", while "1x2x3" leaves "2x3" for
    // the height, which parseWhole refuses. A missing side becomes an empty string and fails the
    // same way.
    const auto cut = text.find_first_of("xX");
    if (cut == std::string::npos) return false;
    return parseWhole(text.substr(0, cut), w) && parseWhole(text.substr(cut + 1), h) && w >= 64 && h >= 64 &&
           w <= 16384 && h <= 16384;
}

bool endsWithPng(const std::string& path) {
    // The size test also keeps the subtractions below from wrapping round; "a.png", with 5
    // characters, is the shortest kind of name that passes.
    if (path.size() < 5) return false;  // a name before the extension
    std::string end = path.substr(path.size() - 4);
    // Folds ASCII capitals only, independent of the locale, so "A.PNG" counts too.
    for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // A bare extension inside a folder is no name: in "shots/.png" the character at 10 - 5 is the
    // slash, so it is refused.
    return end == ".png" && path[path.size() - 5] != '/';
}

}  // namespace

// The limits quoted in this text are typed by hand, so a change to a range check in this file has
// to be repeated here.
const char* desktopUsage() {
    return "usage: hueland [options]              open the game window at the main menu\n"
           "       hueland simulate [options]     play whole matches headless (hueland simulate --help)\n"
           "       hueland merge SHARD...         put a sharded simulate run together (hueland merge --help)\n"
           "       hueland notifications [...]    list the pending reminder notifications\n"
           "Options of the window:\n"
           "  --help                 show this text and exit\n"
           "  --version              print the version and exit\n"
           "  --fullscreen           start in fullscreen (F11 toggles it while playing)\n"
           "  --error-dialog         show a start-up failure in a dialog too (the menu entry's\n"
           "                         launch, where nobody reads the terminal)\n"
           "  --window WxH           window size in points, 64 to 16384 each (default 540x960,\n"
           "                         smaller on a screen not tall enough)\n"
           "  --data-dir DIR         keep the player's name and other data in DIR\n"
           "                         (default $XDG_DATA_HOME/hueland or ~/.local/share/hueland)\n"
           "  --font FILE            draw text with this TrueType/OpenType font\n"
           "                         (default DejaVu Sans, found through fontconfig)\n"
           "  --settings FILE        the build's settings file (default settings.json beside the\n"
           "                         binary, or share/hueland/settings.json of the install)\n"
           "  --frames N             exit after N frames, 1 to 100000000\n"
           "  --screenshot FILE.png  with --frames: save the last frame as a PNG image\n"
           "  --autostart            press Start on the first frame\n"
           "  --seed N               fixed random seed, a whole number from 0 (default: the clock)\n"
           "  --fixed-step           play on a fixed 1/60 s game step, whatever the frame took, so a\n"
           "                         seed and the same inputs replay exactly\n"
           "  --watch SEED[:K]       watch match K (default 1) of `hueland simulate --seed SEED`, on\n"
           "                         the simulator's clock and autopilot at real speed; prints its\n"
           "                         results table when they show and exits a few seconds later\n"
           "  --dump-layout FILE     keep FILE holding, as JSON, the name and rectangle (window\n"
           "                         points) of every control on the screen, rewritten as they change\n"
           "  --frame-stats FILE     at exit, write one line per frame: \"frame_ms uploaded_bytes\"\n"
           "                         (the frame's wall time and the paint bytes sent to the GPU)\n"
           "  --dump-texts FILE      with --frames: write each text drawn in the last frame, its\n"
           "                         room and the part of it drawn, one JSON object a line\n"
           "  --mute                 no sound for this run (M toggles it, and that is kept)\n"
           "  --palette NAME         the pawn colours for this run: default or colour-blind\n"
           "Environment:\n"
           "  HUELAND_GLES=1         use an OpenGL ES 3.0 context even where OpenGL 3.3 is there\n";
}

std::optional<DesktopOptions> parseDesktopArgs(const std::vector<std::string>& args, std::string& error) {
    DesktopOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value of the current one and moves i onto it, so the
        // loop's own ++i then steps past it. A missing or empty value fails with error already
        // naming the option, and the caller only has to return.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this flag, so a bad argument later in the list still makes the
            // whole call fail.
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--error-dialog") {
            o.errorDialog = true;
        } else if (a == "--autostart") {
            o.autostart = true;
        } else if (a == "--fixed-step") {
            o.fixedStep = true;
        } else if (a == "--watch") {
            if (!value(v)) return std::nullopt;
            o.watch = parseWatchRequest(v);
            if (!o.watch) {
                error = "--watch expects SEED or SEED:K, whole numbers with K from 1, got '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--dump-layout") {
            if (!value(o.dumpLayoutPath)) return std::nullopt;
        } else if (a == "--window") {
            if (!value(v)) return std::nullopt;
            if (!parseSize(v, o.windowWidth, o.windowHeight)) {
                error = "--window expects WIDTHxHEIGHT, each 64 to 16384, got '" + v + "'";
                return std::nullopt;
            }
            // Lets a typed 540x960 be told from the same numbers left as defaults.
            o.windowSizeGiven = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--font") {
            if (!value(o.fontPath)) return std::nullopt;
        } else if (a == "--settings") {
            if (!value(o.settingsPath)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshotPath)) return std::nullopt;
        } else if (a == "--frame-stats") {
            if (!value(o.frameStatsPath)) return std::nullopt;
        } else if (a == "--dump-texts") {
            if (!value(o.textDumpPath)) return std::nullopt;
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--palette") {
            if (!value(v)) return std::nullopt;
            o.palette = parsePalette(v);
            if (!o.palette) {
                error = "--palette expects default or colour-blind, got '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            // Refusing 0 keeps it free to mean that no count was given, which the checks after the
            // loop rely on.
            if (!parseWhole(v, o.frames) || o.frames < 1 || o.frames > 100000000) {
                error = "--frames expects a whole number from 1 to 100000000, got '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            // A given 0 is a real seed: o.seed is an optional, so it stays distinct from no seed
            // at all.
            std::uint64_t seed = 0;
            if (!parseWhole(v, seed)) {
                error = "--seed expects a whole number from 0, got '" + v + "'";
                return std::nullopt;
            }
            o.seed = seed;
        } else {
            error = "unknown argument '" + a + "'";
            return std::nullopt;
        }
    }
    // Comes before the frame count check, so "--screenshot a.jpg" on its own is told about the
    // extension first.
    if (!o.screenshotPath.empty() && !endsWithPng(o.screenshotPath)) {
        error = "--screenshot writes PNG images; give a file name ending in .png, got '" + o.screenshotPath + "'";
        return std::nullopt;
    }
    if (!o.textDumpPath.empty() && o.frames == 0) {
        error = "--dump-texts needs --frames N (the frame to describe)";
        return std::nullopt;
    }
    if (!o.screenshotPath.empty() && o.frames == 0) {
        error = "--screenshot needs --frames N (the frame to save)";
        return std::nullopt;
    }
    return o;
}

}  // namespace hl
