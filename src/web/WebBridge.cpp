#include "web/WebBridge.h"

#include <cstdlib>

namespace hl {

std::string takeWebString(char* text) {
    if (!text) return {};
    std::string out(text);
    std::free(text);
    return out;
}

}  // namespace hl
