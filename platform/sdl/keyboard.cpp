// Keyboard: the window's key events as the PC keyboard controller reports them
// (set-1 scan codes, press = code, release = code | 0x80), which the show reads like
// the controller's data port: the window thread hands each event over as it takes
// it, and the show's reads take them in order (platform/common/key_events.h), so a
// tap whose press and release come in one batch still shows its press. F11 and
// Alt+Enter are the window's own keys, not the show's.
#include <mutex>

#include "platform/clock.h"
#include "platform/common/key_events.h"
#include "platform/common/show_replay.h"
#include "platform/common/show_waits.h"
#include "platform/keyboard.h"
#include "platform/sdl/backend.h"

namespace {

std::mutex EventsLock;  // the window thread hands over, the show's thread reads
KeyEvents Events;
bool ShortcutKeyDown[SDL_NUM_SCANCODES] = {};  // presses taken as shortcuts: their releases are too

// The set-1 code of a key (the byte after the 0xE0 prefix for the extended keys:
// arrows, Home, End, right Ctrl and Alt ...), or 0 for a key the PC keyboard lacks.
uint8_t PcScanCode(SDL_Scancode key) {
    // Letters in the order of the PC's three letter rows.
    static constexpr uint8_t Letters[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A..M
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N..Z
    };
    if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) return Letters[key - SDL_SCANCODE_A];
    // Digits 1..9 then 0 run 0x02..0x0B, in SDL's order too.
    if (key >= SDL_SCANCODE_1 && key <= SDL_SCANCODE_0) return static_cast<uint8_t>(0x02 + (key - SDL_SCANCODE_1));
    if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F10) return static_cast<uint8_t>(0x3B + (key - SDL_SCANCODE_F1));
    switch (key) {
        case SDL_SCANCODE_ESCAPE: return 0x01;
        case SDL_SCANCODE_MINUS: return 0x0C;
        case SDL_SCANCODE_EQUALS: return 0x0D;
        case SDL_SCANCODE_BACKSPACE: return 0x0E;
        case SDL_SCANCODE_TAB: return 0x0F;
        case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
        case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
        case SDL_SCANCODE_RETURN: return 0x1C;
        case SDL_SCANCODE_KP_ENTER: return 0x1C;
        case SDL_SCANCODE_LCTRL: return 0x1D;
        case SDL_SCANCODE_RCTRL: return 0x1D;
        case SDL_SCANCODE_SEMICOLON: return 0x27;
        case SDL_SCANCODE_APOSTROPHE: return 0x28;
        case SDL_SCANCODE_GRAVE: return 0x29;
        case SDL_SCANCODE_LSHIFT: return 0x2A;
        case SDL_SCANCODE_BACKSLASH: return 0x2B;
        case SDL_SCANCODE_NONUSHASH: return 0x2B;
        case SDL_SCANCODE_COMMA: return 0x33;
        case SDL_SCANCODE_PERIOD: return 0x34;
        case SDL_SCANCODE_SLASH: return 0x35;
        case SDL_SCANCODE_KP_DIVIDE: return 0x35;
        case SDL_SCANCODE_RSHIFT: return 0x36;
        case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
        case SDL_SCANCODE_LALT: return 0x38;
        case SDL_SCANCODE_RALT: return 0x38;
        case SDL_SCANCODE_SPACE: return 0x39;
        case SDL_SCANCODE_CAPSLOCK: return 0x3A;
        case SDL_SCANCODE_NUMLOCKCLEAR: return 0x45;
        case SDL_SCANCODE_SCROLLLOCK: return 0x46;
        case SDL_SCANCODE_KP_7: case SDL_SCANCODE_HOME: return 0x47;
        case SDL_SCANCODE_KP_8: case SDL_SCANCODE_UP: return 0x48;
        case SDL_SCANCODE_KP_9: case SDL_SCANCODE_PAGEUP: return 0x49;
        case SDL_SCANCODE_KP_MINUS: return 0x4A;
        case SDL_SCANCODE_KP_4: case SDL_SCANCODE_LEFT: return 0x4B;
        case SDL_SCANCODE_KP_5: return 0x4C;
        case SDL_SCANCODE_KP_6: case SDL_SCANCODE_RIGHT: return 0x4D;
        case SDL_SCANCODE_KP_PLUS: return 0x4E;
        case SDL_SCANCODE_KP_1: case SDL_SCANCODE_END: return 0x4F;
        case SDL_SCANCODE_KP_2: case SDL_SCANCODE_DOWN: return 0x50;
        case SDL_SCANCODE_KP_3: case SDL_SCANCODE_PAGEDOWN: return 0x51;
        case SDL_SCANCODE_KP_0: case SDL_SCANCODE_INSERT: return 0x52;
        case SDL_SCANCODE_KP_PERIOD: case SDL_SCANCODE_DELETE: return 0x53;
        case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
        case SDL_SCANCODE_F12: return 0x58;  // F11 (0x57) is the full-screen toggle
        default: return 0;
    }
}

// A key event of the show goes to its reads. Keys without a PC code are ignored.
void ReportShowKey(SDL_Scancode key, bool pressed) {
    const uint8_t code = PcScanCode(key);
    if (code == 0) return;
    const uint64_t now = PlatformClockNs();
    const uint64_t lost = RefreshesLost();
    std::lock_guard<std::mutex> guard(EventsLock);
    Events.Arrived(pressed ? code : static_cast<uint8_t>(code | 0x80), now, lost);
}

}  // namespace

// A replay sees no key, as the uninterrupted show it repeats saw none; what was
// typed before or during it belongs to the moment left, so it is dropped.
uint8_t PlatformLatestScanCode() {
    const uint64_t now = PlatformClockNs();
    std::lock_guard<std::mutex> guard(EventsLock);
    if (ReplayActive()) {
        Events.Clear();
        return 0;
    }
    return Events.Read(now, RefreshesLost());
}

void HandleKeyEvent(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    const bool pressed = key.type == SDL_KEYDOWN;
    if (code < 0 || code >= SDL_NUM_SCANCODES) return;
    if (HandleViewerKey(key)) return;  // a viewer's control, not the show's key
    if (pressed) {
        const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
        if (code == SDL_SCANCODE_F11 || (enter && (key.keysym.mod & KMOD_ALT))) {
            if (!key.repeat) ToggleFullScreen();
            ShortcutKeyDown[code] = true;
            return;
        }
    } else if (ShortcutKeyDown[code]) {
        ShortcutKeyDown[code] = false;
        return;
    }
    ReportShowKey(code, pressed);
}
