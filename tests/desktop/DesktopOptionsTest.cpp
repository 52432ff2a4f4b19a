/*
 * Checks how desktop command lines are parsed and keeps the help text and the manual page in step
 * with the parser. Arguments go to parseDesktopArgs as plain strings without the program name, and
 * what comes back is either a filled set of options or nothing, with the reason in the error
 * string. The earlier tests cover values, defaults and refusals; two later ones compare texts, the
 * manual against both usage strings and the desktop usage against the options the parser takes. No
 * test depends on another, as each has its own error string and results.
 */
#include "desktop/DesktopOptions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Simulator.h"

namespace hl {
namespace {

using Args = std::vector<std::string>;

TEST(DesktopOptionsTest, ReadsEveryOption) {
    std::string error;
    // The seed is 2^64 - 1, the largest an unsigned 64-bit number holds. Reading it through a
    // signed or floating-point type would refuse or round it, so this also pins the type the seed
    // is parsed into.
    const auto o = parseDesktopArgs({"--fullscreen", "--window", "720x1280", "--data-dir", "/tmp/d", "--font",
                                     "f.ttf", "--settings", "s.json", "--frames", "240", "--screenshot", "a.png",
                                     "--autostart", "--seed", "18446744073709551615", "--frame-stats", "st.txt"},
                                    error);
    // The fatal form is needed because the lines below dereference the result; on a refused
    // command line there is nothing behind it.
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->fullscreen);
    EXPECT_TRUE(o->autostart);
    EXPECT_EQ(o->windowWidth, 720);
    EXPECT_EQ(o->windowHeight, 1280);
    EXPECT_EQ(o->dataDir, "/tmp/d");
    EXPECT_EQ(o->fontPath, "f.ttf");
    EXPECT_EQ(o->settingsPath, "s.json");
    EXPECT_EQ(o->frames, 240);
    EXPECT_EQ(o->screenshotPath, "a.png");
    EXPECT_EQ(o->frameStatsPath, "st.txt");
    ASSERT_TRUE(o->seed);
    EXPECT_EQ(*o->seed, 18446744073709551615ull);
}

TEST(DesktopOptionsTest, DefaultsOpenThePortraitWindowUntilClosed) {
    std::string error;
    const auto o = parseDesktopArgs({}, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->windowWidth, 540);
    EXPECT_EQ(o->windowHeight, 960);
    // Zero stands for no frame limit. The parser refuses "--frames 0", as the table of bad
    // arguments below shows, so this value comes from leaving the option out.
    EXPECT_EQ(o->frames, 0);
    // No seed is kept as an empty optional and not as 0, so a caller can tell an absent seed from
    // one that was given as 0.
    EXPECT_FALSE(o->seed);
    EXPECT_FALSE(o->fullscreen || o->autostart || o->help || o->version);
}

TEST(DesktopOptionsTest, RejectsBadArgumentsWithOneLineNamingThem) {
    struct Case {
        Args args;
        const char* mentions;
    };
    // Each row breaks one rule, and its second field is the part of the message that must name the
    // culprit. A bad value is quoted as typed, while a missing value or companion option is told
    // by the option's name. The seed 99999999999999999999 is all digits but exceeds
    // 18446744073709551615, so it must be refused and not wrapped. An empty folder name counts as
    // a missing value.
    const Case cases[] = {
        {{"--bogus"}, "'--bogus'"},
        {{"simulate-ish"}, "'simulate-ish'"},
        {{"--window"}, "--window needs a value"},
        {{"--window", "540"}, "'540'"},
        {{"--window", "540x"}, "'540x'"},
        {{"--window", "10x960"}, "'10x960'"},
        {{"--window", "540x-960"}, "'540x-960'"},
        {{"--window", "99999x960"}, "'99999x960'"},
        {{"--frames", "0"}, "'0'"},
        {{"--frames", "-5"}, "'-5'"},
        {{"--frames", "12abc"}, "'12abc'"},
        {{"--frames", "+3"}, "'+3'"},
        {{"--seed", "-1"}, "'-1'"},
        {{"--seed", "99999999999999999999"}, "'99999999999999999999'"},
        {{"--font"}, "--font needs a value"},
        {{"--data-dir", ""}, "--data-dir needs a value"},
        {{"--screenshot", "a.png"}, "--screenshot needs --frames"},
        // A picture is PNG data whatever it is called: a name that says otherwise is refused.
        {{"--frames", "9", "--screenshot", "x.jpg"}, "'x.jpg'"},
        {{"--frames", "9", "--screenshot", "shot.png.jpg"}, "'shot.png.jpg'"},
        {{"--frames", "9", "--screenshot", "shot"}, "'shot'"},
        {{"--frames", "9", "--screenshot", ".png"}, "'.png'"},
        {{"--frames", "9", "--screenshot", "out/.png"}, "'out/.png'"},
        {{"--palette", "colourblind"}, "'colourblind'"},
        {{"--palette"}, "--palette needs a value"},
        {{"--dump-texts", "l.jsonl"}, "--dump-texts needs --frames"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseDesktopArgs(c.args, error)) << c.mentions;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << "got: " << error;
        // A line break at the very end fails this too: the message comes without one, and ending
        // the line is left to whoever prints it.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(DesktopOptionsTest, SoundPaletteAndLayoutDumpForOneRun) {
    std::string error;
    // The text dump is given together with --frames because the parser refuses it alone. The
    // palette is spelt with a hyphen; "colourblind" is among the refused values above.
    const auto o = parseDesktopArgs({"--mute", "--palette", "colour-blind", "--frames", "4", "--dump-texts", "l.jsonl"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->mute);
    EXPECT_EQ(o->palette, PaletteKind::ColourBlind);
    EXPECT_EQ(o->textDumpPath, "l.jsonl");
    const auto plain = parseDesktopArgs({}, error);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->mute);
    EXPECT_FALSE(plain->palette) << "without the option the stored palette holds";
}

TEST(DesktopOptionsTest, AScreenshotNameEndingInPngIsTakenInAnyCase) {
    for (const char* name : {"a.png", "Shot.PNG", "dir/b.Png"}) {
        std::string error;
        const auto o = parseDesktopArgs({"--frames", "3", "--screenshot", name}, error);
        ASSERT_TRUE(o) << name << ": " << error;
        // The name is stored as it was typed. Case is ignored for the check of the ending and not
        // changed in the result.
        EXPECT_EQ(o->screenshotPath, name);
    }
}

// Every option either --help lists, of the window or of the simulator, has its entry in the
// manual page.
TEST(DesktopOptionsTest, TheManualDescribesEveryOptionTheHelpLists) {
    // HUELAND_MANPAGE is a macro that must hold the path of the manual when this test is compiled.
    std::ifstream in(HUELAND_MANPAGE);
    ASSERT_TRUE(in) << HUELAND_MANPAGE;
    const std::string man((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& usage : {std::string(desktopUsage()), std::string(simulatorUsage())}) {
        // Each "--name" in the text, as the manual writes it ("\-\-name").
        for (std::size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
            // The name runs on over small letters and hyphens, so "--window" followed by a space,
            // a bracket or a comma ends there. An option with a digit or a capital in its name
            // would be cut short at that character.
            std::size_t end = at + 2;
            while (end < usage.size() && ((usage[end] >= 'a' && usage[end] <= 'z') || usage[end] == '-')) ++end;
            const std::string option = usage.substr(at, end - at);
            // Two hyphens with no name after them are punctuation in the text. The loop's own step
            // of 2 then moves past them.
            if (option.size() < 3) continue;
            std::string escaped;
            for (char c : option) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
            EXPECT_NE(man.find(escaped), std::string::npos) << option << " is not in the manual";
            // The loop adds 2 before it searches again, so this makes it resume exactly at the end
            // of the name. With "--mute" at 10, end is 16, at becomes 14 and the next search
            // starts at 16. Without it the search would restart inside the name.
            at = end - 2;
        }
    }
}

// Every option the parser takes (each tried below, so a listed one it drops fails too) is in
// the help; before, half of them could leave it unnoticed.
TEST(DesktopOptionsTest, HelpListsEveryOptionAndMode) {
    const std::string usage = desktopUsage();
    // Each inner list is a complete command line the parser accepts, so options that need --frames
    // bring it along. A new option has to be added here by hand before this test watches over it.
    const std::vector<std::vector<std::string>> options = {
        {"--help"}, {"--version"}, {"--fullscreen"}, {"--error-dialog"}, {"--autostart"}, {"--fixed-step"},
        {"--watch", "5:1"}, {"--dump-layout", "l.json"}, {"--window", "540x960"}, {"--data-dir", "d"},
        {"--font", "f.ttf"}, {"--settings", "s.json"}, {"--frames", "3", "--screenshot", "s.png"},
        {"--frame-stats", "f.json"}, {"--frames", "3", "--dump-texts", "t.txt"}, {"--mute"},
        {"--palette", "colour-blind"}, {"--seed", "7"}};
    for (const std::vector<std::string>& args : options) {
        std::string error;
        EXPECT_TRUE(parseDesktopArgs(args, error)) << args.back() << " is not taken: " << error;
        for (const std::string& a : args) {
            // Values such as "540x960" are passed over; only the option names have to appear in
            // the help.
            if (a.starts_with("--")) {
                EXPECT_NE(usage.find(a), std::string::npos) << a << " is not in the help";
            }
        }
    }
    for (const char* mode : {"hueland simulate", "hueland notifications", "hueland merge"})
        EXPECT_NE(usage.find(mode), std::string::npos) << mode;
}

}  // namespace
}  // namespace hl
