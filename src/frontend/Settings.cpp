/*
 * Turns settings text into field values. load() reads the file under the size cap and hands its
 * text to parse(), which does the real work. parse() checks the document as a whole first, and
 * those checks return false before a field has been touched. After them it takes the keys one at a
 * time, so a bad value costs its own key and the result is still true.
 */
#include "frontend/Settings.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/AtomicFile.h"

namespace hl {

bool Settings::load(const std::string& path, Log& log) {
    std::string text;
    if (const int err = readFileCapped(path, kMaxBytes, text); err != 0) {
        log.line(err == EFBIG ? "settings: " + path + " is larger than 64 KiB; ignored"
                              : "settings: cannot read " + path + ": " + readErrorText(err));
        return false;
    }
    return parse(text, path, log);
}

bool Settings::parse(std::string_view text, const std::string& name, Log& log) {
    if (text.size() > kMaxBytes) {
        log.line("settings: " + name + " is larger than 64 KiB; ignored");
        return false;
    }
    if (text.find('\0') != std::string_view::npos) {
        log.line("settings: " + name + " holds a NUL byte; ignored");
        return false;
    }
    // The false turns exceptions off: malformed text comes back as a discarded value, tested next.
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        log.line("settings: " + name + " is not a JSON object; ignored");
        return false;
    }
    // Key names paired with the members they fill. An absent key leaves its member as it was, so
    // parsing a second text into the same object layers it over the first.
    const std::pair<const char*, std::string*> fields[] = {
        {"primaryGameId", &primaryGameId},       {"secondarySdkKey", &secondarySdkKey},
        {"pushAppId", &pushAppId},               {"privacyPolicyUrl", &privacyPolicyUrl},
        {"remoteValuesUrl", &remoteValuesUrl},
    };
    for (const auto& [key, field] : fields) {
        const auto it = doc.find(key);
        if (it == doc.end()) continue;
        // The type is tested first because get<std::string>() throws on any other type.
        if (!it->is_string()) {
            log.line(std::string("settings: \"") + key + "\" in " + name + " is not text; ignored");
            continue;
        }
        *field = it->get<std::string>();
    }
    const struct {
        const char* key;
        double* field;
        double lo, hi;
    } numbers[] = {{"houseAdLoadSeconds", &houseAdLoadSeconds, 0.0, 600.0}, {"houseAdFillRate", &houseAdFillRate, 0.0, 1.0}};
    for (const auto& n : numbers) {
        const auto it = doc.find(n.key);
        if (it == doc.end()) continue;
        // Both ends are allowed: a houseAdFillRate of 1 is stored, while 1.5 is logged and the
        // member keeps its value.
        if (!it->is_number() || !(it->get<double>() >= n.lo && it->get<double>() <= n.hi)) {
            char range[64];
            std::snprintf(range, sizeof range, "a number from %g to %g", n.lo, n.hi);
            log.line(std::string("settings: \"") + n.key + "\" in " + name + " is not " + range + "; ignored");
            continue;
        }
        *n.field = it->get<double>();
    }
    return true;
}

}  // namespace hl
