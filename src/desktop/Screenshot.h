#pragma once
// Saves what the window shows as a PNG image (libpng).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace hl {

class Screenshot {
public:
    // Reads the bound framebuffer's colour (`width` × `height` pixels, bottom row first as GL
    // gives it) into this object, top row first. Needs a current GL context.
    void capture(int width, int height);
    // Writes the captured image as an 8-bit RGB PNG. Returns false and sets `error` (one line
    // naming the file) when nothing was captured or the file cannot be written. A regular file
    // is replaced only once the whole image is written (through "<path>.tmp"); a device or
    // pipe is written in place and never removed.
    bool save(const std::string& path, std::string& error) const;

    // The image as rows of r, g, b bytes, top row first, for tests.
    void setPixels(int width, int height, std::vector<std::uint8_t> rgb);
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& rgb() const { return rgb_; }

private:
    const char* writePng(std::FILE* file) const;  // nullptr on success, else why

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> rgb_;
};

}  // namespace hl
