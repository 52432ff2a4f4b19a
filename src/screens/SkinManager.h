#pragma once
// The pawn colours: the scene's list, the player's choice (stepped with two controls) and
// the colours left over for the bots. The choice is drawn afresh at every launch.
#include <vector>

#include "platform/Color.h"
#include "platform/Component.h"

namespace hl {

class SkinManager : public Behaviour<SkinManager> {
public:
    static inline SkinManager* instance = nullptr;

    std::vector<Color> colorList;  // scene; at least seven

    void awake() override;
    void onDestroy() override;

    void getLeftSkin();
    void getRightSkin();
    Color getMyPlayerColor() const;
    // Every colour but the player's, by position, in list order; a fresh list each call.
    std::vector<Color> getAIColorList() const;
    // The same colours written into `out`, whose room is reused: no allocation once it has room.
    void getAIColorList(std::vector<Color>& out) const;
    int colorIndex() const { return playerColorIndex; }
    // Changes the whole list (another palette), keeping the player's position in it: the
    // player's pawn is recoloured at once, and so are the bots, with the colours the next
    // set-up would give them. An empty list changes nothing.
    void usePalette(const std::vector<Color>& colors);

private:
    void recolourPlayer() const;
    int playerColorIndex = 0;
};

}  // namespace hl
