// What the show's thread and the window thread (the main thread, which owns SDL
// video) hand each other: the wake-up of the window thread, quit requests from the
// window or a signal, the show's exit status and the window's visibility.
#pragma once
#include <cstdint>

// Any thread except a signal handler: wakes the window thread's wait, for requests
// that should not wait for its next look. (New refreshes do not wake it: it looks
// right after each pulse start by itself, so the show's thread never hands its
// processor to the window thread in the middle of a frame.)
void WakeWindowThread();
// Window thread: waits until woken or `us` microseconds have passed.
void WaitForWake(uint64_t us);

// A quit asked from outside the show: status 0 for a closed window, 128 + signal
// number for SIGINT and SIGTERM. The first request wins.
void RequestQuit(int status);
// Installs the SIGINT and SIGTERM handlers (they only record the request).
void InstallQuitSignals();
// The status of the pending quit request, or -1 when there is none.
int PendingQuitStatus();

// Show's thread, at its very end: hands the exit status to the window thread.
void RequestProcessExit(int status);
// Window thread: true once the show has ended, with its exit status.
bool ProcessExitRequested(int& status);

// Show's thread: graphics mode (window shown) or text mode (window hidden).
void RequestWindowVisible(bool visible);
bool WindowVisibleWanted();
