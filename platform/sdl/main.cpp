// The program's entry on Linux: opens the window, runs the show on its own thread,
// and keeps the window answering and presenting until the show ends.
#include <SDL.h>

#include <cstdio>
#include <thread>

#include "platform/clock.h"
#include "platform/common/refresh_clock.h"
#include "platform/sdl/backend.h"

namespace {

constexpr uint64_t EventLookUs = 4000;  // the longest the window thread sleeps without looking at its events
constexpr uint64_t SampleDelayUs = 300;  // after a pulse start, by when the show's thread has sampled it

void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            RequestQuit(0);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) RequestQuit(0);
            else MarkWindowDamaged();  // shown, exposed, resized, ...: draw it all again
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            HandleKeyEvent(event.key);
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
    int status = 0;
    while (!ProcessExitRequested(status)) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) HandleEvent(event);
        UpdateShowWindow();
        WaitForWake(MicrosecondsToNextLook());
    }
    return status;
}

}  // namespace

int main() {
    StartPlatformClock();
    InstallQuitSignals();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // ours end the show with its releases
    if (!OpenShowWindow()) {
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
