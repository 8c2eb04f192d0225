// Start-up, the Escape abort and shut-down: every way the show ends. CheckEscape,
// the abort, is declared in state/globals.h so that the effects can call it.
#pragma once
#include <cstdint>

#include "state/globals.h"

// The program entry: start-up, the whole timeline, normal shut-down. Never returns.
[[noreturn]] void ShowMain();

// Ends the show from any moment (closed window, SIGINT, SIGTERM): releases what
// start-up has obtained so far in the order of the Escape abort, removes the
// temporary module file if it still exists, and exits with `status`.
// Called by the platform back ends on the show's thread.
[[noreturn]] void QuitShow(int status);

// Called by every back end's PlatformExit before the process ends: removes the
// temporary module file if it still exists (an end during start-up). Makes only
// async-signal-safe calls, so a back end's immediate exit on a second signal calls
// it from the signal handler too.
void ShowExitCleanup();

// How far start-up has come and the slogan's seed, to be put back when the show
// resumes at a scene's start (show/show_snapshot.h).
struct StartupProgress {
    bool graphicsOn, playerStarted, quitRunning;
    uint32_t sloganSeed;
};
StartupProgress StartupProgressNow();
void RestoreStartupProgress(const StartupProgress& progress);
