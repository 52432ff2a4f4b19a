#pragma once
// The settings the page shipped with the build (settings.json beside index.html, fetched by
// the page before the game starts), read into the same fields the desktop reads from its file.
#include <string_view>

#include "frontend/Settings.h"
#include "platform/Log.h"

namespace hl {

class WebSettings {
public:
    // Reads a JSON object of Settings' keys (all optional) into `out`. Not JSON, too big, or a
    // key of the wrong type or out of range: one log line each; what could be read is kept and
    // the rest keep their defaults. False when nothing could be used.
    static bool parse(std::string_view text, Settings& out, Log& log);
};

}  // namespace hl
