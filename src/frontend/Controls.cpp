/*
 * Walks the laid-out nodes and turns the buttons and fields into a JSON list, or into a 64-bit
 * hash that a host can compare from frame to frame. Both walks share the same tests for what
 * counts as a control and for what is ready. The hash mixes in object addresses, so it means
 * something within one run alone.
 */
#include "frontend/Controls.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/GameObject.h"

namespace hl {

namespace {

bool isControl(const UiNode& n) { return n.button || n.field; }

bool isReady(const UiNode& n, const UiInput& input) { return !n.button || input.ready(n.object); }

// One FNV-1a step over a whole 64-bit word. The order of the calls matters: the same controls in
// another order give another hash.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) { return (h ^ v) * 0x100000001B3ull; }

// The float's exact bit pattern, so a move too small to show in the rounded JSON still changes the
// hash.
std::uint64_t bits(float f) {
    std::uint32_t b = 0;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Points at a tenth of a point: enough to aim a click, stable in the text.
double points(float pixels, float ratio) { return std::round(static_cast<double>(pixels / ratio) * 10.0) / 10.0; }

// A JSON string. Written by hand rather than with the JSON library, whose object building
// would add more to the browser's download than the rest of this file.
void appendString(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

std::uint64_t controlsSignature(const UiLayout& layout, const UiInput& input) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const UiNode& n : layout.nodes()) {
        if (!isControl(n)) continue;
        h = mix(h, reinterpret_cast<std::uintptr_t>(n.object));
        h = mix(h, bits(n.box.x));
        h = mix(h, bits(n.box.y));
        h = mix(h, bits(n.box.w));
        h = mix(h, bits(n.box.h));
        h = mix(h, isReady(n, input) ? 1u : 0u);
    }
    return h;
}

std::string controlsJson(const UiLayout& layout, const UiInput& input, const ViewInfo& view, float offsetX,
                         float offsetY) {
    const float ratio = view.pixelRatio() > 0.0f ? view.pixelRatio() : 1.0f;
    const float height = static_cast<float>(view.drawableHeight);
    std::string out = "[";
    for (const UiNode& n : layout.nodes()) {
        if (!isControl(n)) continue;
        if (out.size() > 1) out += ", ";
        out += "{\"name\": ";
        appendString(out, n.object->name());
        char numbers[180];
        // Boxes count y up from the bottom in pixels, so the top edge is y + h. With height 2000,
        // y 100, h 200 and ratio 2, the reported y is (2000 - 300) / 2 = 850, before the offset.
        std::snprintf(numbers, sizeof numbers,
                      ", \"kind\": \"%s\", \"x\": %.1f, \"y\": %.1f, \"w\": %.1f, \"h\": %.1f, \"ready\": %s}",
                      n.button ? "button" : "field", points(n.box.x, ratio) + offsetX,
                      points(height - (n.box.y + n.box.h), ratio) + offsetY, points(n.box.w, ratio),
                      points(n.box.h, ratio), isReady(n, input) ? "true" : "false");
        out += numbers;
    }
    out += "]";
    return out;
}

std::string jsonString(const std::string& text) {
    std::string out;
    appendString(out, text);
    return out;
}

}  // namespace hl
