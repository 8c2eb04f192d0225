// quillmoor-readme-pictures DIR: the pictures of the README, made from the show
// itself on the headless platform with the capture's size rule.
//
//   DIR/contact-sheet.png  one frame from the middle of each scene, at 4:3, in
//                          the order of the show; the turning emblem's frame is
//                          the roundest within half a turn of its middle
//   DIR/preview.webp       an animated preview: a few seconds of the turning sun
//                          emblem and of the sun object, at half the refresh rate,
//                          at the best WebP quality that stays under 2 MB
//
// Run it again after the show's content changes: the same show gives the same files.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "programs/capture/capture_timing.h"
#include "programs/capture/picture_scaler.h"
#include "programs/capture/scratch_directory.h"
#include "programs/capture/video_file.h"
#include "tools/mask_aspect.h"
#include "tools/png_io.h"
#include "video/display.h"

namespace {

constexpr int TileWidth = 400, TileHeight = 300;  // 4:3
constexpr int SheetColumns = 4, Gap = 8;
constexpr uint32_t SheetBackground = 0x202020;
constexpr int PreviewWidth = 480, PreviewHeight = 360;
constexpr uint64_t PreviewStep = 2;          // every second refresh: 35.04 frames a second
constexpr uint64_t PreviewSkip = 70;         // start one second into each scene
constexpr uint64_t PreviewLength = 3 * 70;   // and show three seconds of it
constexpr uintmax_t PreviewLimit = 2000000;  // bytes: a README picture that loads at once
constexpr int PreviewQualities[] = {70, 60, 50, 40, 30};

struct SceneStart {
    std::string name;
    uint64_t refresh;
};
std::vector<SceneStart> Scenes;

// The emblem's square on screen (rows 36..163, columns 96..223) and its gold.
constexpr int EmblemTop = 36, EmblemLeft = 96, EmblemSize = 128;
constexpr uint64_t HalfTurn = 26;  // refreshes: the emblem turns once in 51.2

double EmblemAspect(const Refresh& refresh) {
    return MaskAspect(refresh.screen + 320 * EmblemTop + EmblemLeft, EmblemSize, EmblemSize, 320, 1.2,
                      [](uint8_t v) { return v >= 64 && v <= 74; });
}

uint64_t FirstOf(const std::string& name) {
    for (const SceneStart& s : Scenes)
        if (s.name == name) return s.refresh;
    throw CaptureError("the show has no scene " + name);
}

// Copies a tile into the sheet at column/row.
void PlaceTile(const PlanarPicture& tile, int column, int row, int sheetWidth, std::vector<uint32_t>& sheet) {
    const int x0 = Gap + column * (TileWidth + Gap), y0 = Gap + row * (TileHeight + Gap);
    for (int y = 0; y < TileHeight; ++y)
        for (int x = 0; x < TileWidth; ++x)
            sheet[static_cast<size_t>(y0 + y) * static_cast<size_t>(sheetWidth) + static_cast<size_t>(x0 + x)] =
                (uint32_t{tile.Row(0, y)[x]} << 16) | (uint32_t{tile.Row(1, y)[x]} << 8) | tile.Row(2, y)[x];
}

EncodingProfile PreviewProfile(int quality) {
    EncodingProfile profile;
    profile.muxer = "webp";
    profile.muxerOptions = {{"loop", "0"}};
    profile.videoEncoder = "libwebp_anim";
    profile.pixelFormat = AV_PIX_FMT_BGRA;
    profile.videoOptions = {{"lossless", "0"}, {"quality", std::to_string(quality)}, {"preset", "drawing"}};
    return profile;
}

// Encodes the preview at the first quality that keeps it under the limit; returns that quality.
int WritePreview(const std::string& path, const std::vector<PlanarPicture>& frames) {
    for (const int quality : PreviewQualities) {
        VideoFile animation(path, PreviewProfile(quality), PreviewWidth, PreviewHeight,
                            FrameRate{DotClockHz, PreviewStep * TicksPerRefresh});
        for (const PlanarPicture& frame : frames) animation.WritePicture(frame);
        animation.Finish();
        if (std::filesystem::file_size(path) < PreviewLimit) return quality;
    }
    throw CaptureError(path + " stays over 2 MB even at WebP quality 30: shorten or shrink the preview");
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "quillmoor-readme-pictures: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: quillmoor-readme-pictures DIR\n");
        return 2;
    }
    const std::string dir = std::filesystem::absolute(argv[1]).string();
    const std::string sheetPath = dir + "/contact-sheet.png", previewPath = dir + "/preview.webp";
    std::string error;
    int quality = 0;
    uint64_t emblemTile = 0;
    ScratchDirectory scratch;
    if (!scratch.Enter(&error)) return Fail(error);
    try {
        // First run: where the scenes start and where the show ends.
        HeadlessReset();
        std::vector<double> emblemAspects;  // by refresh: the gold in the emblem's square, at 4:3
        HeadlessSetRefreshObserver(
            [&](uint64_t, const Refresh& refresh) { emblemAspects.push_back(EmblemAspect(refresh)); });
        const HeadlessRunResult rehearsal = HeadlessRunShow();
        if (rehearsal.exitStatus != 0) return Fail("the show ended with an error");
        for (const HeadlessSceneStart& scene : rehearsal.scenes)
            if (scene.name.rfind("Page ", 0) != 0)  // the text pages belong to their scenes
                Scenes.push_back({scene.name, scene.refresh});

        std::map<uint64_t, size_t> tileOf;  // refresh -> tile index
        for (size_t i = 0; i < Scenes.size(); ++i) {
            const uint64_t end = i + 1 < Scenes.size() ? Scenes[i + 1].refresh : rehearsal.refreshes;
            uint64_t middle = (Scenes[i].refresh + end) / 2;
            if (Scenes[i].name == "EmblemSpinScene") {
                // The turning emblem is an oval at most turns: show it where it is roundest.
                double best = 1e9;
                for (uint64_t r = middle - HalfTurn; r <= middle + HalfTurn && r < emblemAspects.size(); ++r)
                    if (emblemAspects[r] > 0 && emblemAspects[r] < best) best = emblemAspects[r], middle = r;
                emblemTile = middle;
            }
            tileOf[middle] = i;
        }
        std::vector<uint64_t> preview;
        for (const char* scene : {"EmblemSpinScene", "SunObjectScene"})
            for (uint64_t r = 0; r < PreviewLength; r += PreviewStep) preview.push_back(FirstOf(scene) + PreviewSkip + r);

        const int rows = static_cast<int>((Scenes.size() + SheetColumns - 1) / SheetColumns);
        const int sheetWidth = Gap + SheetColumns * (TileWidth + Gap), sheetHeight = Gap + rows * (TileHeight + Gap);
        std::vector<uint32_t> sheet(static_cast<size_t>(sheetWidth) * static_cast<size_t>(sheetHeight),
                                    SheetBackground);
        PictureScaler tiles(PlanScale(TileWidth, TileHeight), PictureFormat::RgbPlanes);
        PictureScaler frames(PlanScale(PreviewWidth, PreviewHeight), PictureFormat::Bgra);  // the preview encoder's layout
        PlanarPicture tile = tiles.BlankPicture();
        std::vector<PlanarPicture> previewFrames;
        std::vector<uint32_t> rgb(RefreshPixels);
        size_t nextPreview = 0;

        // Second run: the chosen refreshes.
        HeadlessReset();
        HeadlessSetRefreshObserver([&](uint64_t number, const Refresh& refresh) {
            const auto t = tileOf.find(number);
            const bool previewed = nextPreview < preview.size() && preview[nextPreview] == number;
            if (t == tileOf.end() && !previewed) return;
            RefreshToRgb(refresh, rgb.data());
            if (t != tileOf.end()) {
                tiles.Scale(rgb.data(), tile);
                PlaceTile(tile, static_cast<int>(t->second % SheetColumns), static_cast<int>(t->second / SheetColumns),
                          sheetWidth, sheet);
            }
            if (previewed) {
                previewFrames.push_back(frames.BlankPicture());
                frames.Scale(rgb.data(), previewFrames.back());
                ++nextPreview;
            }
        });
        HeadlessRunShow();
        HeadlessReset();
        if (nextPreview != preview.size()) return Fail("the show ended before the preview was complete");
        quality = WritePreview(previewPath, previewFrames);
        if (!WriteRgbPng(sheetPath, sheetWidth, sheetHeight, sheet.data(), PngCompression::Smallest, &error))
            return Fail(error);
    } catch (const CaptureError& failure) {
        return Fail(failure.what());
    }
    std::fprintf(stderr,
                 "quillmoor-readme-pictures: wrote %s (%zu scenes, the turning emblem at refresh %llu) and %s "
                 "(WebP quality %d)\n",
                 sheetPath.c_str(), Scenes.size(), static_cast<unsigned long long>(emblemTile), previewPath.c_str(),
                 quality);
    return 0;
}
