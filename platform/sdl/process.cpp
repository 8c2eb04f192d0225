// Process and console: the show's own thread, the quit requests from the window
// and from signals, the exit status handed to the window thread, the console text
// on standard output and the warnings on standard error.
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>

#include "platform/console.h"
#include "platform/process.h"
#include "platform/sdl/backend.h"
#include "show/startup.h"

namespace {

// Read by the signal handler's compare-exchange: must not need a lock.
static_assert(std::atomic<int>::is_always_lock_free);

std::atomic<int> QuitStatus{-1};  // the pending quit request, or -1
std::atomic<int> ExitStatus{-1};  // the show's exit status once it has ended, or -1
bool QuitTaken = false;           // show's thread: the quit request has been taken

// Thrown by PlatformExit to leave the show for good; caught at the thread's entry.
struct ShowThreadEnd {};

void RecordQuit(int status) {
    int none = -1;
    QuitStatus.compare_exchange_strong(none, status);
}

// Only async-signal-safe work: one lock-free compare-exchange. The show's thread
// notices it at its next wait slice (at most 5 ms later).
void OnQuitSignal(int number) { RecordQuit(128 + number); }

}  // namespace

// --- the show's thread ---------------------------------------------------------------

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

// How the show's thread ends the process: the exit status goes to the window
// thread, which takes the window down and exits.
void PlatformExit(int status) {
    ShowExitCleanup();
    std::fflush(stdout);
    ExitStatus = status;
    WakeWindowThread();
    // Back to the thread's entry, never into the show; the window thread joins it.
    throw ShowThreadEnd{};
}

bool ProcessExitRequested(int& status) {
    status = ExitStatus.load();
    return status >= 0;
}

// --- quit requests ---------------------------------------------------------------------

void RequestQuit(int status) { RecordQuit(status); }

void InstallQuitSignals() {
    struct sigaction action{};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// A closed window or a signal ends the show here, on its own thread, with the
// releases of the Escape abort. Taken once: the quit's own steps do not re-enter.
void TakeQuitRequest() {
    if (QuitTaken) return;
    const int status = QuitStatus.load();
    if (status < 0) return;
    QuitTaken = true;
    QuitShow(status);
}

// --- standard output and error -----------------------------------------------------------

// The text console is the terminal: code page 437 lines written as UTF-8.
void PlatformConsoleLine(const uint8_t* cp437, size_t length) {
    const std::string line = Cp437ToUtf8(cp437, length);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void PlatformWarn(const char* message) { std::fprintf(stderr, "quillmoor-intro: %s\n", message); }

// Standard error pointed at /dev/null and back.
QuietStandardError::QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    if (saved_ < 0) return;
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    dup2(null, STDERR_FILENO);
    close(null);
}

QuietStandardError::~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
}
