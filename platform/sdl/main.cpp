// The program's entry on Linux: opens the window, runs the show on its own thread,
// and keeps the window answering and presenting until the show ends.
#include <SDL.h>

#include <cstdio>
#include <thread>

#include "platform/sdl/backend.h"

namespace {

constexpr int LongestSleepMs = 1000;  // the window thread looks at least this often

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
            TakeWakeEvent(event);  // the show's thread has something for the window
            break;
    }
}

// Until the show ends: answer the desktop, follow the show's mode changes, and
// present the newest sampled refresh (vsync paces the presents, never the show).
int RunWindowLoop() {
    int status = 0;
    while (!ProcessExitRequested(status)) {
        SDL_Event event;
        // Asleep until the desktop or the show's thread (a new refresh, a mode
        // change, the end) has something for the window.
        if (SDL_WaitEventTimeout(&event, LongestSleepMs)) {
            HandleEvent(event);
            while (SDL_PollEvent(&event)) HandleEvent(event);
        }
        UpdateShowWindow();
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
