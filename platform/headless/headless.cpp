// The headless platform: the display model sampled on a virtual clock, scripted
// keys, captured console text and music rendered at virtual time.
#include "platform/headless/headless.h"

#include <algorithm>

#include "platform/clock.h"
#include "music/hidden_music.h"
#include "music/player_checkpoint.h"
#include "platform/common/heard_clock.h"
#include "platform/common/key_events.h"
#include "state/refresh_clock.h"
#include "platform/common/show_waits.h"
#include "platform/common/virtual_clock.h"
#include "platform/console.h"
#include "platform/display_platform.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/sound_output.h"
#include "platform/time_of_day.h"
#include "show/show_snapshot.h"
#include "show/startup.h"
#include "show/timeline.h"
#include "state/globals.h"
#include "state/scene_marks.h"

namespace {

uint64_t LateWakeNs = 0;       // how much later than asked every sleep ends
KeyEvents Keys;  // scripted key events, read as the window's are
uint32_t TimeOfDay = 0;
std::vector<ScriptedKey> KeyScript;
size_t NextTimedKey = 0;
Refresh Sample;
std::string Console;
std::string Warnings;
std::function<void(uint64_t, const Refresh&)> RefreshObserver;
std::function<void(const int16_t*, uint32_t)> AudioObserver;
std::function<void(const std::string&)> EventObserver;
std::function<void(uint64_t, const Refresh&)> ShownHook;

// A seek replays the show from the start up to its target: nothing before the
// target is handed to the observers, and neither is anything of the run it leaves.
uint64_t HiddenBefore = 0;
bool Replaying = false;
bool Releasing = false;

// A resumed run's start-up is hidden too, until the checkpoint is put back, and
// so is the whole run that keeps the checkpoints seeks resume at.
bool Resuming = false;
bool PreRunning = false;
std::vector<HeadlessCheckpointPtr>* KeptCheckpoints = nullptr;
const HeadlessCheckpoint* ResumeFrom = nullptr;

bool Delivering() { return !Replaying && !Releasing && !Resuming && !PreRunning; }

bool SoundAvailable = true;
uint32_t SoundAheadFrames = 0;
SoundRenderFn SoundRender = nullptr;
uint64_t SoundOpenNs = 0;
uint32_t SoundRate = 44100;  // frames a second, as the player opened the output
uint64_t SoundDelivered = 0;
bool Pulling = false;  // the pulling output instead of the exact one
HeadlessPullingOutput PullingSetup;
HeardClock PullingClock;
uint64_t NextCallbackNs = 0;
std::vector<int16_t> CallbackBlock;
uint64_t StandInNs = 0;  // when the frames rendered on the pulling output's behalf are due

void RecordStandIn(uint64_t first, uint32_t count) { PullingClock.Delivered(StandInNs, first, count, false); }

// What is due on the stalled pulling output's behalf at `ns`.
void StandInAt(uint64_t ns) {
    StandInNs = ns;
    RenderDiscarded(SoundRender, PullingClock.StandInFramesDue(ns), RecordStandIn);
}

void ApplyKeysAtRefresh(uint64_t refresh) {
    for (const ScriptedKey& key : KeyScript)
        if (key.atRefresh >= 0 && static_cast<uint64_t>(key.atRefresh) == refresh)
            Keys.Arrived(key.scanCode, VirtualClockNs(), RefreshesLost());
}

void ApplyKeysUpTo(uint64_t ns) {
    // Timed keys are sorted by time in HeadlessSetKeyScript's copy; apply those now due.
    while (NextTimedKey < KeyScript.size()) {
        const ScriptedKey& key = KeyScript[NextTimedKey];
        if (key.atRefresh >= 0 || key.atTimeNs < 0) {
            ++NextTimedKey;
            continue;
        }
        if (static_cast<uint64_t>(key.atTimeNs) > ns) break;
        Keys.Arrived(key.scanCode, static_cast<uint64_t>(key.atTimeNs), RefreshesLost());
        ++NextTimedKey;
    }
}

// Frames the listener has heard by now: the device plays at exactly the rate it was opened at.
uint64_t HeardNow() {
    return static_cast<uint64_t>(static_cast<unsigned __int128>(VirtualClockNs() - SoundOpenNs) * SoundRate / 1000000000u);
}

// Renders the music up to the current virtual time plus the device's buffer
// (only while a sound output is open).
void PumpSound() {
    if (!SoundRender) return;
    const uint64_t due = HeardNow() + SoundAheadFrames;
    int16_t block[1024 * 2];
    while (SoundDelivered < due) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(1024, due - SoundDelivered));
        SoundRender(block, n);
        SoundDelivered += n;
        if (AudioObserver && Delivering()) AudioObserver(block, n);
    }
}

