/*
 * Saves small hand-made images through Screenshot and checks what lands on disk. The success case
 * decodes the PNG with libpng and compares the bytes with the pixels the Screenshot holds; the
 * failure cases check the error text and that nothing is left behind. Each test works in a
 * per-process folder that the fixture creates and removes.
 */
#include "desktop/Screenshot.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

namespace hl {
namespace {

namespace fs = std::filesystem;

// Reads a PNG back with libpng's simplified API, as RGB rows top first.
bool readPng(const std::string& path, int& w, int& h, std::vector<std::uint8_t>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    // The size macro depends on the format, so the format is set first: 2 × 2 in RGB gives 2 * 3 *
    // 2 = 12 bytes.
    rgb.resize(PNG_IMAGE_SIZE(image));
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    // A row stride of 0 means tightly packed rows, top first, which lets the caller compare whole
    // vectors.
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

class ScreenshotTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        dir_ = fs::temp_directory_path() / ("hueland-shot-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(ScreenshotTest, WritesTheImageTopRowFirst) {
    // 2 × 2: red, green on top; blue, white below.
    Screenshot shot;
    shot.setPixels(2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    const std::string path = (dir_ / "a.png").string();
    std::string error;
    ASSERT_TRUE(shot.save(path, error)) << error;
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(readPng(path, w, h, rgb));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(rgb, shot.rgb());
}

TEST_F(ScreenshotTest, FailuresNameTheFileAndLeaveNoPartialImage) {
    Screenshot shot;
    std::string error;
    EXPECT_FALSE(shot.save((dir_ / "empty.png").string(), error)) << "nothing captured";
    EXPECT_NE(error.find("empty.png"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir_ / "empty.png"));

    // With a pixel set, the failures below can only come from the path.
    shot.setPixels(1, 1, {1, 2, 3});
    const std::string missing = (dir_ / "no-such-folder" / "a.png").string();
    EXPECT_FALSE(shot.save(missing, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;

    // Something that is not a regular file is never replaced or removed.
    fs::create_directory(dir_ / "taken.png");
    EXPECT_FALSE(shot.save((dir_ / "taken.png").string(), error));
    EXPECT_TRUE(fs::is_directory(dir_ / "taken.png"));
    EXPECT_FALSE(fs::exists(dir_ / "taken.png.tmp"));
}

}  // namespace
}  // namespace hl
