#pragma once
// A Log that keeps every line, so tests can check what was reported.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Log.h"

namespace hl {

class CaptureLog : public Log {
public:
    void line(std::string_view text) override { lines.emplace_back(text); }
    // True when some line holds `substring`.
    bool contains(std::string_view substring) const;

    std::vector<std::string> lines;
};

}  // namespace hl