// The pulling output's callbacks due by now, each at its own time: held back while
// the estimator says the output pulls too far ahead, none during the stall, and each
// first rendering what was due on the output's behalf while it stalled.
void PumpPullingOutput() {
    if (!SoundRender) return;
    const HeadlessPullingOutput& out = PullingSetup;
    CallbackBlock.resize(2 * static_cast<size_t>(out.callbackFrames));
    const uint64_t period = static_cast<uint64_t>(out.callbackFrames) * 1000000000u / (uint64_t{SoundRate} * out.speed);
    while (NextCallbackNs <= VirtualClockNs()) {
        const uint64_t t = NextCallbackNs;
        if (out.stallForNs > 0 && t >= out.stallFromNs && t < out.stallFromNs + out.stallForNs) {
            NextCallbackNs = out.stallFromNs + out.stallForNs;
            continue;
        }
        if (const uint64_t wait = PullingClock.PullDelayNs(t, out.callbackFrames)) {
            NextCallbackNs = t + wait;
            continue;
        }
        StandInAt(t);  // back after a stall: catch up with the clock first
        const uint64_t first = SoundRender(CallbackBlock.data(), out.callbackFrames);
        PullingClock.Delivered(t, first, out.callbackFrames, true);
        if (AudioObserver && Delivering()) AudioObserver(CallbackBlock.data(), out.callbackFrames);
        NextCallbackNs = t + period;
    }
}

// A refresh's pulse starts: keys due by then, the sampled picture, the music heard
// by then. A replay renders the music exactly as the uninterrupted run does (the
// same blocks at the same moments, so the same position stamps) and hands over
// nothing before its target.
void OnPulse(uint64_t number) {
    ApplyKeysUpTo(VirtualClockNs());
    ApplyKeysAtRefresh(number);
    if (Replaying && !Resuming && number >= HiddenBefore) {
        Replaying = false;
        PlayerSetHiddenMusic(HiddenMusic::Heard);  // the music from here on is heard
    }
    if (!Replaying && !Resuming && !PreRunning && (RefreshObserver || ShownHook)) {
        SampleRefresh(Sample);
        if (RefreshObserver) RefreshObserver(number, Sample);
        if (ShownHook) ShownHook(number, Sample);
    }
    if (AudioObserver) Pulling ? PumpPullingOutput() : PumpSound();
}

// Moves the virtual clock to `ns`, sampling every refresh whose pulse starts on the way.
void AdvanceTo(uint64_t ns) {
    VirtualClockAdvanceTo(ns, OnPulse);
    ApplyKeysUpTo(VirtualClockNs());
}

// Back to virtual time 0 with nothing sampled, no key down and no output.
void Rewind() {
    VirtualClockReset();
    ResetShowWaits();
    Keys.Clear();
    NextTimedKey = 0;
    Console.clear();
    Warnings.clear();
    SoundRender = nullptr;
    SoundDelivered = 0;
}

// While it lives, the run's scene starts are recorded into `scenes` before the
// caller's own observer (if any) hears of them; the caller's observer is put back
// however the run ends.
class SceneRecording {
public:
    explicit SceneRecording(std::vector<HeadlessSceneStart>* scenes) : previous_(SceneObserver) {
        Scenes = scenes;
        CallerObserver = previous_;
        SceneObserver = Note;
    }
    ~SceneRecording() {
        SceneObserver = previous_;
        Scenes = nullptr;
        CallerObserver = nullptr;
    }
    SceneRecording(const SceneRecording&) = delete;
    SceneRecording& operator=(const SceneRecording&) = delete;

private:
    static void Note(const char* name) {
        HeadlessSceneStart start{name, HeadlessRefreshCount(), HeadlessTimeNs()};
        if (PlayerInfo) {
            start.musicRead = true;
            start.position = PlayerInfo->position;
            start.row = PlayerInfo->row;
        }
        Scenes->push_back(start);
        if (CallerObserver) CallerObserver(name);
    }
    static inline std::vector<HeadlessSceneStart>* Scenes = nullptr;
    static inline SceneObserverFn CallerObserver = nullptr;
    SceneObserverFn previous_;
};

}  // namespace

