// asset-convert <assets-dir> <output.cpp>: checks the show's source pictures,
// palettes and module and writes them as the constant blocks of assets/assets.h.
// Any fault (missing file, wrong size, a damaged or unreadable PNG, a colour
// outside a block's set, a broken fixed palette entry) stops the build with one
// line naming the file and the fault and status 1; no input makes it abort.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "tools/asset_rules.h"
#include "tools/png_io.h"

namespace {

// ---- faults ----------------------------------------------------------------

struct ConvertError {
    std::string message;
};

[[noreturn]] void Fail(const std::string& path, const std::string& fault) {
    throw ConvertError{path + ": " + fault};
}

// ---- colour sets ---------------------------------------------------------

using IndexSet = std::function<bool(uint8_t)>;

bool InRange(uint8_t v, int first, int last) { return v >= first && v <= last; }

bool TitleIndex(uint8_t v) {
    return v == 0 || InRange(v, 1, 14) || InRange(v, 16, 30) || InRange(v, 33, 47) ||
           InRange(v, 51, 62) || InRange(v, 85, 95);
}
bool SunTextureIndex(uint8_t v) { return v == 0 || InRange(v, 64, 74); }
bool MascotIndex(uint8_t v) { return v == 0 || InRange(v, 96, 145); }
bool FontIndex(uint8_t v) { return v == 0 || InRange(v, 76, 81); }
bool BackdropIndex(uint8_t v) { return v == 0 || v == 147; }
bool AnimationIndex(uint8_t v) { return v <= 3; }

// ---- pictures --------------------------------------------------------------

// Reads an indexed PNG of the given size whose every pixel is in `allowed`.
std::vector<uint8_t> ReadPicture(const std::string& path, int width, int height,
                                 const IndexSet& allowed, const std::string& allowedText) {
    IndexedImage image;
    std::string error;
    const PngSize size = {width, height};
    if (!ReadIndexedPng(path, &image, &error, &size)) throw ConvertError{error};
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        if (!allowed(image.pixels[i])) {
            const size_t x = i % static_cast<size_t>(width);
            const size_t y = i / static_cast<size_t>(width);
            Fail(path, "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") has colour " +
                           std::to_string(image.pixels[i]) + ", allowed are " + allowedText);
        }
    }
    return image.pixels;
}

std::vector<uint8_t> ConvertTitle(const std::string& dir) {
    return ReadPicture(dir + "/title.png", 320, 200, TitleIndex,
                       "0, 1..14, 16..30, 33..47, 51..62, 85..95");
}

std::vector<uint8_t> ConvertSunTexture(const std::string& dir) {
    return ReadPicture(dir + "/sun_texture.png", 128, 128, SunTextureIndex, "0 and 64..74");
}

std::vector<uint8_t> ConvertMascot(const std::string& dir) {
    const std::string path = dir + "/mascot.png";
    std::vector<uint8_t> pixels = ReadPicture(path, 75, 146, MascotIndex, "0 and 96..145");
    for (size_t x = 0; x < 75; ++x)
        if (pixels[75 * 145 + x] != 0) Fail(path, "the last row must be all colour 0");
    return pixels;
}

std::vector<uint8_t> ConvertFont(const std::string& dir) {
    const std::string path = dir + "/font.png";
    std::vector<uint8_t> pixels = ReadPicture(path, 320, 9, FontIndex, "0 and 76..81");
    for (size_t cell = 0; cell < 32; ++cell) {
        for (size_t row = 0; row < 9; ++row) {
            for (size_t column = 0; column < 10; ++column) {
                const uint8_t v = pixels[320 * row + 10 * cell + column];
                if (v == 0) continue;
                if (column == 9) Fail(path, "column 9 of glyph cell " + std::to_string(cell) + " must be colour 0");
                if (cell >= 29) Fail(path, "glyph cell " + std::to_string(cell) + " must be empty");
            }
        }
    }
    return pixels;
}

