// The page's test mode: the show on the virtual clock of the headless platform, so
// that every refresh can be compared with the headless program's (quillmoor-headless
// --hashes). Each refresh is sampled at its pulse start and its hash handed to the
// page; the page gets its turn about every 50 ms of the page's clock, which the
// virtual clock does not see.
#include "platform/common/refresh_hash.h"
#include "platform/common/virtual_clock.h"
#include "platform/web/page_bridge.h"
#include "platform/web/web_mode.h"
#include "video/display.h"

namespace {

constexpr double TurnMs = 50;

bool TestMode = false;
uint32_t TimeOfDay = 0;
double LastTurnMs = 0;
Refresh Sample;

void HashRefresh(uint64_t number) {
    SampleRefresh(Sample);
    WebTestRefreshHash(static_cast<double>(number), RefreshHashText(RefreshHash(Sample)).c_str());
}

}  // namespace

bool WebTestMode() { return TestMode; }

void WebStartTestMode(uint32_t timeOfDay) {
    TestMode = true;
    TimeOfDay = timeOfDay;
    VirtualClockReset();
    LastTurnMs = WebNowMs();
}

uint32_t WebTestTimeOfDay() { return TimeOfDay; }

void WebTestAdvanceTo(uint64_t ns) {
    VirtualClockAdvanceTo(ns, HashRefresh);
    if (WebNowMs() - LastTurnMs >= TurnMs) {
        WebSleepMs(0);
        LastTurnMs = WebNowMs();
    }
}
