#pragma once
// The desktop and simulator log: each line goes to standard error, followed by a newline.
#include <string_view>

#include "platform/Log.h"

namespace hl {

class StderrLog : public Log {
public:
    // Writes the line and its newline together, so lines from two threads never interleave.
    void line(std::string_view text) override;
};

}  // namespace hl
