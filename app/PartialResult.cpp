/*
 * Writes and reads the JSON lines of a shard's partial result. The writers build a JSON object and
 * pass it through line(); the readers run the text through parseObject() and then pull fields out
 * with Fields, which checks type and range and leaves the first complaint in the caller's error
 * string. readHeader() serves the header line and readLine() the others, telling the three kinds
 * apart by which key is present. On false, the header or line passed in may be partly filled, so a
 * caller must not use it.
 */
#include "PartialResult.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace hl {

namespace {

using nlohmann::json;

constexpr const char* kMark = "hueland simulate shard";
constexpr int kFormat = 1;

// An indent of -1 keeps the object on one line, and line breaks inside a string come out as
// escapes, so a results table of many rows still takes a single line of the shard.
std::string line(const json& j) {
    // A table is the game's text; should it ever hold bytes that are not UTF-8, the shard
    // still writes its line rather than fail mid-run.
    return j.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

// Reads one field of `j` or says which one is wrong. Outside input: never throws.
class Fields {
public:
    // Keeps references only: the JSON value and the error string must outlive it, and the JSON
    // must be an object, which parseObject() has made sure of.
    Fields(const json& j, std::string& error) : j_(j), error_(error) {}

    // Takes integers only: 3.0 is held as a floating-point number and is refused. `out` may be
    // written before the range check fails, so it counts only when this returns true.
    bool whole(const char* key, long long lo, long long hi, long long& out) {
        const json* v = find(key);
        if (!v) return false;
        if (v->is_number_unsigned()) {
            const auto u = v->get<unsigned long long>();
            // The parser holds non-negative integers as unsigned. One above 2^63 - 1 would turn
            // negative in the cast below, so it is refused before the range check sees it.
            if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return bad(key);
            out = static_cast<long long>(u);
        } else if (v->is_number_integer()) {
            out = v->get<long long>();
        } else {
            return bad(key);
        }
        return (out >= lo && out <= hi) || bad(key);
    }
    template <class T>
    bool whole(const char* key, long long lo, long long hi, T& out) {
        // Goes through the long long version so that the range is checked before narrowing; lo and
        // hi must fit T, or the cast would change the value.
        long long v = 0;
        if (!whole(key, lo, hi, v)) return false;
        out = static_cast<T>(v);
        return true;
    }
    bool number(const char* key, double& out) {
        const json* v = find(key);
        if (!v) return false;
        if (!v->is_number()) return bad(key);
        out = v->get<double>();
        return std::isfinite(out) || bad(key);
    }
    bool flag(const char* key, bool& out) {
        const json* v = find(key);
        if (!v) return false;
        if (!v->is_boolean()) return bad(key);
        out = v->get<bool>();
        return true;
    }
    bool text(const char* key, std::string& out) {
        const json* v = find(key);
        if (!v) return false;
        if (!v->is_string()) return bad(key);
        out = v->get<std::string>();
        return true;
    }
    // An object whose every value is a string.
    template <class Map>
    bool texts(const char* key, Map& out) {
        const json* v = find(key);
        if (!v) return false;
        if (!v->is_object()) return bad(key);
        out.clear();
        for (auto it = v->begin(); it != v->end(); ++it) {
            if (!it.value().is_string()) return bad(key);
            out.emplace(it.key(), it.value().get<std::string>());
        }
        return true;
    }
    const json* array(const char* key) {
        const json* v = find(key);
        if (v && !v->is_array()) {
            bad(key);
            return nullptr;
        }
        return v;
    }

private:
    const json* find(const char* key) {
        const auto it = j_.find(key);
        if (it == j_.end()) {
            error_ = std::string("no \"") + key + "\"";
            return nullptr;
        }
        return &*it;
    }
    bool bad(const char* key) {
        error_ = std::string("a bad \"") + key + "\"";
        return false;
    }

    const json& j_;
    std::string& error_;
};

bool parseObject(const std::string& text, json& j, std::string& error) {
    // The parser takes a NUL byte for the end of its input, so without this check {"done":3}
    // followed by a NUL and anything else would read as a good line.
    if (text.find('\0') != std::string::npos) {
        error = "not a line of JSON";
        return false;
    }
    j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a line of JSON";
        return false;
    }
    return true;
}

constexpr long long kMaxTasks = 1LL << 40;

}  // namespace

std::string PartialResult::header(const PartialHeader& h) {
    json run = json::object();
    for (const auto& [k, v] : h.run) run[k] = v;
    json remote = json::object();
    for (const auto& [k, v] : h.remoteValues) remote[k] = v;
    return line({{"format", kMark},
                 {"format_version", kFormat},
                 {"hueland", h.version},
                 {"shard", h.shard.index},
                 {"shards", h.shard.count},
                 {"matches", h.tasks},
                 {"run", run},
                 {"remote_values", remote}});
}

std::string PartialResult::match(const MatchRecord& r, bool withTable) {
    json j = {{"match", r.match},
              {"won", r.won},
              {"placing", r.placing},
              {"seconds", r.seconds},
              {"survival", r.survival},
              {"offered", r.secondChanceOffered},
              {"taken", r.secondChanceTaken}};
    if (withTable) j["table"] = r.table;
    return line(j);
}

