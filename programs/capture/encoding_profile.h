// What goes into a file: the muxer, the video encoder with its pixel format and
// settings, the sound encoder if any. One profile per codec choice of the capture;
// the README pictures use one of their own.
#pragma once
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "programs/capture/capture_options.h"
#include "programs/capture/picture_scaler.h"

using OptionList = std::vector<std::pair<std::string, std::string>>;

struct EncodingProfile {
    std::string muxer;         // libavformat's name: matroska, mp4, webm, webp
    OptionList muxerOptions;
    std::string videoEncoder;  // libavcodec's name: ffv1, libx264, libvpx-vp9, libwebp_anim
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;  // bgr0 and bgra keep RGB; yuv420p is BT.709, limited range
    OptionList videoOptions;
    int videoThreads = 0;      // 0: as many as the encoder likes
    bool videoIntra = false;   // every frame a key frame of its own (a repeat reuses its packet)
    int videoLanes = 1;        // encoders side by side, for such frames
    std::string audioEncoder;  // empty: no sound stream
    int audioSampleRate = 44100;
    int64_t audioBitRate = 0;  // 0: the encoder's own choice (lossless)
};

// The scaler's layout for a pixel format; throws CaptureError for one it has none for.
PictureFormat PictureFormatOf(AVPixelFormat format);

// The profile of a capture's container, codec, size and rate.
EncodingProfile ProfileFor(const CaptureOptions& options);
