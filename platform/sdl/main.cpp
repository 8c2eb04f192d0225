// The program's entry on Linux: opens the window, runs the show on its own thread,
// and keeps the window answering and presenting until the show ends.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/clock.h"
#include "platform/common/refresh_clock.h"
#include "platform/sdl/key_codes.h"
#include "platform/sdl/monotonic_clock.h"
#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/refresh_handover.h"
#include "platform/sdl/show_thread.h"
#include "platform/sdl/show_window.h"
#include "platform/sdl/thread_link.h"

namespace {

constexpr uint64_t EventLookUs = 4000;  // the longest the window thread sleeps without looking at its events
constexpr uint64_t SampleDelayUs = 300;  // after a pulse start, by when the show's thread has sampled it

bool PictureChanged = false;  // a new refresh to present
bool WindowDamaged = true;    // shown, exposed or resized: the whole window needs drawing
bool ShortcutKeyDown[SDL_NUM_SCANCODES] = {};  // presses taken as shortcuts: their releases are too

// F11 and Alt+Enter toggle full screen; they are the window's keys, not the show's.
void HandleKey(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    const bool pressed = key.type == SDL_KEYDOWN;
    if (code < 0 || code >= SDL_NUM_SCANCODES) return;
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
    ReportKeyEvent(code, pressed);
}

void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            RequestQuit(0);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) RequestQuit(0);
            else WindowDamaged = true;  // shown, exposed, resized, ...: draw it all again
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            HandleKey(event.key);
            break;
        default:
            break;
    }
}

// Until the next look: shortly after the next pulse start, when the show's thread
// has sampled that refresh, and never more than 4 ms away.
uint64_t MicrosecondsToNextLook() {
    const uint64_t now = PlatformClockNs();
    const uint64_t started = RefreshesStartedBy(now);  // pulse `started` is the next one
    uint64_t look = NsAtTicks((started - 1) * TicksPerRefresh) + SampleDelayUs * 1000;
    if (look <= now) look = NsAtTicks(started * TicksPerRefresh) + SampleDelayUs * 1000;
    const uint64_t us = (look - now + 999) / 1000;
    return us < EventLookUs ? us : EventLookUs;
}

// Until the show ends: answer the desktop, follow the show's mode changes, and
// present the newest sampled refresh (vsync paces the presents, never the show).
int RunWindowLoop() {
    bool visible = false;
    int status = 0;
    while (!ProcessExitRequested(status)) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) HandleEvent(event);
        if (WindowVisibleWanted() != visible) {
            visible = !visible;
            SetShowWindowVisible(visible);
            WindowDamaged = true;
        }
        if (const Refresh* refresh = TakeNewestRefresh())
            if (UploadRefresh(*refresh)) PictureChanged = true;
        if (visible && (PictureChanged || WindowDamaged)) {
            PresentPicture(WindowDamaged);
            PictureChanged = WindowDamaged = false;
        }
        WaitForWake(MicrosecondsToNextLook());
    }
    return status;
}

// SDL video on a real display. SDL falls back to its invisible drivers when there
// is no display; those count only when asked for by name (SDL_VIDEODRIVER).
bool StartVideo() {
    QuietStandardError quiet;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (invisible && !SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
        SDL_SetError("no display found (is DISPLAY or WAYLAND_DISPLAY set?)");
        return false;
    }
    return true;
}

}  // namespace

int main() {
    StartPlatformClock();
    InstallQuitSignals();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // ours end the show with its releases
    if (!StartVideo() || !OpenShowWindow()) {
        std::fprintf(stderr, "quillmoor-intro: cannot open a window: %s\n", SDL_GetError());
        CloseShowWindow();
        SDL_Quit();
        return 1;
    }
    std::thread show(RunShowThread);
    const int status = RunWindowLoop();
    show.join();
    CloseShowWindow();
    SDL_Quit();
    return status;
}
