// How the show's thread ends the process: the exit status goes to the window
// thread, which takes the window down and exits; warnings go to standard error.
#include "platform/process.h"

#include <cstdio>

#include "platform/sdl/show_thread.h"
#include "platform/sdl/thread_link.h"
#include "show/startup.h"

void PlatformExit(int status) {
    ShowExitCleanup();
    std::fflush(stdout);
    RequestProcessExit(status);
    // Back to the thread's entry, never into the show; the window thread joins it.
    throw ShowThreadEnd{};
}

void PlatformWarn(const char* message) { std::fprintf(stderr, "quillmoor-intro: %s\n", message); }
