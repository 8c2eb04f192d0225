// The capture's three codec choices.
#include "programs/capture/encoding_profile.h"

#include <algorithm>
#include <cstdio>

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

// The animation tuning's reference frames (twice the slow preset's five) where the
// level's picture buffer holds them, fewer where it does not; the level's bit
// rate and buffer as the stream's bounds, so the level it is tagged with is true.
// x264 keeps about six bytes a pixel for every frame it holds (the picture, its
// half-pixel planes, the lowered copy for the lookahead): about two per thread,
// the lookahead's, the reference frames and the B-frames. Above 1440x1080 they
// are cut to what the budget holds, the lookahead and threads first.
std::string X264Parameters(int width, int height, FrameRate rate) {
    const H264Level* level = H264LevelFor(width, height, rate);
    if (!level) return {};  // refused with the options
    int references = H264References(*level, width, height, 10);
    char text[256];
    int used = std::snprintf(text, sizeof text, "level=%d.%d:vbv-maxrate=%llu:vbv-bufsize=%llu", level->idc / 10,
                             level->idc % 10, static_cast<unsigned long long>(level->highBitRate),
                             static_cast<unsigned long long>(level->highBuffer));
    const int frames = static_cast<int>(EncoderBudget / (6.0 * width * height));
    if (frames < 100) {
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
        profile.videoOptions = {{"preset", "slow"}, {"tune", "animation"}, {"crf", "16"}, {"profile", "high"},
                                {"x264-params", X264Parameters(options.width, options.height, options.rate)}};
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
