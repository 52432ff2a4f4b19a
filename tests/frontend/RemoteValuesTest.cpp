/*
 * Checks how parseRemoteValues turns a JSON document into a RemoteValueMap of texts, and how
 * printableForLog cleans text for a log line. The optional result says whether the document as a
 * whole was usable. The error string serves both outcomes: the reason after a refusal, or a note
 * on skipped values after a success. Size limits are worked out from kRemoteValuesMaxBytes, so the
 * cases follow that constant if it changes.
 */
#include "frontend/RemoteValues.h"

#include <gtest/gtest.h>

namespace hl {
namespace {

struct Case {
    const char* name;
    std::string body;
    RemoteValueMap expected;
};

// What a usable document yields: texts as they are, numbers as their decimal text, everything
// else left out.
TEST(RemoteValues, ObjectsGiveTheirTextsAndNumbers) {
    // 18446744073709551615 is the largest unsigned 64-bit integer, so reading through a signed
    // integer or a double would spoil it. 15.0 must not shrink to 15. In the repeated-key row, b
    // ends as false, which is unusable, so b vanishes instead of falling back to its earlier "1".
    const Case cases[] = {
        {"the game's three", R"({"first_kill":15,"others_kill":"4","ad2adTime":30})",
         {{"first_kill", "15"}, {"others_kill", "4"}, {"ad2adTime", "30"}}},
        {"texts untouched", R"({"a":" 12 ","b":"default","c":"","d":"\u00e9t\u00e9"})",
         {{"a", " 12 "}, {"b", "default"}, {"c", ""}, {"d", "\xc3\xa9t\xc3\xa9"}}},
        {"negative and huge integers", R"({"a":-3,"b":18446744073709551615,"c":-9223372036854775808})",
         {{"a", "-3"}, {"b", "18446744073709551615"}, {"c", "-9223372036854775808"}}},
        {"other numbers as written", R"({"a":12.5,"b":1e300,"c":0.1,"d":15.0,"e":-2.5E-7})",
         {{"a", "12.5"}, {"b", "1e300"}, {"c", "0.1"}, {"d", "15.0"}, {"e", "-2.5E-7"}}},
        {"nested and odd types skipped", R"({"a":{"b":1,"c":[2]},"d":[1,{"e":2}],"f":true,"g":null,"h":"kept"})",
         {{"h", "kept"}}},
        {"a nested key does not leak out", R"({"outer":{"first_kill":99},"first_kill":7})", {{"first_kill", "7"}}},
        {"a repeated key keeps its last value", R"({"a":"1","a":"2","b":"1","b":false})", {{"a", "2"}}},
        {"empty object", "  {}  ", {}},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto values = parseRemoteValues(c.body, error);
        // ASSERT, not EXPECT, because the next line dereferences the optional.
        ASSERT_TRUE(values.has_value()) << c.name << ": " << error;
        EXPECT_EQ(*values, c.expected) << c.name;
    }
}

TEST(RemoteValues, SkippedValuesAreNamedInTheNote) {
    std::string error;
    // Unusable values do not fail the document: the result is an empty map, and error holds the
    // note although the call succeeded.
    const auto values = parseRemoteValues(R"({"first_kill":true,"others_kill":[4],"ad2adTime":{"v":30},"x":null})", error);
    ASSERT_TRUE(values.has_value());
    EXPECT_TRUE(values->empty());
    for (const char* key : {"\"first_kill\" is true or false", "\"others_kill\" is an array", "\"ad2adTime\" is an object",
                            "\"x\" is null"})
        EXPECT_NE(error.find(key), std::string::npos) << key << " missing from: " << error;
}

TEST(RemoteValues, AnythingButOneObjectIsRefused) {
    // The wrapping {"k":" and "} take 6 + 2 = 8 bytes, so the document is exactly
    // kRemoteValuesMaxBytes long: the cap itself is allowed.
    const std::string justUnderCap = "{\"k\":\"" + std::string(kRemoteValuesMaxBytes - 8, 'x') + "\"}";
    ASSERT_LE(justUnderCap.size(), kRemoteValuesMaxBytes);
    std::string error;
    EXPECT_TRUE(parseRemoteValues(justUnderCap, error).has_value()) << "a document at the cap is still read";

    // The bodies are std::string so that the NUL row keeps its length of 10: the 9 bytes of
    // {"a":"1"} and the NUL. As a C string it would end early and pass as a valid object.
    const std::pair<const char*, std::string> refused[] = {
        {"empty", ""},
        {"blank", "   \n"},
        {"array", R"([{"first_kill":15}])"},
        {"number", "15"},
        {"text", R"("first_kill")"},
        {"null", "null"},
        {"cut short", R"({"first_kill":15)"},
        {"trailing garbage", R"({"first_kill":15} x)"},
        {"two objects", R"({"a":1}{"b":2})"},
        {"html error page", "<html><body>502 Bad Gateway</body></html>"},
        {"single quotes", "{'a':'1'}"},
        {"invalid UTF-8 in a text", "{\"a\":\"\xff\xfe\"}"},
        {"invalid UTF-8 in a key", "{\"\xc3\":\"1\"}"},
        {"overlong UTF-8", "{\"a\":\"\xc0\xaf\"}"},
        {"NUL byte", std::string("{\"a\":\"1\"}\0", 10)},
        {"over the cap", "{\"k\":\"" + std::string(kRemoteValuesMaxBytes, 'x') + "\"}"},
        {"deep nesting over the cap", std::string(kRemoteValuesMaxBytes, '[')},
    };
    for (const auto& [name, body] : refused) {
        // Without this, a reason left by the previous row would satisfy the check for a non-empty
        // error.
        error.clear();
        EXPECT_FALSE(parseRemoteValues(body, error).has_value()) << name;
        EXPECT_FALSE(error.empty()) << name << ": no reason given";
    }
}

// A document that is hostile but within the cap: deep nesting must not recurse per level.
TEST(RemoteValues, DeepNestingWithinTheCapIsSkippedNotRecursed) {
    // The text around the brackets is 17 bytes, so the body is at least 80 - 17 = 63 bytes under
    // the cap and is not refused for its size.
    const std::size_t depth = kRemoteValuesMaxBytes / 2 - 40;
    const std::string body = "{\"a\":\"1\",\"deep\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
    std::string error;
    const auto values = parseRemoteValues(body, error);
    ASSERT_TRUE(values.has_value()) << error;
    EXPECT_EQ(*values, (RemoteValueMap{{"a", "1"}}));
}

// Diagnostics quote keys from the server; they must stay one printable line.
TEST(RemoteValues, NotesAreSafeToLog) {
    std::string error;
    // The doubled backslashes leave JSON escapes, which decode to a real newline and ESC inside
    // the key. Its value, true, is skipped, so the note has to quote that key.
    ASSERT_TRUE(parseRemoteValues("{\"evil\\nFIRST_ONE_KILL_SECONDS  (99)\\u001b[2J\":true}", error).has_value());
    for (char c : error) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "byte " << static_cast<int>(c) << " in: " << error;

    EXPECT_FALSE(parseRemoteValues("{\"a\":\"\x1b[31mred\"", error).has_value());
    for (char c : error) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "byte " << static_cast<int>(c) << " in: " << error;

    // Each byte outside printable ASCII becomes one question mark. The limit counts the text kept,
    // with the dots added on top: 3 gives "abc...".
    EXPECT_EQ(printableForLog("a\nb\xff", 40), "a?b?");
    EXPECT_EQ(printableForLog("abcdef", 3), "abc...");
}

}  // namespace
}  // namespace hl
