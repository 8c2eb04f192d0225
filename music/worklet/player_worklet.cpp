// The page's module player: libopenmpt compiled to WebAssembly, by the same rules
// as the desktop player (dither off, never ending, the 829-sample tick, volume
// applied to the rendered samples: quillmoor-music.js). With sound it plays in the
// browser's audio worklet, which posts a stamp whenever position or row changes;
// a query answers from the stamp of the frame the listener hears now (the audio
// context's output timestamp). Without sound, and in the page's test mode, it
// renders on the show's own thread on demand, up to the show's clock, as the
// desktop's silent device does, so the test mode answers every query exactly as
// the headless program does.
#include <vector>

#include "music/module_load.h"
#include "platform/player.h"
#include "music/stamp_ring.h"
#include "music/worklet/music_bridge.h"
#include "music/worklet/player_seek.h"
#include "platform/clock.h"

struct PlayedModule {
    uint16_t channels = 0;
};

namespace {

bool Prepared = false;
bool WorkletOpen = false;     // the audio worklet plays; otherwise the silent device
bool OnDemand = true;         // the queries follow the music rendered on demand (the silent device, a replay)
bool Replaying = false;       // the next module start belongs to a seek's replay
uint64_t ReplayLiveNs = 0;    // ... which goes live at this time of the replay's clock
PlayedModule* Playing = nullptr;
uint64_t SilentStartNs = 0;   // silent device: the clock at frame 0
StampRing Stamps;             // worklet: in the audio context's frames; silent: since the start

constexpr uint64_t FramesPerSecond = 44100;  // the worklet's context rate, as the stamps count
uint64_t AnswerChangesNs = 0;  // the show's clock before which the last answer cannot change; 0: not known

uint16_t ReadInfo(PlayerInfoRecord* info) {
    PlatformPlayerPolled(AnswerChangesNs);
    const uint64_t queryNs = PlatformClockNs();
    uint64_t heard = 0;
    if (!OnDemand) {
        heard = static_cast<uint64_t>(WebMusicHeardFrame());
    } else {
        heard = SilentFramesSince(SilentStartNs);
        if (Playing && WebMusicRenderTo(static_cast<double>(heard)) < 0) PlayerFail(PlayerErrorText[21]);
    }
    FillPlayerInfo(info, Stamps.For(heard));
    // The worklet renders ahead of what is heard and its stamps say where the row
    // next changes, so a cue wait sleeps until then rather than polling every
    // millisecond. Rendering on demand renders nothing ahead: it cannot tell (and
    // the test mode answers query for query as the headless program does).
    const uint64_t unchanged = WorkletOpen ? Stamps.FramesUnchanged(heard, FramesPerSecond / 1000) : 0;
    AnswerChangesNs = unchanged == 0 ? 0 : queryNs + (unchanged * 1000000000u + FramesPerSecond - 1) / FramesPerSecond;
    return 0;
}

uint16_t SetVolume(uint8_t volume) {
    WebMusicSetVolume(volume > 64 ? 64 : volume);
    return 0;
}

PlayerOperations ModulePlayer = {ReadInfo, SetVolume};

}  // namespace

// A chunk's stamp from the page's libopenmpt (between the show's waits, or inline
// while it renders on demand).
extern "C" void WebMusicStampArrived(double endFrame, int position, int row, int pattern) {
    Stamps.Push(Stamp{static_cast<uint64_t>(endFrame), static_cast<uint16_t>(position), static_cast<uint16_t>(row),
                      static_cast<uint16_t>(pattern)});
}

extern "C" int WebMusicWorkletFailed(double musicFrame) {
    if (!WorkletOpen) return 0;
    const Stamp now = Stamps.For(static_cast<uint64_t>(WebMusicHeardFrame()));
    WorkletOpen = false;
    if (!Playing || OnDemand) return 0;
    // The on-demand clock starts where it says `musicFrame` now; until the page's own
    // libopenmpt has rendered that far the answer is the place heard last.
    OnDemand = true;
    const uint64_t clockNs = PlatformClockNs();
    const uint64_t frames = musicFrame > 0 ? static_cast<uint64_t>(musicFrame) : 0;
    const uint64_t spanNs = frames * 1000000000u / FramesPerSecond;
    SilentStartNs = clockNs > spanNs ? clockNs - spanNs : 0;
    Stamps.Restart(Stamp{0, now.position, now.row, now.pattern});
    return 1;
}

uint16_t PreparePlayer() {
    Prepared = true;
    return 0;
}

uint16_t StartPlayer() {
    if (!Prepared) PlayerFail(PlayerErrorText[22]);
    Stamps.Restart(Stamp{0, 0, 0, 0});
    WorkletOpen = WebMusicOutputOpen() != 0;  // the page says why not
    return 0;
}

uint16_t StartModuleFile(const char* fileName, uint16_t extraChannels, ModuleHandleType* module) {
    (void)extraChannels;  // the show asks for no extra channels
    std::vector<char> bytes;
    LoadModuleFileOrFail(fileName, &bytes);
    // Waits (outside the show's clock) for the library's verdict on the module.
    OnDemand = !WorkletOpen || Replaying;
    const int channels = WebMusicLoad(bytes.data(), static_cast<int>(bytes.size()), OnDemand ? 1 : 0);
    if (channels < 0) PlayerFail(PlayerErrorText[15]);
    // The worklet's libopenmpt failed on the load: the page loaded the module on its own thread instead.
    if (!WorkletOpen) OnDemand = true;
    Playing = new PlayedModule{static_cast<uint16_t>(channels)};
    SilentStartNs = PlatformClockNs();
    if (Replaying && WorkletOpen) {
        // The frame heard at the replay's live time, counted as the on-demand music counts it.
        const uint64_t frames = SilentFramesIn(ReplayLiveNs > SilentStartNs ? ReplayLiveNs - SilentStartNs : 0);
        WebMusicCueWorklet(bytes.data(), static_cast<int>(bytes.size()), static_cast<double>(frames));
    }
    Stamps.Restart(Stamp{0, 0, 0, 0});
    *module = Playing;
    return 0;
}

void WorkletPlayerReplayTo(uint64_t liveNs) {
    Replaying = true;
    ReplayLiveNs = liveNs;
}

void WorkletPlayerGoLive() {
    Replaying = false;
    if (!WorkletOpen || !OnDemand || !Playing) return;
    // Until the worklet's first stamp comes, the answer is the music's place at the target.
    const uint64_t heard = SilentFramesSince(SilentStartNs);
    if (WebMusicRenderTo(static_cast<double>(heard)) < 0) PlayerFail(PlayerErrorText[21]);
    Stamps.Restart(Stamps.For(heard));
    OnDemand = false;
}

uint16_t ModuleChannelCount(ModuleHandleType module) { return module->channels; }

PlayerOperations* ModulePlayerOps(ModuleHandleType) { return &ModulePlayer; }

uint16_t EndModule(ModuleHandleType module) {
    if (!module) PlayerFail(PlayerErrorText[22]);
    WebMusicStop();
    if (Playing == module) Playing = nullptr;
    Stamps.Clear();
    delete module;
    return 0;
}

uint16_t ShutPlayer() {
    // A module still playing (the error end comes here without EndModule) is closed too.
    if (Playing) {
        WebMusicStop();
        delete Playing;
        Playing = nullptr;
    }
    if (WorkletOpen) {
        WebMusicOutputClose();
        WorkletOpen = false;
    }
    Stamps.Clear();
    Prepared = false;
    return 0;
}
