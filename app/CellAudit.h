#pragma once
// The simulator's check after every frame that each pawn's score equals the cells holding its
// id; a match that fails it fails the run.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/HuelandScene.h"
#include "match/ColorMap.h"
#include "match/GameController.h"
#include "match/PlayerController.h"

namespace hl {

// Checks after every frame that each pawn's score equals the cells holding its id. It keeps its
// own count of owners, updated from a shadow copy of the grid, so it never trusts the game's
// bookkeeping. Each frame it compares the columns the grid says were written; once a second of
// frames it compares every cell, so a write that went around setPoint is caught all the same.
class CellAudit {
public:
    bool check(const HuelandScene& h, std::string& problem) {
        ColorMap& map = *h.colorMap;
        const std::vector<std::int32_t>& grid = map.colorArray;
        if (shadow_.size() != grid.size()) {
            shadow_.assign(grid.size(), -1);
            std::fill(std::begin(counts_), std::end(counts_), 0);
            counts_[0] = static_cast<int>(grid.size());
            frames_ = 0;
        }
        const auto d = static_cast<std::size_t>(map.mapDimension);
        if (frames_++ % kSweepFrames == 0 || d * d != grid.size()) {
            if (!compare(grid, 0, grid.size(), problem)) return false;
        } else {
            const std::vector<std::uint64_t>& words = map.writtenColumns();
            for (std::size_t w = 0; w < words.size(); ++w)
                for (std::uint64_t bits = words[w]; bits != 0; bits &= bits - 1) {
                    const std::size_t x = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                    if (x < d && !compare(grid, x * d, x * d + d, problem)) return false;
                }
        }
        map.takeWrittenColumns();
        int sum = 0;
        auto matches = [&](const PlayerController& p) {
            sum += p.score;
            const int owned = counts_[p.playerId + 1];
            if (p.score == owned) return true;
            problem = p.playerName + " (id " + std::to_string(p.playerId) + ") has score " + std::to_string(p.score) +
                      " but owns " + std::to_string(owned) + " cells";
            return false;
        };
        for (const PlayerController* bot : h.game->aiPlayerList)
            if (!matches(*bot)) return false;
        if (!matches(*h.player)) return false;
        const int owned = static_cast<int>(grid.size()) - counts_[0];
        if (sum != owned || sum > 6400) {
            problem = "scores add up to " + std::to_string(sum) + " for " + std::to_string(owned) + " owned cells";
            return false;
        }
        return true;
    }

private:
    // Brings the shadow and the counts up to date over cells [begin, end).
    bool compare(const std::vector<std::int32_t>& grid, std::size_t begin, std::size_t end, std::string& problem) {
        constexpr std::size_t kChunk = 64;
        for (std::size_t start = begin; start < end; start += kChunk) {
            const std::size_t n = std::min(kChunk, end - start);
            if (std::memcmp(&grid[start], &shadow_[start], n * sizeof(std::int32_t)) == 0) continue;
            for (std::size_t i = start; i < start + n; ++i) {
                if (grid[i] == shadow_[i]) continue;
                const auto slot = static_cast<std::uint32_t>(grid[i] + 1);  // -1 free at 0, 999 at 1000
                if (slot > 1000u) {
                    problem = "a cell holds the unknown id " + std::to_string(grid[i]);
                    return false;
                }
                --counts_[shadow_[i] + 1];
                ++counts_[slot];
                shadow_[i] = grid[i];
            }
        }
        return true;
    }

    static constexpr std::uint64_t kSweepFrames = 60;
    std::uint64_t frames_ = 0;
    std::vector<std::int32_t> shadow_;
    int counts_[1001] = {};
};

}  // namespace hl
