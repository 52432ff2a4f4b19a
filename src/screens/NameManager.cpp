#include "screens/NameManager.h"

#include "platform/KeyValueStore.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/UIInputField.h"
#include "screens/BotNames.h"

namespace hl {

NameManager::NameManager() : textList(botNames().begin(), botNames().end()) {}

void NameManager::awake() { instance = this; }

void NameManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

void NameManager::start() {
    if (nameText) nameText->text = getPlayerName();
}

std::string NameManager::getPlayerName() const {
    const KeyValueStore& store = scene().store();
    return store.hasKey(PLAYER_NAME_KEY) ? store.getString(PLAYER_NAME_KEY) : std::string(DEFAULT_PLAYER_NAME);
}

void NameManager::setPlayerName() {
    if (!nameText) return;
    // Only an empty field falls back; a name of blanks is kept as typed.
    const std::string name = nameText->text.empty() ? getPlayerName() : nameText->text;
    KeyValueStore& store = scene().store();
    store.setString(PLAYER_NAME_KEY, name);
    store.save();
}

std::string NameManager::getRandomName(bool isPlayer) {
    if (isPlayer) return truncateUtf16(getPlayerName(), SHORT_NAME_LENGTH);
    const int count = static_cast<int>(textList.size());
    const int index = random().range(0, count);
    const std::string_view entry = index < count ? textList[static_cast<std::size_t>(index)] : std::string_view{};
    return truncateUtf16(entry, SHORT_NAME_LENGTH);
}

std::string truncateUtf16(std::string_view text, std::size_t units) {
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t bytes = 1;
        if (lead >= 0xF0 && lead < 0xF8) bytes = 4;
        else if (lead >= 0xE0) bytes = 3;
        else if (lead >= 0xC0) bytes = 2;
        if (i + bytes > text.size()) bytes = text.size() - i;  // a cut-off sequence counts as one
        const std::size_t cost = bytes == 4 ? 2 : 1;            // beyond the BMP: a surrogate pair
        if (used + cost > units) break;
        used += cost;
        i += bytes;
    }
    return std::string(text.substr(0, i));
}

}  // namespace hl
