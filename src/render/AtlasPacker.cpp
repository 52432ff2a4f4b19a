#include "render/AtlasPacker.h"

#include <algorithm>

namespace hl {

namespace {
// The later of two frame numbers, right across the counter's wrap.
unsigned later(unsigned a, unsigned b) { return static_cast<int>(a - b) > 0 ? a : b; }
}  // namespace

AtlasPacker::AtlasPacker(int pageWidth, int pageHeight, int maxPages)
    : pageWidth_(pageWidth), pageHeight_(pageHeight), maxPages_(maxPages) {
    pageTop_.reserve(static_cast<std::size_t>(maxPages));
    shelves_.reserve(128);
}

int AtlasPacker::heightClass(int h) {
    if (h <= 16) return 16;
    // Eight classes per octave: 16, 18, 20, ... 32, 36, 40, ...
    int octave = 16;
    while (octave * 2 < h) octave *= 2;
    const int step = octave / 8;
    return (h + step - 1) / step * step;
}

bool AtlasPacker::take(int w, int h, unsigned frame, AtlasSlot& out) {
    out = AtlasSlot{};
    if (w <= 0 || h <= 0) return false;
    w = (w + kGrain - 1) / kGrain * kGrain;
    const int cls = heightClass(h);
    if (w > pageWidth_ || cls > pageHeight_) return false;

    // The narrowest gap of the class that fits and no frame in flight reads.
    Shelf* best = nullptr;
    std::size_t bestGap = 0;
    for (Shelf& s : shelves_) {
        if (s.cls != cls) continue;
        for (std::size_t i = 0; i < s.gaps.size(); ++i) {
            const Gap& g = s.gaps[i];
            if (g.w < w || !old(g.freedAt, frame)) continue;
            if (!best || g.w < best->gaps[bestGap].w) {
                best = &s;
                bestGap = i;
            }
        }
    }
    if (best) {
        Gap& g = best->gaps[bestGap];
        out = {best->page, g.x, best->y, w, cls};
        if (g.w == w) {
            best->gaps.erase(best->gaps.begin() + static_cast<std::ptrdiff_t>(bestGap));
        } else {
            g.x += w;
            g.w -= w;
        }
        best->inUse += static_cast<long long>(w) * cls;
        return true;
    }

    auto fromEnd = [&](Shelf& s) {
        // An old gap that reaches the end is where the new room starts.
        if (!s.gaps.empty() && s.gaps.back().x + s.gaps.back().w == s.end && old(s.gaps.back().freedAt, frame)) {
            s.end = s.gaps.back().x;
            s.gaps.pop_back();
        }
        out = {s.page, s.end, s.y, w, cls};
        s.end += w;
        s.inUse += static_cast<long long>(w) * cls;
        return true;
    };
    auto endRoom = [&](const Shelf& s) {
        int from = s.end;
        if (!s.gaps.empty() && s.gaps.back().x + s.gaps.back().w == s.end && old(s.gaps.back().freedAt, frame))
            from = s.gaps.back().x;
        return pageWidth_ - from;
    };
    // Room at the end of a row of the class.
    for (Shelf& s : shelves_)
        if (s.cls == cls && endRoom(s) >= w) return fromEnd(s);
    // A row all given back, tall enough and not much too tall, takes the class.
    for (Shelf& s : shelves_)
        if (s.inUse == 0 && s.h >= cls && s.h <= cls + cls / 2 &&
            std::all_of(s.gaps.begin(), s.gaps.end(), [&](const Gap& g) { return old(g.freedAt, frame); })) {
            s.gaps.clear();
            s.end = 0;
            s.cls = cls;
            return fromEnd(s);
        }
    // A new row, in the first page with room, else a new page.
    for (int page = 0; page <= pages_; ++page) {
        if (page == pages_) {
            if (pages_ == maxPages_) return false;
            ++pages_;
            pageTop_.push_back(0);
        }
        int& top = pageTop_[static_cast<std::size_t>(page)];
        if (top + cls > pageHeight_) continue;
        shelves_.push_back({page, top, cls, cls, 0, 0, {}});
        shelves_.back().gaps.reserve(16);
        top += cls;
        return fromEnd(shelves_.back());
    }
    return false;
}

void AtlasPacker::give(const AtlasSlot& slot, unsigned lastDrawn) {
    if (!slot.valid()) return;
    for (Shelf& s : shelves_) {
        if (s.page != slot.page || s.y != slot.y) continue;
        s.inUse -= static_cast<long long>(slot.w) * slot.h;
        Gap gap{slot.x, slot.w, lastDrawn};
        // Merge with the gaps on either side; the merged gap waits for the later of their draws.
        auto at = std::lower_bound(s.gaps.begin(), s.gaps.end(), gap.x, [](const Gap& g, int x) { return g.x < x; });
        if (at != s.gaps.end() && at->x == gap.x + gap.w) {
            gap.w += at->w;
            gap.freedAt = later(gap.freedAt, at->freedAt);
            at = s.gaps.erase(at);
        }
        if (at != s.gaps.begin()) {
            auto before = at - 1;
            if (before->x + before->w == gap.x) {
                gap.x = before->x;
                gap.w += before->w;
                gap.freedAt = later(gap.freedAt, before->freedAt);
                at = s.gaps.erase(before);
            }
        }
        s.gaps.insert(at, gap);
        return;
    }
}

double AtlasPacker::used() const {
    if (pages_ == 0) return 0.0;
    long long inUse = 0;
    for (const Shelf& s : shelves_) inUse += s.inUse;
    return static_cast<double>(inUse) / (static_cast<double>(pageWidth_) * pageHeight_ * pages_);
}

}  // namespace hl
