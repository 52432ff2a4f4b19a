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

// Until the player has a name of their own the field stays empty and shows the default as its
// placeholder, so typing starts on a clean field instead of after seven letters to delete.
void NameManager::start() {
    if (!nameText) return;
    const KeyValueStore& store = scene().store();
    // The field's limit holds for a stored name too: a file may hold any length.
    nameText->text = store.hasKey(PLAYER_NAME_KEY)
                         ? truncateCodePoints(store.getString(PLAYER_NAME_KEY), nameText->maxLength)
                         : std::string();
}

std::string NameManager::getPlayerName() const {
    const KeyValueStore& store = scene().store();
    return store.hasKey(PLAYER_NAME_KEY) ? store.getString(PLAYER_NAME_KEY) : std::string(DEFAULT_PLAYER_NAME);
}

void NameManager::setPlayerName() {
    if (!nameText) return;
    KeyValueStore& store = scene().store();
    // Only an empty field falls back; a name of blanks is kept as typed. A field emptied with no
    // name stored stays empty (the default shows as its placeholder); with one, it shows it again.
    if (nameText->text.empty()) {
        if (!store.hasKey(PLAYER_NAME_KEY)) return;
        nameText->text = truncateCodePoints(store.getString(PLAYER_NAME_KEY), nameText->maxLength);
    }
    store.setString(PLAYER_NAME_KEY, nameText->text);
    store.save();
}

std::string NameManager::getRandomName(bool isPlayer) {
    if (isPlayer) return truncateUtf16(getPlayerName(), SHORT_NAME_LENGTH);
    const int count = static_cast<int>(textList.size());
    const int index = random().range(0, count);
    const std::string_view entry = index < count ? textList[static_cast<std::size_t>(index)] : std::string_view{};
    return truncateUtf16(entry, SHORT_NAME_LENGTH);
}

namespace {

// Length of the well-formed UTF-8 sequence at `text[i]`, or 0 when the bytes there are not one
// (a stray continuation, a lead without its continuations, an overlong form, a surrogate, or
// a value past U+10FFFF). Stored names can hold any bytes; a bad one must never swallow the
// character after it, or the cut could land inside that character.
std::size_t sequenceLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[i + k]);
        if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) return 0;
    }
    return length;
}

}  // namespace

std::string truncateCodePoints(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t used = 0; i < text.size() && used < count; ++used) {
        const std::size_t length = sequenceLength(text, i);
        i += length == 0 ? 1 : length;  // a bad byte counts as one, as the field counts it
    }
    return std::string(text.substr(0, i));
}

std::string truncateUtf16(std::string_view text, std::size_t units) {
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = sequenceLength(text, i);
        const std::size_t bytes = length == 0 ? 1 : length;  // a bad byte stands alone
        const std::size_t cost = length == 4 ? 2 : 1;          // beyond the BMP: a surrogate pair
        if (used + cost > units) break;
        used += cost;
        i += bytes;
    }
    return std::string(text.substr(0, i));
}

}  // namespace hl
