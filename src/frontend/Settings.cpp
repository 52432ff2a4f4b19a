#include "frontend/Settings.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace hl {

namespace {
constexpr std::uintmax_t kMaxBytes = 64 * 1024;  // a settings file is a few hundred bytes
}

bool Settings::load(const std::string& path, Log& log) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        log.line("settings: cannot read " + path + ": " + ec.message());
        return false;
    }
    if (size > kMaxBytes) {
        log.line("settings: " + path + " is larger than 64 KiB; ignored");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        log.line("settings: cannot read " + path);
        return false;
    }
    const auto doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        log.line("settings: " + path + " is not a JSON object; ignored");
        return false;
    }
    const std::pair<const char*, std::string*> fields[] = {
        {"primaryGameId", &primaryGameId},       {"secondarySdkKey", &secondarySdkKey},
        {"pushAppId", &pushAppId},               {"privacyPolicyUrl", &privacyPolicyUrl},
        {"remoteValuesUrl", &remoteValuesUrl},
    };
    for (const auto& [key, field] : fields) {
        const auto it = doc.find(key);
        if (it == doc.end()) continue;
        if (!it->is_string()) {
            log.line(std::string("settings: \"") + key + "\" in " + path + " is not text; ignored");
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
        if (!it->is_number() || !(it->get<double>() >= n.lo && it->get<double>() <= n.hi)) {
            char range[64];
            std::snprintf(range, sizeof range, "a number from %g to %g", n.lo, n.hi);
            log.line(std::string("settings: \"") + n.key + "\" in " + path + " is not " + range + "; ignored");
            continue;
        }
        *n.field = it->get<double>();
    }
    return true;
}

std::string Settings::defaultPath() {
    char* base = SDL_GetBasePath();
    if (!base) return "settings.json";
    const std::filesystem::path dir(base);
    SDL_free(base);
    const auto beside = dir / "settings.json";
    std::error_code ec;
    if (std::filesystem::exists(beside, ec)) return beside.string();
    return (dir / ".." / "share" / "hueland" / "settings.json").lexically_normal().string();
}

}  // namespace hl
