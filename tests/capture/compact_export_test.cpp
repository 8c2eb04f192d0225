// The compact exports decode, hold the same frames as the lossless one within a
// small mean error, and carry the sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tests/capture/capture_fixture.h"
#include "tests/capture/media_reader.h"

namespace {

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

TEST(CompactExport, SoundAndPicturesStartTogether) {
    // The first picture and the first audible sample (after the decoder's pre-skip)
    // at the same instant, 0, in every container; the file's times are in
    // milliseconds, so within one.
    ScratchDir dir;
    for (const char* name : {"start.webm", "start.mkv", "start.mp4"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> args{"--from", "600", "--to", "640", "--size", "320x240", name};
        if (std::string(name) == "start.mkv") args.insert(args.begin(), {"--codec", "vp9"});
        const CommandResult run = RunCapture(args, dir.path().string());
        ASSERT_EQ(run.status, 0) << run.err;
        const MediaFile media = ReadMedia(dir / name, [](int64_t) { return false; });
        EXPECT_NEAR(media.videoStart, 0.0, 0.001);
        EXPECT_NEAR(media.audioStart + media.audioDelay, 0.0, 0.001)
            << "sound starts at " << media.audioStart << " s, its decoder drops " << media.audioDelay << " s";
    }
}

TEST(CompactExport, H264KeepsWithinTheLevelOfItsSizeAndRate) {
    // Level 4.2 where the size and rate fit it (most hardware decoders stop there),
    // its picture buffer bounding the reference frames; the next level that fits
    // otherwise. Macroblocks of 16x16: 1440x1080 is 6,120, 1920x1080 8,160.
    struct Case {
        const char* size;
        const char* rate;
        int level;              // level_idc
        int bufferMacroblocks;  // MaxDpbMbs of that level
    } cases[] = {
        {"1440x1080", "native", 42, 34816},
        {"1920x1080", "60", 42, 34816},       // 489,600 macroblocks a second fit 4.2's 522,240
        {"1920x1080", "native", 50, 110400},  // 571,900 a second do not
        {"3200x2400", "native", 60, 696320},  // 30,000 a frame fit 5.1, but not 2,102,600 a second
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " at " + c.rate);
        const CommandResult run =
            RunCapture({"--force", "--from", "600", "--to", "606", "--rate", c.rate, "--size", c.size, "level.mp4"},
                       dir.path().string());
        ASSERT_EQ(run.status, 0) << run.err;
        const MediaFile media = ReadMedia(dir / "level.mp4", [](int64_t) { return false; });
        EXPECT_EQ(media.videoLevel, c.level);
        int width = 0, height = 0;
        ASSERT_EQ(std::sscanf(c.size, "%dx%d", &width, &height), 2);
        const int frameMacroblocks = ((width + 15) / 16) * ((height + 15) / 16);
        EXPECT_GE(media.videoReferences, 1);
        EXPECT_LE(media.videoReferences, c.bufferMacroblocks / frameMacroblocks);
    }
}

}  // namespace
