// A shard's partial result, any bytes a file given to `hueland merge` may hold. Reading a line
// must not throw or crash, its message must be safe to print, and whatever a line is read as
// must be written back as a line that reads the same again, doubles to the bit.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "PartialResult.h"

namespace {

using hl::fuzz::broken;

bool printable(std::string_view text) {
    // Bytes above 0x7E fail whether char is signed or not: 0xC3 is negative and below 0x20 when
    // signed, and 195 when unsigned.
    for (char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// Compares the bytes, since == would call 0.0 and -0.0 equal and a NaN different from itself.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Reads the header, writes it back and reads that again; a refused header only has its message
// checked.
void checkHeader(const std::string& text) {
    hl::PartialHeader h;
    std::string error;
    if (!hl::PartialResult::readHeader(text, h, error)) {
        if (!printable(error)) broken("the header's message is not safe to print");
        return;
    }
    std::string line = hl::PartialResult::header(h);
    // Drops the line end, so the reader gets the line in the form the split input gives it.
    line.pop_back();
    hl::PartialHeader back;
    if (!hl::PartialResult::readHeader(line, back, error)) broken("a header written back does not read");
    if (back.version != h.version || back.shard.index != h.shard.index || back.shard.count != h.shard.count ||
        back.tasks != h.tasks || back.run != h.run || back.remoteValues != h.remoteValues)
        broken("a header written back reads otherwise");
    // Shards count from 1, so a count of 0 fails here too: no index is both at least 1 and at most
    // 0.
    if (h.shard.index < 1 || h.shard.index > h.shard.count) broken("a shard outside 1 to N was accepted");
}

void checkLine(const std::string& text) {
    hl::PartialResult::Line l;
    std::string error;
    if (!hl::PartialResult::readLine(text, l, error)) {
        if (!printable(error)) broken("a line's message is not safe to print");
        return;
    }
    std::string again;
    switch (l.kind) {
        case hl::PartialResult::Kind::Done: again = hl::PartialResult::done(l.done); break;
        // The flag follows the line just read, so a table is asked for only when that line held
        // one.
        case hl::PartialResult::Kind::Match: again = hl::PartialResult::match(l.match, !l.match.table.empty()); break;
        case hl::PartialResult::Kind::Point:
            // The summary getters below run only to show that they cope with whatever figures were
            // read; their results are dropped.
            again = hl::PartialResult::point(l.point, l.firstMatch, l.summary);
            // The figures a merge prints from.
            (void)l.summary.meanSurvival();
            (void)l.summary.medianSurvival();
            (void)l.summary.winRate();
            break;
    }
    again.pop_back();
    hl::PartialResult::Line back;
    // The kind must match before the comparisons below, which pick the member to compare by the
    // kind of the first reading.
    if (!hl::PartialResult::readLine(again, back, error) || back.kind != l.kind) broken("a line written back does not read");
    if (l.kind == hl::PartialResult::Kind::Match &&
        (back.match.match != l.match.match || back.match.won != l.match.won || back.match.placing != l.match.placing ||
         !sameBits(back.match.seconds, l.match.seconds) || !sameBits(back.match.survival, l.match.survival) ||
         back.match.table != l.match.table))
        broken("a match written back reads otherwise");
    if (l.kind == hl::PartialResult::Kind::Point) {
        const auto a = l.summary.figures(), b = back.summary.figures();
        if (a.matches != b.matches || a.won != b.won || a.placings != b.placings || a.survival.size() != b.survival.size() ||
            !sameBits(a.matchSeconds, b.matchSeconds))
            broken("a point written back reads otherwise");
        // One index serves both lists, which is why their sizes are compared first.
        for (std::size_t i = 0; i < a.survival.size(); ++i)
            if (!sameBits(a.survival[i], b.survival[i])) broken("a survival time written back reads otherwise");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    // The <= lets empty input still be read as one empty header, and a final newline give one last
    // empty line. For "a\nb", size 3, start goes 0, 2, 4 and the loop ends. Later lines are
    // checked even when the header was refused.
    for (bool first = true; start <= input.size(); first = false) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string line(input.substr(start, end - start));
        if (first)
            checkHeader(line);
        else
            checkLine(line);
        start = end + 1;
    }
    return 0;
}
