// The progress bar and its closing line.
#include "programs/capture/capture_progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "programs/capture/capture_timing.h"

namespace {

// Keeps one status line on standard error, overwriting it in place, and ends it with a closing
// line. Whether to draw is decided once, at construction; Update then draws at a limited pace and
// Finish erases what was drawn. The flag drawn_ links the two.
constexpr int BarWidth = 24;

double ShowSeconds(uint64_t refreshes) {
    return static_cast<double>(refreshes) * static_cast<double>(TicksPerRefresh) / static_cast<double>(DotClockHz);
}

// A missing TERM does not rule out a terminal; the null test also keeps strcmp from a null
// pointer.
bool StderrIsTerminal() {
    const char* term = std::getenv("TERM");
    return isatty(STDERR_FILENO) && !(term && std::strcmp(term, "dumb") == 0);
}

// "42% [##########..............] 3964/9435 refreshes  5.1x real time  0:21 left"
std::string ProgressLine(uint64_t done, uint64_t total, double speed) {
    // Without this clamp, total - done would wrap around and the count of dots would go negative.
    // For 3964 of 9435 the share is 0.42, which fills 10 of 24 places.
    done = std::min(done, total);
    const double share = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    const int filled = static_cast<int>(share * BarWidth);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(BarWidth - filled), '.');
    char left[32] = "--:--";
    // A speed of 0, as before any refresh is done, keeps the dashes and avoids a division by zero.
    if (speed > 0) {
        const long seconds = std::lround(ShowSeconds(total - done) / speed);
        std::snprintf(left, sizeof left, "%ld:%02ld", seconds / 60, seconds % 60);
    }
    char line[160];
    std::snprintf(line, sizeof line, "%3d%% [%s] %llu/%llu refreshes  %.1fx real time  %s left",
                  static_cast<int>(share * 100), bar.c_str(), static_cast<unsigned long long>(done),
                  static_cast<unsigned long long>(total), speed, left);
    return line;
}

}  // namespace

CaptureProgress::CaptureProgress(uint64_t totalRefreshes)
    : total_(totalRefreshes), terminal_(StderrIsTerminal()), start_(Clock::now()), lastDraw_(start_) {}

double CaptureProgress::ElapsedSeconds() const {
    return std::chrono::duration<double>(Clock::now() - start_).count();
}

// An average over the whole run, not the current pace.
double CaptureProgress::Speed(uint64_t doneRefreshes) const {
    const double elapsed = ElapsedSeconds();
    return elapsed > 0 ? ShowSeconds(doneRefreshes) / elapsed : 0.0;
}

void CaptureProgress::Update(uint64_t doneRefreshes) {
    if (!terminal_) return;
    const Clock::time_point now = Clock::now();
    // drawn_ lets the first call draw at once, although lastDraw_ starts at the construction time.
    if (drawn_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    drawn_ = true;
    // The escape sequence clears the rest of the row, so a shorter line leaves no remains of a
    // longer one.
    std::fprintf(stderr, "\r%s\033[K", ProgressLine(doneRefreshes, total_, Speed(doneRefreshes)).c_str());
    std::fflush(stderr);
}

void CaptureProgress::Finish(const std::string& line) {
    if (drawn_) std::fputs("\r\033[K", stderr);
    std::fprintf(stderr, "%s\n", line.c_str());
    drawn_ = false;
}
