// Reading and writing PNG files for the asset tools, the headless renderer and tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;    // width * height palette indices, row-major
    std::vector<uint8_t> palette;   // 8-bit RGB triples, up to 256 entries
};

struct PngSize {
    int width = 0;
    int height = 0;
};

// Smallest: zlib level 9, for the committed files, which the generators must
// make byte for byte. Fastest: zlib level 1 without filtering, for the pictures
// the headless renderer dumps.
enum class PngCompression { Smallest, Fastest };

// Writes an 8-bit indexed PNG (palette entries as given, at most 256), smallest.
bool WriteIndexedPng(const std::string& path, const IndexedImage& image, std::string* error);
// Writes an 8-bit RGB PNG from 0x00RRGGBB pixels.
bool WriteRgbPng(const std::string& path, int width, int height, const uint32_t* rgb,
                 PngCompression compression, std::string* error);
// Writes an 8-bit RGBA PNG from width * height RGBA quadruples (straight alpha), smallest.
bool WriteRgbaPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                  std::string* error);

// Reads an indexed PNG of bit depth 1, 2, 4 or 8 into one index per pixel.
// Fails, with a message that names the file and the fault, on any other colour
// type, on every libpng error and warning (a checksum, missing or extra image
// data, a bad chunk), on bytes after the end of the picture, and, before any
// pixel is decoded, when the header's size is not `required` (when given) or
// exceeds kLargestPng.
bool ReadIndexedPng(const std::string& path, IndexedImage* image, std::string* error,
                    const PngSize* required = nullptr);

// The largest picture ReadIndexedPng decodes when no size is required.
inline constexpr PngSize kLargestPng = {8192, 8192};
