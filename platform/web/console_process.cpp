// The console line under the picture, the page's messages, the end of the show and
// the wall clock.
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/process.h"
#include "platform/time_of_day.h"
#include "platform/web/page_bridge.h"
#include "platform/web/web_mode.h"
#include "show/startup.h"

void PlatformConsoleLine(const uint8_t* cp437, size_t length) {
    WebConsoleLine(Cp437ToUtf8(cp437, length).c_str());
}

void PlatformWarn(const char* message) { WebWarn(message); }

// The page keeps what the show left on it; the show's stack is never resumed.
void PlatformExit(int status) {
    ShowExitCleanup();
    WebShowEnded(status);
    WebHalt();
    std::abort();  // not reached: WebHalt never returns
}

uint32_t PlatformTimeOfDay() {
    if (WebTestMode()) return WebTestTimeOfDay();
    // Seconds * 100 + hundredths, as the desktop program takes it (wrapping at 2^32).
    return static_cast<uint32_t>(static_cast<uint64_t>(WebWallCentiseconds()));
}
