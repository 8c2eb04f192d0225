// icon-convert <emblem.png> <palette.gpl> <output-dir> <size>...: draws the
// application icon from the show's sun emblem at each size, as
// <output-dir>/emblem-<size>.png (RGBA, index 0 transparent). The colours come
// from the GIMP palette the show uses, not from the picture file's own palette,
// so the icon shows the emblem in the show's colours.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/icon_render.h"
#include "tools/png_io.h"

namespace {

// The R G B entries of a GIMP palette, in order, as 8-bit triples.
bool ReadGimpColours(const std::string& path, std::vector<uint8_t>* colours, std::string* error) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line) || line.rfind("GIMP Palette", 0) != 0) {
        *error = path + ": not a readable GIMP palette";
        return false;
    }
    colours->clear();
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("Name:", 0) == 0 || line.rfind("Columns:", 0) == 0)
            continue;
        std::istringstream fields(line);
        int r, g, b;
        if (!(fields >> r >> g >> b) || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) {
            *error = path + ": \"" + line + "\" is not an R G B entry";
            return false;
        }
        colours->insert(colours->end(), {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
    }
    return true;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "icon-convert: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: icon-convert <emblem.png> <palette.gpl> <output-dir> <size>...\n");
        return 2;
    }
    IndexedImage emblem;
    std::string error;
    if (!ReadIndexedPng(argv[1], &emblem, &error) || !ReadGimpColours(argv[2], &emblem.palette, &error))
        return Fail(error);
    for (int i = 4; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (*end != '\0' || size < 1 || size > 1024) return Fail(std::string("bad icon size ") + argv[i]);
        RgbaImage icon;
        const std::string path = std::string(argv[3]) + "/emblem-" + argv[i] + ".png";
        // The emblem is drawn for the show's display, whose pixels are 1.2 times as tall as wide.
        if (!RenderEmblemIcon(emblem, static_cast<int>(size), &icon, &error, 1.2))
            return Fail(std::string(argv[1]) + ": " + error);
        if (!WriteRgbaPng(path, icon.width, icon.height, icon.pixels, &error)) return Fail(error);
    }
    return 0;
}
