#pragma once
// The text both stores keep, the window's file and the page's local-storage entry: one JSON
// object whose text members are the values.
#include <functional>
#include <map>
#include <string>

namespace hl {

using StoreValues = std::map<std::string, std::string, std::less<>>;

// The text members of `text` into `out`, quietly; false when it is no readable store (a NUL,
// which the JSON reader would take for the end, not JSON, not an object). Members that are not
// text are left out.
bool readStoreText(const std::string& text, StoreValues& out);

}  // namespace hl
