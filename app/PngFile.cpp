#include "PngFile.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace hl {

namespace {
struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWrite() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

void onPngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error) *error = message;
    png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {}

// Alone in its frame: libpng reports errors by longjmp back to here, and nothing in this frame
// needs destroying or keeps a value across the jump.
bool encode(png_structp png, png_infop info, std::FILE* file, png_bytepp rows, int width, int height) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}
}  // namespace

bool writePngFile(const std::string& path, int width, int height, const std::uint32_t* pixels, std::string& error) {
    if (width <= 0 || height <= 0 || !pixels) {
        error = "nothing to write";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] =
            reinterpret_cast<png_bytep>(const_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(y) * width));
    std::string pngError;
    bool ok = false;
    {
        PngWrite w;
        w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, onPngError, onPngWarning);
        if (w.png) w.info = png_create_info_struct(w.png);
        if (w.png && w.info)
            ok = encode(w.png, w.info, file, rows.data(), width, height);
        else
            pngError = "out of memory";
    }
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        pngError = std::strerror(errno);
    }
    if (!ok) {
        std::remove(path.c_str());
        error = "cannot write '" + path + "': " + (pngError.empty() ? std::string("libpng failed") : pngError);
    }
    return ok;
}

}  // namespace hl
