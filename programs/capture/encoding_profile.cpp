// The capture's three codec choices.
#include "programs/capture/encoding_profile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "programs/capture/codec_levels.h"
#include "programs/capture/video_file.h"

namespace {

const char* MuxerOf(CaptureContainer container) {
    switch (container) {
    case CaptureContainer::Mp4: return "mp4";
    case CaptureContainer::WebM: return "webm";
    case CaptureContainer::Matroska: break;
    }
    return "matroska";
}

// Memory each encoder may keep for its own frames, whatever the size: with the
// pictures on their way to it, a capture stays under 2 GiB.
constexpr double EncoderBudget = 1200.0 * 1024 * 1024;
constexpr double LaneBudget = 800.0 * 1024 * 1024;

// H.264 on stretches: one x264 keeps about five cores busy, so a machine of 15 cores
// runs three side by side, each on its share of the cores and of the budget, and
// no more than leave each room for 40 frames (the references, B-frames, two a
// thread and a lookahead of 20 or more). Each stretch starts on a key frame: 250
// frames, x264's own longest distance between two, so the stretches add few.
constexpr int CoresPerX264 = 5, MaxX264Lanes = 4, MinLaneFrames = 40;
constexpr int64_t StretchFrames = 250;
// The packed refreshes waiting for one lane (two stretches' worth, 28 KB each
// on average) stay within this.
constexpr size_t LaneQueueBytes = 48u << 20;

// x264 keeps about six bytes a pixel for every frame it holds.
int FramesInBudget(int width, int height, int lanes) {
    return static_cast<int>(EncoderBudget / lanes / (6.0 * width * height));
}

int H264Lanes(int width, int height, int cores) {
    const int byCores = std::clamp(cores / CoresPerX264, 1, MaxX264Lanes);
    const int byMemory = std::max(1, FramesInBudget(width, height, 1) / MinLaneFrames);
    return std::min(byCores, byMemory);
}

// A whole number from the environment within [low, high], if set so.
std::optional<int64_t> EnvironmentNumber(const char* name, int64_t low, int64_t high) {
    const char* text = std::getenv(name);
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (*end || value < low || value > high) return std::nullopt;
    return value;
}

// The animation tuning's reference frames (twice the slow preset's five) where the
// level's picture buffer holds them, fewer where it does not; the level's bit
// rate and buffer as the stream's bounds, so the level it is tagged with is true.
// x264 keeps about six bytes a pixel for every frame it holds (the picture, its
// half-pixel planes, the lowered copy for the lookahead): about two per thread,
// the lookahead's, the reference frames and the B-frames. Above 1440x1080 they
// are cut to what the budget holds, the lookahead and threads first.
// Side by side, each of `lanes` encoders has its share of the budget and of the
// `cores`: the preset's references and B-frames (five with the animation tuning)
// kept, its threads a share of the cores, its lookahead what the rest holds, up to
// the preset's 50.
std::string X264Parameters(int width, int height, FrameRate rate, int lanes, int cores) {
    const H264Level* level = H264LevelFor(width, height, rate);
    if (!level) return {};  // refused with the options
    int references = H264References(*level, width, height, 10);
    char text[256];
    int used = std::snprintf(text, sizeof text, "level=%d.%d:vbv-maxrate=%llu:vbv-bufsize=%llu", level->idc / 10,
                             level->idc % 10, static_cast<unsigned long long>(level->highBitRate),
                             static_cast<unsigned long long>(level->highBuffer));
    const int frames = FramesInBudget(width, height, lanes);
    if (lanes > 1) {
        constexpr int bframes = 5;
        const int threads = std::clamp(std::min(cores / lanes, (frames - references - bframes) / 3), 1, 16);
        const int lookahead = std::clamp(frames - references - bframes - 2 * threads, 1, 50);
        used += std::snprintf(text + used, sizeof text - static_cast<size_t>(used), ":threads=%d:rc-lookahead=%d",
                              threads, lookahead);
    } else if (frames < 100) {
        references = std::min(references, std::max(1, frames / 4));
        const int bframes = frames >= 12 ? 3 : 1;
        const int threads = std::clamp((frames - references - bframes) / 3, 1, 16);
        const int lookahead = std::clamp(frames - references - bframes - 2 * threads, 1, 50);
        used += std::snprintf(text + used, sizeof text - static_cast<size_t>(used),
                              ":threads=%d:rc-lookahead=%d:bframes=%d", threads, lookahead, bframes);
    }
    std::snprintf(text + used, sizeof text - static_cast<size_t>(used), ":ref=%d", references);
    return text;
}

}  // namespace

