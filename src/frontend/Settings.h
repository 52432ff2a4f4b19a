#pragma once
// The settings shipped with the build: account identifiers of the outside services and the
// two addresses the game opens or fetches. They are never written to the log; a diagnostic
// names the setting, not its value.
#include <string>

#include "platform/Log.h"

namespace hl {

struct Settings {
    std::string primaryGameId;    // 7 decimal digits
    std::string secondarySdkKey;  // 86 letters, digits, '-' and '_'
    std::string pushAppId;        // a lower-case GUID, 36 characters
    std::string privacyPolicyUrl;
    std::string remoteValuesUrl;  // "" fetches nothing and keeps the defaults
    // Tuning of the house ad networks (numbers, optional): seconds from a load request to its
    // report (0 to 600, default 2) and the chance that a load finds an ad (0 to 1, default 1).
    double houseAdLoadSeconds = 2.0;
    double houseAdFillRate = 1.0;

    // Reads a JSON object of those keys (all optional). A file that is missing, too big, not
    // JSON or holds a key of the wrong type or out of range gives one log line; the keys that
    // could be read are kept and the rest keep their defaults. Returns false when the file could
    // not be used at all.
    bool load(const std::string& path, Log& log);

    // Where the build's settings file lives: "settings.json" beside the executable (a build
    // tree), else "<prefix>/share/hueland/settings.json" relative to it (an install).
    static std::string defaultPath();
};

}  // namespace hl
