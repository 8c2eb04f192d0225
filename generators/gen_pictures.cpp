// gen-pictures <dir>: draws every picture of the show and both palettes and
// writes them as the source assets (title.png, backdrop.png, sun_texture.png,
// mascot.png, font.png, animation_0..9.png, picture.gpl, sun.gpl). The same
// program always writes the same bytes.
#include <cstdio>
#include <string>

#include "generators/common/art_palettes.h"
#include "generators/common/art_pictures.h"
#include "tools/png_io.h"

namespace {

bool WritePicture(const std::string& path, int width, int height, std::vector<uint8_t> pixels,
                  std::vector<uint8_t> palette) {
    IndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    image.palette = std::move(palette);
    std::string error;
    if (!WriteIndexedPng(path, image, &error)) {
        std::fprintf(stderr, "gen-pictures: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen-pictures <output-dir>\n");
        return 2;
    }
    const std::string dir = argv[1];
    const Palette6 picturePalette = BuildPicturePalette();
    const Palette6 sunPalette = BuildSunPalette();
    std::string error;
    if (!WriteGimpPalette(dir + "/picture.gpl", "Quillmoor picture palette", picturePalette, &error) ||
        !WriteGimpPalette(dir + "/sun.gpl", "Quillmoor sun palette", sunPalette, &error)) {
        std::fprintf(stderr, "gen-pictures: %s\n", error.c_str());
        return 1;
    }
    // Every picture carries the picture palette so it shows in its true colours.
    const std::vector<uint8_t> colours = PaletteTo8Bit(picturePalette);
    bool ok = WritePicture(dir + "/title.png", 320, 200, DrawTitlePicture(), colours) &&
              WritePicture(dir + "/backdrop.png", 320, 200, DrawBackdrop(), colours) &&
              WritePicture(dir + "/sun_texture.png", 128, 128, DrawSunTexture(), colours) &&
              WritePicture(dir + "/mascot.png", 75, 146, DrawMascot(), colours) &&
              WritePicture(dir + "/font.png", 320, 9, DrawFontStrip(), colours);
    // The animation's levels are coloured by the finale's cycling ramps; a grey
    // ramp shows them plainly.
    for (int frame = 0; ok && frame < 10; ++frame) {
        ok = WritePicture(dir + "/animation_" + std::to_string(frame) + ".png", 128, 128, DrawAnimationFrame(frame),
                          GreyRamp8Bit(4));
    }
    return ok ? 0 : 1;
}
