// The viewer's controls in the window: the keys a video player has, taken by the
// window thread and applied on the show's thread inside its waits. A seek, a step
// or a resume ends the running show without a word, runs it again hidden on the
// virtual clock up to the refresh sought (platform/common/show_replay.h) and goes
// on live from there; a pause ends it the same way and keeps the picture on screen
// while the show's thread waits for the next control. The scene table the scene
// keys need is made once, at their first use, by a hidden run of the whole show.
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>

#include "music/hidden_music.h"
#include "platform/common/show_replay.h"
#include "platform/common/viewer_controls.h"
#include "platform/common/virtual_clock.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/sdl/backend.h"
#include "show/startup.h"
#include "state/refresh_clock.h"
#include "state/scene_marks.h"

namespace {

// Thrown from the show's waits to leave the running show for a control's sake.
struct ViewerLeave {};
// Thrown by PlatformExit when the hidden run that makes the scene table ends.
struct TableRunEnd {};

std::mutex QueueLock;  // guards Queue
std::deque<ViewerControl> Queue;
std::atomic<bool> Queued{false};  // a control has come since the show's thread last looked: no lock per wait
std::atomic<bool> Paused{false};         // read by the window thread to choose the keys it takes
bool ControlKeyDown[SDL_NUM_SCANCODES] = {};  // window thread: presses taken as controls

// Show's thread.
ViewerState State;                 // the refresh on screen and whether paused
std::optional<SceneTable> Scenes;  // made at the first control that needs it
bool TableRun = false;             // the hidden run that makes the table is running
bool PausedAfterReplay = false;    // the replay running stops again at its target
std::optional<uint64_t> StartAt;   // --start: the first refresh shown

std::optional<ViewerControl> ControlOfKey(SDL_Scancode key, bool paused) {
    switch (key) {
        case SDL_SCANCODE_SPACE: return ViewerControl::PauseResume;
        case SDL_SCANCODE_RIGHT: return ViewerControl::Forward;
        case SDL_SCANCODE_LEFT: return ViewerControl::Back;
        case SDL_SCANCODE_PAGEDOWN: return ViewerControl::NextScene;
        case SDL_SCANCODE_PAGEUP: return ViewerControl::SceneStart;
        case SDL_SCANCODE_HOME: return ViewerControl::Home;
        case SDL_SCANCODE_PERIOD: return paused ? std::optional(ViewerControl::StepForward) : std::nullopt;
        case SDL_SCANCODE_COMMA: return paused ? std::optional(ViewerControl::StepBack) : std::nullopt;
        case SDL_SCANCODE_ESCAPE: return paused ? std::optional(ViewerControl::Escape) : std::nullopt;
        default: return std::nullopt;
    }
}

bool NeedsScenes(ViewerControl control) {
    return control == ViewerControl::NextScene || control == ViewerControl::SceneStart ||
           control == ViewerControl::Forward || control == ViewerControl::SeekTo;
}

// What the queued controls come to, applied one after another from `state`.
struct Outcome {
    bool changed = false;   // a control was used: the running show is left
    bool quit = false;
    bool needScenes = false;  // the first control left needs the scene table
    ViewerState state;
    std::optional<uint64_t> seekTo;
};

Outcome ComposeQueued(ViewerState state) {
    Outcome outcome;
    outcome.state = state;
    std::lock_guard<std::mutex> guard(QueueLock);
    Queued = false;  // what is queued now is taken here
    while (!Queue.empty()) {
        const ViewerControl control = Queue.front();
        if (!Scenes && NeedsScenes(control)) {
            outcome.needScenes = true;
            return outcome;
        }
        Queue.pop_front();
        // The rules need only the last refresh for the other controls.
        const SceneTable none{{}, UINT64_MAX};
        const ViewerAction action = ApplyViewerControl(control, outcome.state, Scenes ? *Scenes : none);
        if (!action.used) continue;
        outcome.changed = true;
        outcome.state.paused = action.paused;
        if (action.quit) {
            outcome.quit = true;
            return outcome;
        }
        // A step is a seek to the next refresh here: the show is not running while paused.
        std::optional<uint64_t> target = action.seekTo;
        if (action.stepForward) target = outcome.state.shown + 1;
        if (target) {
            outcome.seekTo = target;
            outcome.state.shown = *target;
        }
    }
    return outcome;
}

void RecordMark(const char* name) { Scenes->marks.push_back({name, VirtualRefreshesStarted()}); }

void MakeSceneTable();

// Every control queued, applied from `state`; the scene table made on the way
// when a control needs it (the show is not running then).
Outcome TakeQueued(ViewerState state) {
    Outcome first = ComposeQueued(state);
    if (!first.needScenes) return first;
    MakeSceneTable();
    Outcome rest = ComposeQueued(first.state);
    rest.changed = rest.changed || first.changed;
    if (!rest.seekTo) rest.seekTo = first.seekTo;
    return rest;
}

// The scene table from a hidden run of the whole show, on the calling thread.
void MakeSceneTable() {
    Scenes = SceneTable{};
    const SceneObserverFn previous = SceneObserver;
    SceneObserver = RecordMark;
    TableRun = true;
    ReplayBegin(UINT32_MAX);  // never reached: the run goes to the show's end
    PlayerSetHiddenMusic(HiddenMusic::Never);
    try {
        ShowMain();
    } catch (const TableRunEnd&) {
    }
    Scenes->lastRefresh = VirtualRefreshesStarted() > 0 ? VirtualRefreshesStarted() - 1 : 0;
    ReplayCancel();
    TableRun = false;
    SceneObserver = previous;
    ReleaseAbandonedRun();
    PlayerSetHiddenMusic(HiddenMusic::Heard);
}

// Where the next run starts: hidden up to `target`, then live, playing or paused.
void ReplayTo(uint64_t target, bool pausedAfter) {
    if (Scenes && target > Scenes->lastRefresh) target = Scenes->lastRefresh;
    PausedAfterReplay = pausedAfter;
    State.paused = pausedAfter;
    Paused = pausedAfter;
    ReplayBegin(target);
    PlayerSetHiddenMusic(HiddenMusic::UntilTarget);
}

// Paused with no show running: the picture stays, the window answers; waits for
// the control that moves on, a quit request or Escape.
void HoldPaused() {
    State.paused = true;
    Paused = true;
    for (;;) {
        SleepUntilClockNs(PlatformClockNs() + 1000000000u);
        TakeQuitRequest();
        const Outcome outcome = TakeQueued(State);
        if (outcome.quit) PlatformExit(0);
        if (!outcome.changed) continue;
        if (outcome.seekTo) {
            ReplayTo(*outcome.seekTo, outcome.state.paused);
            return;
        }
        if (!outcome.state.paused) {  // resumed: the next refresh, as if never paused
            ReplayTo(State.shown + 1, false);
            return;
        }
    }
}

}  // namespace

