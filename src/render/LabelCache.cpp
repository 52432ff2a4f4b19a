#include "render/LabelCache.h"

#include <algorithm>
#include <cmath>

namespace hl {

LabelCache::~LabelCache() {
    for (auto& [key, entry] : entries_)
        if (entry.label.texture) glDeleteTextures(1, &entry.label.texture);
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
        rebuild(entry);
    }
    return entry.label.texture ? &entry.label : nullptr;
}

void LabelCache::rebuild(Entry& entry) {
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
    entry.label.pixelSize = size;
    if (!text_.rasterize(shown, size, bitmap_)) {
        entry.label.width = entry.label.height = 0;
        if (entry.label.texture) glDeleteTextures(1, &entry.label.texture);
        entry.label.texture = 0;
        return;
    }
    if (!entry.label.texture) glGenTextures(1, &entry.label.texture);
    glBindTexture(GL_TEXTURE_2D, entry.label.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, bitmap_.width, bitmap_.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                 bitmap_.coverage.data());
    // Mipmaps keep world labels smooth when the camera shrinks them; UI labels draw 1:1.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Back to the renderer's alignment and no texture bound; reading the old state back would
    // wait for the GPU.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    entry.label.width = bitmap_.width;
    entry.label.height = bitmap_.height;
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
    if (frame_ % 60 != 0) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.label.texture) glDeleteTextures(1, &it->second.label.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace hl
