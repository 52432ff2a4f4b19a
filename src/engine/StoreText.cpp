/*
 * Merges the string members of a JSON object into the caller's map.
 */
#include "engine/StoreText.h"

#include <nlohmann/json.hpp>

namespace hl {

bool readStoreText(const std::string& text, StoreValues& out) {
    if (text.find('\0') != std::string::npos) return false;
    // With exceptions off, malformed text yields a discarded value, tested below before out is
    // touched.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return false;
    for (const auto& [key, value] : doc.items())
        if (value.is_string()) out.insert_or_assign(key, value.get<std::string>());
    return true;
}

}  // namespace hl
