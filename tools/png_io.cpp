// PNG reading and writing over libpng, with fixed settings so that the same
// image always gives the same bytes.
#include "tools/png_io.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

// The first error or warning libpng reported for one file. A fixed buffer: the
// handlers run inside libpng, where nothing may throw.
struct PngFault {
    char text[200] = "";
    bool seen() const { return text[0] != '\0'; }
};

void KeepFirst(png_structp png, png_const_charp message) {
    PngFault* fault = static_cast<PngFault*>(png_get_error_ptr(png));
    if (!fault->seen()) std::snprintf(fault->text, sizeof fault->text, "%s", message ? message : "libpng error");
}

// An error ends the read or write at once; a warning is kept and fails it at the end.
void OnPngError(png_structp png, png_const_charp message) {
    KeepFirst(png, message);
    png_longjmp(png, 1);
}
void OnPngWarning(png_structp png, png_const_charp message) { KeepFirst(png, message); }

// Writes through stdio and names the system's cause of a failed write (a full
// disk: "No space left on device"), where libpng's own writer says "Write Error".
void WriteToFile(png_structp png, png_bytep data, size_t length) {
    FILE* file = static_cast<FILE*>(png_get_io_ptr(png));
    errno = 0;
    if (std::fwrite(data, 1, length, file) != length) png_error(png, errno != 0 ? std::strerror(errno) : "Write Error");
}
void FlushFile(png_structp png) {
    FILE* file = static_cast<FILE*>(png_get_io_ptr(png));
    errno = 0;
    if (std::fflush(file) != 0) png_error(png, errno != 0 ? std::strerror(errno) : "Write Error");
}

// Frees a read or write struct however the function that made it returns.
struct ReadStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStruct() { png_destroy_read_struct(&png, &info, nullptr); }
};
struct WriteStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteStruct() { png_destroy_write_struct(&png, &info); }
};

// Writes rows with libpng; `colorType` is PNG_COLOR_TYPE_PALETTE, _RGB or _RGBA. A file
// that cannot be written in full is removed.
bool WriteRows(const std::string& path, int width, int height, int colorType,
               const std::vector<png_color>& palette, const std::vector<png_bytep>& rows,
               PngCompression compression, std::string* error) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) return Fail(error, path + ": cannot be created");
    PngFault fault;
    WriteStruct s;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &fault, OnPngError, OnPngWarning);
    s.info = s.png ? png_create_info_struct(s.png) : nullptr;
    if (!s.info) return Fail(error, path + ": out of memory");
    if (setjmp(png_jmpbuf(s.png))) {
        file.reset();
        std::remove(path.c_str());
        return Fail(error, path + ": cannot be written (" + fault.text + ")");
    }
    png_set_write_fn(s.png, file.get(), WriteToFile, FlushFile);
    png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(s.png, s.info, palette.data(), static_cast<int>(palette.size()));
    if (compression == PngCompression::Fastest) {
        png_set_compression_level(s.png, 1);
        png_set_filter(s.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    } else {
        png_set_compression_level(s.png, 9);
    }
    png_write_info(s.png, s.info);
    png_write_image(s.png, const_cast<png_bytepp>(rows.data()));
    png_write_end(s.png, nullptr);
    // Buffered bytes that do not reach the disk (a full device) fail here.
    errno = 0;
    if (std::fclose(file.release()) != 0) {
        const int cause = errno;
        std::remove(path.c_str());
        return Fail(error, path + ": cannot be written" + (cause != 0 ? std::string(" (") + std::strerror(cause) + ")" : ""));
    }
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
    return WriteRows(path, image.width, image.height, PNG_COLOR_TYPE_PALETTE, palette, rows,
                     PngCompression::Smallest, error);
}

bool WriteRgbPng(const std::string& path, int width, int height, const uint32_t* rgb,
                 PngCompression compression, std::string* error) {
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i) {
        bytes[3 * i] = static_cast<uint8_t>(rgb[i] >> 16);
        bytes[3 * i + 1] = static_cast<uint8_t>(rgb[i] >> 8);
        bytes[3 * i + 2] = static_cast<uint8_t>(rgb[i]);
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    return WriteRows(path, width, height, PNG_COLOR_TYPE_RGB, {}, rows, compression, error);
}

bool WriteRgbaPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                  std::string* error) {
    if (rgba.size() != 4 * static_cast<size_t>(width) * static_cast<size_t>(height))
        return Fail(error, path + ": pixel count does not match the size");
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] =
            const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
    return WriteRows(path, width, height, PNG_COLOR_TYPE_RGBA, {}, rows, PngCompression::Smallest, error);
}

bool ReadIndexedPng(const std::string& path, IndexedImage* image, std::string* error, const PngSize* required) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return Fail(error, path + ": cannot be opened");
    PngFault fault;
    ReadStruct s;
    // Made before setjmp, so that a longjmp out of libpng skips no destructor; no
    // object with a destructor lives across a libpng call made after setjmp.
    std::vector<png_bytep> rows;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &fault, OnPngError, OnPngWarning);
    s.info = s.png ? png_create_info_struct(s.png) : nullptr;
    if (!s.info) return Fail(error, path + ": out of memory");
    if (setjmp(png_jmpbuf(s.png))) return Fail(error, path + ": " + fault.text);
    // Every checksum fault, in critical and ancillary chunks alike, and every
    // fault libpng would otherwise only warn about is an error.
    png_set_crc_action(s.png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_benign_errors(s.png, 0);
    // The size is checked below, on the header, before libpng allocates any row.
    png_set_user_limits(s.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_init_io(s.png, file.get());
    png_read_info(s.png, s.info);
    const png_uint_32 width = png_get_image_width(s.png, s.info);
    const png_uint_32 height = png_get_image_height(s.png, s.info);
    if (png_get_color_type(s.png, s.info) != PNG_COLOR_TYPE_PALETTE)
        return Fail(error, path + ": not an indexed (palette) PNG");
    auto sizeText = [](png_uint_32 w, png_uint_32 h) { return std::to_string(w) + "x" + std::to_string(h); };
    if (required && (width != static_cast<png_uint_32>(required->width) ||
                     height != static_cast<png_uint_32>(required->height)))
        return Fail(error, path + ": is " + sizeText(width, height) + ", must be " +
                               sizeText(static_cast<png_uint_32>(required->width),
                                        static_cast<png_uint_32>(required->height)));
    if (width > static_cast<png_uint_32>(kLargestPng.width) || height > static_cast<png_uint_32>(kLargestPng.height))
        return Fail(error, path + ": is " + sizeText(width, height) + ", larger than " +
                               sizeText(kLargestPng.width, kLargestPng.height));
    png_set_packing(s.png);  // 1, 2 and 4-bit indices become one byte each
    png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    png_colorp plte = nullptr;
    int count = 0;
    png_get_PLTE(s.png, s.info, &plte, &count);
    image->palette.clear();
    for (int i = 0; i < count; ++i) {
        image->palette.push_back(plte[i].red);
        image->palette.push_back(plte[i].green);
        image->palette.push_back(plte[i].blue);
    }
    image->pixels.assign(static_cast<size_t>(width) * height, 0);
    rows.resize(height);
    for (size_t y = 0; y < height; ++y) rows[y] = image->pixels.data() + y * width;
    png_read_image(s.png, rows.data());
    png_read_end(s.png, nullptr);
    if (fault.seen()) return Fail(error, path + ": " + fault.text);
    if (std::fgetc(file.get()) != EOF) return Fail(error, path + ": has bytes after the end of the picture");
    if (std::ferror(file.get())) return Fail(error, path + ": cannot be read");
    return true;
}
