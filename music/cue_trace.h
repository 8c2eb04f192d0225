// The player's timing trace, compiled only into the measuring build of the show
// (quillmoor-intro-traced, QUILLMOOR_CUE_TRACE): where each row begins in the
// rendered music, the first frame that is not silent, and what each query took to
// be heard at which instant of CLOCK_MONOTONIC. Kept in memory while the show
// runs and written to standard error when the player shuts, so that writing it
// never delays the audio thread. bench/measure/heard_timing.py lines it up with a
// recording of what was played. In every other build these do nothing.
#pragma once
#include <cstdint>

#ifdef QUILLMOOR_CUE_TRACE
#include <cstdio>
#include <ctime>
#include <vector>

namespace cue_trace {

struct Line {
    char kind;  // 'r' row begins at frame a (b: position * 256 + row), 's' first sound at frame a,
                // 'q' query at a ns heard b, 'c' chunk from frame b rendered for the device at a ns
    uint64_t a, b;
};
inline std::vector<Line>& Lines() {
    static std::vector<Line> lines = [] {
        std::vector<Line> v;
        v.reserve(1 << 20);
        return v;
    }();
    return lines;
}
inline uint32_t LastRow = 0xFFFFFFFF;
inline bool Sounded = false;

inline uint64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace cue_trace

// Render path, under the player's lock: a chunk from `firstFrame` of `frames` frames
// (`samples` interleaved, or null when thrown away) ends at position/row.
inline void TraceChunk(uint64_t firstFrame, const int16_t* samples, uint32_t frames, uint16_t position, uint16_t row) {
    using namespace cue_trace;
    if (samples && Lines().size() < Lines().capacity()) Lines().push_back({'c', NowNs(), firstFrame});
    const uint32_t key = position * 256u + row;
    if (key != LastRow && Lines().size() < Lines().capacity()) Lines().push_back({'r', firstFrame, key});
    LastRow = key;
    if (!Sounded && samples)
        for (uint32_t i = 0; i < 2 * frames; ++i)
            if (samples[i] != 0) {
                Sounded = true;
                Lines().push_back({'s', firstFrame + i / 2, 0});
                break;
            }
}

// Query path: the frames taken to be heard now.
inline void TraceQuery(uint64_t heard) {
    using namespace cue_trace;
    if (Lines().size() < Lines().capacity()) Lines().push_back({'q', NowNs(), heard});
}

// Player shut: the whole trace to standard error, one "cue-trace KIND A B" line each.
inline void WriteTrace() {
    for (const cue_trace::Line& line : cue_trace::Lines())
        std::fprintf(stderr, "cue-trace %c %llu %llu\n", line.kind, static_cast<unsigned long long>(line.a),
                     static_cast<unsigned long long>(line.b));
    cue_trace::Lines().clear();
}
#else
inline void TraceChunk(uint64_t, const int16_t*, uint32_t, uint16_t, uint16_t) {}
inline void TraceQuery(uint64_t) {}
inline void WriteTrace() {}
#endif
