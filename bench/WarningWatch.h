#pragma once
// Tells a frame that showed an elimination warning from one that did not: the warning lines
// and danger marks are remembered before the frame and compared after it. Room for the lines
// is made once, so remembering allocates nothing inside a timed frame.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/UIImage.h"
#include "platform/UIText.h"
#include "screens/LeaderBoardManager.h"
#include "screens/LeaderBoardRowInfo.h"

class WarningWatch {
public:
    // After the scene has begun, when the leaderboard's rows exist.
    void attach(const hl::LeaderBoardManager& board) {
        board_ = &board;
        warnings_.resize(board.leaderBoardRowInfoList.size());
        for (std::string& w : warnings_) w.reserve(256);
        dangers_.resize(warnings_.size());
    }
    void remember() {
        const auto& rows = board_->leaderBoardRowInfoList;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            warnings_[i].assign(rows[i]->playerEliminationText->text);
            dangers_[i] = rows[i]->eliminationImage->gameObject().activeSelf();
        }
    }
    // A tick showed the warning: a danger mark is up and it is new or its line changed.
    bool rewritten() const {
        const auto& rows = board_->leaderBoardRowInfoList;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i]->eliminationImage->gameObject().activeSelf()) continue;
            if (!dangers_[i] || warnings_[i] != rows[i]->playerEliminationText->text) return true;
        }
        return false;
    }

private:
    const hl::LeaderBoardManager* board_ = nullptr;
    std::vector<std::string> warnings_;
    std::vector<bool> dangers_;
};
