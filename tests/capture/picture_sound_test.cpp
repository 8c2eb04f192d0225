// Pictures against sound in an export: a scene that starts on a music cue is first
// shown at the pulse after the show saw its cue, as the window shows it, never
// before the cue is heard. The sound's place in the file is found from the samples
// themselves, not from the capture's own arithmetic.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/capture/capture_fixture.h"
#include "tests/capture/media_reader.h"

namespace {

constexpr double SamplesPerTick = 44100.0 / static_cast<double>(DotClockHz);

// The show sample that plays at the file's time 0: where the file's first samples lie in the show's.
int64_t FirstShowSampleOf(const std::vector<int16_t>& file, const std::vector<int16_t>& show) {
    constexpr size_t Probe = 2 * 256;
    if (file.size() < Probe) return -1;
    const auto at = std::search(show.begin(), show.end(), file.begin(), file.begin() + Probe);
    if (at == show.end() || (at - show.begin()) % 2 != 0) return -1;
    return (at - show.begin()) / 2;
}

TEST(PictureAgainstSound, ACuedSceneIsShownFromThePulseAfterItsCueAsInTheWindow) {
    // Page 2 starts when the music reaches the cue that ends page 1's wait.
    const char* const Scene = "Page 2";
    const ShowRecording probe = RecordShow({});
    const uint64_t first = probe.firstRefreshOf.at(Scene);
    const uint64_t cueNs = probe.startNsOf.at(Scene);
    const ShowRecording recording = RecordShow({first - 1, first});
    ASSERT_FALSE(recording.pictures.at(first - 1) == recording.pictures.at(first));

    ScratchDir dir;
    const CommandResult run = RunCapture({"--from", std::to_string(first - 3), "--to", std::to_string(first + 3),
                                          "--size", "1600x1200", "cue.mkv"},
                                         dir.path().string());
    ASSERT_EQ(run.status, 0) << run.err;
    const MediaFile media = ReadMedia(dir / "cue.mkv", [](int64_t) { return true; });
    ASSERT_EQ(media.frames, 6);

    const std::vector<uint32_t> before = Enlarge(recording.pictures.at(first - 1), 5, 3);
    const std::vector<uint32_t> scene = Enlarge(recording.pictures.at(first), 5, 3);
    int64_t k0 = 0;
    while (k0 < media.frames && !(media.pictures.at(k0) == scene)) ++k0;
    ASSERT_LT(k0, media.frames) << "no frame shows the scene's first refresh";
    ASSERT_GT(k0, 0);
    EXPECT_TRUE(media.pictures.at(k0 - 1) == before);

    const int64_t fileStart = FirstShowSampleOf(media.samples, recording.samples);
    ASSERT_GE(fileStart, 0) << "the file's sound is not a stretch of the show's";
    // The show sample playing when frame k0 starts, against the file's own sound.
    const double frameSample = static_cast<double>(fileStart) + static_cast<double>(k0) / media.frameRate * 44100.0;
    // What the window does: the picture drawn after the cue is sampled at the next pulse and shown from it.
    const uint64_t nextPulseTicks = (TicksAtNs(cueNs) / TicksPerRefresh + 1) * TicksPerRefresh;
    const double pulseSample = static_cast<double>(nextPulseTicks) * SamplesPerTick;
    const double heardAtCue = static_cast<double>(cueNs) * 44100.0 / 1e9;

    EXPECT_GE(frameSample, heardAtCue) << "the scene is shown before its cue is heard";
    // fileStart is the first sample at or after the stretch's start: at most one sample late.
    EXPECT_NEAR(frameSample, pulseSample, 1.0) << "the scene is shown " << (pulseSample - frameSample) / 44.1
                                               << " ms away from the window's pulse";
}

}  // namespace
