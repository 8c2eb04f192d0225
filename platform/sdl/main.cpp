// The program's entry on Linux: opens the window, runs the show on its own thread,
// and keeps the window answering and presenting until the show ends.
#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "platform/common/standard_descriptors.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/options.h"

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
