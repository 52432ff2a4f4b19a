#include "frontend/Utf8Edit.h"

#include <algorithm>

namespace hl {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

bool isControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// The embeddings, overrides and isolates: a name holding one would turn or hide the game's own
// words after it (an unclosed right-to-left override reverses the rest of the warning line).
// The plain marks (U+200E, U+200F, U+061C) only lean and stay.
bool isDirectionControl(char32_t cp) { return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069); }

}  // namespace

std::size_t Utf8Edit::decode(std::string_view text, std::size_t pos, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (lead < 0x80u) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0u) == 0xC0u) {
        length = 2, cp = lead & 0x1Fu, minimum = 0x80;
    } else if ((lead & 0xF0u) == 0xE0u) {
        length = 3, cp = lead & 0x0Fu, minimum = 0x800;
    } else if ((lead & 0xF8u) == 0xF0u) {
        length = 4, cp = lead & 0x07u, minimum = 0x10000;
    } else {
        return 0;
    }
    if (pos + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!isContinuation(byte)) return 0;
        cp = (cp << 6) | (byte & 0x3Fu);
    }
    // Overlong forms, UTF-16 surrogates and values past the last plane are not characters.
    if (cp < minimum || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    codePoint = cp;
    return length;
}

std::string Utf8Edit::sanitize(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (std::size_t pos = 0; pos < input.size();) {
        char32_t cp = 0;
        const std::size_t length = decode(input, pos, cp);
        if (length == 0) {
            ++pos;  // drop one bad byte and resynchronise on the next
            continue;
        }
        if (!isControl(cp) && !isDirectionControl(cp)) out.append(input.substr(pos, length));
        pos += length;
    }
    return out;
}

std::size_t Utf8Edit::codePointCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = 0;
        const std::size_t length = decode(text, pos, cp);
        pos += length == 0 ? 1 : length;
        ++count;
    }
    return count;
}

std::size_t Utf8Edit::appendWithLimit(std::string& text, std::string_view input, std::size_t maxCodePoints) {
    const std::string clean = sanitize(input);
    std::size_t have = codePointCount(text);
    std::size_t appended = 0;
    for (std::size_t pos = 0; pos < clean.size() && have < maxCodePoints;) {
        char32_t cp = 0;
        const std::size_t length = decode(clean, pos, cp);  // never 0: `clean` is valid
        text.append(clean, pos, length);
        pos += length;
        ++have;
        ++appended;
    }
    return appended;
}

bool Utf8Edit::popLastChar(std::string& text) {
    if (text.empty()) return false;
    // Walk back over at most three continuation bytes to the lead byte, and remove the
    // sequence only if it decodes from there to the end; otherwise the last byte is a stray.
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && isContinuation(static_cast<unsigned char>(text[start])))
        --start;
    char32_t cp = 0;
    const std::size_t length = decode(text, start, cp);
    if (length != 0 && start + length == text.size())
        text.erase(start);
    else
        text.pop_back();
    return true;
}

std::string_view Utf8Edit::firstLine(std::string_view text) {
    for (;;) {
        const std::size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        if (end == std::string_view::npos || line.find_first_not_of(" \t") != std::string_view::npos) return line;
        text.remove_prefix(end + 1);
    }
}

std::size_t Utf8Edit::prefixBytes(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) {
        char32_t cp = 0;
        const std::size_t length = decode(text, pos, cp);
        pos += length == 0 ? 1 : length;
    }
    return pos;
}

std::size_t Utf8Edit::previousBoundary(std::string_view text, std::size_t caret) {
    caret = std::min(caret, text.size());
    if (caret == 0) return 0;
    // Back over continuation bytes to a lead byte whose sequence ends at the caret; a stray
    // byte is a character of its own.
    std::size_t start = caret - 1;
    while (start > 0 && caret - start < 4 && isContinuation(static_cast<unsigned char>(text[start]))) --start;
    char32_t cp = 0;
    const std::size_t length = decode(text, start, cp);
    return length != 0 && start + length == caret ? start : caret - 1;
}

std::size_t Utf8Edit::nextBoundary(std::string_view text, std::size_t caret) {
    if (caret >= text.size()) return text.size();
    char32_t cp = 0;
    const std::size_t length = decode(text, caret, cp);
    return caret + (length == 0 ? 1 : length);
}

std::size_t Utf8Edit::insertWithLimit(std::string& text, std::size_t& caret, std::string_view input,
                                      std::size_t maxCodePoints) {
    caret = std::min(caret, text.size());
    std::string tail = text.substr(caret);
    text.resize(caret);
    const std::size_t room = maxCodePoints > codePointCount(tail) ? maxCodePoints - codePointCount(tail) : 0;
    const std::size_t added = appendWithLimit(text, input, room);
    caret = text.size();
    text += tail;
    return added;
}

bool Utf8Edit::eraseBefore(std::string& text, std::size_t& caret) {
    caret = std::min(caret, text.size());
    if (caret == 0) return false;
    const std::size_t start = previousBoundary(text, caret);
    text.erase(start, caret - start);
    caret = start;
    return true;
}

bool Utf8Edit::eraseAfter(std::string& text, std::size_t& caret) {
    caret = std::min(caret, text.size());
    if (caret >= text.size()) return false;
    text.erase(caret, nextBoundary(text, caret) - caret);
    return true;
}

}  // namespace hl
