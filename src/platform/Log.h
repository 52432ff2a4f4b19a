#pragma once
// The debug log: plain text lines. Never pass it a secret.
#include <string_view>

namespace hl {

class Log {
public:
    virtual ~Log() = default;
    virtual void line(std::string_view text) = 0;
};

}  // namespace hl
