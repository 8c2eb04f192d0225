// The capture's three codec choices.
#include "programs/capture/encoding_profile.h"

namespace {

const char* MuxerOf(CaptureContainer container) {
    switch (container) {
    case CaptureContainer::Mp4: return "mp4";
    case CaptureContainer::WebM: return "webm";
    case CaptureContainer::Matroska: break;
    }
    return "matroska";
}

}  // namespace

EncodingProfile ProfileFor(CaptureContainer container, CaptureCodec codec) {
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
        profile.videoOptions = {{"preset", "slow"}, {"tune", "animation"}, {"crf", "16"}, {"profile", "high"}};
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