PictureFormat PictureFormatOf(AVPixelFormat format) {
    switch (format) {
    case AV_PIX_FMT_BGR0: return PictureFormat::Bgr0;
    case AV_PIX_FMT_BGRA: return PictureFormat::Bgra;
    case AV_PIX_FMT_YUV420P: return PictureFormat::Yuv420;
    default: break;
    }
    throw CaptureError("no conversion to the pixel format of the profile");
}

EncodingProfile ProfileFor(const CaptureOptions& options) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    EncodingProfile profile = ProfileFor(options, cores);
    if (options.codec != CaptureCodec::H264) return profile;
    if (const std::optional<int64_t> lanes = EnvironmentNumber("QUILLMOOR_CAPTURE_ENCODERS", 1, 16)) {
        profile.videoLanes = static_cast<int>(*lanes);
        for (auto& [key, value] : profile.videoOptions)
            if (key == "x264-params")
                value = X264Parameters(options.width, options.height, options.rate, profile.videoLanes, cores);
    }
    if (const std::optional<int64_t> stretch = EnvironmentNumber("QUILLMOOR_CAPTURE_STRETCH", 2, 100000))
        profile.videoStretch = *stretch;
    return profile;
}

EncodingProfile ProfileFor(const CaptureOptions& options, int cores) {
    const CaptureContainer container = options.container;
    const CaptureCodec codec = options.codec;
    EncodingProfile profile;
    profile.muxer = MuxerOf(container);
    // An upload copy starts playing before it has all arrived.
    if (container == CaptureContainer::Mp4) profile.muxerOptions = {{"movflags", "+faststart"}};
    switch (codec) {
    case CaptureCodec::Lossless:
        // FFV1 version 3 as archives use it: every frame a key frame, each slice
        // checked by a CRC, slices encoded in parallel.
        profile.videoEncoder = "ffv1";
        profile.pixelFormat = AV_PIX_FMT_BGR0;
        profile.videoOptions = {{"level", "3"}, {"g", "1"}, {"slices", "16"}, {"slicecrc", "1"}};
        // Its slices keep a few cores busy: three encoders side by side at the usual
        // sizes, fewer where each one's worst-case buffer (about 160 bytes a pixel) is large.
        profile.videoIntra = true;
        profile.videoLanes = std::clamp(static_cast<int>(LaneBudget / (160.0 * options.width * options.height)), 1, 3);
        profile.audioEncoder = "flac";
        break;
    case CaptureCodec::H264:
        // Flat areas and hard edges: the animation tuning keeps them, CRF 16 keeps
        // the edges of the enlarged pixels sharp.
        profile.videoEncoder = "libx264";
        profile.pixelFormat = AV_PIX_FMT_YUV420P;
        profile.videoLanes = H264Lanes(options.width, options.height, cores);
        profile.videoStretch = StretchFrames;
        profile.videoQueueBytes = LaneQueueBytes;
        profile.videoOptions = {{"preset", "slow"}, {"tune", "animation"}, {"crf", "16"}, {"profile", "high"},
                                {"x264-params", X264Parameters(options.width, options.height, options.rate,
                                                               profile.videoLanes, cores)}};
        profile.audioEncoder = "aac";
        profile.audioBitRate = 192000;
        break;
    case CaptureCodec::Vp9:
        profile.videoEncoder = "libvpx-vp9";
        profile.pixelFormat = AV_PIX_FMT_YUV420P;
        profile.videoOptions = {{"crf", "20"}, {"b", "0"}, {"deadline", "good"}, {"cpu-used", "3"}, {"row-mt", "1"}};
        profile.audioEncoder = "libopus";
        profile.audioSampleRate = 48000;
        profile.audioBitRate = 160000;
        break;
    }
    return profile;
}
