#pragma once
// Remote tuning: the elimination step times and the advertisement gap, fetched once per run from
// the analytics client's remote values. Until all three have arrived the built-in defaults hold.
// The tunables are process-wide; wake-up puts them at their defaults, and a successful pass of
// `control` sets them and both gaps of AdvertisementManager::instance.
#include <optional>
#include <string_view>

#include "platform/Component.h"

namespace hl {

// A remote value as a 32-bit integer: decimal digits with an optional sign, optional white
// space before and after; nothing else (no point, no separator, no letters, nothing out of
// range). Pure, so it can be fed anything.
std::optional<int> parseRemoteInt(std::string_view text);

class ConfigManager : public Behaviour<ConfigManager> {
public:
    static inline ConfigManager* instance = nullptr;
    static constexpr int FIRST_ONE_KILL_SECONDS_DEFAULT = 10;
    static constexpr int REAMINING_KILL_SECONDS_DEFAULT = 5;
    static constexpr int AD2AD_TIME_DEFAULT = 20;
    // The elimination steps the clock counts, in seconds (the simulator's options take the
    // same range). A remote step outside it keeps its default, as one that does not parse:
    // the value comes from outside, and 2147483647 would be a match that never ends.
    static constexpr int KILL_SECONDS_MIN = -100;
    static constexpr int KILL_SECONDS_MAX = 3600;

    static inline int FIRST_ONE_KILL_SECONDS = FIRST_ONE_KILL_SECONDS_DEFAULT;
    static inline int REAMINING_KILL_SECONDS = REAMINING_KILL_SECONDS_DEFAULT;
    static inline int AD2AD_TIME = AD2AD_TIME_DEFAULT;

    // The remote keys, and the fallback text that means "no value".
    static constexpr std::string_view FIRST_KILL_KEY = "first_kill";
    static constexpr std::string_view OTHERS_KILL_KEY = "others_kill";
    static constexpr std::string_view AD2AD_KEY = "ad2adTime";
    static constexpr std::string_view FALLBACK = "default";
    static constexpr const char* CONTROL_ROUTINE = "control";

    // True once a complete set of remote values has been applied; never false again in a run.
    bool isConfigRetrieved = false;

    void awake() override;
    // Initialises the analytics client and starts `control`, whose first pass runs at once.
    // Without an analytics client the defaults hold and nothing is asked.
    void start() override;
    void onDestroy() override;

private:
    // Every 2 s until all three keys have a value; then applies them, waits once more and ends.
    Routine control();
};

}  // namespace hl