// Packs 8 pixels per byte: the first pixel in bit 0, the next seven in bits
// 7, 6, 5, 4, 3, 2, 1; colour 0 sets the bit, colour 147 clears it.
std::vector<uint8_t> ConvertBackdrop(const std::string& dir) {
    const std::vector<uint8_t> pixels =
        ReadPicture(dir + "/backdrop.png", 320, 200, BackdropIndex, "0 and 147");
    static const int kBitOfPixel[8] = {0, 7, 6, 5, 4, 3, 2, 1};
    std::vector<uint8_t> packed(8000, 0);
    for (size_t j = 0; j < packed.size(); ++j)
        for (size_t k = 0; k < 8; ++k)
            if (pixels[8 * j + k] == 0) packed[j] = static_cast<uint8_t>(packed[j] | (1u << kBitOfPixel[k]));
    return packed;
}

// Ten frames of 128 rows x 32 bytes; four pixels per byte, leftmost in bits 0-1.
std::vector<uint8_t> ConvertAnimation(const std::string& dir) {
    std::vector<uint8_t> block;
    block.reserve(40960);
    for (int frame = 0; frame < 10; ++frame) {
        const std::vector<uint8_t> pixels =
            ReadPicture(dir + "/animation_" + std::to_string(frame) + ".png", 128, 128, AnimationIndex, "0..3");
        for (size_t i = 0; i < pixels.size(); i += 4) {
            block.push_back(static_cast<uint8_t>(pixels[i] | (pixels[i + 1] << 2) | (pixels[i + 2] << 4) |
                                                 (pixels[i + 3] << 6)));
        }
    }
    return block;
}

// ---- file sizes --------------------------------------------------------------

// The size of a regular file, checked before anything is read from it.
uintmax_t SizeOf(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) Fail(path, "is missing");
    if (!std::filesystem::is_regular_file(status)) Fail(path, "is not a regular file");
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error) Fail(path, "cannot be read (" + error.message() + ")");
    return size;
}

// ---- palettes --------------------------------------------------------------

// The 6-bit DAC component whose 8-bit form is v, or -1.
int SixBitOf(int v) {
    for (int c = 0; c < 64; ++c)
        if (DacTo8Bit(static_cast<uint8_t>(c)) == v) return c;
    return -1;
}

// Far more than 256 entry lines with their names and comments ever take.
constexpr uintmax_t kLargestPalette = 1 << 20;

// Reads a GIMP palette of exactly 256 entries into 768 6-bit components.
std::vector<uint8_t> ReadGimpPalette(const std::string& path) {
    const uintmax_t size = SizeOf(path);
    if (size > kLargestPalette)
        Fail(path, "is " + std::to_string(size) + " bytes, larger than any palette (" +
                       std::to_string(kLargestPalette) + ")");
    std::ifstream in(path);
    if (!in) Fail(path, "cannot be opened");
    std::string line;
    if (!std::getline(in, line) || line.rfind("GIMP Palette", 0) != 0) Fail(path, "is not a GIMP palette");
    std::vector<uint8_t> palette;
    int lineNumber = 1;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#' || line.rfind("Name:", 0) == 0 || line.rfind("Columns:", 0) == 0)
            continue;
        std::istringstream fields(line);
        int rgb[3];
        if (!(fields >> rgb[0] >> rgb[1] >> rgb[2])) {
            Fail(path, "line " + std::to_string(lineNumber) + " is not an R G B entry");
        }
        for (int v : rgb) {
            const int c = (v >= 0 && v <= 255) ? SixBitOf(v) : -1;
            if (c < 0) {
                Fail(path, "line " + std::to_string(lineNumber) + ": value " + std::to_string(v) +
                               " is not the 8-bit form of a 6-bit DAC value");
            }
            palette.push_back(static_cast<uint8_t>(c));
        }
    }
    if (palette.size() != 768) {
        Fail(path, "has " + std::to_string(palette.size() / 3) + " entries, must have 256");
    }
    return palette;
}

