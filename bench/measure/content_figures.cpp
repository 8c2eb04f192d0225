// content-figures: runs the show on the headless platform and prints what the
// content reviews measure, so two builds can be compared:
//   - the turning emblem's aspect at 4:3 (major : minor axis of its gold pixels,
//     second moments) over every refresh of EmblemSpinScene, and the emblem
//     piece's in the composed picture;
//   - the font's glyph pixels: their contrast against the background, the share
//     under 4.5 : 1, the letters' visible ink width and the gap between letters;
//   - the sun object's lit pixels over both runs: the share in entries 30..31
//     and in pale entries (saturation under 0.4), and the saturation of 29..31.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "platform/headless/headless.h"
#include "state/scene_marks.h"
#include "tools/mask_aspect.h"
#include "video/display.h"
#include "platform/common/light_measure.h"

namespace {

std::string Scene;
void NoteScene(const char* name) {
    if (std::string(name).rfind("Page ", 0) != 0) Scene = name;
}


double Saturation(const uint8_t* palette, int index) {
    const uint8_t* c = palette + 3 * index;
    const int high = std::max({c[0], c[1], c[2]}), low = std::min({c[0], c[1], c[2]});
    return high == 0 ? 0 : static_cast<double>(high - low) / high;
}

bool Gold(uint8_t v) { return v >= 64 && v <= 74; }

}  // namespace

int main() {
    std::vector<double> turning;
    double composed = 0;
    double lit = 0, top = 0, pale = 0;
    HeadlessReset();
    SceneObserver = NoteScene;
    HeadlessSetRefreshObserver([&](uint64_t, const Refresh& r) {
        if (Scene == "EmblemSpinScene") {
            const double aspect = MaskAspect(r.screen + 320 * 36 + 96, 128, 128, 320, 1.2, Gold);
            if (aspect > 0) turning.push_back(aspect);  // the scene's first refresh shows no emblem yet
        } else if (Scene == "TitleWordsScene" && composed == 0) {
            composed = MaskAspect(r.screen, 86, 77, 320, 1.2, Gold);
        } else if (Scene == "SunObjectScene") {
            for (int i = 0; i < 64000; ++i) {
                const uint8_t v = r.screen[i];
                if (v == 0) continue;
                lit += 1;
                top += v == 30 || v == 31;
                pale += Saturation(r.dac, v) < 0.4;
            }
        }
    });
    const HeadlessRunResult result = HeadlessRunShow();
    SceneObserver = nullptr;
    HeadlessReset();
    if (result.exitStatus != 0 || turning.empty() || lit == 0) {
        std::fprintf(stderr, "content-figures: the show did not run through\n");
        return 1;
    }
    std::sort(turning.begin(), turning.end());
    const double over = static_cast<double>(std::count_if(turning.begin(), turning.end(), [](double a) {
        return a > 1.30;
    }));
    std::printf("emblem turning (%zu refreshes): aspect min %.3f  median %.3f  max %.3f  over 1.30 in %.0f %%\n",
                turning.size(), turning.front(), turning[turning.size() / 2], turning.back(),
                100 * over / static_cast<double>(turning.size()));
    std::printf("emblem composed: aspect %.3f\n", composed);

    const double background = PaletteEntryLuminance(PicturePaletteInitial, 0);
    size_t ink = 0, faint = 0, byIndex[256] = {};
    double least = 1e9;
    for (const uint8_t v : FontBlock) {
        if (v == 0) continue;
        ++ink, ++byIndex[v];
        const double contrast = (PaletteEntryLuminance(PicturePaletteInitial, v) + 0.05) / (background + 0.05);
        least = std::min(least, contrast);
        faint += contrast < 4.5;
    }
    std::printf("font: %zu glyph pixels, %.0f %% under 4.5 : 1, least contrast %.2f\n", ink,
                100.0 * static_cast<double>(faint) / static_cast<double>(ink), least);
    for (int v = 76; v <= 81; ++v) {
        if (byIndex[v] == 0) continue;
        std::printf("  index %d: %4.1f %% of glyph pixels, contrast %.2f\n", v,
                    100.0 * static_cast<double>(byIndex[v]) / static_cast<double>(ink),
                    (PaletteEntryLuminance(PicturePaletteInitial, v) + 0.05) / (background + 0.05));
    }
    double widthSum = 0;
    for (int g = 0; g < 26; ++g) {
        int first = 10, last = -1;
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 10; ++c)
                if (FontBlock[320 * r + 10 * g + c] != 0 &&
                    PaletteEntryLuminance(PicturePaletteInitial, FontBlock[320 * r + 10 * g + c]) + 0.05 >= 2 * (background + 0.05))
                    first = std::min(first, c), last = std::max(last, c);
        widthSum += last - first + 1;
    }
    std::printf("font letters a..z (pixels at 2 : 1 or more): mean ink width %.2f columns, mean gap %.2f columns\n",
                widthSum / 26,
                10 - widthSum / 26);

    std::printf("sun object lit pixels: %.1f %% in 30..31, %.1f %% in pale entries (saturation under 0.4)\n",
                100 * top / lit, 100 * pale / lit);
    std::printf("sun palette saturation: 29 %.2f  30 %.2f  31 %.2f\n", Saturation(SunPalette, 29),
                Saturation(SunPalette, 30), Saturation(SunPalette, 31));
    return 0;
}