std::string PartialResult::point(std::size_t point, int firstMatch, const RunSummary& summary) {
    const RunSummary::Figures f = summary.figures();
    return line({{"point", point},
                 {"from", firstMatch},
                 {"matches", f.matches},
                 {"won", f.won},
                 {"placings", f.placings},
                 {"survival", f.survival},
                 {"offered", f.offered},
                 {"taken", f.taken},
                 {"match_seconds", f.matchSeconds}});
}

std::string PartialResult::done(std::size_t matches) { return line({{"done", matches}}); }

bool PartialResult::readHeader(const std::string& text, PartialHeader& h, std::string& error) {
    json j;
    if (!parseObject(text, j, error) || !j.contains("format") || !j["format"].is_string() ||
        j["format"].get<std::string>() != kMark) {
        // Replaces whatever parseObject() said: a file of another sort gets one plain message,
        // whatever is wrong with it.
        error = "not a shard of a hueland simulate run";
        return false;
    }
    Fields f(j, error);
    int format = 0;
    // Checked before the other fields, so that a shard in another format is reported as that and
    // not as one with a missing or bad field.
    if (!f.whole("format_version", 0, 1000000, format)) return false;
    if (format != kFormat) {
        error = "a shard in format " + std::to_string(format) + ", which this hueland does not read";
        return false;
    }
    if (!(f.text("hueland", h.version) && f.whole("shard", 1, Shard::kMaxCount, h.shard.index) &&
          f.whole("shards", 1, Shard::kMaxCount, h.shard.count) && f.whole("matches", 1, kMaxTasks, h.tasks) &&
          f.texts("run", h.run) && f.texts("remote_values", h.remoteValues)))
        return false;
    if (h.shard.index > h.shard.count) {
        error = "shard " + std::to_string(h.shard.index) + " of " + std::to_string(h.shard.count) + ", which cannot be";
        return false;
    }
    return true;
}

bool PartialResult::readLine(const std::string& text, Line& l, std::string& error) {
    json j;
    if (!parseObject(text, j, error)) return false;
    Fields f(j, error);
    constexpr long long kMaxMatches = 1000000;
    // A point line has the key "matches" and a match line the key "match". Since the keys differ,
    // the order of these tests matters only for a line that holds more than one of them.
    if (j.contains("done")) {
        l.kind = Kind::Done;
        return f.whole("done", 0, kMaxTasks, l.done);
    }
    if (j.contains("point")) {
        l.kind = Kind::Point;
        RunSummary::Figures s;
        if (!(f.whole("point", 0, kMaxTasks, l.point) && f.whole("from", 1, kMaxMatches, l.firstMatch) &&
              f.whole("matches", 1, kMaxMatches, s.matches) && f.whole("won", 0, kMaxMatches, s.won) &&
              f.whole("offered", 0, kMaxMatches, s.offered) && f.whole("taken", 0, kMaxMatches, s.taken) &&
              f.number("match_seconds", s.matchSeconds)))
            return false;
        const json* placings = f.array("placings");
        const json* survival = f.array("survival");
        if (!placings || !survival) return false;
        if (placings->size() != s.placings.size()) {
            error = "a bad \"placings\"";
            return false;
        }
        for (std::size_t i = 0; i < s.placings.size(); ++i) {
            const json& c = (*placings)[i];
            // A value beyond 2^63 - 1 comes out of the conversion negative, so the test against 0
            // refuses it too.
            if (!c.is_number_integer() || c.get<long long>() < 0 || c.get<long long>() > kMaxMatches) {
                error = "a bad \"placings\"";
                return false;
            }
            s.placings[i] = static_cast<int>(c.get<long long>());
        }
        s.survival.reserve(survival->size());
        for (const json& v : *survival) {
            if (!v.is_number()) {
                error = "a bad \"survival\"";
                return false;
            }
            s.survival.push_back(v.get<double>());
        }
        // Only here are the figures checked against one another, such as one survival time per
        // match; the ranges above are for each number alone.
        auto summary = RunSummary::fromFigures(std::move(s));
        if (!summary) {
            error = "figures that do not add up";
            return false;
        }
        l.summary = std::move(*summary);
        return true;
    }
    if (j.contains("match")) {
        l.kind = Kind::Match;
        MatchRecord& r = l.match;
        // A caller may reuse one Line for many lines; without the reset, the table of an earlier
        // match would stay in a record whose line has none.
        r = MatchRecord{};
        // Placing 0 is let through: RunSummary::add() counts such a match without giving it a
        // place.
        if (!(f.whole("match", 1, kMaxMatches, r.match) && f.flag("won", r.won) && f.whole("placing", 0, 7, r.placing) &&
              f.number("seconds", r.seconds) && f.number("survival", r.survival) &&
              f.flag("offered", r.secondChanceOffered) && f.flag("taken", r.secondChanceTaken)))
            return false;
        if (j.contains("table") && !f.text("table", r.table)) return false;
        return true;
    }
    error = "not a line of a shard";
    return false;
}

}  // namespace hl
