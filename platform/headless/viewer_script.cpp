// Scripted viewer controls over the headless platform's shown hook.
#include "platform/headless/viewer_script.h"

#include <utility>

#include "platform/headless/headless.h"
#include "state/layout.h"
#include "show/startup.h"

namespace {

std::vector<ScriptedControl> Controls;
size_t NextControl = 0;
SceneTable Scenes;
ViewerState State;
uint64_t ShownCount = 0;
std::function<void(uint64_t, uint64_t, const Refresh&)> ShownObserver;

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
    const HeadlessRunResult result = HeadlessRunShow();
    for (const HeadlessSceneStart& start : result.scenes) table.marks.push_back({start.name, start.refresh});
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
