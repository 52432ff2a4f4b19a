#pragma once
// The player's sound choices, kept in the store beside the name: "soundVolume" (a number from
// 0 to 1) and "soundMuted" ("1" or "0"). A value that does not read keeps its default.
#include "platform/KeyValueStore.h"

namespace hl {

struct SoundSettings {
    float volume = 0.8f;
    bool muted = false;

    static SoundSettings load(const KeyValueStore& store);
    // Sets both keys; the caller decides when the store is written.
    void storeIn(KeyValueStore& store) const;
};

}  // namespace hl
