#pragma once
// The settings shipped with the build: account identifiers of the outside services, the two
// addresses the game opens or fetches and the house ads' tuning. They are never written to the
// log; a diagnostic names the setting, not its value. One parser for every host (the desktop
// reads a file, the page hands over the text it fetched) and for the fuzzer.
#include <string>
#include <string_view>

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

    static constexpr std::size_t kMaxBytes = 64 * 1024;  // a settings file is a few hundred bytes

    // Reads a JSON object of those keys (all optional) from `text`; `name` says where it came
    // from in the log lines. Text that is too big, holds a NUL byte (the JSON reader would stop
    // there and take what came before for the whole), is not a JSON object or holds a key of
    // the wrong type or out of range gives one log line; the keys that could be read are kept
    // and the rest keep their defaults. Returns false when the text could not be used at all.
    bool parse(std::string_view text, const std::string& name, Log& log);
    // The same from a file; a missing or unreadable file is one log line and false.
    bool load(const std::string& path, Log& log);
};

}  // namespace hl
