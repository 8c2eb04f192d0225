// The viewer's controls over a running show, as a video player has them: pause,
// one refresh forward or back while paused, five seconds forward or back, the next
// scene's start or the current one's, the beginning. Plain rules over refresh
// numbers, shared by every back end: where a control takes the viewer, never how
// the back end gets there (the show is replayed on the virtual clock up to the
// target, so the picture there is exactly the uninterrupted show's).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class ViewerControl : uint8_t {
    PauseResume,   // Space
    StepForward,   // "." while paused
    StepBack,      // "," while paused
    Forward,       // Right: five seconds on
    Back,          // Left: five seconds back
    NextScene,     // Page Down
    SceneStart,    // Page Up: the current scene's start, within a second of it the previous one's
    Home,          // the beginning
    SeekTo,        // a refresh given with the control (--start, a seek bar)
    Escape,        // while paused ends the program at once; otherwise the show's own key
};

// Where the show's scenes start: each mark the timeline makes, in its order.
struct SceneMark {
    std::string name;
    uint64_t refresh;  // the scene's first refresh
};

struct SceneTable {
    std::vector<SceneMark> marks;
    uint64_t lastRefresh = 0;  // the uninterrupted show's last refresh
};

// What the viewer is watching when a control comes.
struct ViewerState {
    uint64_t shown = 0;  // the refresh on screen
    bool paused = false;
};

// What a control asks for. `used` false: the control does nothing now and the
// key goes to the show as it would without controls (a step while playing,
// Escape while playing).
struct ViewerAction {
    bool used = false;
    bool paused = false;                 // paused after the control
    bool stepForward = false;            // let the show draw exactly one more refresh
    bool quit = false;                   // end the program at once
    std::optional<uint64_t> seekTo;      // show this refresh next, replayed exactly
};

// The refresh on screen `seconds` (may be negative) after refresh `from`'s start,
// within 0..lastRefresh: the refresh whose start is the last at or before that moment.
uint64_t RefreshAfterSeconds(uint64_t from, int64_t seconds, uint64_t lastRefresh);

ViewerAction ApplyViewerControl(ViewerControl control, const ViewerState& state, const SceneTable& scenes,
                                uint64_t seekTarget = 0);

// The first refresh of the scene named `text` (its first mark of that name) or of
// mark number `text` (1 for the first mark, as `quillmoor-headless --scenes`
// lists them); nothing when neither.
std::optional<uint64_t> FindSceneStart(const SceneTable& scenes, std::string_view text);

// "SECONDS" (digits, optionally a fraction: "66.2") or "M:SS" ("1:06", "1:06.5")
// as the refresh on screen at that moment of the show, from 0; false for anything
// else. Past the end is allowed here; the caller clamps to the last refresh.
bool ReadShowTime(std::string_view text, uint64_t* refresh);
