// The compact exports decode, hold the same frames as the lossless one within a
// small mean error, and carry the sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/capture/capture_fixture.h"
#include "tests/capture/media_reader.h"

namespace {

double MeanError(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16})
            sum += std::abs(static_cast<int>((a[i] >> shift) & 255) - static_cast<int>((b[i] >> shift) & 255));
    return sum / (3.0 * static_cast<double>(a.size()));
}

TEST(CompactExport, DecodesCloseToTheLosslessExport) {
    // The finale under its colour ramps: saturated colours in rows three lines tall,
    // the hardest case for 4:2:0 and one where a wrong colour matrix shows at once.
    const std::vector<std::string> stretch{"--from", "8000", "--to", "8070", "--size", "640x480"};
    ScratchDir dir;
    std::vector<std::string> args = stretch;
    args.push_back("reference.mkv");
    const CommandResult reference = RunCapture(args, dir.path().string());
    ASSERT_EQ(reference.status, 0) << reference.err;
    const MediaFile lossless = ReadMedia(dir / "reference.mkv", [](int64_t) { return true; });
    ASSERT_EQ(lossless.frames, 70);

    struct Case {
        const char* name;
        const char* videoCodec;
        const char* audioCodec;
        int sampleRate;
    } cases[] = {{"compact.mp4", "h264", "aac", 44100}, {"compact.webm", "vp9", "opus", 48000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        args = stretch;
        args.push_back(c.name);
        const CommandResult run = RunCapture(args, dir.path().string());
        ASSERT_EQ(run.status, 0) << run.err;
        const MediaFile media = ReadMedia(dir / c.name, [](int64_t) { return true; });
        EXPECT_EQ(media.videoCodec.substr(0, 4), c.videoCodec);
        EXPECT_EQ(media.audioCodec.substr(0, 4), c.audioCodec);
        EXPECT_EQ(media.width, 640);
        EXPECT_EQ(media.height, 480);
        ASSERT_EQ(media.frames, lossless.frames);
        double worst = 0;
        for (const auto& [k, picture] : media.pictures) worst = std::max(worst, MeanError(picture, lossless.pictures.at(k)));
        EXPECT_LT(worst, 3.0) << "worst mean error of a frame, in levels of 255";

        // One second of sound, give or take the encoder's padding.
        EXPECT_EQ(media.sampleRate, c.sampleRate);
        const double seconds = static_cast<double>(media.samples.size() / 2) / c.sampleRate;
        EXPECT_NEAR(seconds, 70 * 359200.0 / 25175000.0, 0.05);
        double energy = 0;
        for (int16_t s : media.samples) energy += std::abs(s);
        EXPECT_GT(energy / static_cast<double>(media.samples.size()), 100.0) << "the sound is silent";
    }
}

}  // namespace
