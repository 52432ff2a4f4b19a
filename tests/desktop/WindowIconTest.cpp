// The window's icon: found in a build tree and in an install, read as RGBA, and anything else
// in its place (no file, a damaged one, a picture far too large) refused with a reason.
#include "desktop/WindowIcon.h"

#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace hl {
namespace {

namespace fs = std::filesystem;

// Writes an opaque picture whose pixels are all (red, 255, 255, 255), making its folders first. It
// has to return void, because a failed ASSERT_TRUE returns from this helper; the calling test goes
// on.
void writePng(const fs::path& path, int w, int h, std::uint8_t red) {
    fs::create_directories(path.parent_path());
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 255);
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = red;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng that the rows are tightly packed, as the vector holds them.
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) << image.message;
}

class WindowIconTest : public testing::Test {
protected:
    TempFolder folder_;
    // Refers into `folder_`, so it must stay declared after it.
    const fs::path& dir_ = folder_.path;
};

TEST_F(WindowIconTest, FoundBesideABuildTreesBinaryOrInTheInstallsShare) {
    const fs::path tree = dir_ / "build";
    fs::create_directories(tree);
    EXPECT_EQ(windowIconPath(tree.string()), "") << "no icon anywhere";
    const fs::path installed = dir_ / "share/icons/hicolor/64x64/apps/hueland.png";
    writePng(installed, 64, 64, 10);
    const fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    // The install's share folder is looked for beside the folder passed in: from bin, it is
    // ../share.
    EXPECT_EQ(windowIconPath(bin.string()), installed.string());
    const fs::path built = tree / "icons/64x64/hueland.png";
    writePng(built, 64, 64, 20);
    // The share folder lies beside build too, so this also shows that a folder's own icons come
    // before the install's.
    EXPECT_EQ(windowIconPath(tree.string()), built.string());
    // A folder of that name is no icon.
    fs::create_directories(bin / "icons/64x64/hueland.png");
    EXPECT_EQ(windowIconPath(bin.string()), installed.string());
}

TEST_F(WindowIconTest, ReadsAnIconAsRgbaAndRefusesWhatIsNone) {
    const fs::path good = dir_ / "good.png";
    // Width and height differ so that swapping them would show.
    writePng(good, 64, 48, 77);
    IconImage icon;
    std::string error;
    ASSERT_TRUE(readIcon(good.string(), icon, error)) << error;
    EXPECT_EQ(icon.width, 64);
    EXPECT_EQ(icon.height, 48);
    ASSERT_EQ(icon.rgba.size(), 64u * 48u * 4u);
    // The first byte is the red given above and the fourth is alpha, which fixes the byte order as
    // RGBA.
    EXPECT_EQ(icon.rgba[0], 77);
    EXPECT_EQ(icon.rgba[3], 255);

    const fs::path huge = dir_ / "huge.png";
    writePng(huge, 1024, 8, 0);
    const fs::path damaged = dir_ / "damaged.png";
    // The signature is right and what follows is not, so a check of the first bytes alone would
    // not refuse it. The temporary stream closes at the end of the statement, before the file is
    // read.
    std::ofstream(damaged, std::ios::binary) << "\x89PNG\r\n\x1a\n garbage";
    const struct {
        fs::path path;
        const char* why;
    } bad[] = {{dir_ / "missing.png", "cannot read the icon"}, {damaged, "cannot read the icon"},
               {huge, "1024 x 8, not an icon's size"}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.path.string());
        IconImage none;
        // Emptied for each file, so that the last one's message cannot satisfy the checks below.
        error.clear();
        EXPECT_FALSE(readIcon(b.path.string(), none, error));
        EXPECT_NE(error.find(b.why), std::string::npos) << error;
        EXPECT_NE(error.find(b.path.string()), std::string::npos) << error;
        EXPECT_TRUE(none.rgba.empty());
    }
}

}  // namespace
}  // namespace hl
