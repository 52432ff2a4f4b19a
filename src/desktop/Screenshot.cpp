#include "desktop/Screenshot.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <epoxy/gl.h>
#include <png.h>

namespace hl {

void Screenshot::capture(int width, int height) {
    if (width <= 0 || height <= 0) return;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // RGBA/UNSIGNED_BYTE is the one combination every GL and GLES context must accept.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    width_ = width;
    height_ = height;
    rgb_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = &rgba[static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) * 4];
        std::uint8_t* dst = &rgb_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3];
        for (int x = 0; x < width; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
}

void Screenshot::setPixels(int width, int height, std::vector<std::uint8_t> rgb) {
    width_ = width;
    height_ = height;
    rgb_ = std::move(rgb);
}

namespace {

// libpng reports errors by longjmp; these hold the message until the jump lands.
struct PngErrors {
    char message[200] = "";
};

void onPngError(png_structp png, png_const_charp text) {
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    std::snprintf(errors->message, sizeof errors->message, "%s", text);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

}  // namespace

const char* Screenshot::writePng(std::FILE* file) const {
    static thread_local PngErrors errors;
    errors.message[0] = '\0';
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        return "out of memory";
    }
    // Nothing with a destructor lives between here and the end: a longjmp skips them.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return errors.message[0] ? errors.message : "libpng failed";
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height_; ++y)
        png_write_row(png, &rgb_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // A full disk often shows only when the buffered tail is flushed.
    if (std::fflush(file) != 0 || std::ferror(file)) return std::strerror(errno);
    return nullptr;
}

bool Screenshot::save(const std::string& path, std::string& error) const {
    if (width_ <= 0 || height_ <= 0 ||
        rgb_.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3) {
        error = "screenshot " + path + ": no image was captured";
        return false;
    }
    // A regular file (or a new one) is written beside its place and renamed over it, so a
    // failed write leaves the old image, and only our own temporary file is ever removed.
    // Anything else (a pipe, a device) is written in place and never removed.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    const bool inPlace = std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
    const std::string target = inPlace ? path : path + ".tmp";
    std::FILE* file = std::fopen(target.c_str(), "wb");
    if (!file) {
        error = "screenshot " + path + ": cannot create the file: " + std::strerror(errno);
        return false;
    }
    const char* failure = writePng(file);
    const bool closed = std::fclose(file) == 0;
    if (!failure && !closed) failure = std::strerror(errno);
    if (!failure && !inPlace && std::rename(target.c_str(), path.c_str()) != 0) failure = std::strerror(errno);
    if (failure) {
        if (!inPlace) std::remove(target.c_str());
        error = std::string("screenshot ") + path + ": cannot write the file: " + failure;
        return false;
    }
    return true;
}

}  // namespace hl
