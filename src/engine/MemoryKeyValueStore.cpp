/*
 * Looks strings up in a sorted map whose transparent comparator accepts the caller's view, so a
 * lookup builds no temporary key.
 */
#include "engine/MemoryKeyValueStore.h"

namespace hl {

bool MemoryKeyValueStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::string MemoryKeyValueStore::getString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    return it != values_.end() ? it->second : std::string(fallback);
}

void MemoryKeyValueStore::setString(std::string_view key, std::string_view value) {
    // An existing key has its string overwritten in place; only a new key is copied.
    auto it = values_.find(key);
    if (it != values_.end())
        it->second.assign(value);
    else
        values_.emplace(std::string(key), std::string(value));
}

}  // namespace hl
