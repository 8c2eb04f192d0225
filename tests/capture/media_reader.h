// Reads a capture back through the FFmpeg libraries: stream facts, chosen
// pictures as 0x00RRGGBB, and the sound as 16-bit interleaved stereo.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct MediaFile {
    std::string videoCodec, audioCodec;  // libavcodec's names, empty when absent
    int width = 0, height = 0;
    double frameRate = 0;                // the stream's average rate
    double durationSeconds = 0;          // the file's
    double videoStart = 0, audioStart = 0;  // each stream's first time, in seconds
    double audioDelay = 0;               // samples the decoder drops first (Opus's pre-skip), in seconds
    int videoLevel = 0;                  // H.264: level_idc of the sequence header (42 for 4.2)
    int videoReferences = 0;             // H.264: reference frames the sequence header asks for
    int64_t frames = 0;                  // pictures decoded
    struct Packet {
        int64_t pts, dts;                // in the stream's time base; INT64_MIN where the file has none
        bool key;
    };
    std::vector<Packet> videoPackets;    // in the file's order
    double frameTicks = 0;               // one frame of the average rate, in the stream's time base
    int decoderErrors = 0;               // messages of error level the libraries logged while reading
    std::map<int64_t, std::vector<uint32_t>> pictures;  // those asked for, by decoded index
    int sampleRate = 0;
    std::vector<int16_t> samples;        // interleaved stereo
};

// Decodes every packet of `path`; keeps the pictures whose index `keep` accepts.
// Fails the current test (and returns what it has) on any error.
MediaFile ReadMedia(const std::string& path, const std::function<bool(int64_t)>& keep);

// The mean difference of two pictures' red, green and blue levels (0..255), pixel by
// pixel: how close a lossy export decodes to the lossless one.
double MeanError(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);
