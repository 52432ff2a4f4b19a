#pragma once
// A fresh folder under the system's temp folder, removed with everything in it at the end.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace hl {

struct TempFolder {
    TempFolder() {
        std::string templ = (std::filesystem::temp_directory_path() / "hueland-test-XXXXXX").string();
        if (::mkdtemp(templ.data())) path = templ;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::filesystem::path path;
};

}  // namespace hl
