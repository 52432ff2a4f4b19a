/*
 * Turns pixels in memory into a PNG in a string. encodePng() checks the input, points one row
 * pointer at each line of pixels and calls encode(), with callbacks that append the bytes to the
 * string and keep the error text. A libpng error copies its message, then jumps back into
 * encode(), which returns false; PngWrite frees the libpng structs either way.
 */
#include "PngFile.h"

#include <png.h>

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
    // libpng requires that an error handler does not return.
    png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {}

void onPngWrite(png_structp png, png_bytep data, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}
// Has to exist although it does nothing: libpng's default flush would treat the io pointer, here a
// string, as a FILE*.
void onPngFlush(png_structp) {}

// Alone in its frame: libpng reports errors by longjmp back to here, and nothing in this frame
// needs destroying or keeps a value across the jump.
bool encode(png_structp png, png_infop info, std::string* out, png_bytepp rows, int width, int height) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_write_fn(png, out, onPngWrite, onPngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}
}  // namespace

bool encodePng(int width, int height, const std::uint32_t* pixels, std::string& out, std::string& error) {
    out.clear();
    if (width <= 0 || height <= 0 || !pixels) {
        error = "nothing to write";
        return false;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    // Casting y before the multiplication keeps the offset from overflowing int. The const_cast is
    // for libpng's row type; writing only reads the rows.
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] =
            reinterpret_cast<png_bytep>(const_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(y) * width));
    // Declared outside the block because the write struct holds a pointer to it until PngWrite
    // frees that struct.
    std::string pngError;
    bool ok = false;
    {
        PngWrite w;
        w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, onPngError, onPngWarning);
        if (w.png) w.info = png_create_info_struct(w.png);
        if (w.png && w.info)
            ok = encode(w.png, w.info, &out, rows.data(), width, height);
        else
            pngError = "out of memory";
    }
    if (!ok) {
        out.clear();
        error = pngError.empty() ? std::string("libpng failed") : pngError;
    }
    return ok;
}

}  // namespace hl
