// Process and console: the show's own thread, the quit requests from the window
// and from signals, the exit status handed to the window thread, the console text
// on standard output and the warnings on standard error.
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/common/show_replay.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/sdl/backend.h"
#include "show/startup.h"

namespace {

// Read and written by the signal handler: must not need a lock.
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<int64_t>::is_always_lock_free);

constexpr int64_t ImpatienceNs = 1000000000;  // a second signal this long after the first ends at once

std::atomic<int> QuitStatus{-1};  // the pending quit request, or -1
std::atomic<int> ExitStatus{-1};  // the show's exit status once it has ended, or -1
std::atomic<int64_t> FirstSignalNs{-1};  // the platform clock at the first quit signal, or -1
bool QuitTaken = false;           // show's thread: the quit request has been taken
int ConsoleError = 0;             // show's thread: errno of the first console line that failed

// Thrown by PlatformExit to leave the show for good; caught at the thread's entry.
struct ShowThreadEnd {};

void RecordQuit(int status) {
    int none = -1;
    QuitStatus.compare_exchange_strong(none, status);
    WakeShowThread();
}

// Only async-signal-safe work. The first signal records the quit and wakes the
// show's thread, which takes it at once. One that comes a second
// or more after it, when the first has not ended the program, ends it here: the
// module copy removed if it still exists, with the status of the quit first asked for.
void OnQuitSignal(int number) {
    const int savedErrno = errno;
    const int64_t now = static_cast<int64_t>(MonotonicClockNs());  // clock_gettime: async-signal-safe
    int64_t none = -1;
    if (FirstSignalNs.compare_exchange_strong(none, now)) {
        RecordQuit(128 + number);
    } else if (now - none >= ImpatienceNs) {
        ShowExitCleanup();
        _exit(QuitStatus.load());
    }
    errno = savedErrno;  // the wake's write must not change what the interrupted code sees
}

}  // namespace

// --- the show's thread ---------------------------------------------------------------

void RunShowThread() {
    pthread_setname_np(pthread_self(), "quillmoor-show");  // as tools like top -H show it
    // The retrace pulse lasts 64 us: wake from sleeps without the default 50 us slack.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    try {
        RunViewedShow();
    } catch (const ShowThreadEnd&) {
        // PlatformExit has handed the status to the window thread.
    }
    SDL_TLSCleanup();  // SDL's per-thread error text, kept for threads SDL did not start
}

// How the show's thread ends the process: the exit status goes to the window
// thread, which takes the window down and exits.
void PlatformExit(int status) {
    if (ViewerTableRunActive()) EndTableRun();  // the scene table's run, not the program, ends
    ShowExitCleanup();
    if (std::fflush(stdout) != 0 && ConsoleError == 0) ConsoleError = errno;
    // Text the user was meant to read and did not get: never a silent success.
    if (ConsoleError != 0) {
        std::fprintf(stderr, "quillmoor-intro: cannot write to standard output: %s\n", std::strerror(ConsoleError));
        if (status == 0) status = 1;
    }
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
    for (const int number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaction(number, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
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

// The text console is the terminal: code page 437 lines written as UTF-8. A line
// that cannot be written (a closed pipe, a full device) is reported by PlatformExit.
void PlatformConsoleLine(const uint8_t* cp437, size_t length) {
    // The scene table's hidden run says nothing. A replay after a seek reaches
    // the end only when it was sought past the end: the slogan is then the show's.
    if (ViewerTableRunActive()) return;
    const std::string line = Cp437ToUtf8(cp437, length);
    const bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size() &&
                         std::fputc('\n', stdout) != EOF && std::fflush(stdout) == 0;
    if (!written && ConsoleError == 0) ConsoleError = errno != 0 ? errno : EIO;
}

void PlatformWarn(const char* message) {
    if (ReplayActive()) return;  // said by the run replayed, if at all
    std::fprintf(stderr, "quillmoor-intro: %s\n", message);
}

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
