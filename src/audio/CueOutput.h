#pragma once
// Where cues go: the mixer in the game, a recorder in tests.
#include "audio/Cue.h"

namespace hl {

class CueOutput {
public:
    virtual ~CueOutput() = default;
    virtual void play(Cue cue, float gain = 1.0f) = 0;
    virtual void startLoop(Cue cue, float gain) = 0;
    virtual void stopLoop() = 0;
};

}  // namespace hl
