// The page's entry: started by the page once the viewer has clicked (and the sound
// is up or known to be missing), or at once in the test mode. Arguments from the
// page: "--test [SEED]" for the test mode, the seed read as strictly as the headless
// program reads its --seed (a decimal number from 0 to 4294967295, digits only);
// "--seek REFRESH [--paused]" after a viewer's control (platform/web/web_viewer.h).
#include <cstdint>
#include <cstring>
#include <string>

#include "programs/common/command_line.h"

#include "music/worklet/player_seek.h"
#include "platform/common/show_replay.h"
#include "platform/common/show_waits.h"
#include "platform/common/virtual_clock.h"
#include "platform/web/page_bridge.h"
#include "platform/web/presentation.h"
#include "platform/web/web_mode.h"
#include "platform/web/web_viewer.h"
#include "state/scene_marks.h"
#include "show/startup.h"

namespace {

// The page shows which scene runs; its tests follow the show by it.
void ReportScene(const char* name) {
    const bool virtualClock = WebTestMode() || ReplayActive();
    WebSceneStarted(name, virtualClock ? static_cast<double>(VirtualRefreshesStarted()) : -1.0,
                    static_cast<double>(RefreshesLost()), static_cast<double>(RetraceStartsSeen()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--test") == 0) {
        uint32_t seed = 0;
        if (argc >= 3 && !ReadNumber(argv[2], 0, UINT32_MAX, &seed)) {
            WebTestRefused(("bad seed '" + std::string(argv[2]) + "' (0 to 4294967295)").c_str());
            return 0;
        }
        WebStartTestMode(seed);
    } else if (argc >= 3 && std::strcmp(argv[1], "--seek") == 0) {
        uint32_t target = 0;
        if (!ReadNumber(argv[2], 0, UINT32_MAX, &target)) return 0;  // the page gives only refresh numbers
        WorkletPlayerReplayTo(SampleNsOfRefresh(target));
        WebBeginSeek(target, argc >= 4 && std::strcmp(argv[3], "--paused") == 0);
    }
    if (!WebTestMode()) SetRefreshSampling(SampleNewestRefresh);  // the test mode samples on its virtual clock
    SceneObserver = ReportScene;
    ShowMain();
}
