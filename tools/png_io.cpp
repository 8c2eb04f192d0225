// PNG reading and writing over libpng, with fixed settings so that the same
// image always gives the same bytes.
#include "tools/png_io.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    void operator()(FILE* f) const { if (f) std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// Writes rows with libpng; `colorType` is PNG_COLOR_TYPE_PALETTE, _RGB or _RGBA.
bool WriteRows(const std::string& path, int width, int height, int colorType,
               const std::vector<png_color>& palette, const std::vector<png_bytep>& rows,
               std::string* error) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) return Fail(error, path + ": cannot be created");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return Fail(error, path + ": out of memory");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Fail(error, path + ": write failed");
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, const IndexedImage& image, std::string* error) {
    if (image.palette.empty() || image.palette.size() % 3 != 0 || image.palette.size() > 768)
        return Fail(error, path + ": palette must hold 1..256 RGB entries");
    if (image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        return Fail(error, path + ": pixel count does not match the size");
    std::vector<png_color> palette(image.palette.size() / 3);
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = {image.palette[3 * i], image.palette[3 * i + 1], image.palette[3 * i + 2]};
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[static_cast<size_t>(y)] =
            const_cast<png_bytep>(image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width));
    return WriteRows(path, image.width, image.height, PNG_COLOR_TYPE_PALETTE, palette, rows, error);
}

bool WriteRgbPng(const std::string& path, int width, int height, const uint32_t* rgb, std::string* error) {
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i) {
        bytes[3 * i] = static_cast<uint8_t>(rgb[i] >> 16);
        bytes[3 * i + 1] = static_cast<uint8_t>(rgb[i] >> 8);
        bytes[3 * i + 2] = static_cast<uint8_t>(rgb[i]);
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    return WriteRows(path, width, height, PNG_COLOR_TYPE_RGB, {}, rows, error);
}

bool WriteRgbaPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                  std::string* error) {
    if (rgba.size() != 4 * static_cast<size_t>(width) * static_cast<size_t>(height))
        return Fail(error, path + ": pixel count does not match the size");
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] =
            const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
    return WriteRows(path, width, height, PNG_COLOR_TYPE_RGBA, {}, rows, error);
}

bool ReadIndexedPng(const std::string& path, IndexedImage* image, std::string* error) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return Fail(error, path + ": cannot be opened");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Made before setjmp, so that a longjmp out of libpng skips no destructor.
    std::vector<png_bytep> rows;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Fail(error, path + ": out of memory");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Fail(error, path + ": not a readable PNG file");
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    const int colorType = png_get_color_type(png, info);
    if (colorType != PNG_COLOR_TYPE_PALETTE) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Fail(error, path + ": not an indexed (palette) PNG");
    }
    png_set_packing(png);  // 1, 2 and 4-bit indices become one byte each
    png_read_update_info(png, info);
    image->width = static_cast<int>(png_get_image_width(png, info));
    image->height = static_cast<int>(png_get_image_height(png, info));
    png_colorp plte = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &plte, &count);
    image->palette.clear();
    for (int i = 0; i < count; ++i) {
        image->palette.push_back(plte[i].red);
        image->palette.push_back(plte[i].green);
        image->palette.push_back(plte[i].blue);
    }
    image->pixels.assign(static_cast<size_t>(image->width) * static_cast<size_t>(image->height), 0);
    rows.resize(static_cast<size_t>(image->height));
    for (int y = 0; y < image->height; ++y)
        rows[static_cast<size_t>(y)] = image->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image->width);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
