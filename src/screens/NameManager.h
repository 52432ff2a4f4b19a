#pragma once
// The player's name, kept in the key-value store under "playerName", and the bots' names.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/CopyMap.h"

namespace hl {

class UIInputField;

class NameManager : public Behaviour<NameManager> {
public:
    static inline NameManager* instance = nullptr;
    static constexpr const char* PLAYER_NAME_KEY = "playerName";
    static constexpr const char* DEFAULT_PLAYER_NAME = "Tintrix";
    static constexpr std::size_t SHORT_NAME_LENGTH = 10;

    UIInputField* nameText = nullptr;  // may be absent
    std::vector<std::string_view> textList;

    NameManager();
    void awake() override;
    // Shows the stored name in the field, cut to the field's limit (a file may hold any length).
    void start() override;
    void onDestroy() override;

    // The stored name, or "Tintrix"; never shortened.
    std::string getPlayerName() const;
    // Stores the field's text and saves at once. An empty field gets the stored name back, cut
    // to the field's limit (and it is saved again); with none stored, nothing is stored and the
    // field stays empty.
    void setPlayerName();
    // A bot name (isPlayer false) or the player's name, cut to 10 UTF-16 code units.
    std::string getRandomName(bool isPlayer);
};

// The first `units` UTF-16 code units of a UTF-8 text, never splitting a character. Each byte
// that is not part of a well-formed sequence counts as one unit and is kept as it is.
std::string truncateUtf16(std::string_view text, std::size_t units);

// The first `count` code points of a UTF-8 text, never splitting a character; each byte that
// is not part of a well-formed sequence counts as one, as the name field counts them.
std::string truncateCodePoints(std::string_view text, std::size_t count);

}  // namespace hl
