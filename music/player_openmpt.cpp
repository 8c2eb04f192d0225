// The module player over libopenmpt. The music is rendered in small chunks and
// every chunk leaves a stamp (frame, position, row), so a query answers with the
// position of the sample the listener hears now, not of the last one rendered.
// With a sound device the device's audio thread renders; the silent device renders
// the music of each refresh as it begins, on the show's thread, a refresh ahead of
// the show's clock (and a query renders what is still missing).
#include <fcntl.h>
#include <libopenmpt/libopenmpt.hpp>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <vector>

#include "music/player.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/sound_output.h"

struct PlayedModule {
    std::unique_ptr<openmpt::module> module;
    uint16_t channels = 0;
};

namespace {

constexpr uint32_t MixingRate = 44100;
constexpr uint32_t ChunkFrames = 64;  // 1.45 ms: the resolution of the position stamps
// The silent device renders this far ahead of the show's clock: one refresh.
constexpr uint32_t SilentAheadFrames = (MixingRate * 359200ull + 25175000ull - 1) / 25175000ull;

struct Stamp {
    uint64_t endFrame;  // the stamp holds for frames before this one, back to the previous stamp
    uint16_t position, row, pattern;
};

// libopenmpt's log goes nowhere: the user sees the show's own messages only.
struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
};
NullBuffer NullLogBuffer;
std::ostream NullLog(&NullLogBuffer);

std::mutex Lock;            // guards everything below: the audio thread renders
bool Prepared = false;
bool DeviceOpen = false;    // a real sound output; otherwise the silent device
PlayedModule* Playing = nullptr;
uint8_t Volume = 64;
uint64_t RenderedFrames = 0;  // frames rendered (or silence delivered) so far
uint64_t SilentStartNs = 0;   // silent device: the clock at frame 0
uint64_t AnswerChangesNs = 0; // when the last answer may first change (0: not known); show's thread
// The stamps of music rendered but not yet heard, oldest first, in a fixed ring
// so that the audio thread never allocates (8,192 chunks: 11.9 s of music).
constexpr size_t StampCapacity = 8192;
Stamp StampRing[StampCapacity];
size_t StampFirst = 0, StampCount = 0;
Stamp LastStamp{0, 0, 0, 0};

void ClearStamps() { StampFirst = StampCount = 0; }

void PushStamp(const Stamp& stamp) {
    if (StampCount == StampCapacity) {  // far behind: forget the oldest
        StampFirst = (StampFirst + 1) % StampCapacity;
        --StampCount;
    }
    StampRing[(StampFirst + StampCount) % StampCapacity] = stamp;
    ++StampCount;
}

// Renders `frames` frames into `out` (or discards them when out is null), leaving stamps.
void RenderLocked(int16_t* out, uint32_t frames) {
    int16_t scratch[ChunkFrames * 2];
    while (frames > 0) {
        const uint32_t n = frames < ChunkFrames ? frames : ChunkFrames;
        int16_t* dest = out ? out : scratch;
        if (Playing) {
            const size_t got = Playing->module->read_interleaved_stereo(MixingRate, n, dest);
            if (got < n) std::memset(dest + 2 * got, 0, (n - got) * 2 * sizeof(int16_t));
            for (uint32_t i = 0; i < 2 * n; ++i) dest[i] = static_cast<int16_t>(dest[i] * Volume / 64);
            openmpt::module& m = *Playing->module;
            LastStamp = Stamp{RenderedFrames + n, static_cast<uint16_t>(m.get_current_order()),
                              static_cast<uint16_t>(m.get_current_row()),
                              static_cast<uint16_t>(m.get_current_pattern())};
            PushStamp(LastStamp);
        } else {
            std::memset(dest, 0, n * 2 * sizeof(int16_t));
        }
        RenderedFrames += n;
        if (out) out += 2 * n;
        frames -= n;
    }
}

uint64_t RenderFromDevice(int16_t* interleaved, uint32_t frames) {
    std::lock_guard<std::mutex> guard(Lock);
    const uint64_t first = RenderedFrames;
    RenderLocked(interleaved, frames);
    return first;
}