void CheckFixedEntries(const std::string& path, const std::vector<uint8_t>& palette,
                       std::span<const FixedEntry> fixed) {
    for (const FixedEntry& entry : fixed) {
        for (int i = entry.first; i <= entry.last; ++i) {
            const uint8_t* c = &palette[3 * static_cast<size_t>(i)];
            if (c[0] != entry.r || c[1] != entry.g || c[2] != entry.b) {
                Fail(path, "entry " + std::to_string(i) + " is (" + std::to_string(c[0]) + ", " +
                               std::to_string(c[1]) + ", " + std::to_string(c[2]) + "), must be (" +
                               std::to_string(entry.r) + ", " + std::to_string(entry.g) + ", " +
                               std::to_string(entry.b) + ")");
            }
        }
    }
}

std::vector<uint8_t> ConvertPicturePalette(const std::string& dir) {
    const std::string path = dir + "/picture.gpl";
    std::vector<uint8_t> palette = ReadGimpPalette(path);
    CheckFixedEntries(path, palette, kPicturePaletteFixed);
    return palette;
}

std::vector<uint8_t> ConvertSunPalette(const std::string& dir) {
    const std::string path = dir + "/sun.gpl";
    std::vector<uint8_t> palette = ReadGimpPalette(path);
    CheckFixedEntries(path, palette, kSunPaletteFixed);
    return palette;
}

// ---- module ----------------------------------------------------------------

std::vector<uint8_t> ConvertModule(const std::string& dir) {
    const std::string path = dir + "/quillmoor.s3m";
    const uintmax_t size = SizeOf(path);
    if (size != 54575) Fail(path, "is " + std::to_string(size) + " bytes, must be exactly 54575");
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(path, "cannot be read");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != 54575) Fail(path, "changed while it was read");
    return bytes;
}

// ---- output ----------------------------------------------------------------

void WriteBlock(std::ostream& out, const char* name, const std::vector<uint8_t>& bytes) {
    out << "extern const uint8_t " << name << "[" << bytes.size() << "] = {\n";
    for (size_t i = 0; i < bytes.size(); ++i) {
        out << static_cast<int>(bytes[i]) << ',';
        out << ((i % 24 == 23 || i + 1 == bytes.size()) ? '\n' : ' ');
    }
    out << "};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: asset-convert <assets-dir> <output.cpp>\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string outputPath = argv[2];
    std::ostringstream out;
    try {
        out << "// Generated by asset-convert from the files in assets/; do not edit.\n"
            << "#include \"assets/assets.h\"\n\n";
        WriteBlock(out, "TitlePicture", ConvertTitle(dir));
        WriteBlock(out, "BackdropBitmap", ConvertBackdrop(dir));
        WriteBlock(out, "SunTexture", ConvertSunTexture(dir));
        WriteBlock(out, "MascotPicture", ConvertMascot(dir));
        WriteBlock(out, "FontBlock", ConvertFont(dir));
        WriteBlock(out, "AnimationBlock", ConvertAnimation(dir));
        WriteBlock(out, "SunPalette", ConvertSunPalette(dir));
        WriteBlock(out, "PicturePaletteInitial", ConvertPicturePalette(dir));
        WriteBlock(out, "ModuleBlock", ConvertModule(dir));
    } catch (const ConvertError& error) {
        std::fprintf(stderr, "asset-convert: %s\n", error.message.c_str());
        std::remove(outputPath.c_str());  // no stale blocks left for a later build to link
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "asset-convert: %s: %s\n", dir.c_str(), error.what());
        std::remove(outputPath.c_str());
        return 1;
    }
    // Written only once every block has converted; a partial file is not left behind.
    std::ofstream file(outputPath, std::ios::binary | std::ios::trunc);
    file << out.str();
    file.close();
    if (!file) {
        std::fprintf(stderr, "asset-convert: %s: cannot be written\n", outputPath.c_str());
        std::remove(outputPath.c_str());
        return 1;
    }
    return 0;
}
