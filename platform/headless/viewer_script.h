// The viewer's controls on the headless platform, scripted: each control comes
// once a given shown refresh is on screen, and every refresh the viewer sees (a
// paused picture again at each refresh, the target of a seek next) goes to one
// observer, so that tests can hold each against the uninterrupted show's table.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/common/viewer_controls.h"
#include "video/display.h"

struct ScriptedControl {
    uint64_t atShown = 0;  // once the viewer's refresh number atShown (from 0) is shown
    ViewerControl control = ViewerControl::PauseResume;
    uint64_t target = 0;   // SeekTo's refresh
};

// Where the scenes of the uninterrupted show start, and its last refresh: runs the
// show once, with no key, in the current directory. Call on a freshly reset
// platform, before setting its observers; it is reset again afterwards.
SceneTable HeadlessSceneTable();

// Installs the controls for the next HeadlessRunShow: `shown` gets every refresh
// the viewer sees, numbered from 0, with the show's refresh number. A script that
// leaves the show paused with no control left ends it there, as a closed window
// does (status 0). Escape while playing is the show's key (the latest scan code).
void HeadlessSetControlScript(std::vector<ScriptedControl> controls, SceneTable scenes,
                              std::function<void(uint64_t shownIndex, uint64_t number, const Refresh&)> shown);
