// Waking the window thread. On X11 the window thread sleeps in poll on the X
// connection and an eventfd that the show's thread writes when it has something
// for the window: a wake costs one write and the window thread's own wake. SDL's
// own wake-up (an event pushed into SDL_WaitEventTimeout) goes through the X
// server instead: a message sent to the window and read back, and a lock the
// waking thread holds while it flushes, which the woken one then waits for, some
// 70 times a second. Other video drivers keep SDL's way. A wake by the show's
// thread alone skips SDL's look at the X connection (SDL_PollEvent), which finds
// nothing then, except that SDL still looks at least every PumpAtLeastEveryMs.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>

#include "platform/sdl/backend.h"

namespace {

Display* XDisplay = nullptr;  // SDL's X connection, when the window is on X11
int WakeFd = -1;              // the eventfd the window thread sleeps on with it
Uint32 WakeEventType = static_cast<Uint32>(-1);  // SDL's number for the wake event on other drivers
std::atomic<bool> WakePending{false};            // a wake is on its way and not yet taken
// SDL's look at the desktop (SDL_PollEvent) also does its own timed work: a
// delayed focus change, keeping the screen saver off. It runs at least this often
// even while only the show's thread wakes the window thread.
constexpr Uint64 PumpAtLeastEveryMs = 100;
Uint64 LastPumpMs = 0;  // window thread: SDL_GetTicks64 at SDL's last look

}  // namespace

void PrepareWindowWake(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) {
        WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (WakeFd >= 0) XDisplay = info.info.x11.display;
    }
    if (!XDisplay) WakeEventType = SDL_RegisterEvents(1);
}

bool WaitForWindowEvent(SDL_Event* event, int timeoutMs) {
    if (!XDisplay) return SDL_WaitEventTimeout(event, timeoutMs) == 1;
    // What SDL has queued already is handed over without a look at the connection.
    if (SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) return true;
    // Events read but not yet handed over (a reply read while presenting may have
    // brought events along): then the connection may stay silent, so no sleep.
    if (XEventsQueued(XDisplay, QueuedAlready) == 0) {
        XFlush(XDisplay);  // nothing left unsent that an answer would be waited for
        pollfd wake[2] = {{ConnectionNumber(XDisplay), POLLIN, 0}, {WakeFd, POLLIN, 0}};
        const int ready = poll(wake, 2, timeoutMs);
        if (ready > 0 && (wake[1].revents & POLLIN)) {
            uint64_t count = 0;
            const ssize_t taken = read(WakeFd, &count, sizeof count);
            (void)taken;  // nothing there is as good: the wake was taken
            WakePending = false;
        }
        // Woken by the show's thread alone, with SDL's own look at the desktop
        // recent: nothing for SDL to read, so no look (a few system calls each).
        const bool desktopQuiet = ready > 0 && !(wake[0].revents & (POLLIN | POLLERR | POLLHUP));
        if (desktopQuiet && SDL_GetTicks64() - LastPumpMs < PumpAtLeastEveryMs) return false;
    }
    LastPumpMs = SDL_GetTicks64();
    return SDL_PollEvent(event);
}

void WakeWindowThread() {
    if (WakePending.exchange(true)) return;
    if (WakeFd >= 0) {
        const uint64_t one = 1;
        const ssize_t written = write(WakeFd, &one, sizeof one);
        (void)written;  // a full counter is as good as a written one: the thread wakes either way
        return;
    }
    if (WakeEventType == static_cast<Uint32>(-1)) {
        WakePending = false;
        return;
    }
    SDL_Event wake{};
    wake.type = WakeEventType;
    if (SDL_PushEvent(&wake) != 1) WakePending = false;
}

bool TakeWakeEvent(const SDL_Event& event) {
    if (XDisplay || event.type != WakeEventType) return false;
    WakePending = false;
    return true;
}
