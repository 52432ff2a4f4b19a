#pragma once
// Places rectangles in the pages of a texture atlas and takes them back, with no GL: the label
// cache keeps every text image of the UI in one texture this way, so the UI is one draw.
//
// Shelves: each page is cut into rows (shelves) as they are needed, each row for one height
// class, and a row hands out exact widths (rounded to kGrain) from left to right. A rectangle
// given back becomes a gap in its row, merged with its neighbours; a later rectangle of that
// height class takes the narrowest gap it fits in. A gap is not handed out again until
// kFramesInFlight frames after the frame that last drew from it, so no write ever waits for a
// frame the GPU is still drawing. An empty row may take another height class.
//
// Allocates only when a row or a gap list grows past what was reserved.
#include <vector>

namespace hl {

struct AtlasSlot {
    int page = -1;  // -1: none
    int x = 0, y = 0, w = 0, h = 0;
    bool valid() const { return page >= 0; }
};

class AtlasPacker {
public:
    AtlasPacker(int pageWidth, int pageHeight, int maxPages);

    // A rectangle of at least w × h texels that no frame after `frame - kFramesInFlight` drew
    // from. False when no page has room for it (or it is larger than a page).
    bool take(int w, int h, unsigned frame, AtlasSlot& out);
    // Gives `slot` back; `lastDrawn` is the last frame that drew from it.
    void give(const AtlasSlot& slot, unsigned lastDrawn);

    // Pages opened so far (the caller makes one texture for each).
    int pages() const { return pages_; }
    int pageWidth() const { return pageWidth_; }
    int pageHeight() const { return pageHeight_; }
    // Texels in rectangles now handed out, over the texels of the opened pages.
    double used() const;

    static constexpr unsigned kFramesInFlight = 2;
    static constexpr int kGrain = 8;
    // The height a rectangle of height `h` is given: about an eighth of it to spare at most.
    static int heightClass(int h);

private:
    struct Gap {
        int x, w;
        unsigned freedAt;
    };
    struct Shelf {
        int page, y, h;  // where it is and how tall
        int cls;         // the height class it serves now
        int end;         // texels from the left handed out at least once
        long long inUse;  // texels handed out now
        std::vector<Gap> gaps;  // sorted by x, never touching one another
    };
    static bool old(unsigned freedAt, unsigned frame) { return frame - freedAt >= kFramesInFlight; }

    int pageWidth_, pageHeight_, maxPages_;
    int pages_ = 0;
    std::vector<int> pageTop_;  // the first row of each page no shelf holds yet
    std::vector<Shelf> shelves_;
};

}  // namespace hl
