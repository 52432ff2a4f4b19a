/*
 * Checks the text as a whole, then walks a table of text keys and a table of number keys, writing
 * straight into the caller's Settings. Text refused as a whole leaves it untouched, while one bad
 * key is logged and skipped without stopping the rest.
 */
#include "web/WebSettings.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace hl {

bool WebSettings::parse(std::string_view text, Settings& out, Log& log) {
    constexpr std::size_t kMaxBytes = 64 * 1024;  // a settings file is a few hundred bytes
    // Tested before parsing, so oversized text costs no parse; exactly 65536 bytes still passes.
    if (text.size() > kMaxBytes || text.find('\0') != std::string_view::npos) {
        log.line("settings: settings.json is not a settings file; using the defaults");
        return false;
    }
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // instead of a throw.
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        log.line("settings: settings.json is not a JSON object; using the defaults");
        return false;
    }
    const std::pair<const char*, std::string*> fields[] = {
        {"primaryGameId", &out.primaryGameId},       {"secondarySdkKey", &out.secondarySdkKey},
        {"pushAppId", &out.pushAppId},               {"privacyPolicyUrl", &out.privacyPolicyUrl},
        {"remoteValuesUrl", &out.remoteValuesUrl},
    };
    for (const auto& [key, field] : fields) {
        const auto it = doc.find(key);
        if (it == doc.end()) continue;
        // A key set to null is present but not text, so it is logged, unlike a missing one.
        if (!it->is_string()) {
            log.line(std::string("settings: \"") + key + "\" is not text; ignored");
            continue;
        }
        *field = it->get<std::string>();
    }
    const struct {
        const char* key;
        double* field;
        double lo, hi;
    } numbers[] = {{"houseAdLoadSeconds", &out.houseAdLoadSeconds, 0.0, 600.0},
                   {"houseAdFillRate", &out.houseAdFillRate, 0.0, 1.0}};
    for (const auto& n : numbers) {
        const auto it = doc.find(n.key);
        if (it == doc.end()) continue;
        // Both ends are allowed: a houseAdFillRate of 1 is stored, while 1.5 is logged and the
        // field keeps its earlier value.
        if (!it->is_number() || !(it->get<double>() >= n.lo && it->get<double>() <= n.hi)) {
            char range[64];
            std::snprintf(range, sizeof range, "a number from %g to %g", n.lo, n.hi);
            log.line(std::string("settings: \"") + n.key + "\" is not " + range + "; ignored");
            continue;
        }
        *n.field = it->get<double>();
    }
    return true;
}

}  // namespace hl
