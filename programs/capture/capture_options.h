// The command line of quillmoor-capture: what to render, at which size and rate,
// into which kind of file.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "programs/common/command_line.h"
#include "platform/headless/headless.h"
#include "programs/capture/capture_timing.h"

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
    bool gentle = false;  // the gentle presentation's pictures (platform/common/gentle_picture.h)
};

// Reads argv into `options`; on BadUsage, `error` says in one line which argument
// and why. Help and Version win over capturing (a bad argument wins over both), and
// the checks across options (OUTPUT, its container and codec, even sizes, --to
// after --from) are made only for a capture.
CommandLineRequest ParseCaptureOptions(int argc, const char* const* argv, CaptureOptions* options,
                                       std::string* error);

// The usage (for standard error after a bad argument), the whole help and the line
// of --version; none ends with a line end.
extern const char CaptureUsageLine[];
std::string CaptureHelpText();
extern const char CaptureVersionLine[];

const char* CodecName(CaptureCodec codec);
