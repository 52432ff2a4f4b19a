#pragma once
// The player's sound and colour choices: two menu toggles, kept in the store beside the name
// ("soundMuted" "1" or "0", "soundVolume" a whole percent, "palette" "default" or
// "colour-blind"). A
// stored value that does not read keeps its default. The host reads muted() and volume() for
// its mixer; a choice given on the command line applies for the run without being stored.
#include <string_view>

#include "platform/Component.h"
#include "screens/Palette.h"

namespace hl {

class UIButton;

class Preferences : public Behaviour<Preferences> {
public:
    static inline Preferences* instance = nullptr;
    static constexpr const char* MUTED_KEY = "soundMuted";
    static constexpr const char* VOLUME_KEY = "soundVolume";
    static constexpr const char* PALETTE_KEY = "palette";

    UIButton* soundButton = nullptr;    // scene, optional: its label shows the sound's state
    UIButton* paletteButton = nullptr;  // scene, optional: its label shows the palette

    // Reads the store.
    void awake() override;
    // Puts the chosen palette on the pawns and the labels on the toggles.
    void start() override;
    void onDestroy() override;

    // The toggles' handlers: flip, store and save. Sound that is off at no volume comes back on
    // at the volume a first launch has, so the toggle always makes it heard.
    void toggleSound();
    void togglePalette();
    // The volume keys: a tenth up or down (within 0 to 1), unmuted, stored.
    void stepVolume(int tenths);
    // `keep` false: for this run only (the command line's choice).
    void setMuted(bool muted, bool keep);
    void setVolume(float volume, bool keep);
    void setPalette(PaletteKind palette, bool keep);

    bool muted() const { return muted_; }
    float volume() const { return volume_; }
    // What the toggle's label says: a volume stepped down to nothing is off too.
    bool audible() const { return !muted_ && volume_ > 0.0f; }
    PaletteKind palette() const { return palette_; }

    static const char* soundLabel(bool off) { return off ? "Sound: off" : "Sound: on"; }
    static constexpr float DEFAULT_VOLUME = 0.8f;

private:
    void refreshLabels();
    void store(std::string_view key, std::string_view value);

    bool muted_ = false;
    float volume_ = DEFAULT_VOLUME;
    PaletteKind palette_ = PaletteKind::Default;
    bool started_ = false;
};

}  // namespace hl
