#pragma once
// Account identifiers and addresses of the outside services, supplied with the build (the
// desktop reads them from its settings file). Never written to the log.
#include <string>

namespace hl {

struct ServiceSettings {
    std::string primaryGameId;    // the primary ad network's game id, 7 decimal digits
    std::string secondarySdkKey;  // the secondary ad network's SDK key, 86 characters
    std::string pushAppId;        // the push client's application id, a lower-case GUID
    std::string privacyPolicyAddress;
    std::string remoteValuesAddress;  // "" when remote values are not fetched
};

}  // namespace hl
