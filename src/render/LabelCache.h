#pragma once
// Text images for the UI, one per widget and text slot, rasterised only when that widget's text,
// size or room changes, so a steady screen costs no rasterising and no allocation. Entries a
// widget stops asking for are dropped after a while (pickup labels come and go all match long).
//
// Every image lives in one atlas texture (more pages only if one fills up), so the whole UI,
// shapes and text, is drawn in one batch: on a software GPU at three megapixels each draw
// costs milliseconds. The atlas is made once and never re-specified: images are written into
// it with glTexSubImage2D (text needs no mipmaps: it is drawn at or near its own size), each
// with a one-texel empty border so filtering never reaches a neighbour, and only into room no
// frame has drawn from for two frames (AtlasPacker), so the driver never waits for a frame
// still being drawn. Rasterising is spread over frames: a frame changes at most
// kRebuildsPerFrame labels already on screen, and only while it has spent less than
// kShownBudgetMs on them (the others keep their old image a frame or two longer), and makes new
// labels only while it has spent less than kNewBudgetMs (kDearNewBudgetMs where rasterising is
// dear; the others appear a frame later). Each
// kind gets one label a frame even over budget, so everything is shown in the end; only a frame
// the host says was already long before its UI (more than kBusyFrameMs: the first frame, which
// makes the GL objects) leaves its first new label to the next. A rasterizer's one-off start
// (TextRasterizer::warmUp) is paid as the first new label's turn. Both hosts report the time.
// Where rasterising is cheap (the desktop's font library) a whole screen after the first still
// comes up in one frame; where it is dear (the browser's canvas text) a table fills in over a
// few frames.
//
// The rasterizer is borrowed and must outlive the cache. Needs a current GL context for every
// call and the destructor; a call that writes a texture leaves no texture bound and the unpack
// alignment at 4.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "render/AtlasPacker.h"
#include "render/Gl.h"
#include "render/TextRasterizer.h"

namespace hl {

// A label as drawn: its atlas texture (coverage in the red channel), size in framebuffer
// pixels, and where the image is in the texture ([u0, u1] × [v0, v1], v0 at its top row).
struct Label {
    GLuint texture = 0;
    int width = 0;
    int height = 0;
    int pixelSize = 0;  // the size it was rasterised at, after fitting
    bool shortened = false;  // it shows only the start of the text (sentences, or an ellipsis)
    float u0 = 0.0f, v0 = 0.0f;
    float u1 = 1.0f, v1 = 1.0f;
};

class LabelCache {
public:
    explicit LabelCache(TextRasterizer& text);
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
    // What the frame has taken before its UI, on the host's clock (0 where no host says).
    void setFrameSpent(double ms) { frameSpentMs_ = ms; }

    TextRasterizer& text() { return text_; }
    // Textures made since creation (each one a glTexImage2D: one per atlas page); lets tests
    // see the atlas work.
    std::size_t texturesMade() const { return texturesMade_; }
    const AtlasPacker& atlas() const { return atlas_; }
    // Milliseconds on a steady clock, for the budgets above. Tests give their own, which moves
    // only when their rasterizer says a label cost something, so a busy machine cannot move
    // what a frame makes.
    using Clock = double (*)();
    void setClock(Clock clock) { clock_ = clock; }

    static constexpr float kMinShrink = 0.6f;
    static constexpr unsigned kKeepFrames = 120;
    static constexpr int kRebuildsPerFrame = 3;
    static constexpr double kShownBudgetMs = 2.0;
    static constexpr double kNewBudgetMs = 8.0;
    static constexpr double kDearNewBudgetMs = 4.0;  // for a dear() rasterizer
    static constexpr double kBusyFrameMs = 4.0;
    // An atlas page: 4 MiB, the largest size every WebGL 2 device must take.
    static constexpr int kPageSize = 2048;
    static constexpr int kMaxPages = 4;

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
        std::string text;  // what the widget wants shown
        int requestedSize = 0;
        int fitWidth = 0;
        float minShrink = kMinShrink;
        bool current = false;  // the label shows `text` at that size and room
        unsigned lastUsed = 0;
        AtlasSlot slot;
        Label label;
    };
    void rebuild(Entry& entry);
    // The longest start of `text` that fits `width` at `size` as above, into shown_.
    void shorten(std::string_view text, int size, int width);
    // Room for a w × h image in the atlas; when it is full, labels not drawn in this frame or
    // the last one make room first.
    bool place(int w, int h, AtlasSlot& slot);
    GLuint pageTexture(int page);
    void giveBack(Entry& entry);
    // Whether the frame's first new label may be made now.
    bool firstNewTurn();

    TextRasterizer& text_;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    AtlasPacker atlas_;
    std::vector<GLuint> pages_;
    std::vector<std::uint8_t> framed_;  // the image inside its empty border, as uploaded
    TextBitmap bitmap_;                 // reused for every rasterisation
    std::string shown_;                // the text as drawn, when it had to be shortened
    unsigned frame_ = 0;
    int rebuildsThisFrame_ = 0;
    int madeThisFrame_ = 0;
    double shownSpentMs_ = 0.0, newSpentMs_ = 0.0;
    double frameSpentMs_ = 0.0;
    bool deferring_ = false, deferred_ = false;  // this frame, the last one left new labels over
    bool warm_ = false;
    Clock clock_;
    std::size_t texturesMade_ = 0;
};

}  // namespace hl
