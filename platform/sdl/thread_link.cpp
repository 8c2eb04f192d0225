// The hand-over between the show's thread and the window thread: a few atomics and
// a condition variable that wakes the window thread.
#include "platform/sdl/thread_link.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>

namespace {

// Read by the signal handler's compare-exchange: must not need a lock.
static_assert(std::atomic<int>::is_always_lock_free);

std::mutex WakeLock;  // guards Woken
std::condition_variable WakeSignal;
bool Woken = false;
std::atomic<int> QuitStatus{-1};
std::atomic<int> ExitStatus{-1};
std::atomic<bool> VisibleWanted{false};

void RecordQuit(int status) {
    int none = -1;
    QuitStatus.compare_exchange_strong(none, status);
}

// Only async-signal-safe work: one lock-free compare-exchange. The show's thread
// notices it at its next wait slice (at most 5 ms later).
void OnQuitSignal(int number) { RecordQuit(128 + number); }

}  // namespace

void WakeWindowThread() {
    {
        std::lock_guard<std::mutex> guard(WakeLock);
        Woken = true;
    }
    WakeSignal.notify_one();
}

void WaitForWake(uint64_t us) {
    std::unique_lock<std::mutex> lock(WakeLock);
    WakeSignal.wait_for(lock, std::chrono::microseconds(us), [] { return Woken; });
    Woken = false;
}

void RequestQuit(int status) { RecordQuit(status); }

void InstallQuitSignals() {
    struct sigaction action{};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int PendingQuitStatus() { return QuitStatus.load(); }

void RequestProcessExit(int status) {
    ExitStatus = status;
    WakeWindowThread();
}

bool ProcessExitRequested(int& status) {
    status = ExitStatus.load();
    return status >= 0;
}

void RequestWindowVisible(bool visible) {
    VisibleWanted = visible;
    WakeWindowThread();
}

bool WindowVisibleWanted() { return VisibleWanted.load(); }
