// The page's entry: started by the page once the viewer has clicked (and the sound
// is up or known to be missing), or at once in the test mode. Arguments from the
// page: "--test [SEED]" for the test mode.
#include <cstdlib>
#include <cstring>

#include "platform/common/virtual_clock.h"
#include "platform/web/page_bridge.h"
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
    if (argc >= 2 && std::strcmp(argv[1], "--test") == 0)
        WebStartTestMode(argc >= 3 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 0);
    SceneObserver = ReportScene;
    ShowMain();
}
