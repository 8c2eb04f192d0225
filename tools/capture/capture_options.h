// The command line of quillmoor-capture: what to render, at which size and rate,
// into which kind of file.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "tools/capture/capture_timing.h"

enum class CaptureCodec {
    Lossless,  // FFV1 (RGB, every pixel exact) and FLAC (every sample exact)
    H264,      // H.264 (yuv420p) and AAC
    Vp9,       // VP9 (yuv420p) and Opus
};

enum class CaptureContainer { Matroska, Mp4, WebM };

struct CaptureOptions {
    std::string output;
    CaptureContainer container = CaptureContainer::Matroska;
    CaptureCodec codec = CaptureCodec::Lossless;
    FrameRate rate = NativeRate;
    int width = 1440, height = 1080;
    uint64_t fromTicks = 0;
    std::optional<uint64_t> toTicks;  // unset: to the end of the show
    std::vector<ScriptedKey> keys;
    uint32_t seed = 0;
    bool force = false;
};

enum class ParseOutcome { Capture, Help, Version, Bad };

// Reads argv into `options`; on Bad, `error` says which argument and why.
ParseOutcome ParseCaptureOptions(int argc, const char* const* argv, CaptureOptions* options, std::string* error);

// The one usage line (for standard error after a bad argument) and the whole help.
extern const char CaptureUsageLine[];
std::string CaptureHelpText();

const char* CodecName(CaptureCodec codec);
