// The entry of the show's thread: precise sleeps for the retrace edges, then the show.
#include "platform/sdl/show_thread.h"

#include <SDL.h>
#include <pthread.h>
#include <sys/prctl.h>

#include "show/startup.h"

void RunShowThread() {
    pthread_setname_np(pthread_self(), "quillmoor-show");  // as tools like top -H show it
    // The retrace pulse lasts 64 us: wake from sleeps without the default 50 us slack.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    try {
        ShowMain();
    } catch (const ShowThreadEnd&) {
        // PlatformExit has handed the status to the window thread.
    }
    SDL_TLSCleanup();  // SDL's per-thread error text, kept for threads SDL did not start
}
