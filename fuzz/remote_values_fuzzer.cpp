// The remote-values answer, any bytes a server may send. The parser must not throw or crash,
// whatever it says about the body must be safe to log, and what it accepts must agree with
// an independent reading of the same JSON: texts as they are, integers as their decimal text.
// Every value, and the body itself, then goes through remote tuning's integer rule, which must
// agree with a plain reading of that rule.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "frontend/RemoteValues.h"
#include "services/ConfigManager.h"

namespace {

using hl::fuzz::broken;

bool printable(std::string_view text) {
    for (char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// The rule read literally: blanks (space, tab, CR, LF, FF, VT) around an optional sign and at
// least one decimal digit, the value within the 32-bit signed range.
std::optional<long long> referenceInt(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > 2147483648LL) return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > 2147483647LL || value < -2147483648LL) return std::nullopt;
    return value;
}

void checkIntRule(std::string_view text) {
    const std::optional<int> got = hl::parseRemoteInt(text);
    const std::optional<long long> want = referenceInt(text);
    if (got.has_value() != want.has_value() || (got && *got != *want)) broken("the integer rule disagrees with its reading");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto values = hl::parseRemoteValues(body, error);
    if (!printable(error)) broken("the parser's message is not safe to log");

    const std::string shown = hl::printableForLog(body, 40);
    if (!printable(shown) || shown.size() > 43) broken("printableForLog let through a byte or ran long");

    checkIntRule(body);
    if (!values) return 0;
    for (const auto& [key, value] : *values) checkIntRule(value);
    const nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) broken("a body that is not one JSON object was accepted");
    for (const auto& [key, value] : doc.items()) {
        const auto it = values->find(key);
        if (value.is_string()) {
            if (it == values->end() || it->second != value.get_ref<const std::string&>()) broken("a text value was lost or changed");
        } else if (value.is_number_integer()) {
            const std::string decimal = value.is_number_unsigned() ? std::to_string(value.get<std::uint64_t>())
                                                                   : std::to_string(value.get<std::int64_t>());
            if (it == values->end() || it->second != decimal) broken("an integer was not taken as its decimal text");
        } else if (value.is_number_float()) {
            if (it == values->end()) broken("a number was lost");
            const double back = std::strtod(it->second.c_str(), nullptr);
            if (std::isfinite(value.get<double>()) && back != value.get<double>()) broken("a number's text does not read back as the number");
        } else if (it != values->end()) {
            broken("a value that is neither text nor a number was taken");
        }
    }
    return 0;
}
