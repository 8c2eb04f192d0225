// The page's entry: started by the page once the viewer has clicked (and the sound
// is up or known to be missing), or at once in the test mode. Arguments from the
// page: "--test [SEED]" for the test mode, the seed read as strictly as the headless
// program reads its --seed (a decimal number from 0 to 4294967295, digits only).
#include <cstdint>
#include <cstring>
#include <string>

#include "programs/common/command_line.h"

#include "platform/common/show_waits.h"
#include "platform/common/virtual_clock.h"
#include "platform/web/page_bridge.h"
#include "platform/web/presentation.h"
#include "platform/web/web_mode.h"
#include "state/scene_marks.h"
#include "show/startup.h"

namespace {

// The page shows which scene runs; its tests follow the show by it.
void ReportScene(const char* name) {
    WebSceneStarted(name, WebTestMode() ? static_cast<double>(VirtualRefreshesStarted()) : -1.0);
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
    } else {
        SetRefreshSampling(SampleNewestRefresh);  // the test mode samples on its virtual clock
    }
    SceneObserver = ReportScene;
    ShowMain();
}
