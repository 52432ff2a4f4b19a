// The name field's edits: what a player can type, paste and delete, byte for byte.
#include "frontend/Utf8Edit.h"

#include <gtest/gtest.h>

#include <string>

namespace hl {
namespace {

struct SanitizeCase {
    const char* what;
    std::string input;
    std::string expected;
};

TEST(Utf8EditTest, SanitizeKeepsCharactersAndDropsWhatIsNotText) {
    // Some literals are split, as in "a\x80" "b", because a hex escape takes in every hex digit
    // that follows, and b is one. Broken input costs only its own bytes: after the cut-short E2
    // 82, reading resumes at b. U+200F stays although it shares its first two bytes, E2 80, with
    // the dropped U+202A, so the choice depends on the whole character.
    const SanitizeCase cases[] = {
        {"plain ascii", "Tintrix", "Tintrix"},
        {"two, three and four byte characters", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA8", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA8"},
        {"lone continuation byte", "a\x80" "b", "ab"},
        {"truncated three-byte sequence", "a\xE2\x82", "a"},
        {"truncated then a good character", "\xE2\x82" "b", "b"},
        {"overlong slash", "\xC0\xAF", ""},
        {"overlong three-byte nul", "\xE0\x80\x80", ""},
        {"utf-16 surrogate", "\xED\xA0\x80", ""},
        {"past the last plane", "\xF4\x90\x80\x80", ""},
        {"invalid lead bytes", "\xFF\xFEx", "x"},
        {"controls: tab, newline, escape, DEL", "a\tb\nc\x1B" "d\x7F", "abcd"},
        {"C1 control U+0085", "a\xC2\x85" "b", "ab"},
        {"no-break space is text", "a\xC2\xA0" "b", "a\xC2\xA0" "b"},
        {"direction overrides and embeddings U+202A..U+202E", "a\xE2\x80\xAA" "b\xE2\x80\xAE" "c\xE2\x80\xAC", "abc"},
        {"direction isolates U+2066..U+2069", "\xE2\x81\xA6" "a\xE2\x81\xA8" "b\xE2\x81\xA9", "ab"},
        {"the marks that only lean stay", "a\xE2\x80\x8F" "b\xD8\x9C" "c", "a\xE2\x80\x8F" "b\xD8\x9C" "c"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8Edit::sanitize(c.input), c.expected) << c.what;
}

struct AppendCase {
    const char* what;
    std::string before;
    std::string input;
    // Largest number of characters, not bytes, the whole text may hold, counting what was there
    // before.
    std::size_t limit;
    std::string after;
    // Characters added, not bytes: two euro signs count as 2 though they take 6 bytes.
    std::size_t appended;
};

TEST(Utf8EditTest, AppendStopsAtTheLimitOnACharacterBoundary) {
    const std::string euro = "\xE2\x82\xAC";       // 3 bytes
    const std::string brush = "\xF0\x9F\x96\x8C";  // 4 bytes
    // In the euro row, one character is present and the limit is 3, so two of the three euros go
    // in and none is split. Two brushes already take 8 bytes, yet under a limit of 3 there is room
    // for one more. Invalid bytes and controls must be dropped before counting, or the b after
    // them would find no room.
    const AppendCase cases[] = {
        {"fits", "ab", "cd", 5, "abcd", 2},
        {"cut to the limit", "ab", "cdef", 4, "abcd", 2},
        {"already full", "abcd", "e", 4, "abcd", 0},
        {"limit falls inside a run of 3-byte characters", "a", euro + euro + euro, 3, "a" + euro + euro, 2},
        {"4-byte character is one character", "abc", brush + "x", 4, "abc" + brush, 1},
        {"bytes before the limit do not matter", brush + brush, brush, 3, brush + brush + brush, 1},
        {"invalid input bytes take no room", "a", "\xFF\xFF" "b", 2, "ab", 1},
        {"controls take no room", "a", "\n\tb", 2, "ab", 1},
    };
    for (const auto& c : cases) {
        // A copy, since appendWithLimit edits the text in place and the cases are const.
        std::string text = c.before;
        EXPECT_EQ(Utf8Edit::appendWithLimit(text, c.input, c.limit), c.appended) << c.what;
        EXPECT_EQ(text, c.after) << c.what;
        // Text that sanitize leaves unchanged holds nothing it would drop, so this shows that the
        // cut left no partial character.
        EXPECT_EQ(Utf8Edit::sanitize(text), text) << c.what << ": result is valid text";
    }
}

struct PopCase {
    const char* what;
    std::string before;
    std::string after;
};

TEST(Utf8EditTest, BackspaceRemovesOneWholeCharacter) {
    // On broken text only one byte goes at a time. In the stray byte row, C3 starts a two-byte
    // character that A9 already completes, so the 80 after it is removed alone and é survives. The
    // last row shows that a run of continuation bytes must not drag the a before it along.
    const PopCase cases[] = {
        {"ascii", "abc", "ab"},
        {"two-byte", "a\xC3\xA9", "a"},
        {"three-byte", "a\xE2\x82\xAC", "a"},
        {"four-byte", "a\xF0\x9F\x8E\xA8", "a"},
        {"only a four-byte character", "\xF0\x9F\x8E\xA8", ""},
        {"stray continuation byte goes alone", "a\xC3\xA9\x80", "a\xC3\xA9"},
        {"truncated sequence goes byte by byte", "a\xE2\x82", "a\xE2"},
        {"five continuation bytes after ascii", "a\x80\x80\x80\x80\x80", "a\x80\x80\x80\x80"},
    };
    for (const auto& c : cases) {
        std::string text = c.before;
        EXPECT_TRUE(Utf8Edit::popLastChar(text)) << c.what;
        EXPECT_EQ(text, c.after) << c.what;
    }
    std::string empty;
    // With nothing to remove, the result is false.
    EXPECT_FALSE(Utf8Edit::popLastChar(empty));
}

TEST(Utf8EditTest, CountsAndPrefixesByCharacter) {
    // The characters take 1, 2, 3 and 4 bytes, so the boundaries lie at 0, 1, 3, 6 and 10.
    const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA8";  // a é € 🎨
    EXPECT_EQ(Utf8Edit::codePointCount(mixed), 4u);
    // Counting does not sanitize first: each invalid byte counts as one character.
    EXPECT_EQ(Utf8Edit::codePointCount("\xFF\xFE"), 2u);
    EXPECT_EQ(Utf8Edit::prefixBytes(mixed, 2), 3u);
    EXPECT_EQ(Utf8Edit::prefixBytes(mixed, 3), 6u);
    // Asking for more characters than there are gives the full length, 10 bytes here, so the
    // result can be used as a cut position.
    EXPECT_EQ(Utf8Edit::prefixBytes(mixed, 9), mixed.size());
    EXPECT_EQ(Utf8Edit::firstLine("name\r\nrest"), "name");
    EXPECT_EQ(Utf8Edit::firstLine("one line"), "one line");
    // Lines that are empty or hold only whitespace are passed over, including the one left with a
    // lone carriage return. If no other line exists, the result is empty.
    EXPECT_EQ(Utf8Edit::firstLine("\n\r\n \t\nSecond line only\nmore"), "Second line only");
    EXPECT_EQ(Utf8Edit::firstLine("\n\n"), "");
}


// Editing at a caret as the arrow keys, Home, End, Backspace and Delete do: a script of keys on
// a mixed name, with the text and caret after each, the caret never inside a character.
TEST(Utf8EditTest, EditsAtTheCaretKeepWholeCharacters) {
    std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA8";  // a é € 🎨
    // The caret is a byte offset, not a character index: it starts at 10, after four characters.
    std::size_t caret = text.size();
    struct Step {
        const char* key;
        std::string text;
        std::size_t caret;
    };
    // The steps build on each other, so each row depends on those above it. The first left crosses
    // the four-byte character, 10 to 6. Left and backspace at 0, and right and delete at the end,
    // must change nothing.
    const Step steps[] = {
        {"left", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA8", 6},  // before 🎨
        {"left", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA8", 3},  // before €
        {"backspace", "a\xE2\x82\xAC\xF0\x9F\x8E\xA8", 1},     // é gone
        {"delete", "a\xF0\x9F\x8E\xA8", 1},                    // € gone
        {"type x", "ax\xF0\x9F\x8E\xA8", 2},
        {"home", "ax\xF0\x9F\x8E\xA8", 0},
        {"left", "ax\xF0\x9F\x8E\xA8", 0},
        {"backspace", "ax\xF0\x9F\x8E\xA8", 0},
        {"right", "ax\xF0\x9F\x8E\xA8", 1},
        {"end", "ax\xF0\x9F\x8E\xA8", 6},
        {"right", "ax\xF0\x9F\x8E\xA8", 6},
        {"delete", "ax\xF0\x9F\x8E\xA8", 6},
        {"left", "ax\xF0\x9F\x8E\xA8", 2},
        {"delete", "ax", 2},
    };
    for (const Step& st : steps) {
        const std::string key = st.key;
        if (key == "left") caret = Utf8Edit::previousBoundary(text, caret);
        if (key == "right") caret = Utf8Edit::nextBoundary(text, caret);
        if (key == "home") caret = 0;
        if (key == "end") caret = text.size();
        // Erasing backwards also moves the caret: removing the two bytes of é takes it from 3 to
        // 1. Erasing forwards leaves it where it is.
        if (key == "backspace") Utf8Edit::eraseBefore(text, caret);
        if (key == "delete") Utf8Edit::eraseAfter(text, caret);
        // The limit of 24 is out of reach here, as the text grows to only three characters.
        if (key == "type x") Utf8Edit::insertWithLimit(text, caret, "x", 24);
        EXPECT_EQ(text, st.text) << key;
        EXPECT_EQ(caret, st.caret) << key;
    }
}

TEST(Utf8EditTest, InsertingInTheMiddleKeepsTheLimitAndTheTail) {
    std::string text = "abcd";
    std::size_t caret = 2;
    // Four characters under a limit of 6 leave room for two. The caret lands after them, 2 + 4
    // bytes = 6, and the tail "cd" is kept, not pushed out.
    EXPECT_EQ(Utf8Edit::insertWithLimit(text, caret, "\xC3\xA9\xC3\xA9\xC3\xA9", 6), 2u) << "room for two";
    EXPECT_EQ(text, "ab\xC3\xA9\xC3\xA9" "cd");
    EXPECT_EQ(caret, 6u);
    caret = 99;  // past the end: clamped
    // The text now has 6 characters in 8 bytes, so a limit of 8 leaves room for exactly two. Both
    // z go in, and the caret ends at byte 10.
    EXPECT_EQ(Utf8Edit::insertWithLimit(text, caret, "zz\n\x01", 8), 2u) << "controls dropped";
    EXPECT_EQ(text, "ab\xC3\xA9\xC3\xA9" "cdzz");
    EXPECT_EQ(caret, text.size());
    // A stray byte counts as one character, left and right alike.
    const std::string stray = "a\x80" "b";
    // Offset 2 lies just after the stray 80, so one step left stops at 1, before it, and does not
    // join it to the a.
    EXPECT_EQ(Utf8Edit::previousBoundary(stray, 2), 1u);
    EXPECT_EQ(Utf8Edit::nextBoundary(stray, 1), 2u);
}

}  // namespace
}  // namespace hl