void ChooseStartRefresh(uint64_t refresh) {
    if (!Scenes) MakeSceneTable();
    StartAt = refresh < Scenes->lastRefresh ? refresh : Scenes->lastRefresh;
}

bool ChooseStartScene(const std::string& name) {
    if (!NamesASceneMark(name)) return false;  // refused before a hidden run of the whole show
    if (!Scenes) MakeSceneTable();
    const std::optional<uint64_t> start = FindSceneStart(*Scenes, name);
    if (!start) return false;
    StartAt = *start;
    return true;
}

bool HandleViewerKey(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    if (key.type == SDL_KEYUP) {
        if (!ControlKeyDown[code]) return false;
        ControlKeyDown[code] = false;
        return true;
    }
    if (key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return false;
    const std::optional<ViewerControl> control = ControlOfKey(code, Paused);
    if (!control) return false;
    ControlKeyDown[code] = true;
    {
        std::lock_guard<std::mutex> guard(QueueLock);
        Queue.push_back(*control);
    }
    Queued = true;
    WakeShowThread();
    return true;
}

bool ViewerTableRunActive() { return TableRun; }

[[noreturn]] void EndTableRun() { throw TableRunEnd{}; }

void NoteSampledPulse(uint64_t pulse) { State.shown = pulse == 0 ? 0 : RefreshOfPulse(pulse); }

void TakeViewerControls() {
    if (Queued.exchange(false)) throw ViewerLeave{};  // applied once the running show is left
}

void ViewerWentLive() {
    if (PausedAfterReplay) throw ViewerLeave{};  // the target's picture is sampled: pause there
}

void RunViewedShow() {
    if (StartAt) ReplayTo(*StartAt, false);
    for (;;) {
        try {
            ShowMain();
            return;  // PlatformExit throws past here; ShowMain itself never returns
        } catch (const ViewerLeave&) {
            ReleaseAbandonedRun();
        }
        const bool wasPaused = PausedAfterReplay;
        PausedAfterReplay = false;
        const Outcome outcome = TakeQueued(State);
        if (outcome.quit) PlatformExit(0);
        if (outcome.seekTo) {
            ReplayTo(*outcome.seekTo, outcome.state.paused);
            continue;
        }
        if (outcome.state.paused || (wasPaused && !outcome.changed)) {
            HoldPaused();
            continue;
        }
        ReplayTo(State.shown + 1, false);  // nothing came of the controls: on from the next refresh
    }
}
