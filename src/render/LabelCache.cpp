#include "render/LabelCache.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace hl {

namespace {
double steadyMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

LabelCache::LabelCache(TextRasterizer& text)
    : text_(text), atlas_(kPageSize, kPageSize, kMaxPages), clock_(&steadyMs) {
    entries_.reserve(128);
    pages_.reserve(kMaxPages);
}

LabelCache::~LabelCache() {
    if (!pages_.empty()) glDeleteTextures(static_cast<GLsizei>(pages_.size()), pages_.data());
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
        const double newBudget = text_.dear() ? kDearNewBudgetMs : kNewBudgetMs;
        bool turn = shown ? rebuildsThisFrame_ == 0 || (rebuildsThisFrame_ < kRebuildsPerFrame &&
                                                        shownSpentMs_ < kShownBudgetMs)
                          : madeThisFrame_ == 0 ? firstNewTurn() : newSpentMs_ < newBudget;
        if (turn && !shown && !warm_) {
            // The rasterizer's one-off start (the browser's first canvas drawing) counts as
            // this frame's new labels; what is left of the budget goes on labels.
            const double t0 = clock_();
            text_.warmUp();
            warm_ = true;
            newSpentMs_ += clock_() - t0;
            turn = newSpentMs_ < newBudget;
        }
        if (turn) {
            const double t0 = clock_();
            rebuild(entry);
            const double ms = clock_() - t0;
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

bool LabelCache::firstNewTurn() {
    // A frame already long before its labels (the first, which makes the GL objects and sends
    // the ground) leaves its new labels to the next; the one after a deferred frame always
    // makes one, so a machine slow in every frame still shows every label in the end.
    if (frameSpentMs_ < kBusyFrameMs || deferred_) return true;
    deferring_ = true;
    return false;
}

GLuint LabelCache::pageTexture(int page) {
    while (static_cast<int>(pages_.size()) <= page) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kPageSize, kPageSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        useLinearClampedSampling();
        pages_.push_back(texture);
        ++texturesMade_;
    }
    return pages_[static_cast<std::size_t>(page)];
}

void LabelCache::giveBack(Entry& entry) {
    atlas_.give(entry.slot, entry.lastUsed);
    entry.slot = AtlasSlot{};
    entry.label.texture = 0;
}

bool LabelCache::place(int w, int h, AtlasSlot& slot) {
    if (atlas_.take(w, h, frame_, slot)) return true;
    // Full: what no recent frame drew goes first (a screen left behind), then try again.
    for (auto& [key, entry] : entries_)
        if (entry.slot.valid() && frame_ - entry.lastUsed > 1) {
            giveBack(entry);
            entry.current = false;
        }
    return atlas_.take(w, h, frame_, slot);
}

void LabelCache::rebuild(Entry& entry) {
    entry.current = true;
    int size = entry.requestedSize;
    int w = 0, h = 0;
    const int smallest = std::max(TextRasterizer::kMinPixelSize,
                                  static_cast<int>(std::ceil(static_cast<float>(size) * entry.minShrink)));
    if (entry.fitWidth > 0 && text_.measure(entry.text, size, w, h) && w > entry.fitWidth) {
        // Width grows about linearly with size; one guess and a short walk down finds the fit.
        size = std::max(smallest, static_cast<int>(static_cast<float>(size) * static_cast<float>(entry.fitWidth) /
                                                   static_cast<float>(w)));
        // Hinting makes width a little uneven in size; text that must fit walks on until it does.
        const int walk = entry.minShrink < kMinShrink ? 32 : 4;
        for (int tries = 0; tries < walk && size > smallest && text_.measure(entry.text, size, w, h) && w > entry.fitWidth;
             ++tries)
            --size;
    }
    std::string_view shown = entry.text;
    bool shortened = false;
    if (entry.fitWidth > 0 && text_.measure(entry.text, size, w, h) && w > entry.fitWidth) {
        shorten(entry.text, size, entry.fitWidth);
        shown = shown_;
        shortened = true;
    }
    // The old image may still be read by a frame in flight: its room goes back to the atlas,
    // which hands it out again only after that frame, and the new one goes elsewhere.
    giveBack(entry);
    entry.label = Label{};
    entry.label.shortened = shortened;
    if (!text_.rasterize(shown, size, bitmap_)) return;
    // Where measuring is an estimate (the browser scales one size's widths), the image may come
    // out a little wider than its room: a size or two smaller keeps it inside.
    for (int tries = 0; tries < 2 && entry.fitWidth > 0 && bitmap_.width > entry.fitWidth && size > smallest; ++tries) {
        size = std::max(smallest, std::min(size - 1, size * entry.fitWidth / bitmap_.width));
        if (!text_.rasterize(shown, size, bitmap_)) return;
    }
    const int bw = bitmap_.width, bh = bitmap_.height;
    const int fw = bw + 2, fh = bh + 2;
    if (!place(fw, fh, entry.slot)) return;
    // The image in an empty one-texel frame, one upload: the room may hold an older image.
    framed_.assign(static_cast<std::size_t>(fw) * static_cast<std::size_t>(fh), 0);
    for (int y = 0; y < bh; ++y)
        std::copy_n(bitmap_.coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(bw),
                    static_cast<std::size_t>(bw),
                    framed_.data() + static_cast<std::size_t>(y + 1) * static_cast<std::size_t>(fw) + 1);
    const GLuint texture = pageTexture(entry.slot.page);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, entry.slot.x, entry.slot.y, fw, fh, GL_RED, GL_UNSIGNED_BYTE, framed_.data());
    // Back to the renderer's alignment and no texture bound; reading the old state back would
    // wait for the GPU.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    const float page = static_cast<float>(kPageSize);
    entry.label.texture = texture;
    entry.label.pixelSize = size;
    entry.label.width = bw;
    entry.label.height = bh;
    entry.label.u0 = static_cast<float>(entry.slot.x + 1) / page;
    entry.label.v0 = static_cast<float>(entry.slot.y + 1) / page;
    entry.label.u1 = static_cast<float>(entry.slot.x + 1 + bw) / page;
    entry.label.v1 = static_cast<float>(entry.slot.y + 1 + bh) / page;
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
    frameSpentMs_ = 0.0;
    deferred_ = deferring_;
    deferring_ = false;
    if (frame_ % 60 != 0) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            giveBack(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace hl
