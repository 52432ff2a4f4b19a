#pragma once
// Opens a web address with the system's handler (the desktop's default browser).
#include <string_view>

namespace hl {

class Browser {
public:
    virtual ~Browser() = default;
    // Hands the address to the system and returns at once; what the system does with it is
    // not reported back.
    virtual void openAddress(std::string_view address) = 0;
};

}  // namespace hl
