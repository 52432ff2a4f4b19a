#pragma once
// Persistent key-value store of texts. setString changes the value in memory at once; save()
// writes every value to permanent storage.
#include <string>
#include <string_view>

namespace hl {

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual bool hasKey(std::string_view key) const = 0;
    // The stored text, or `fallback` when the key is absent.
    virtual std::string getString(std::string_view key, std::string_view fallback = {}) const = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual void save() = 0;
};

}  // namespace hl
