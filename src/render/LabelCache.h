#pragma once
// Text images for the UI, one GL texture per widget and text slot, rasterised only when that
// widget's text, size or room changes, so a steady screen costs no rasterising and no
// allocation. Entries a widget stops asking for are dropped after a while (pickup labels come
// and go all match long). The rasterizer is borrowed and must outlive the cache. Needs a
// current GL context for every call and the destructor; a call that makes a texture leaves
// no texture bound and the unpack alignment at 4.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "render/Gl.h"
#include "render/TextRasterizer.h"

namespace hl {

// A label as drawn: its texture (coverage in the red channel) and size in framebuffer pixels.
struct Label {
    GLuint texture = 0;
    int width = 0;
    int height = 0;
    int pixelSize = 0;  // the size it was rasterised at, after fitting
};

class LabelCache {
public:
    explicit LabelCache(TextRasterizer& text) : text_(text) {}
    LabelCache(const LabelCache&) = delete;
    LabelCache& operator=(const LabelCache&) = delete;
    ~LabelCache();

    // The label of (`owner`, `slot`) showing `text` at `pixelSize`, made smaller (down to
    // `minShrink` of it) when wider than `fitWidth` pixels (0: no limit); text still too wide is
    // shortened to the most whole sentences that fit, else to the most whole words (else
    // characters) that fit with an ellipsis after them. Null for empty text or a font failure.
    // The pointer is valid until the next get() or endFrame().
    const Label* get(const void* owner, int slot, std::string_view text, int pixelSize, int fitWidth = 0,
                     float minShrink = kMinShrink);
    // Ends a frame: forgets labels nobody asked for in the last kKeepFrames frames.
    void endFrame();

    TextRasterizer& text() { return text_; }

    static constexpr float kMinShrink = 0.6f;
    static constexpr unsigned kKeepFrames = 120;

private:
    struct Key {
        const void* owner;
        int slot;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.owner) ^ (static_cast<std::size_t>(k.slot) * 0x9E3779B97F4A7C15ull);
        }
    };
    struct Entry {
        std::string text;
        int requestedSize = 0;
        int fitWidth = 0;
        float minShrink = kMinShrink;
        unsigned lastUsed = 0;
        Label label;
    };
    void rebuild(Entry& entry);
    // The longest start of `text` that fits `width` at `size` as above, into shown_.
    void shorten(std::string_view text, int size, int width);

    TextRasterizer& text_;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    TextBitmap bitmap_;  // reused for every rasterisation
    std::string shown_;  // the text as drawn, when it had to be shortened
    unsigned frame_ = 0;
};

}  // namespace hl
