#include "render/LabelCache.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace hl {

namespace {

// Size classes: powers of two from these up, so a handful of textures serve every label.
constexpr int kMinClassWidth = 64;
constexpr int kMinClassHeight = 16;
// A texture drawn with in frame f is written again from frame f + 2 on: by then the driver has
// finished the frame that read it.
constexpr unsigned kFramesInFlight = 2;

int classOf(int need, int smallest) {
    int c = smallest;
    while (c < need) c *= 2;
    return c;
}

}  // namespace

LabelCache::LabelCache(TextRasterizer& text) : text_(text) {
    entries_.reserve(128);
    spares_.reserve(128);
}

LabelCache::~LabelCache() {
    for (auto& [key, entry] : entries_)
        if (entry.label.texture) glDeleteTextures(1, &entry.label.texture);
    for (const Spare& s : spares_) glDeleteTextures(1, &s.texture);
}

const Label* LabelCache::get(const void* owner, int slot, std::string_view text, int pixelSize, int fitWidth,
                            float minShrink) {
    if (text.empty() || pixelSize <= 0) return nullptr;
    auto [it, inserted] = entries_.try_emplace(Key{owner, slot});
    Entry& entry = it->second;
    entry.lastUsed = frame_;
    if (inserted || entry.text != text || entry.requestedSize != pixelSize || entry.fitWidth != fitWidth ||
        entry.minShrink != minShrink) {
        entry.text.assign(text);
        entry.requestedSize = pixelSize;
        entry.fitWidth = fitWidth;
        entry.minShrink = minShrink;
        entry.current = false;
    }
    if (!entry.current) {
        const bool shown = entry.label.texture != 0;
        const bool turn = shown ? rebuildsThisFrame_ == 0 || (rebuildsThisFrame_ < kRebuildsPerFrame &&
                                                              shownSpentMs_ < kShownBudgetMs)
                                : madeThisFrame_ == 0 || newSpentMs_ < kNewBudgetMs;
        if (turn) {
            const auto t0 = std::chrono::steady_clock::now();
            rebuild(entry);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (shown) {
                ++rebuildsThisFrame_;
                shownSpentMs_ += ms;
            } else {
                ++madeThisFrame_;
                newSpentMs_ += ms;
            }
        }
    }
    return entry.label.texture ? &entry.label : nullptr;
}

