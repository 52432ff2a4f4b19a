#include "services/ConfigManager.h"

namespace hl {

void ConfigManager::awake() {
    instance = this;
    FIRST_ONE_KILL_SECONDS = FIRST_ONE_KILL_SECONDS_DEFAULT;
    REAMINING_KILL_SECONDS = REAMINING_KILL_SECONDS_DEFAULT;
    AD2AD_TIME = AD2AD_TIME_DEFAULT;
}

void ConfigManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace hl
