// The latest raw key event, as the show reads it from the keyboard controller's
// data port: set by the page's key events between the show's waits.
#include <emscripten.h>

#include "platform/keyboard.h"
#include "platform/web/key_codes.h"
#include "platform/web/page_bridge.h"
#include "platform/web/web_mode.h"

namespace {

uint8_t LatestScanCode = 0;

}  // namespace

// Key repeats arrive as presses, as on the PC. The test mode takes no keys.
extern "C" EMSCRIPTEN_KEEPALIVE void WebKeyEvent(const char* code, int pressed) {
    const uint8_t scanCode = PcScanCodeForDomCode(code);
    if (scanCode == 0 || WebTestMode()) return;
    LatestScanCode = pressed ? scanCode : static_cast<uint8_t>(scanCode | 0x80);
}

uint8_t PlatformLatestScanCode() { return LatestScanCode; }