GLuint LabelCache::takeTexture(int w, int h, int& capW, int& capH) {
    // One texel to spare on the far sides, for the cleared border.
    capW = classOf(w + 1, kMinClassWidth);
    capH = classOf(h + 1, kMinClassHeight);
    for (std::size_t i = 0; i < spares_.size(); ++i) {
        const Spare s = spares_[i];
        if (s.width != capW || s.height != capH || frame_ - s.freedAt < kFramesInFlight) continue;
        spares_[i] = spares_.back();
        spares_.pop_back();
        return s.texture;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, capW, capH, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ++texturesMade_;
    return texture;
}

void LabelCache::giveBack(Entry& entry) {
    if (!entry.label.texture) return;
    spares_.push_back({entry.label.texture, entry.capacityWidth, entry.capacityHeight, entry.lastUsed});
    entry.label.texture = 0;
}

void LabelCache::rebuild(Entry& entry) {
    entry.current = true;
    int size = entry.requestedSize;
    int w = 0, h = 0;
    if (entry.fitWidth > 0 && text_.measure(entry.text, size, w, h) && w > entry.fitWidth) {
        // Width grows about linearly with size; one guess and a short walk down finds the fit.
        const int smallest = std::max(TextRasterizer::kMinPixelSize,
                                      static_cast<int>(std::ceil(static_cast<float>(size) * entry.minShrink)));
        size = std::max(smallest, static_cast<int>(static_cast<float>(size) * static_cast<float>(entry.fitWidth) /
                                                   static_cast<float>(w)));
        // Hinting makes width a little uneven in size; text that must fit walks on until it does.
        const int walk = entry.minShrink < kMinShrink ? 32 : 4;
        for (int tries = 0; tries < walk && size > smallest && text_.measure(entry.text, size, w, h) && w > entry.fitWidth;
             ++tries)
            --size;
    }
    std::string_view shown = entry.text;
    if (entry.fitWidth > 0 && text_.measure(entry.text, size, w, h) && w > entry.fitWidth) {
        shorten(entry.text, size, entry.fitWidth);
        shown = shown_;
    }
    if (!text_.rasterize(shown, size, bitmap_)) {
        giveBack(entry);
        entry.label = Label{};
        return;
    }
    // The old image may still be read by a frame in flight: it goes back to the pool, and the
    // new one goes into a texture nobody has drawn with lately.
    giveBack(entry);
    int capW = 0, capH = 0;
    const GLuint texture = takeTexture(bitmap_.width, bitmap_.height, capW, capH);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, bitmap_.width, bitmap_.height, GL_RED, GL_UNSIGNED_BYTE,
                    bitmap_.coverage.data());
    // A recycled texture holds an older image beyond this one's edge, which filtering at the
    // edge would blend in: clear the column and the row just past it.
    const std::size_t border = static_cast<std::size_t>(std::max(capW, capH));
    if (zeros_.size() < border) zeros_.assign(border, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, bitmap_.width, 0, 1, std::min(bitmap_.height + 1, capH), GL_RED,
                    GL_UNSIGNED_BYTE, zeros_.data());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, bitmap_.height, std::min(bitmap_.width + 1, capW), 1, GL_RED,
                    GL_UNSIGNED_BYTE, zeros_.data());
    // Back to the renderer's alignment and no texture bound; reading the old state back would
    // wait for the GPU.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    entry.capacityWidth = capW;
    entry.capacityHeight = capH;
    entry.label.texture = texture;
    entry.label.pixelSize = size;
    entry.label.width = bitmap_.width;
    entry.label.height = bitmap_.height;
    entry.label.u1 = static_cast<float>(bitmap_.width) / static_cast<float>(capW);
    entry.label.v1 = static_cast<float>(bitmap_.height) / static_cast<float>(capH);
}

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // …

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

void LabelCache::shorten(std::string_view text, int size, int width) {
    // Cut points: after each whole word, or (one word too long on its own) after each character.
    auto fits = [&](std::size_t cut) {
        shown_.assign(text.substr(0, cut));
        while (!shown_.empty() && (shown_.back() == ' ' || shown_.back() == ',' || shown_.back() == ':'))
            shown_.pop_back();
        shown_ += kEllipsis;
        int w = 0, h = 0;
        return text_.measure(shown_, size, w, h) && w <= width;
    };
    // A longer start is never narrower, so each walk stops at the first cut that does not fit.
    // Whole sentences first, which need no ellipsis ("Paint the whole arena. Outlast six rivals."
    // keeps its first sentence), then whole words, then characters.
    std::size_t sentences = 0;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i + 1] != ' ' || (text[i] != '.' && text[i] != '!' && text[i] != '?')) continue;
        int w = 0, h = 0;
        if (!text_.measure(text.substr(0, i + 1), size, w, h) || w > width) break;
        sentences = i + 1;
    }
    if (sentences > 0) {
        shown_.assign(text.substr(0, sentences));
        return;
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] != ' ' || text[i - 1] == ' ') continue;
        if (!fits(i)) break;
        best = i;
    }
    if (best == 0)
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (continuation(text[i])) continue;
            if (!fits(i)) break;
            best = i;
        }
    fits(best);
}

void LabelCache::endFrame() {
    ++frame_;
    rebuildsThisFrame_ = madeThisFrame_ = 0;
    shownSpentMs_ = newSpentMs_ = 0.0;
    if (frame_ % 60 != 0) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            giveBack(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    // Spares nobody took for a long while go back to the driver.
    for (std::size_t i = 0; i < spares_.size();) {
        if (frame_ - spares_[i].freedAt > 20 * kKeepFrames) {
            glDeleteTextures(1, &spares_[i].texture);
            spares_[i] = spares_.back();
            spares_.pop_back();
        } else {
            ++i;
        }
    }
}

}  // namespace hl
