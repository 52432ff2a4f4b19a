// The player's name, any bytes typed, pasted or stored: the name field's edits and the cut to
// ten UTF-16 units used where the name is drawn short. Whatever comes in, an edit leaves valid
// UTF-8 without control characters within the field's limit, Backspace removes exactly one
// character, and the short name is a prefix that never ends inside a character.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "frontend/Utf8Edit.h"
#include "screens/NameManager.h"

namespace {

using hl::fuzz::broken;
using hl::fuzz::isValidUtf8;

// Where each character of `text` ends, reading it strictly: a valid sequence is one
// character, every byte that is not part of one is a character of its own. The second value
// is its length in UTF-16 units.
std::vector<std::pair<std::size_t, std::size_t>> characterEnds(std::string_view text) {
    std::vector<std::pair<std::size_t, std::size_t>> ends;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        const bool whole = i + expected <= text.size() && isValidUtf8(text.substr(i, expected));
        const std::size_t length = whole ? expected : 1;
        i += length;
        ends.emplace_back(i, length == 4 ? 2 : 1);
    }
    return ends;
}

bool hasControl(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return true;
        // C1 controls U+0080..U+009F are C2 80..C2 9F.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
        // The direction embeddings and overrides U+202A..U+202E (E2 80 AA..AE) and isolates
        // U+2066..U+2069 (E2 81 A6..A9), which would turn the game's words after a name.
        if (c == 0xE2 && i + 2 < text.size()) {
            const auto b1 = static_cast<unsigned char>(text[i + 1]), b2 = static_cast<unsigned char>(text[i + 2]);
            if ((b1 == 0x80 && b2 >= 0xAA && b2 <= 0xAE) || (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9)) return true;
        }
    }
    return false;
}

void checkShortName(const std::string& name, std::size_t units) {
    const std::string cut = hl::truncateUtf16(name, units);
    if (name.compare(0, cut.size(), cut) != 0 || cut.size() > name.size()) broken("the short name is not a prefix");
    std::size_t used = 0;
    bool onBoundary = cut.empty();
    bool maximal = true;
    for (const auto& [end, cost] : characterEnds(name)) {
        if (end <= cut.size()) {
            used += cost;
            onBoundary = onBoundary || end == cut.size();
        } else {
            maximal = used + cost > units;  // the next character would not have fitted
            break;
        }
    }
    if (!onBoundary) broken("the short name ends inside a character");
    if (used > units) broken("the short name is longer than the limit");
    if (!maximal) broken("the short name stops before the limit");
    if (isValidUtf8(name) && !isValidUtf8(cut)) broken("the short name of valid UTF-8 is not valid UTF-8");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using hl::Utf8Edit;
    FuzzedDataProvider in(data, size);
    const std::size_t limit = in.ConsumeIntegralInRange<std::size_t>(0, 64);
    const std::string stored = in.ConsumeRandomLengthString(512);

    // The stored name drawn short, at the game's own length and at every nearby one.
    for (std::size_t units : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                              hl::NameManager::SHORT_NAME_LENGTH, limit})
        checkShortName(stored, units);

    const std::string clean = Utf8Edit::sanitize(stored);
    if (!isValidUtf8(clean) || hasControl(clean)) broken("sanitize left invalid UTF-8 or a control character");
    if (Utf8Edit::sanitize(clean) != clean) broken("sanitize is not idempotent");
    if (isValidUtf8(stored) && !hasControl(stored) && clean != stored) broken("sanitize changed clean text");

    // The field opens with the stored name, as the name manager fills it; then the player types.
    std::string text = in.ConsumeBool() ? clean : stored;
    while (in.remaining_bytes() > 0) {
        const std::string before = text;
        const bool wasValid = isValidUtf8(before);
        const std::size_t count = Utf8Edit::codePointCount(before);
        switch (in.ConsumeIntegralInRange(0, 3)) {
            case 0:
            case 1: {  // typing, or pasting the first line of a clipboard
                std::string typed = in.ConsumeRandomLengthString(64);
                if (typed.find_first_of("\r\n") != std::string::npos) typed = std::string(Utf8Edit::firstLine(typed));
                const std::size_t added = Utf8Edit::appendWithLimit(text, typed, limit);
                if (text.compare(0, before.size(), before) != 0) broken("typing changed what was already there");
                const std::string tail = text.substr(before.size());
                if (!isValidUtf8(tail) || hasControl(tail)) broken("typing added invalid UTF-8 or a control");
                if (Utf8Edit::codePointCount(tail) != added) broken("typing reported a wrong count");
                if (count <= limit && Utf8Edit::codePointCount(text) > limit) broken("typing went past the limit");
                if (count >= limit && added != 0) broken("typing into a full field added something");
                break;
            }
            case 2: {  // Backspace
                const bool removed = Utf8Edit::popLastChar(text);
                if (removed == before.empty()) broken("Backspace reported the wrong thing");
                if (before.compare(0, text.size(), text) != 0) broken("Backspace changed more than the end");
                if (!before.empty() && (text.size() >= before.size() || before.size() - text.size() > 4))
                    broken("Backspace removed no byte or more than one character");
                if (wasValid && (!isValidUtf8(text) || (removed && Utf8Edit::codePointCount(text) != count - 1)))
                    broken("Backspace on valid text split a character");
                break;
            }
            default: {  // the caret placed after n characters
                const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 80);
                const std::size_t bytes = Utf8Edit::prefixBytes(text, n);
                if (bytes > text.size()) broken("prefixBytes ran past the end");
                if (wasValid && !isValidUtf8(text.substr(0, bytes))) broken("prefixBytes split a character");
                break;
            }
        }
    }
    checkShortName(text, hl::NameManager::SHORT_NAME_LENGTH);
    return 0;
}
