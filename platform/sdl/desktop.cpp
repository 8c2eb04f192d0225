// The desktop program's run over SDL (platform/sdl/desktop.h): opens the window,
// runs the show on its own thread, and keeps the window answering and presenting
// until the show ends.
#include "platform/sdl/desktop.h"

#include <SDL.h>

#include <cstdio>
#include <system_error>
#include <thread>

#include "assets/assets.h"
#include "music/player_warm_up.h"
#include "platform/sdl/backend.h"

namespace {

constexpr int LongestSleepMs = 1000;  // the window thread looks at least this often
// About how long the show's thread takes from its start to its first wait for a
// retrace (the module copy and load, the opening's tables, the backdrop): 3-5 ms.
constexpr uint64_t FirstRetraceLeadNs = 6000000;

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
        case SDL_AUDIODEVICEREMOVED:
            HandleSoundDeviceRemoved(event.adevice);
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
        if (WaitForWindowEvent(&event, LongestSleepMs)) {
            HandleEvent(event);
            while (SDL_PollEvent(&event)) HandleEvent(event);
        }
        UpdateShowWindow();
    }
    return status;
}

// libopenmpt builds its one-time tables on a thread of their own while SDL opens
// the window, so the show's load of the module later costs under a millisecond. That
// thread writes nothing, so standard error may be quieted while it runs. No thread
// to be had: the show's own load builds the tables, as it would anyway.
std::thread StartPlayerWarmUp() {
    try {
        return std::thread(WarmUpModulePlayer, ModuleBlock, sizeof ModuleBlock);
    } catch (const std::system_error&) {
        return {};
    }
}

}  // namespace

bool PrepareDesktopShow(const DesktopSettings& settings) {
    StartPlatformClock();
    InstallQuitSignals();
    // A start later in the show needs the scene table: a hidden run of the whole
    // show, before anything is opened.
    if (!settings.startScene.empty() && !ChooseStartScene(settings.startScene)) return false;
    if (settings.startRefresh) ChooseStartRefresh(*settings.startRefresh);
    return true;
}

int RunDesktopShow(const DesktopSettings& settings) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // ours end the show with its releases
    ChooseWindow(settings.fullScreen, settings.windowWidth, settings.windowHeight);
    ChooseSoundOutput(settings.sound, settings.volumePercent);
    ChooseGentlePresentation(settings.gentle);
    // Every library that probes noisily starts here, while the only other threads
    // (the warm-up, the sound server's question) are ones that never write. They
    // start only once SDL video has: its start may fork, and a lock one of them
    // held at that moment would stay held in the child, which then never gets on.
    bool opened = false;
    std::thread warmUp;
    {
        QuietStandardError quiet;
        if (StartShowVideo()) {
            AskSoundServerAside();  // beside the window's opening
            warmUp = StartPlayerWarmUp();
            opened = OpenShowWindow();
            if (opened) PrepareSoundOutput();
        }
    }
    if (warmUp.joinable()) warmUp.join();
    if (!opened) {
        std::fprintf(stderr, "quillmoor-intro: cannot open a window: %s\n", SDL_GetError());
        CloseShowWindow();
        QuitSdl();
        return 1;
    }
    // The first pulse comes as the show's thread first waits for one, so its first
    // picture is not held back by up to a refresh waiting for the pulse.
    AlignRefreshPhase(FirstRetraceLeadNs);
    std::thread show;
    try {
        show = std::thread(RunShowThread);
    } catch (const std::system_error& failure) {
        std::fprintf(stderr, "quillmoor-intro: cannot start the show's thread: %s\n", failure.what());
        CloseShowWindow();
        QuitSdl();
        return 1;
    }
    const int status = RunWindowLoop();
    show.join();
    CloseShowWindow();
    QuitSdl();
    return status;
}
