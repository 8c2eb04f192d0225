// The capture's three codec choices.
#include "tools/capture/encoding_profile.h"

#include <cstdio>

#include "tools/capture/codec_levels.h"

namespace {

const char* MuxerOf(CaptureContainer container) {
    switch (container) {
    case CaptureContainer::Mp4: return "mp4";
    case CaptureContainer::WebM: return "webm";
    case CaptureContainer::Matroska: break;
    }
    return "matroska";
}

// The animation tuning's reference frames (twice the slow preset's five) where the
// level's picture buffer holds them, fewer where it does not; the level's bit
// rate and buffer as the stream's bounds, so the level it is tagged with is true.
std::string X264Parameters(int width, int height, FrameRate rate) {
    const H264Level* level = H264LevelFor(width, height, rate);
    if (!level) return {};  // refused with the options
    char text[160];
    std::snprintf(text, sizeof text, "level=%d.%d:ref=%d:vbv-maxrate=%llu:vbv-bufsize=%llu", level->idc / 10,
                  level->idc % 10, H264References(*level, width, height, 10),
                  static_cast<unsigned long long>(level->highBitRate),
                  static_cast<unsigned long long>(level->highBuffer));
    return text;
}

}  // namespace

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
