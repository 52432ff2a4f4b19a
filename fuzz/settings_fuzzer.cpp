// The build's settings file, any bytes, through the one parser every host uses. Parsing must
// not throw or crash, a file it refuses leaves every setting empty, and the log must not depend
// on what the settings hold, since they are account identifiers: the same file with every
// identifier replaced logs the same.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "frontend/Settings.h"

namespace {

const char* const kKeys[] = {"primaryGameId", "secondarySdkKey", "pushAppId", "privacyPolicyUrl", "remoteValuesUrl"};

std::vector<std::string> parse(std::string_view text, hl::Settings& settings, bool& used) {
    hl::fuzz::KeepLog log;
    used = settings.parse(text, "settings.json", log);
    return log.lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace hl;
    using namespace hl::fuzz;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Settings settings;
    bool used = false;
    const std::vector<std::string> lines = parse(bytes, settings, used);
    if (!used) {
        for (const std::string* value : {&settings.primaryGameId, &settings.secondarySdkKey, &settings.pushAppId,
                                         &settings.privacyPolicyUrl, &settings.remoteValuesUrl})
            if (!value->empty()) broken("a refused file still set a value");
        return 0;
    }

    nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) broken("a file that is not a JSON object was used");
    bool changed = false;
    for (const char* key : kKeys) {
        auto it = doc.find(key);
        if (it == doc.end() || !it->is_string()) continue;
        *it = it->get<std::string>() == "other value" ? "another value" : "other value";
        changed = true;
    }
    if (!changed) return 0;
    const std::string text = doc.dump();
    Settings other;
    bool otherUsed = false;
    if (parse(text, other, otherUsed) != lines || !otherUsed) broken("what the log says depends on a setting's value");
    return 0;
}