struct HeadlessCheckpoint {
    size_t step = 0;
    uint64_t refresh = 0;
    VirtualClockState clock{};
    ShowWaitsState waits{};
    ShowSnapshot show;
    PlayerCheckpoint player;
    KeyEvents keys;
    size_t nextTimedKey = 0;
    bool soundOpen = false;
    uint64_t soundOpenNs = 0, soundDelivered = 0;
    std::string console, warnings;
};

void HeadlessCheckpointDeleter::operator()(HeadlessCheckpoint* checkpoint) const { delete checkpoint; }

size_t HeadlessCheckpointStep(const HeadlessCheckpoint& checkpoint) { return checkpoint.step; }
uint64_t HeadlessCheckpointRefresh(const HeadlessCheckpoint& checkpoint) { return checkpoint.refresh; }
uint64_t HeadlessCheckpointFrames(const HeadlessCheckpoint& checkpoint) { return checkpoint.soundDelivered; }

namespace {

void KeepCheckpoint(size_t step) {
    if (!KeptCheckpoints || Replaying) return;
    HeadlessCheckpointPtr kept(new HeadlessCheckpoint);
    kept->step = step;
    kept->refresh = VirtualRefreshesStarted();
    kept->clock = VirtualClockNow();
    kept->waits = ShowWaitsNow();
    TakeShowSnapshot(&kept->show);
    TakePlayerCheckpoint(&kept->player);
    kept->keys = Keys;
    kept->nextTimedKey = NextTimedKey;
    kept->soundOpen = SoundRender != nullptr;
    kept->soundOpenNs = SoundOpenNs;
    kept->soundDelivered = SoundDelivered;
    kept->console = Console;
    kept->warnings = Warnings;
    // The seeks' checkpoints (the pre-run's) have their heard modules made ready too.
    if (PreRunning) PlayerParkModule(step, kept->player);
    KeptCheckpoints->push_back(std::move(kept));
}

// Start-up of the resumed run is done: everything as the checkpoint has it.
size_t ResumeAtCheckpoint() {
    const HeadlessCheckpoint& from = *ResumeFrom;
    TimelineResume = nullptr;  // a seek's rerun starts from the beginning
    VirtualClockRestore(from.clock);
    RestoreShowWaits(from.waits);
    RestoreShowSnapshot(from.show);
    RestorePlayerCheckpoint(from.player, from.step);
    Keys = from.keys;
    NextTimedKey = from.nextTimedKey;
    if (!from.soundOpen) SoundRender = nullptr;
    SoundOpenNs = from.soundOpenNs;
    SoundDelivered = from.soundDelivered;
    Console = from.console;
    Warnings = from.warnings;
    Resuming = false;
    return from.step;
}

// The next run resumes at `from`, its start-up hidden until the checkpoint is put
// back, or (null) starts from the beginning.
void ResumeNextRunAt(const HeadlessCheckpoint* from) {
    ResumeFrom = from;
    Resuming = from != nullptr;
    TimelineResume = Resuming ? ResumeAtCheckpoint : nullptr;
}

// What shapes a run on the virtual clock besides the show itself: checkpoints kept
// under one setup are only resumed under the same.
struct RunSetup {
    bool soundAvailable = false, audioObserved = false;
    uint32_t soundAheadFrames = 0, timeOfDay = 0;
    uint64_t lateWakeNs = 0;
    bool operator==(const RunSetup&) const = default;
};

RunSetup SetupNow() {
    return {SoundAvailable, AudioObserver != nullptr, SoundAheadFrames, TimeOfDay, LateWakeNs};
}

// The checkpoints seeks resume at, one per timeline step, kept by a hidden run of
// the whole show before the first scripted run under a setup: the show is the same
// in every run of the process, so they serve every later run under that setup.
struct SeekCheckpoints {
    bool complete = false;
    RunSetup setup;
    std::vector<HeadlessCheckpointPtr> steps;
};
SeekCheckpoints Seeks;

// Seeks resume at checkpoints when the viewer's controls can seek; a pulling
// output's state and a key script are not kept, so their seeks replay from the start.
bool SeeksResume() { return ShownHook && !Pulling && KeyScript.empty(); }

void KeepSeekCheckpoints() {
    const RunSetup setup = SetupNow();
    if (Seeks.complete && Seeks.setup == setup) return;
    Seeks = SeekCheckpoints{};
    Seeks.setup = setup;
    const SceneObserverFn scenes = SceneObserver;
    const QueryObserverFn queries = QueryObserver;
    SceneObserver = nullptr;
    QueryObserver = nullptr;
    KeptCheckpoints = &Seeks.steps;
    PreRunning = true;
    PlayerLogRenders(true);
    TimelineStepObserver = KeepCheckpoint;
    Rewind();
    int status = -1;
    try {
        ShowMain();
    } catch (const HeadlessExit& exit) {
        status = exit.status;
    }
    TimelineStepObserver = nullptr;
    PreRunning = false;
    KeptCheckpoints = nullptr;
    SceneObserver = scenes;
    QueryObserver = queries;
    Seeks.complete = status == 0 && Seeks.steps.size() == TimelineStepCount;
}

// The checkpoint a seek to `target` resumes at: the latest at or before it.
const HeadlessCheckpoint* SeekCheckpointFor(uint64_t target) {
    if (!Seeks.complete || !(Seeks.setup == SetupNow())) return nullptr;
    const HeadlessCheckpoint* found = nullptr;
    for (const HeadlessCheckpointPtr& checkpoint : Seeks.steps)
        if (checkpoint->refresh <= target) found = checkpoint.get();
    return found;
}

}  // namespace

