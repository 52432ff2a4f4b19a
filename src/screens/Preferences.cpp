/*
 * Holds the sound and palette choices in memory and keeps the store, the two buttons and the pawn
 * colours in step with them. awake() only fills the fields from the store; start() then hands a
 * non-default palette to SkinManager and writes the labels. After that, the toggles and the volume
 * keys all go through the three setters, where `keep` decides whether the new value is also
 * written out.
 */
#include "screens/Preferences.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/KeyValueStore.h"
#include "platform/Scene.h"
#include "platform/UIButton.h"
#include "screens/SkinManager.h"

namespace hl {

void Preferences::awake() {
    instance = this;
    const KeyValueStore& s = scene().store();
    muted_ = s.getString(MUTED_KEY) == "1";
    // Whole percent: no floating-point text to read, which not every library can.
    const std::string volume = s.getString(VOLUME_KEY);
    int percent = -1;
    const char* end = volume.data() + volume.size();
    const auto [ptr, ec] = std::from_chars(volume.data(), end, percent);
    // The whole text must be one number from 0 to 100. "80" gives 0.8; "80%" stops short of the
    // end and "120" is out of range, so both leave the default in place.
    if (!volume.empty() && ec == std::errc() && ptr == end && percent >= 0 && percent <= 100)
        volume_ = static_cast<float>(percent) / 100.0f;
    if (const auto palette = parsePalette(s.getString(PALETTE_KEY))) palette_ = *palette;
}

void Preferences::start() {
    started_ = true;
    // The default palette is not pushed: the pawns then keep the list the scene gave SkinManager.
    if (palette_ != PaletteKind::Default && SkinManager::instance) SkinManager::instance->usePalette(paletteColors(palette_));
    refreshLabels();
}

void Preferences::onDestroy() {
    if (instance == this) instance = nullptr;
}

void Preferences::toggleSound() {
    if (audible()) return setMuted(true, true);
    if (volume_ <= 0.0f) setVolume(DEFAULT_VOLUME, true);
    setMuted(false, true);
}

void Preferences::stepVolume(int tenths) {
    // To the next tenth on the way, so a hand-set 25 % steps to 30 % or to 20 %.
    const float now = volume_ * 10.0f;
    // The margin absorbs rounding. If 30 % multiplied out to 2.9999, a plain floor would give 2,
    // and a step up would land on 3 again without moving.
    const float from = tenths > 0 ? std::floor(now + 1e-3f) : std::ceil(now - 1e-3f);
    setVolume(std::clamp(from + static_cast<float>(tenths), 0.0f, 10.0f) / 10.0f, true);
    if (muted_) setMuted(false, true);
}

void Preferences::togglePalette() {
    setPalette(palette_ == PaletteKind::Default ? PaletteKind::ColourBlind : PaletteKind::Default, true);
}

void Preferences::setMuted(bool muted, bool keep) {
    muted_ = muted;
    if (keep) store(MUTED_KEY, muted ? "1" : "0");
    refreshLabels();
}

void Preferences::setVolume(float volume, bool keep) {
    // A NaN would otherwise become 0, since fmax returns its other operand, and silence the game.
    if (!std::isfinite(volume)) return;
    volume_ = std::fmin(1.0f, std::fmax(0.0f, volume));
    refreshLabels();
    if (!keep) return;
    // Rounded rather than cut off, so a product just under 70 is stored as 70 and awake() reads
    // the same step back.
    store(VOLUME_KEY, std::to_string(static_cast<int>(std::lround(volume_ * 100.0f))));
}

void Preferences::setPalette(PaletteKind palette, bool keep) {
    const bool changed = palette != palette_;
    palette_ = palette;
    // Before start the scene is still being set up; start() applies it.
    if (changed && started_ && SkinManager::instance) SkinManager::instance->usePalette(paletteColors(palette_));
    if (keep) store(PALETTE_KEY, paletteName(palette));
    refreshLabels();
}

void Preferences::refreshLabels() {
    if (soundButton) soundButton->label = soundLabel(!audible());
    if (paletteButton) paletteButton->label = paletteLabel(palette_);
}

void Preferences::store(std::string_view key, std::string_view value) {
    KeyValueStore& s = scene().store();
    s.setString(key, value);
    s.save();
}

}  // namespace hl
