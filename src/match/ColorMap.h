#pragma once
// The ownership grid: 80 × 80 cells, each free (-1) or holding the id of the pawn that claimed
// it last. Scores move incrementally with every claim; nothing ever recounts them.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Component.h"

namespace hl {

class ColorMap : public Behaviour<ColorMap> {
public:
    static inline ColorMap* instance = nullptr;

    int mapDimension = 0;
    // D × D owner ids, x-major: the entry of cell (x, y) is colorArray[x * D + y].
    std::vector<std::int32_t> colorArray;

    void awake() override;
    void onDestroy() override;

    // Frees every cell. Scores are left alone: each pawn's match start zeroes its own.
    void reset();
    // Claims cell (x, y) for ownerId: the previous owner loses a point, the claimer gains one.
    // Cells outside the grid and re-claims of one's own cell change nothing.
    void setPoint(int x, int y, int ownerId);
    // Grid index of one world coordinate: 4 cells per unit from the centre outward; the
    // negative half folds onto indices 40 to 79. Computed in 32-bit floats.
    int getCellIndex(float coordinate) const;

    int cell(int x, int y) const { return colorArray[static_cast<std::size_t>(x) * mapDimension + y]; }
    // Whether column x had a cell written since the last takeWrittenColumns(), so a checker
    // keeping its own copy of the grid compares only those columns. reset() marks them all.
    bool columnWritten(int x) const { return (writtenColumns_[static_cast<std::size_t>(x) >> 6] >> (x & 63)) & 1u; }
    void takeWrittenColumns() { std::fill(writtenColumns_.begin(), writtenColumns_.end(), 0); }
    // The same as bits, column x at bit x % 64 of word x / 64.
    const std::vector<std::uint64_t>& writtenColumns() const { return writtenColumns_; }
    // Cells holding this id; walks the whole grid, so for checks and tools, not for frames.
    int countOwnedBy(int ownerId) const;
    int countOwned() const;

private:
    std::vector<std::uint64_t> writtenColumns_;
};

}  // namespace hl