// --- the platform operations -------------------------------------------------

uint64_t PlatformClockNs() { return VirtualClockNs(); }

// Virtual time moves only here: straight to the deadline (or as much later as
// HeadlessSetLateWake asks), sampling every refresh on the way.
void PlatformWaitUntil(uint64_t deadline) {
    if (deadline > VirtualClockNs()) AdvanceTo(deadline + LateWakeNs);
}

void PlatformGraphicsMode() {
    if (EventObserver && Delivering()) EventObserver("graphics");
}

void PlatformTextMode() {
    if (EventObserver && Delivering()) EventObserver("text");
}

uint8_t PlatformLatestScanCode() { return Keys.Read(VirtualClockNs(), RefreshesLost()); }

uint32_t PlatformTimeOfDay() { return TimeOfDay; }

void PlatformConsoleLine(const uint8_t* cp437, size_t length) {
    Console += Cp437ToUtf8(cp437, length);
    Console += '\n';
}

void PlatformWarn(const char* message) {
    Warnings += message;
    Warnings += '\n';
}

void PlatformExit(int status) {
    ShowExitCleanup();
    throw HeadlessExit{status};
}

bool SoundOutputOpen(uint32_t rate, SoundRenderFn render) {
    if (!SoundAvailable) {
        PlatformWarn("no sound output could be opened; the show plays silently");
        return false;
    }
    SoundRender = render;
    SoundRate = rate;
    SoundOpenNs = VirtualClockNs();
    SoundDelivered = 0;
    PullingClock.Open(VirtualClockNs(), rate, PullingSetup.queueFrames);
    NextCallbackNs = VirtualClockNs();
    return true;
}

void SoundOutputClose() {
    Pulling ? PumpPullingOutput() : PumpSound();
    SoundRender = nullptr;
}

uint32_t HeadlessSoundRate() { return SoundRate; }

uint64_t SoundOutputHeardFrames() {
    if (!Pulling) {
        PumpSound();
        return HeardNow();
    }
    PumpPullingOutput();
    if (SoundRender) StandInAt(VirtualClockNs());
    return PullingClock.HeardAt(VirtualClockNs());
}

// --- controls for tests and tools ------------------------------------------

