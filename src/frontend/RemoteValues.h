#pragma once
// Reads the remote-values document: one JSON object of key to text.
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/LogText.h"  // printableForLog, for the callers that log what they read

namespace hl {

using RemoteValueMap = std::map<std::string, std::string, std::less<>>;

// Larger documents are refused unread; the real one is a few dozen bytes.
inline constexpr std::size_t kRemoteValuesMaxBytes = 64 * 1024;

// Parses `body` as one JSON object. Text values are taken as they are; numbers as their
// decimal text (integers exactly, "15"; other numbers as the answer wrote them, "15.0",
// "1e300"). Values of any other type (true, null, arrays, objects) are skipped and
// named in `error`; a repeated key keeps its last value. Returns nothing, with the reason in
// `error`, when `body` is not one well-formed JSON object in valid UTF-8 or is larger than
// kRemoteValuesMaxBytes. Texts in `error` that came from the body are reduced to printable
// ASCII and shortened, so it is safe to log.
std::optional<RemoteValueMap> parseRemoteValues(std::string_view body, std::string& error);

// The keys the game asked a client for that its last answer lacked: while there are any, the
// client asks the address again (a server's passing fault answered {"error": "busy"}). Not
// thread-safe; a client with a worker keeps it under its lock.
class LackingKeys {
public:
    void note(std::string_view key) {
        if (keys_.size() < 16) keys_.emplace(key);  // bounded: the game asks for three
    }
    bool empty() const { return keys_.empty(); }
    void clear() { keys_.clear(); }
    // "the answer has no first_kill, others_kill; asking again, less often each time", the keys
    // made printable, and forgotten until asked for again.
    std::string take();

private:
    std::set<std::string, std::less<>> keys_;
};

}  // namespace hl
