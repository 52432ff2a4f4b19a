#pragma once
// The text edits a one-line field makes, on UTF-8 strings, kept pure so they can be tested
// without a window. "Character" here is a Unicode code point: a limit counts code points and
// no edit ever leaves half of a multi-byte sequence behind.
#include <cstddef>
#include <string>
#include <string_view>

namespace hl {

class Utf8Edit {
public:
    // `input` as valid UTF-8 without control characters: invalid or overlong sequences,
    // surrogates and code points above U+10FFFF are dropped, as are C0/C1 controls, DEL and the
    // direction embeddings, overrides and isolates (U+202A-U+202E, U+2066-U+2069).
    static std::string sanitize(std::string_view input);
    // Code points in `text`; each byte of an invalid sequence counts as one.
    static std::size_t codePointCount(std::string_view text);
    // Appends the sanitised `input` to `text`, whole code points only, while `text` stays within
    // `maxCodePoints`. Returns the number of code points appended (less than offered when the
    // limit cut it short).
    static std::size_t appendWithLimit(std::string& text, std::string_view input, std::size_t maxCodePoints);
    // Removes the last code point (a stray continuation or invalid byte counts as one).
    // Returns false when `text` was empty.
    static bool popLastChar(std::string& text);
    // The first line of `text` (up to a CR or LF) that holds more than blanks, for pasting into
    // one line: a copied name often comes with an empty line before it.
    static std::string_view firstLine(std::string_view text);
    // Length in bytes of the first `count` code points of valid UTF-8 `text` (all of it when
    // it has fewer).
    static std::size_t prefixBytes(std::string_view text, std::size_t count);

    // Editing at a caret, a byte offset that always sits between code points; each call
    // clamps a caret past the end to the end and leaves it on a boundary.
    // The boundary one code point before / after `caret` (itself at either end).
    static std::size_t previousBoundary(std::string_view text, std::size_t caret);
    static std::size_t nextBoundary(std::string_view text, std::size_t caret);
    // Inserts the sanitised `input` at `caret`, whole code points only, while `text` stays
    // within `maxCodePoints`; the caret moves past what went in. Returns the code points added.
    static std::size_t insertWithLimit(std::string& text, std::size_t& caret, std::string_view input,
                                       std::size_t maxCodePoints);
    // Removes the code point before the caret (Backspace) or after it (Delete). False when
    // there is none.
    static bool eraseBefore(std::string& text, std::size_t& caret);
    static bool eraseAfter(std::string& text, std::size_t& caret);

private:
    // Decodes one code point at `text[pos]`; returns its length in bytes, or 0 when the bytes
    // there do not form a valid, shortest-form sequence.
    static std::size_t decode(std::string_view text, std::size_t pos, char32_t& codePoint);
};

}  // namespace hl
