#include "frontend/RemoteValues.h"

#include <nlohmann/json.hpp>

namespace hl {

namespace {

using json = nlohmann::json;

// Collects the top level of one object and steps over anything nested without building it,
// so a deep or wide document costs no more than its size.
class TopLevelReader : public nlohmann::json_sax<json> {
public:
    RemoteValueMap values;
    std::string notes;    // skipped keys
    std::string failure;  // why the document is not usable; empty while it is

    bool null() override { return skipped("null"); }
    bool boolean(bool) override { return skipped("true or false"); }
    bool number_integer(number_integer_t v) override { return scalar(std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(std::to_string(v)); }
    // As written, so 15.0 is refused as the text "15.0" is, and both hosts see the same text.
    bool number_float(number_float_t, const string_t& written) override { return scalar(written); }
    bool string(string_t& v) override { return scalar(std::move(v)); }
    bool binary(binary_t&) override { return skipped("binary"); }
    bool start_object(std::size_t) override { return open(true, "an object"); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(false, "an array"); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        if (depth_ == 1) key_ = std::move(k);
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        // The library's message quotes the body; the position is enough and safe to log.
        failure = "not valid JSON (at byte " + std::to_string(position) + ")";
        return false;
    }

private:
    bool topLevel(const char* what) {
        failure = std::string("the document is ") + what + ", not an object";
        return false;
    }
    bool scalar(std::string text) {
        if (depth_ == 0) return topLevel("a single value");
        if (depth_ == 1) values.insert_or_assign(key_, std::move(text));
        return true;
    }
    bool skipped(const char* what) {
        if (depth_ == 0) return topLevel("a single value");
        if (depth_ == 1) note(what);
        return true;
    }
    bool open(bool isObject, const char* what) {
        if (depth_ == 0 && !isObject) return topLevel(what);
        if (depth_ == 1) note(what);
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }
    void note(const char* what) {
        values.erase(key_);  // a repeated key keeps its last value, even a skipped one
        if (!notes.empty()) notes += "; ";
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "\"" + std::string.
        notes += '"';
        notes += printableForLog(key_);
        notes += "\" is ";
        notes += what;
        notes += ", not text or a number";
    }

    int depth_ = 0;
    std::string key_;
};

}  // namespace

std::string LackingKeys::take() {
    std::string line = "the answer has no ";
    for (auto it = keys_.begin(); it != keys_.end(); ++it) line += (it == keys_.begin() ? "" : ", ") + printableForLog(*it);
    keys_.clear();
    return line + "; asking again, less often each time";
}

std::optional<RemoteValueMap> parseRemoteValues(std::string_view body, std::string& error) {
    error.clear();
    if (body.size() > kRemoteValuesMaxBytes) {
        error = "the document is larger than " + std::to_string(kRemoteValuesMaxBytes / 1024) + " KiB";
        return std::nullopt;
    }
    // The JSON reader takes a NUL byte for the end of its input; whatever followed would go unseen.
    if (const auto nul = body.find('\0'); nul != std::string_view::npos) {
        error = "not valid JSON (a NUL byte at byte " + std::to_string(nul + 1) + ")";
        return std::nullopt;
    }
    TopLevelReader reader;
    const bool ok = json::sax_parse(body, &reader, json::input_format_t::json, true);
    if (!ok || !reader.failure.empty()) {
        error = reader.failure.empty() ? "not valid JSON" : reader.failure;
        return std::nullopt;
    }
    error = std::move(reader.notes);
    return std::move(reader.values);
}

}  // namespace hl
