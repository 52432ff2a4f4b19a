/*
 * Copies a string handed over by the page and releases its block.
 */
#include "web/WebBridge.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace hl {

std::string takeWebString(char* text) {
    if (!text) return {};
    char* block = text - sizeof(std::uint32_t);
    std::uint32_t length = 0;
    std::memcpy(&length, block, sizeof length);
    std::string out(text, length);
    // The allocation starts at the length word, not the text.
    std::free(block);
    return out;
}

}  // namespace hl
