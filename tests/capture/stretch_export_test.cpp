// H.264 encoded on stretches by several encoders side by side: the stretches join
// into one valid stream (every frame, decoding times increasing, each stretch
// starting on a key frame, nothing a decoder complains of) in every container
// that holds H.264, close to the lossless pictures; and encoders whose stream
// headers differ are never joined.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "programs/capture/picture_lanes.h"
#include "programs/capture/video_file.h"
#include "tests/capture/capture_fixture.h"
#include "tests/capture/media_reader.h"

namespace {

// Sets an environment variable for the captures this test starts.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
    ~ScopedEnvironment() { unsetenv(name_); }

private:
    const char* name_;
};

TEST(StretchExport, StretchesOfSeveralEncodersJoinIntoOneStream) {
    // 200 frames in stretches of 40 on three encoders: the first lane takes its
    // second stretch (frames 120 to 159) while the others still hold theirs. The
    // title words being typed, into the title's reveal: the stretches of frames 40,
    // 80 and 120 start on a refresh equal to the one before, which the stretch's
    // encoder must still be given.
    constexpr int64_t Frames = 200, Stretch = 40;
    const std::vector<std::string> stretch{"--from", "1770", "--to", "1970", "--size", "640x480"};
    ScratchDir dir;
    std::vector<std::string> args = stretch;
    args.push_back("reference.mkv");
    const CommandResult reference = RunCapture(args, dir.path().string());
    ASSERT_EQ(reference.status, 0) << reference.err;
    // Every fifth frame, and both sides of every join.
    auto kept = [](int64_t k) { return k % 5 == 0 || k % Stretch == Stretch - 1; };
    const MediaFile lossless = ReadMedia(dir / "reference.mkv", kept);
    ASSERT_EQ(lossless.frames, Frames);

    const ScopedEnvironment encoders("QUILLMOOR_CAPTURE_ENCODERS", "3");
    const ScopedEnvironment length("QUILLMOOR_CAPTURE_STRETCH", "40");
    for (const char* name : {"stretches.mp4", "stretches.mkv"}) {
        SCOPED_TRACE(name);
        args = stretch;
        args.insert(args.end(), {"--codec", "h264", name});
        const CommandResult run = RunCapture(args, dir.path().string());
        ASSERT_EQ(run.status, 0) << run.err;
        const MediaFile media = ReadMedia(dir / name, kept);
        EXPECT_EQ(media.videoCodec, "h264");
        EXPECT_EQ(media.decoderErrors, 0) << "the decoder reported errors";
        ASSERT_EQ(media.frames, Frames);
        ASSERT_EQ(static_cast<int64_t>(media.videoPackets.size()), Frames);

        // Decoding times strictly increasing across the joins (where the file keeps
        // them: Matroska keeps none); each frame time once, one frame period apart
        // from the first, as one encoder gives them; a key frame at the start of
        // every stretch.
        int64_t first = INT64_MAX;
        for (const MediaFile::Packet& p : media.videoPackets) first = std::min(first, p.pts);
        std::vector<bool> seen(Frames, false);
        for (size_t i = 0; i < media.videoPackets.size(); ++i) {
            const MediaFile::Packet& p = media.videoPackets[i];
            if (p.dts != INT64_MIN) {
                EXPECT_LE(p.dts, p.pts) << "packet " << i;
                if (i > 0) {
                    EXPECT_GT(p.dts, media.videoPackets[i - 1].dts) << "packet " << i;
                }
            }
            const double periods = static_cast<double>(p.pts - first) / media.frameTicks;
            const int64_t frame = std::llround(periods);
            EXPECT_NEAR(periods, static_cast<double>(frame), 0.1) << "packet " << i << " between two frame times";
            ASSERT_GE(frame, 0);
            ASSERT_LT(frame, Frames);
            EXPECT_FALSE(seen[static_cast<size_t>(frame)]) << "frame " << frame << " twice";
            seen[static_cast<size_t>(frame)] = true;
            if (frame % Stretch == 0) {
                EXPECT_TRUE(p.key) << "the stretch of frame " << frame << " starts on no key frame";
            }
        }

        double worst = 0;
        int64_t worstFrame = -1;
        for (const auto& [k, picture] : media.pictures) {
            const double error = MeanError(picture, lossless.pictures.at(k));
            if (error > worst) worst = error, worstFrame = k;
        }
        EXPECT_LT(worst, 3.0) << "worst mean error of a frame (" << worstFrame << "), in levels of 255";
    }
}

// A small x264 encoder as the capture opens its model, with `params` as x264-params.
struct SmallEncoder {
    AVCodecContext* context = nullptr;
    AVDictionary* options = nullptr;
    explicit SmallEncoder(const char* params) {
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        context = avcodec_alloc_context3(codec);
        context->width = 64;
        context->height = 64;
        context->pix_fmt = AV_PIX_FMT_YUV420P;
        context->time_base = {1, 70};
        context->framerate = {70, 1};
        context->thread_count = 1;
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_dict_set(&options, "preset", "ultrafast", 0);
        av_dict_set(&options, "x264-params", params, 0);
        AVDictionary* copy = nullptr;
        av_dict_copy(&copy, options, 0);
        if (avcodec_open2(context, codec, &copy) < 0) avcodec_free_context(&context);
        av_dict_free(&copy);
    }
    ~SmallEncoder() {
        avcodec_free_context(&context);
        av_dict_free(&options);
    }
};

TEST(StretchExport, EncodersWithAnotherStreamHeaderAreNotJoined) {
    av_log_set_level(AV_LOG_ERROR);  // x264's account of each encoder says nothing here
    const SmallEncoder model("ref=1"), same("ref=1"), other("ref=2");
    ASSERT_TRUE(model.context && same.context && other.context);
    EXPECT_TRUE(StretchesJoin(model.context, model.options));
    EXPECT_TRUE(SameStreamHeader(model.context, same.context));
    EXPECT_FALSE(StretchesJoin(model.context, other.options));
    EXPECT_FALSE(SameStreamHeader(model.context, other.context));

    // Lanes whose stretches' encoders give another header refuse the first of them.
    auto grey = [](AVFrame* frame, LaneScratch&) {
        for (int p = 0; p < 3; ++p)
            std::memset(frame->data[p], 128, static_cast<size_t>(frame->linesize[p]) * (p ? 32 : 64));
    };
    auto encode = [&](const AVDictionary* options) {
        PictureLanes lanes(model.context, options, 2, 4, 1u << 20);
        for (int64_t k = 0; k < 10; ++k) lanes.Submit(grey, k);
        lanes.EndStretches();
        std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(),
                                                              [](AVPacket* p) { av_packet_free(&p); });
        for (int k = 0; k < 10; ++k) lanes.Take(packet.get());
    };
    EXPECT_NO_THROW(encode(model.options));
    EXPECT_THROW(encode(other.options), CaptureError);
}

}  // namespace
