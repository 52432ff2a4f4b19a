#pragma once
// Remotely tunable timings. The values are process-wide; wake-up puts them at their defaults.
#include "platform/Component.h"

namespace hl {

class ConfigManager : public Behaviour<ConfigManager> {
public:
    static inline ConfigManager* instance = nullptr;
    static constexpr int FIRST_ONE_KILL_SECONDS_DEFAULT = 10;
    static constexpr int REAMINING_KILL_SECONDS_DEFAULT = 5;
    static constexpr int AD2AD_TIME_DEFAULT = 20;

    static inline int FIRST_ONE_KILL_SECONDS = FIRST_ONE_KILL_SECONDS_DEFAULT;
    static inline int REAMINING_KILL_SECONDS = REAMINING_KILL_SECONDS_DEFAULT;
    static inline int AD2AD_TIME = AD2AD_TIME_DEFAULT;

    void awake() override;
    void onDestroy() override;
};

}  // namespace hl
