// The key events as the show reads them from the keyboard controller's data port:
// handed over by the page's key events between the show's waits and read in order
// (platform/common/key_events.h), so a tap quicker than the show's frame still
// shows its press.
#include <emscripten.h>

#include "platform/clock.h"
#include "platform/common/key_events.h"
#include "platform/common/show_waits.h"
#include "platform/keyboard.h"
#include "platform/web/key_codes.h"
#include "platform/web/page_bridge.h"
#include "platform/web/web_mode.h"

namespace {

KeyEvents Events;

}  // namespace

// Key repeats arrive as presses, as on the PC. The test mode takes no keys.
extern "C" EMSCRIPTEN_KEEPALIVE void WebKeyEvent(const char* code, int pressed) {
    const uint8_t scanCode = PcScanCodeForDomCode(code);
    if (scanCode == 0 || WebTestMode()) return;
    Events.Arrived(pressed ? scanCode : static_cast<uint8_t>(scanCode | 0x80), PlatformClockNs(), RefreshesLost());
}

uint8_t PlatformLatestScanCode() { return Events.Read(PlatformClockNs(), RefreshesLost()); }
