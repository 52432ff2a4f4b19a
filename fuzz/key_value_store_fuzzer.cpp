// The key-value store's file as the game finds it at start: any bytes at all. Loading must not
// throw or crash, must leave the file as it was, and what the store then saves must read back
// exactly, without a complaint, including a player name made of the input's own bytes.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzSupport.h"
#include "engine/FileKeyValueStore.h"

namespace {

std::string readBack(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace hl;
    using namespace hl::fuzz;
    const std::string path = scratchFolder() + "/store.json";
    writeFileOrDie(path, data, size);
    const std::string original(reinterpret_cast<const char*>(data), size);

    KeepLog log;
    FileKeyValueStore store(path, log);
    if (readBack(path) != original) broken("loading changed the file");
    const bool hadName = store.hasKey("playerName");
    const std::string loadedName = store.getString("playerName");
    if (hadName && !isValidUtf8(loadedName)) broken("a loaded value is not valid UTF-8");

    // A name typed from the tail of the input, any bytes, as an unsanitised caller might store.
    const std::size_t tail = size < 48 ? size : 48;
    const std::string typed(reinterpret_cast<const char*>(data) + size - tail, tail);
    store.setString("typed", typed);
    store.save();

    KeepLog again;
    FileKeyValueStore reloaded(path, again);
    if (!again.lines.empty()) broken("a file the store wrote itself reads back with a complaint");
    if (reloaded.hasKey("playerName") != hadName || reloaded.getString("playerName") != loadedName)
        broken("the saved player name did not survive a save and a reload");
    const std::string typedBack = reloaded.getString("typed");
    if (!isValidUtf8(typedBack)) broken("a saved value reads back as invalid UTF-8");
    if (isValidUtf8(typed) && typedBack != typed) broken("valid UTF-8 did not survive a save and a reload");
    return 0;
}
