// What goes into a file: the muxer, the video encoder with its pixel format and
// settings, the sound encoder if any. One profile per codec choice of the capture;
// the README pictures use one of their own.
#pragma once
#include <cstddef>
#include <cstdint>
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
    int videoLanes = 1;        // encoders side by side: for such frames, or on stretches
    int64_t videoStretch = 0;  // frames of each stretch of the show a lane encodes as a stream of its own (0: none)
    size_t videoQueueBytes = 0;  // of the packed refreshes waiting for each such lane
    std::string audioEncoder;  // empty: no sound stream
    int audioSampleRate = 44100;
    int64_t audioBitRate = 0;  // 0: the encoder's own choice (lossless)
};

// The scaler's layout for a pixel format; throws CaptureError for one it has none for.
PictureFormat PictureFormatOf(AVPixelFormat format);

// The profile of a capture's container, codec, size and rate, on a machine of `cores` cores.
EncodingProfile ProfileFor(const CaptureOptions& options, int cores);
// The same on this machine (std::thread::hardware_concurrency). The environment may
// set the H.264 stretches, for tests: QUILLMOOR_CAPTURE_ENCODERS (1 to 16 encoders
// side by side) and QUILLMOOR_CAPTURE_STRETCH (2 to 100000 frames each).
EncodingProfile ProfileFor(const CaptureOptions& options);
