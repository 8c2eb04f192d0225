// The deterministic headless platform: a virtual clock at the 70.0863 Hz refresh,
// scripted key events, and a record of every displayed refresh. Used by the tests
// and by programs/headless/main.cpp. Virtual time advances only inside waits (the
// shared wait policy of platform/common/show_waits.h: retrace polls jump to the
// next change, cue polls to the moment the music's answer can change, or 1 ms), so
// a run is fast and gives the same results every time.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "video/display.h"

// Thrown by PlatformExit on the headless platform; HeadlessRunShow catches it.
struct HeadlessExit {
    int status;
};

// Thrown by the shown hook (HeadlessSetShownHook) to go to refresh `target`: the
// run ends silently and the show runs again from the start on the virtual clock,
// nothing handed to the observers before refresh `target`, which is then sampled
// as the uninterrupted show samples it and everything goes on from there. With a
// shown hook (the viewer's controls), an exact sound output and no key script, the
// run resumes at the checkpoint of the latest timeline step at or before the target
// and replays only from there: a hidden run of the whole show keeps the checkpoints
// before the first such run under a setup (they serve every later one).
struct HeadlessSeek {
    uint64_t target;
};

// A key event at a refresh number (when that refresh is sampled) or at a virtual
// time in nanoseconds (whichever field is set; refresh wins when both are).
struct ScriptedKey {
    int64_t atRefresh = -1;
    int64_t atTimeNs = -1;
    uint8_t scanCode = 0;
};

// Back to the start: virtual time 0, no key, no refresh sampled, observers cleared,
// captured console output and warnings emptied.
void HeadlessReset();

uint64_t HeadlessTimeNs();
// Refreshes sampled so far (one per retrace pulse start passed).
uint64_t HeadlessRefreshCount();
// Moves virtual time forward (sampling any refreshes passed on the way).
void HeadlessAdvance(uint64_t ns);
void HeadlessSetScanCode(uint8_t code);
// The time of day the show seeds its slogan draw from (kept across resets).
void HeadlessSetTimeOfDay(uint32_t value);
void HeadlessSetKeyScript(std::vector<ScriptedKey> keys);
// Every sleep ends `ns` later than asked, as on a busy machine (default 0: sleeps
// end exactly on time). Cleared by HeadlessReset.
void HeadlessSetLateWake(uint64_t ns);
// Called with each sampled refresh (number counts from 0).
void HeadlessSetRefreshObserver(std::function<void(uint64_t number, const Refresh& refresh)> observer);
// The headless sound output: present (the default) or missing, in which case the
// player runs its silent device on the virtual clock; and how many frames the
// device renders ahead of what is heard, as a real device's buffer does (default 0).
// Kept across HeadlessRunShow, cleared by HeadlessReset.
void HeadlessSetSoundOutput(bool available, uint32_t aheadFrames);
// A sound output that pulls the music through callbacks, as a real device does,
// its heard frames estimated from the callback times by the shared estimator
// (platform/common/heard_clock.h): `callbackFrames` a callback, at most
// `queueFrames` queued ahead of each, the callbacks `speed` times as often as the
// frames play (a device that does not pace itself), and none from `stallFromNs`
// for `stallForNs` (a stalled device). Replaces the output above; kept across
// HeadlessRunShow, cleared by HeadlessReset and HeadlessSetSoundOutput.
struct HeadlessPullingOutput {
    uint32_t callbackFrames = 1024;
    uint32_t queueFrames = 1024;
    uint32_t speed = 1;
    uint64_t stallFromNs = 0;
    uint64_t stallForNs = 0;
};
void HeadlessSetPullingOutput(const HeadlessPullingOutput& output);
// Frames a second of the music the observer below receives: the rate the player
// opened the sound output at.
uint32_t HeadlessSoundRate();
// Called with each block of rendered music (interleaved stereo 16-bit) when set.
void HeadlessSetAudioObserver(std::function<void(const int16_t* interleaved, uint32_t frames)> observer);
// When set, graphics/text mode changes are reported as "graphics" / "text".
void HeadlessSetEventObserver(std::function<void(const std::string& event)> observer);
// Called with each sampled refresh after the refresh observer, before its pulse's
// music is rendered; it may hold the show there (a pause), throw HeadlessSeek, or
// end the show (QuitShow). Used by the viewer's scripted controls
// (platform/headless/viewer_script.h). Cleared by HeadlessReset.
void HeadlessSetShownHook(std::function<void(uint64_t number, const Refresh& refresh)> hook);

std::string HeadlessConsoleOutput();    // UTF-8, lines ended by "\n"
std::string HeadlessWarnings();

// A scene's start as the timeline marked it: its name, the refreshes sampled
// before it, the virtual time, and the music position and row the show read last
// (the query that met the cue the scene starts on; musicRead false before the show
// has its position record).
struct HeadlessSceneStart {
    std::string name;
    uint64_t refresh = 0;
    uint64_t timeNs = 0;
    bool musicRead = false;
    uint16_t position = 0;
    uint16_t row = 0;
};

struct HeadlessRunResult {
    int exitStatus = -1;
    std::string console;
    uint64_t refreshes = 0;
    uint64_t endTimeNs = 0;
    std::vector<HeadlessSceneStart> scenes;  // every scene start, in order
};
// Rewinds the platform (virtual time 0, no refresh sampled, no key down, console
// emptied; observers, key script and time of day kept), runs ShowMain in the
// current directory until it exits, and reports how it ended and where each scene
// started. A SceneObserver set by the caller is still called at each start.
HeadlessRunResult HeadlessRunShow();

// The whole state at a timeline step's start (the show's, the clock's, the waits',
// the player's and the sound output's), kept by a run on the virtual clock.
struct HeadlessCheckpoint;
struct HeadlessCheckpointDeleter {
    void operator()(HeadlessCheckpoint* checkpoint) const;
};
using HeadlessCheckpointPtr = std::unique_ptr<HeadlessCheckpoint, HeadlessCheckpointDeleter>;
// The step and the first refresh sampled after it (the refreshes before are the run's that kept it).
size_t HeadlessCheckpointStep(const HeadlessCheckpoint& checkpoint);
uint64_t HeadlessCheckpointRefresh(const HeadlessCheckpoint& checkpoint);
// The frames of music handed to the audio observer before it.
uint64_t HeadlessCheckpointFrames(const HeadlessCheckpoint& checkpoint);
// The next HeadlessRunShow keeps a checkpoint at every step's start into `into`
// (null: none; cleared by HeadlessReset).
void HeadlessKeepCheckpoints(std::vector<HeadlessCheckpointPtr>* into);
// The next HeadlessRunShow resumes at `from` (kept by a run with the same sound
// output): start-up runs hidden, the state there is put back, and everything from
// the checkpoint's refresh and music frame on goes to the observers as the run
// that kept it handed it over. Null: from the start; cleared by HeadlessReset.
void HeadlessResumeAt(const HeadlessCheckpoint* from);
