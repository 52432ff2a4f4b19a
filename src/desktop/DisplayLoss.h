#pragma once
// A window game whose display goes away mid-run (the X server stops, the remote session
// drops). The X library would print its own message and exit from inside whatever call
// noticed; instead the game says so in one line of its own and exits with 1. Nothing is saved
// at that moment, and nothing needs to be: the player's name reaches the store file whenever
// it changes, by an atomic replace, so the file on disk is always the last saved name.
namespace hl {

class DisplayLoss {
public:
    // Call once the window exists. Does nothing unless SDL drives an X11 display; with other
    // video drivers SDL's own handling of a lost display applies.
    static void watch();
    // The line written when the display is lost.
    static constexpr const char* kMessage =
        "hueland: lost the connection to the display; exiting (the saved name is kept)\n";
};

}  // namespace hl
