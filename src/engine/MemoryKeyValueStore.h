#pragma once
// A KeyValueStore that lives only in memory: for tests, and for when there is no user data
// folder to keep a file in. save() writes nothing; it only counts, so tests can check when the
// game asks for its settings to be kept.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/KeyValueStore.h"

namespace hl {

class MemoryKeyValueStore : public KeyValueStore {
public:
    bool hasKey(std::string_view key) const override;
    std::string getString(std::string_view key, std::string_view fallback = {}) const override;
    void setString(std::string_view key, std::string_view value) override;
    void save() override { ++saveCount_; }

    // How many times save() has been called.
    int saveCount() const { return saveCount_; }

private:
    std::map<std::string, std::string, std::less<>> values_;
    int saveCount_ = 0;
};

}  // namespace hl