uint64_t SilentFramesNow() {
    const uint64_t ns = PlatformClockNs() - SilentStartNs;
    return static_cast<uint64_t>(static_cast<unsigned __int128>(ns) * MixingRate / 1000000000u);
}

// The silent device at each refresh: the music of the coming refresh, so that no
// refresh has to catch up on many at once (a scene that does not query the music
// for 80 refreshes would otherwise have them all rendered at its next query).
void AdvanceSilentDevice() {
    std::lock_guard<std::mutex> guard(Lock);
    if (!Playing) return;
    const uint64_t due = SilentFramesNow() + SilentAheadFrames;
    if (due > RenderedFrames) RenderLocked(nullptr, static_cast<uint32_t>(due - RenderedFrames));
}

// The stamp of the chunk that holds frame `heard`: the oldest one that does not
// end before it. Stamps of chunks already heard are dropped; the newest is always
// kept (when rendering falls behind, it is the best answer there is).
Stamp StampForLocked(uint64_t heard) {
    while (StampCount > 1 && StampRing[StampFirst].endFrame < heard) {
        StampFirst = (StampFirst + 1) % StampCapacity;
        --StampCount;
    }
    return StampCount > 0 ? StampRing[StampFirst] : LastStamp;
}

// Frames from `heard` on that the answer cannot change within (0: not known): up
// to the first rendered stamp whose position or row differs from the current one,
// else up to the end of what is rendered, when that is at least 1 ms away.
uint64_t FramesUnchangedLocked(uint64_t heard) {
    if (StampCount == 0 || StampRing[StampFirst].endFrame < heard) return 0;  // rendering is behind
    const Stamp& now = StampRing[StampFirst];
    uint64_t end = now.endFrame;
    for (size_t i = 1; i < StampCount; ++i) {
        const Stamp& next = StampRing[(StampFirst + i) % StampCapacity];
        if (next.position != now.position || next.row != now.row) return end + 1 - heard;
        end = next.endFrame;
    }
    return end + 1 - heard >= MixingRate / 1000 ? end + 1 - heard : 0;
}

uint16_t ReadInfo(PlayerInfoRecord* info) {
    // Before the lock: the cue pause sleeps and may end the show there, whose
    // EndModule and ShutPlayer take the lock themselves.
    PlatformPlayerPolled(AnswerChangesNs);
    const uint64_t queryNs = PlatformClockNs();
    const uint64_t heard = DeviceOpen ? SoundOutputHeardFrames() : SilentFramesNow();
    uint64_t unchanged = 0;
    {
        std::lock_guard<std::mutex> guard(Lock);
        if (!DeviceOpen && heard > RenderedFrames)
            RenderLocked(nullptr, static_cast<uint32_t>(heard - RenderedFrames));
        const Stamp s = StampForLocked(heard);
        info->position = s.position;
        info->row = s.row;
        info->pattern = s.pattern;
        unchanged = FramesUnchangedLocked(heard);
    }
    // What is heard runs at the mixing rate along the clock (a device's estimate may
    // hold, never jump ahead), so the answer holds at least this long.
    AnswerChangesNs = unchanged == 0 ? 0 : queryNs + (unchanged * 1000000000u + MixingRate - 1) / MixingRate;
    if (info->channelRecords) std::memset(info->channelRecords, 0, info->channelCount * 11u);
    return 0;
}

uint16_t SetVolume(uint8_t volume) {
    std::lock_guard<std::mutex> guard(Lock);
    Volume = volume > 64 ? 64 : volume;
    return 0;
}

PlayerOperations ModulePlayer = {ReadInfo, SetVolume};

// libopenmpt mixes a whole number of samples per tick, dropping the fraction: at
// tempo 133 a tick is 2.5 / 133 s = 828.95 samples, mixed as 828, so the music
// would run 0.11 % fast (0.15 s early by the finale). A tempo factor that makes the
// mixer's tick the nearest whole number instead (829) keeps every position within
// 0.01 % of the module's own timing. The module never changes its tempo.
void KeepTickLength(openmpt::module& module) {
    const double exact = MixingRate * 2.5 / module.get_current_tempo();
    module.ctl_set_floatingpoint("play.tempo_factor", exact / (std::round(exact) + 0.5));
}