void HeadlessReset() {
    RefreshObserver = nullptr;
    AudioObserver = nullptr;
    EventObserver = nullptr;
    ShownHook = nullptr;
    KeyScript.clear();
    TimeOfDay = 0;
    SoundAvailable = true;
    SoundAheadFrames = 0;
    SoundRate = 44100;
    Pulling = false;
    LateWakeNs = 0;
    KeptCheckpoints = nullptr;
    ResumeFrom = nullptr;
    Rewind();
}

uint64_t HeadlessTimeNs() { return VirtualClockNs(); }
uint64_t HeadlessRefreshCount() { return VirtualRefreshesStarted(); }
void HeadlessAdvance(uint64_t ns) { AdvanceTo(VirtualClockNs() + ns); }
void HeadlessSetScanCode(uint8_t code) { Keys.Arrived(code, VirtualClockNs(), RefreshesLost()); }
void HeadlessSetTimeOfDay(uint32_t value) { TimeOfDay = value; }
void HeadlessSetLateWake(uint64_t ns) { LateWakeNs = ns; }

void HeadlessSetSoundOutput(bool available, uint32_t aheadFrames) {
    SoundAvailable = available;
    SoundAheadFrames = aheadFrames;
    Pulling = false;
}

void HeadlessSetPullingOutput(const HeadlessPullingOutput& output) {
    SoundAvailable = true;
    Pulling = true;
    PullingSetup = output;
}

void HeadlessSetKeyScript(std::vector<ScriptedKey> keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const ScriptedKey& a, const ScriptedKey& b) { return a.atTimeNs < b.atTimeNs; });
    KeyScript = std::move(keys);
    NextTimedKey = 0;
}

void HeadlessSetRefreshObserver(std::function<void(uint64_t, const Refresh&)> observer) {
    RefreshObserver = std::move(observer);
}
void HeadlessSetAudioObserver(std::function<void(const int16_t*, uint32_t)> observer) {
    AudioObserver = std::move(observer);
}
void HeadlessSetEventObserver(std::function<void(const std::string&)> observer) {
    EventObserver = std::move(observer);
}
void HeadlessSetShownHook(std::function<void(uint64_t, const Refresh&)> hook) { ShownHook = std::move(hook); }

std::string HeadlessConsoleOutput() { return Console; }
std::string HeadlessWarnings() { return Warnings; }

void HeadlessKeepCheckpoints(std::vector<HeadlessCheckpointPtr>* into) { KeptCheckpoints = into; }

void HeadlessResumeAt(const HeadlessCheckpoint* from) { ResumeFrom = from; }

HeadlessRunResult HeadlessRunShow() {
    HeadlessRunResult result;
    HiddenBefore = 0;
    Replaying = Releasing = false;
    const bool seeksResume = SeeksResume();
    if (seeksResume) KeepSeekCheckpoints();
    PlayerLogRenders(KeptCheckpoints != nullptr || ResumeFrom != nullptr || seeksResume);
    TimelineStepObserver = KeptCheckpoints ? KeepCheckpoint : nullptr;
    ResumeNextRunAt(ResumeFrom);
    for (;;) {
        Rewind();
        result.scenes.clear();  // a replay marks its scenes again
        const SceneRecording recording(&result.scenes);
        try {
            ShowMain();
        } catch (const HeadlessExit& exit) {
            result.exitStatus = exit.status;
            break;
        } catch (const HeadlessSeek& seek) {
            // The run left ends as a closed window would end it, silently, and the
            // show starts again, hidden up to the target.
            Releasing = true;
            try {
                QuitShow(0);
            } catch (const HeadlessExit&) {
            }
            Releasing = false;
            HiddenBefore = seek.target;
            Replaying = true;
            ResumeNextRunAt(seeksResume ? SeekCheckpointFor(seek.target) : nullptr);
            PlayerSetHiddenMusic(HiddenMusic::UntilTarget);
        }
    }
    Replaying = Resuming = false;
    ResumeFrom = nullptr;
    TimelineStepObserver = nullptr;
    TimelineResume = nullptr;
    PlayerLogRenders(false);
    PlayerSetHiddenMusic(HiddenMusic::Heard);
    result.console = Console;
    result.refreshes = HeadlessRefreshCount();
    result.endTimeNs = VirtualClockNs();
    return result;
}
