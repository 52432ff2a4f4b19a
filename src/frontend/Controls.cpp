#include "frontend/Controls.h"

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/GameObject.h"

namespace hl {

namespace {

bool isControl(const UiNode& n) { return n.button || n.field; }

std::uint64_t mix(std::uint64_t h, std::uint64_t v) { return (h ^ v) * 0x100000001B3ull; }

std::uint64_t bits(float f) {
    std::uint32_t b = 0;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Points at a tenth of a point: enough to aim a click, stable in the text.
double points(float pixels, float ratio) { return std::round(static_cast<double>(pixels / ratio) * 10.0) / 10.0; }

}  // namespace

std::uint64_t controlsSignature(const UiLayout& layout) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const UiNode& n : layout.nodes()) {
        if (!isControl(n)) continue;
        h = mix(h, reinterpret_cast<std::uintptr_t>(n.object));
        h = mix(h, bits(n.box.x));
        h = mix(h, bits(n.box.y));
        h = mix(h, bits(n.box.w));
        h = mix(h, bits(n.box.h));
    }
    return h;
}

std::string controlsJson(const UiLayout& layout, const ViewInfo& view, float offsetX, float offsetY) {
    const float ratio = view.pixelRatio() > 0.0f ? view.pixelRatio() : 1.0f;
    const float height = static_cast<float>(view.drawableHeight);
    nlohmann::json list = nlohmann::json::array();
    for (const UiNode& n : layout.nodes()) {
        if (!isControl(n)) continue;
        list.push_back({{"name", n.object->name()},
                        {"kind", n.button ? "button" : "field"},
                        {"x", points(n.box.x, ratio) + offsetX},
                        {"y", points(height - (n.box.y + n.box.h), ratio) + offsetY},
                        {"w", points(n.box.w, ratio)},
                        {"h", points(n.box.h, ratio)}});
    }
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace hl
