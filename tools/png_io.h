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

// Writes an 8-bit indexed PNG (palette entries as given, at most 256).
bool WriteIndexedPng(const std::string& path, const IndexedImage& image, std::string* error);
// Reads an indexed PNG of bit depth 1, 2, 4 or 8 into one index per pixel.
// Fails (with a message) on any other colour type.
bool ReadIndexedPng(const std::string& path, IndexedImage* image, std::string* error);
// Writes an 8-bit RGB PNG from 0x00RRGGBB pixels.
bool WriteRgbPng(const std::string& path, int width, int height, const uint32_t* rgb, std::string* error);
// Writes an 8-bit RGBA PNG from width * height RGBA quadruples (straight alpha).
bool WriteRgbaPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                  std::string* error);