// The whole file into `bytes`; 0, or the error code of what went wrong.
uint16_t ReadWholeFile(const char* fileName, std::vector<char>* bytes) {
    const int fd = open(fileName, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? 23 : 13;  // "File does not exist", "Unable to open file"
    char block[16384];
    for (;;) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return 14;  // "Unable to read file"
        }
        if (n == 0) break;
        bytes->insert(bytes->end(), block, block + n);
    }
    close(fd);
    return 0;
}

}  // namespace

uint16_t PreparePlayer() {
    Prepared = true;
    return 0;
}

uint16_t StartPlayer() {
    if (!Prepared) PlayerFail(PlayerErrorText[22]);
    {
        std::lock_guard<std::mutex> guard(Lock);
        RenderedFrames = 0;
        ClearStamps();
        LastStamp = Stamp{0, 0, 0, 0};
        Volume = 64;
    }
    AnswerChangesNs = 0;
    DeviceOpen = SoundOutputOpen(MixingRate, RenderFromDevice);  // the back end says why not
    PlatformSetRefreshWork(DeviceOpen ? nullptr : AdvanceSilentDevice);
    return 0;
}

uint16_t StartModuleFile(const char* fileName, uint16_t extraChannels, ModuleHandleType* module) {
    (void)extraChannels;  // the show asks for no extra channels
    std::vector<char> bytes;
    const uint16_t loadError = ReadWholeFile(fileName, &bytes);
    if (loadError != 0) PlayerFail(PlayerErrorText[loadError]);
    // Scream Tracker 3 only, told from the header within the first 1,084 bytes.
    if (bytes.size() < 96 || bytes[29] != 16 || std::memcmp(bytes.data() + 44, "SCRM", 4) != 0)
        PlayerFail("Unknown module format");
    auto played = std::make_unique<PlayedModule>();
    try {
        played->module = std::make_unique<openmpt::module>(bytes, NullLog);
    } catch (const std::exception&) {
        PlayerFail(PlayerErrorText[15]);
    }
    played->module->set_repeat_count(-1);                 // the song never stops at its end
    played->module->ctl_set_integer("dither", 0);         // identical bytes on every run
    KeepTickLength(*played->module);
    played->channels = static_cast<uint16_t>(played->module->get_num_channels());
    {
        std::lock_guard<std::mutex> guard(Lock);
        Volume = 64;
        Playing = played.release();
        if (!DeviceOpen) {
            SilentStartNs = PlatformClockNs();
            RenderedFrames = 0;
        }
        LastStamp = Stamp{RenderedFrames, 0, 0, 0};
        ClearStamps();
    }
    *module = Playing;
    return 0;
}

uint16_t ModuleChannelCount(ModuleHandleType module) { return module->channels; }

PlayerOperations* ModulePlayerOps(ModuleHandleType) { return &ModulePlayer; }

uint16_t EndModule(ModuleHandleType module) {
    if (!module) PlayerFail(PlayerErrorText[22]);
    {
        std::lock_guard<std::mutex> guard(Lock);
        if (Playing == module) Playing = nullptr;
        ClearStamps();
    }
    delete module;  // outside the lock: the audio thread goes on with silence meanwhile
    return 0;
}

uint16_t ShutPlayer() {
    if (DeviceOpen) {
        SoundOutputClose();
        DeviceOpen = false;
    }
    // A module still playing (the error end comes here without EndModule) is closed too.
    PlayedModule* left = nullptr;
    {
        std::lock_guard<std::mutex> guard(Lock);
        left = Playing;
        Playing = nullptr;
        ClearStamps();
    }
    delete left;
    PlatformSetRefreshWork(nullptr);
    Prepared = false;
    return 0;
}

void PlayerFail(const char* message) {
    const std::string line = std::string("MIDAS Error: ") + message;
    PlatformConsoleLine(reinterpret_cast<const uint8_t*>(line.data()), line.size());
    ShutPlayer();
    // A failure must not look like success to whoever started the show.
    PlatformExit(1);
}
