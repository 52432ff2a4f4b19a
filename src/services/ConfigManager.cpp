#include "services/ConfigManager.h"

#include <charconv>
#include <string>

#include "platform/Analytics.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "services/AdvertisementManager.h"

namespace hl {

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

void logValue(Log& log, const char* label, int value) {
    std::string text = label;
    text += std::to_string(value);
    text += ')';
    log.line(text);
}
}  // namespace

std::optional<int> parseRemoteInt(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // from_chars takes a minus but not a plus.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

namespace {
// A value the game does not take keeps its default, and the log says which and why: an
// operator who tuned a step sees it was refused, not only the default in the lines after.
int remoteValue(Log& log, std::string_view key, std::string_view text, int fallback, bool isStep) {
    const std::optional<int> v = parseRemoteInt(text);
    std::string why;
    if (!v)
        why = "is not a whole number";
    else if (isStep && (*v < ConfigManager::KILL_SECONDS_MIN || *v > ConfigManager::KILL_SECONDS_MAX))
        why = "is outside " + std::to_string(ConfigManager::KILL_SECONDS_MIN) + " to " +
              std::to_string(ConfigManager::KILL_SECONDS_MAX) + " seconds";
    else
        return *v;
    // The text came from a server: printable ASCII only (a number is all it should be), and
    // its first 40 bytes.
    std::string shown;
    for (char c : text.substr(0, 40)) shown += c >= 0x20 && c < 0x7f ? c : '?';
    if (text.size() > 40) shown += "...";
    log.line("remote value " + std::string(key) + " \"" + shown + "\" " + why + "; keeping " + std::to_string(fallback));
    return fallback;
}
}  // namespace

void ConfigManager::awake() {
    instance = this;
    FIRST_ONE_KILL_SECONDS = FIRST_ONE_KILL_SECONDS_DEFAULT;
    REAMINING_KILL_SECONDS = REAMINING_KILL_SECONDS_DEFAULT;
    AD2AD_TIME = AD2AD_TIME_DEFAULT;
}

void ConfigManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

void ConfigManager::start() {
    AnalyticsClient* analytics = scene().services().analytics;
    if (!analytics) return;
    analytics->initialize();
    startRoutine(CONTROL_ROUTINE, control());
}

Routine ConfigManager::control() {
    while (!isConfigRetrieved) {
        const AnalyticsClient* analytics = scene().services().analytics;
        const std::string first = analytics->getRemoteValue(FIRST_KILL_KEY, FALLBACK);
        const std::string others = analytics->getRemoteValue(OTHERS_KILL_KEY, FALLBACK);
        const std::string ad2ad = analytics->getRemoteValue(AD2AD_KEY, FALLBACK);
        // A set is applied whole or not at all: one missing key keeps every default.
        if (first != FALLBACK && others != FALLBACK && ad2ad != FALLBACK) {
            isConfigRetrieved = true;
            Log& log = scene().log();
            FIRST_ONE_KILL_SECONDS = remoteValue(log, FIRST_KILL_KEY, first, FIRST_ONE_KILL_SECONDS_DEFAULT, true);
            REAMINING_KILL_SECONDS = remoteValue(log, OTHERS_KILL_KEY, others, REAMINING_KILL_SECONDS_DEFAULT, true);
            AD2AD_TIME = remoteValue(log, AD2AD_KEY, ad2ad, AD2AD_TIME_DEFAULT, false);
            logValue(log, "FIRST_ONE_KILL_SECONDS  (", FIRST_ONE_KILL_SECONDS);
            logValue(log, "REAMINING_KILL_SECONDS  (", REAMINING_KILL_SECONDS);
            logValue(log, "AD2AD_TIME  (", AD2AD_TIME);
            // There is no remote first gap: both take the one ad-to-ad value.
            if (AdvertisementManager* ads = AdvertisementManager::instance) {
                ads->FIRST_AD_TIME = AD2AD_TIME;
                ads->AD2AD_TIME = AD2AD_TIME;
            }
        }
        co_await WaitForSeconds{2.0f};
    }
}

}  // namespace hl
