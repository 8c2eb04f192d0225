// The page's viewer's controls: which keys are controls, and the shared rules over
// refresh numbers, for the page (quillmoor-page.js) to act on. The page keeps the
// scene table (the headless program's marks, written beside the page as it is
// built) and hands it in with each control, since a seek starts the program's
// memory afresh.
#include <emscripten.h>

#include <optional>

#include "platform/common/show_replay.h"
#include "platform/common/viewer_controls.h"
#include "platform/web/key_codes.h"
#include "platform/web/web_viewer.h"

namespace {

bool HoldPaused = false;  // this run's seek stays paused on its target
double Action[5];         // the answer of WebApplyViewerControl

}  // namespace

void WebBeginSeek(uint64_t target, bool paused) {
    HoldPaused = paused;
    ReplayBegin(target);
}

bool WebSeekHoldsPaused() { return HoldPaused; }

// The control a key press (a DOM code) is, as a number of ViewerControl, or -1 when
// it is none and goes to the show.
extern "C" EMSCRIPTEN_KEEPALIVE int WebViewerControlOfKey(const char* code, int paused) {
    const std::optional<ViewerControl> control = code ? ViewerControlForDomCode(code, paused != 0) : std::nullopt;
    return control ? static_cast<int>(*control) : -1;
}

// Control `control` (ViewerControl's number) with refresh `shown` on screen: the
// scene table is `count` scene starts at `starts` and the show's last refresh.
// Answers {used, paused after, one refresh on, quit, the refresh to seek to or -1}.
extern "C" EMSCRIPTEN_KEEPALIVE const double* WebApplyViewerControl(int control, double shown, int paused,
                                                                    double seekTarget, const double* starts, int count,
                                                                    double lastRefresh) {
    Action[0] = Action[1] = Action[2] = Action[3] = 0;
    Action[4] = -1;
    if (control < 0 || control > static_cast<int>(ViewerControl::Escape)) return Action;
    SceneTable scenes;
    for (int i = 0; i < count; ++i) scenes.marks.push_back({"", static_cast<uint64_t>(starts[i])});
    scenes.lastRefresh = static_cast<uint64_t>(lastRefresh);
    const ViewerState state{static_cast<uint64_t>(shown > 0 ? shown : 0), paused != 0};
    const ViewerAction action = ApplyViewerControl(static_cast<ViewerControl>(control), state, scenes,
                                                   static_cast<uint64_t>(seekTarget > 0 ? seekTarget : 0));
    Action[0] = action.used ? 1 : 0;
    Action[1] = action.paused ? 1 : 0;
    Action[2] = action.stepForward ? 1 : 0;
    Action[3] = action.quit ? 1 : 0;
    Action[4] = action.seekTo ? static_cast<double>(*action.seekTo) : -1;
    return Action;
}
