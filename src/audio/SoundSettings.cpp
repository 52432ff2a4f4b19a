/*
 * Reads the volume and mute choices from text values in a key-value store and writes them back
 * under the same two keys.
 */
#include "audio/SoundSettings.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace hl {

namespace {
constexpr const char* kVolumeKey = "soundVolume";
constexpr const char* kMutedKey = "soundMuted";
}  // namespace

SoundSettings SoundSettings::load(const KeyValueStore& store) {
    SoundSettings s;
    const std::string volume = store.getString(kVolumeKey);
    // Whole percent steps are all the menu offers; read "0.8" and "1" alike, nothing else.
    float v = 0.0f;
    const char* end = volume.data() + volume.size();
    const auto [ptr, ec] = std::from_chars(volume.data(), end, v);
    // from_chars also reads "inf" and "nan", and it stops at the first character it cannot use;
    // ptr == end is what makes trailing text, as in "0.8x", fail.
    if (!volume.empty() && ec == std::errc() && ptr == end && std::isfinite(v) && v >= 0.0f && v <= 1.0f) s.volume = v;
    const std::string muted = store.getString(kMutedKey);
    // Any text but exactly "1" leaves the default, unmuted.
    if (muted == "1") s.muted = true;
    return s;
}

void SoundSettings::storeIn(KeyValueStore& store) const {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(volume));
    store.setString(kVolumeKey, text);
    store.setString(kMutedKey, muted ? "1" : "0");
}

}  // namespace hl
