#pragma once
// Which addresses the game hands to a browser, a fetch or a notification: web pages only.
#include <algorithm>
#include <string_view>

namespace hl {

// True for an http:// or https:// address, the scheme in any case as browsers and libcurl take
// it. An address holding a NUL is refused: the platforms read it as a C string and would act on
// a shorter address than the one checked.
inline bool isWebAddress(std::string_view address) {
    auto startsWith = [address](std::string_view scheme) {
        return address.size() >= scheme.size() &&
               std::equal(scheme.begin(), scheme.end(), address.begin(),
                          [](char want, char got) { return want == (got >= 'A' && got <= 'Z' ? got - 'A' + 'a' : got); });
    };
    return (startsWith("http://") || startsWith("https://")) && address.find('\0') == std::string_view::npos;
}

}  // namespace hl
