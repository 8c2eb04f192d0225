// The module player over libopenmpt. The music is rendered in small chunks and
// every chunk leaves a stamp (music/stamp_ring.h), so a query answers with the
// position of the sample the listener hears now, not of the last one rendered.
// With a sound device the device's audio thread renders; the silent device renders
// the music of each refresh as it begins, on the show's thread, a refresh ahead of
// the show's clock (and a query renders what is still missing).
#include <libopenmpt/libopenmpt.hpp>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "music/cue_trace.h"
#include "music/heard_follower.h"
#include "music/hidden_music.h"
#include "music/module_load.h"
#include "music/module_open.h"
#include "music/parked_modules.h"
#include "music/player_checkpoint.h"
#include "platform/player.h"
#include "music/stamp_ring.h"
#include "platform/clock.h"
#include "state/refresh_clock.h"
#include "platform/process.h"
#include "platform/sound_output.h"

struct PlayedModule {
    std::unique_ptr<openmpt::module> module;  // the module rendered on the show's or the audio thread
    uint16_t channels = 0;
};

namespace {

constexpr uint32_t ChunkFrames = 64;  // 1.45 ms: the resolution of the position stamps
// The silent device renders this far ahead of the show's clock: one refresh.
constexpr uint32_t SilentAheadFrames = (MixingRate * TicksPerRefresh + DotClockHz - 1) / DotClockHz;

// libopenmpt's log goes nowhere: the user sees the show's own messages only.
std::mutex Lock;            // guards everything below: the audio thread renders
bool Prepared = false;
bool DeviceOpen = false;    // a real sound output; otherwise the silent device
PlayedModule* Playing = nullptr;
uint8_t Volume = 64;
uint64_t RenderedFrames = 0;  // frames rendered (or silence delivered) so far
uint64_t SilentStartNs = 0;   // silent device: the clock at frame 0
uint64_t AnswerChangesNs = 0; // when the last answer may first change (0: not known); show's thread
StampRing Stamps;
// A hidden replay: `Playing` is the module without its samples, and the heard one follows.
HiddenMusic Hidden = HiddenMusic::Heard;
HeardFollower Follower;
// For checkpoints: the playing module's bytes and its render calls.
bool LogRenders = false;
std::vector<char> PlayingBytes;
std::vector<uint32_t> RenderLog;
ParkedModules Parked, ParkedCounted;  // show's thread only
// A seek renders a module at a step this early itself rather than wait for a worker.
constexpr uint64_t OwnRenderFrames = 10 * MixingRate;

ModuleUse HeardUse() { return DeviceOpen ? ModuleUse::Heard : ModuleUse::CountedOnly; }

// Renders `frames` frames into `out` (or discards them when out is null), leaving stamps.
void RenderLocked(int16_t* out, uint32_t frames) {
    int16_t scratch[ChunkFrames * 2];
    if (Playing && Follower.Following()) Follower.Follow(frames);  // cut into the same chunks there
    if (Playing && LogRenders) RenderLog.push_back(frames);
    while (frames > 0) {
        const uint32_t n = frames < ChunkFrames ? frames : ChunkFrames;
        int16_t* dest = out ? out : scratch;
        if (Playing) {
            const size_t got = Playing->module->read_interleaved_stereo(MixingRate, n, dest);
            if (got < n) std::memset(dest + 2 * got, 0, (n - got) * 2 * sizeof(int16_t));
            if (out)
                for (uint32_t i = 0; i < 2 * n; ++i) dest[i] = static_cast<int16_t>(dest[i] * Volume / 64);
            openmpt::module& m = *Playing->module;
            Stamps.Push(Stamp{RenderedFrames + n, static_cast<uint16_t>(m.get_current_order()),
                              static_cast<uint16_t>(m.get_current_row()),
                              static_cast<uint16_t>(m.get_current_pattern())});
            TraceChunk(RenderedFrames, out ? dest : nullptr, n, static_cast<uint16_t>(m.get_current_order()),
                       static_cast<uint16_t>(m.get_current_row()));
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

// The silent device at each refresh: the music of the coming refresh, so that no
// refresh has to catch up on many at once (a scene that does not query the music
// for 80 refreshes would otherwise have them all rendered at its next query).
void AdvanceSilentDevice() {
    std::lock_guard<std::mutex> guard(Lock);
    if (!Playing) return;
    const uint64_t due = SilentFramesSince(SilentStartNs) + SilentAheadFrames;
    if (due > RenderedFrames) RenderLocked(nullptr, static_cast<uint32_t>(due - RenderedFrames));
}

uint16_t ReadInfo(PlayerInfoRecord* info) {
    // Before the lock: the cue pause sleeps and may end the show there, whose
    // EndModule and ShutPlayer take the lock themselves.
    PlatformPlayerPolled(AnswerChangesNs);
    const uint64_t queryNs = PlatformClockNs();
    const uint64_t heard = DeviceOpen ? SoundOutputHeardFrames() : SilentFramesSince(SilentStartNs);
    TraceQuery(heard);
    uint64_t unchanged = 0;
    {
        std::lock_guard<std::mutex> guard(Lock);
        if (!DeviceOpen && heard > RenderedFrames)
            RenderLocked(nullptr, static_cast<uint32_t>(heard - RenderedFrames));
        FillPlayerInfo(info, Stamps.For(heard));
        unchanged = Stamps.FramesUnchanged(heard, MixingRate / 1000);
    }
    // What is heard runs at the mixing rate along the clock (a device's estimate may
    // hold, never jump ahead), so the answer holds at least this long.
    AnswerChangesNs = unchanged == 0 ? 0 : queryNs + (unchanged * 1000000000u + MixingRate - 1) / MixingRate;
    return 0;
}

uint16_t SetVolume(uint8_t volume) {
    std::lock_guard<std::mutex> guard(Lock);
    Volume = volume > 64 ? 64 : volume;
    return 0;
}

PlayerOperations ModulePlayer = {ReadInfo, SetVolume};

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
        Stamps.Restart(Stamp{0, 0, 0, 0});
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
    LoadModuleFileOrFail(fileName, &bytes);
    auto played = std::make_unique<PlayedModule>();
    std::unique_ptr<openmpt::module> heard;
    try {
        // The silent device's music is only counted: rendered to know which row
        // is heard, then thrown away; so is a hidden replay's, up to its target.
        const bool counted = !DeviceOpen || Hidden != HiddenMusic::Heard;
        played->module = OpenModule(bytes, counted ? ModuleUse::CountedOnly : ModuleUse::Heard, DiscardedLog());
        if (DeviceOpen && Hidden == HiddenMusic::UntilTarget)
            heard = OpenModule(bytes, ModuleUse::Heard, DiscardedLog());
    } catch (const std::exception&) {
        PlayerFail(PlayerErrorText[15]);
    }
    played->channels = static_cast<uint16_t>(played->module->get_num_channels());
    {
        std::lock_guard<std::mutex> guard(Lock);
        Volume = 64;
        if (heard) Follower.Start(std::move(heard), MixingRate, ChunkFrames);
        RenderLog.clear();
        if (LogRenders) PlayingBytes = bytes;
        Playing = played.release();
        if (!DeviceOpen) {
            SilentStartNs = PlatformClockNs();
            RenderedFrames = 0;
        }
        Stamps.Restart(Stamp{RenderedFrames, 0, 0, 0});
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
        Stamps.Clear();
        Follower.Cancel();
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
        Stamps.Clear();
        Follower.Cancel();
    }
    delete left;
    PlatformSetRefreshWork(nullptr);
    Prepared = false;
    WriteTrace();
    return 0;
}

void PlayerSetHiddenMusic(HiddenMusic hidden) {
    {
        std::lock_guard<std::mutex> guard(Lock);
        Hidden = hidden;
        if (hidden != HiddenMusic::Heard || !Follower.Following()) return;
    }
    // The target: the heard module renders every chunk the counted one has, waited
    // for without the lock (nothing renders meanwhile: the show's thread is here and
    // no device plays a replay), and then takes over.
    std::unique_ptr<openmpt::module> heard = Follower.Finish();
    std::lock_guard<std::mutex> guard(Lock);
    if (Playing && heard) Playing->module = std::move(heard);
}

void PlayerLogRenders(bool on) {
    std::lock_guard<std::mutex> guard(Lock);
    LogRenders = on;
    if (!on) {
        RenderLog.clear();
        PlayingBytes.clear();
    }
}

void TakePlayerCheckpoint(PlayerCheckpoint* checkpoint) {
    std::lock_guard<std::mutex> guard(Lock);
    checkpoint->renderedFrames = RenderedFrames;
    checkpoint->silentStartNs = SilentStartNs;
    checkpoint->answerChangesNs = AnswerChangesNs;
    checkpoint->volume = Volume;
    checkpoint->renders = RenderLog;
    checkpoint->stamps = std::make_unique<StampRing>(Stamps);
}

// Heard and, with a device, counted modules are parked: a hidden replay renders the
// rows from the counted one while the heard one follows on a thread of its own.
void PlayerParkModule(size_t slot, const PlayerCheckpoint& checkpoint) {
    if (PlayingBytes.empty()) return;
    // The workers stop before the module opener's own statics go at exit: those
    // were made by the first module opened, before this handler is registered.
    static const bool stopAtExit = std::atexit([] {
        Parked.Drop();
        ParkedCounted.Drop();
    }) == 0;
    (void)stopAtExit;
    if (!Parked.Holds(PlayingBytes, HeardUse())) Parked.Reset(PlayingBytes, HeardUse(), MixingRate, ChunkFrames);
    Parked.Park(slot, checkpoint.renders);
    if (!DeviceOpen) return;
    if (!ParkedCounted.Holds(PlayingBytes, ModuleUse::CountedOnly))
        ParkedCounted.Reset(PlayingBytes, ModuleUse::CountedOnly, MixingRate, ChunkFrames);
    ParkedCounted.Park(slot, checkpoint.renders);
}

namespace {

// A module of `use` at the checkpoint: parked (rendered on from an earlier step
// when need be) or rendered from the start.
std::unique_ptr<openmpt::module> ModuleAtCheckpoint(const PlayerCheckpoint& checkpoint, std::optional<size_t> slot,
                                                    ParkedModules& parked, ModuleUse use) {
    ParkedModule taken;
    if (slot && parked.Holds(PlayingBytes, use)) taken = parked.Take(*slot, OwnRenderFrames);
    std::unique_ptr<openmpt::module> module = std::move(taken.module);
    size_t done = module ? taken.rendersDone : 0;
    if (!module) {
        try {
            module = OpenModule(PlayingBytes, use, DiscardedLog());
        } catch (const std::exception&) {
            PlayerFail(PlayerErrorText[15]);
        }
    }
    std::vector<int16_t> scratch(2 * ChunkFrames);
    for (; done < checkpoint.renders.size(); ++done)
        RenderDiscarded(*module, MixingRate, ChunkFrames, checkpoint.renders[done], scratch.data());
    return module;
}

}  // namespace

void RestorePlayerCheckpoint(const PlayerCheckpoint& checkpoint, std::optional<size_t> slot) {
    std::unique_ptr<openmpt::module> heard = ModuleAtCheckpoint(checkpoint, slot, Parked, HeardUse());
    std::unique_ptr<openmpt::module> counted;
    if (DeviceOpen && Hidden == HiddenMusic::UntilTarget)
        counted = ModuleAtCheckpoint(checkpoint, slot, ParkedCounted, ModuleUse::CountedOnly);
    std::unique_ptr<openmpt::module> replaced;  // released outside the lock
    {
        std::lock_guard<std::mutex> guard(Lock);
        if (!Playing) return;
        Follower.Cancel();
        replaced = std::move(Playing->module);
        if (counted) {
            Playing->module = std::move(counted);
            Follower.Start(std::move(heard), MixingRate, ChunkFrames);
        } else {
            Playing->module = std::move(heard);
        }
        RenderedFrames = checkpoint.renderedFrames;
        SilentStartNs = checkpoint.silentStartNs;
        AnswerChangesNs = checkpoint.answerChangesNs;
        Volume = checkpoint.volume;
        if (checkpoint.stamps) Stamps = *checkpoint.stamps;
        RenderLog = checkpoint.renders;
    }
}
