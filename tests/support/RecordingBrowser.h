#pragma once
// A browser that only writes down the addresses it was asked to open.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Browser.h"

namespace hl {

class RecordingBrowser : public Browser {
public:
    void openAddress(std::string_view address) override { opened.emplace_back(address); }
    std::vector<std::string> opened;
};

}  // namespace hl
