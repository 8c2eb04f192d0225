// The program's entry on Linux: opens the window, runs the show on its own thread,
// and keeps the window answering and presenting until the show ends.
#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "platform/clock.h"
#include "platform/common/refresh_clock.h"
#include "platform/common/standard_descriptors.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/options.h"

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

// --help and --version: the text on standard output, status 0, or 1 when it
// cannot be written.
int PrintAndExit(const char* text) {
    if (std::fputs(text, stdout) < 0 || std::fputc('\n', stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "quillmoor-intro: cannot write to standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    OpenClosedStandardDescriptors();  // before anything opens a file or a connection
    IntroOptions options;
    std::string error;
    switch (ReadIntroOptions(argc, argv, &options, &error)) {
        case IntroCommand::Help:
            return PrintAndExit(IntroHelpText);
        case IntroCommand::Version:
            return PrintAndExit(IntroVersionLine);
        case IntroCommand::BadUsage:
            std::fprintf(stderr, "quillmoor-intro: %s\n%s\n", error.c_str(), IntroUsageLine);
            return 2;
        case IntroCommand::Play:
            break;
    }
    StartPlatformClock();
    InstallQuitSignals();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // ours end the show with its releases
    ChooseWindow(options.fullScreen, static_cast<int>(options.windowWidth), static_cast<int>(options.windowHeight));
    ChooseSoundOutput(!options.mute, options.volume);
    // Every library that probes noisily starts here, while this is the only thread.
    bool opened = false;
    {
        QuietStandardError quiet;
        opened = OpenShowWindow();
        if (opened) PrepareSoundOutput();
    }
    if (!opened) {
        std::fprintf(stderr, "quillmoor-intro: cannot open a window: %s\n", SDL_GetError());
        CloseShowWindow();
        SDL_Quit();
        return 1;
    }
    std::thread show;
    try {
        show = std::thread(RunShowThread);
    } catch (const std::system_error& failure) {
        std::fprintf(stderr, "quillmoor-intro: cannot start the show's thread: %s\n", failure.what());
        CloseShowWindow();
        SDL_Quit();
        return 1;
    }
    const int status = RunWindowLoop();
    show.join();
    CloseShowWindow();
    SDL_Quit();
    return status;
}
