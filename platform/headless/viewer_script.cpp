// Scripted viewer controls over the headless platform's shown hook.
#include "platform/headless/viewer_script.h"

#include <utility>

#include "platform/common/command_line.h"
#include "platform/headless/headless.h"
#include "platform/headless/run_options.h"
#include "show/layout.h"
#include "show/scene_marks.h"
#include "show/startup.h"

namespace {

std::vector<ScriptedControl> Controls;
size_t NextControl = 0;
SceneTable Scenes;
ViewerState State;
uint64_t ShownCount = 0;
std::function<void(uint64_t, uint64_t, const Refresh&)> ShownObserver;

SceneTable* Recording = nullptr;
void RecordMark(const char* name) { Recording->marks.push_back({name, HeadlessRefreshCount()}); }

void Show(uint64_t number, const Refresh& refresh) {
    if (ShownObserver) ShownObserver(ShownCount, number, refresh);
    ++ShownCount;
}

// Refresh `number` is on screen: it is shown, then the controls due are applied;
// while paused the same picture is shown again at every refresh until a control
// lets the show go on (resume, a step) or moves it (a seek).
void OnShown(uint64_t number, const Refresh& refresh) {
    State.shown = number;
    Show(number, refresh);
    for (;;) {
        bool step = false;
        while (NextControl < Controls.size() && Controls[NextControl].atShown < ShownCount) {
            const ScriptedControl& control = Controls[NextControl++];
            const ViewerAction action = ApplyViewerControl(control.control, State, Scenes, control.target);
            if (!action.used) {
                if (control.control == ViewerControl::Escape) HeadlessSetScanCode(EscapePressCode);
                continue;
            }
            State.paused = action.paused;
            if (action.quit) QuitShow(0);
            if (action.seekTo) throw HeadlessSeek{*action.seekTo};
            step = step || action.stepForward;
        }
        if (!State.paused || step) return;
        if (NextControl >= Controls.size()) QuitShow(0);
        Show(number, refresh);
    }
}

}  // namespace

SceneTable HeadlessSceneTable() {
    SceneTable table;
    const SceneObserverFn previous = SceneObserver;
    Recording = &table;
    SceneObserver = RecordMark;
    const HeadlessRunResult result = HeadlessRunShow();
    SceneObserver = previous;
    Recording = nullptr;
    table.lastRefresh = result.refreshes > 0 ? result.refreshes - 1 : 0;
    HeadlessReset();
    return table;
}

void HeadlessSetControlScript(std::vector<ScriptedControl> controls, SceneTable scenes,
                              std::function<void(uint64_t, uint64_t, const Refresh&)> shown) {
    Controls = std::move(controls);
    NextControl = 0;
    Scenes = std::move(scenes);
    State = ViewerState{};
    ShownCount = 0;
    ShownObserver = std::move(shown);
    HeadlessSetShownHook(OnShown);
}

bool ReadScriptedControl(std::string_view text, ScriptedControl* control) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    uint32_t at = 0;
    if (!ReadNumber(text.substr(0, colon), 0, LargestRefreshNumber, &at)) return false;
    const std::string_view name = text.substr(colon + 1);
    static const std::pair<std::string_view, ViewerControl> names[] = {
        {"pause", ViewerControl::PauseResume},   {"step", ViewerControl::StepForward},
        {"back-step", ViewerControl::StepBack},  {"forward", ViewerControl::Forward},
        {"back", ViewerControl::Back},           {"next-scene", ViewerControl::NextScene},
        {"scene-start", ViewerControl::SceneStart}, {"home", ViewerControl::Home},
        {"escape", ViewerControl::Escape},
    };
    ScriptedControl read;
    read.atShown = at;
    if (name.substr(0, 5) == "seek=") {
        uint32_t target = 0;
        if (!ReadNumber(name.substr(5), 0, LargestRefreshNumber, &target)) return false;
        read.control = ViewerControl::SeekTo;
        read.target = target;
        *control = read;
        return true;
    }
    for (const auto& [word, value] : names)
        if (name == word) {
            read.control = value;
            *control = read;
            return true;
        }
    return false;
}
