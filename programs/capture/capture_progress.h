// Progress of a capture on standard error: on a terminal a one-line bar redrawn in
// place (percentage, refreshes done, speed as a multiple of real time, time left);
// elsewhere nothing until the one closing line.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

class CaptureProgress {
public:
    // `totalRefreshes` of show to render; the wall clock starts now.
    explicit CaptureProgress(uint64_t totalRefreshes);
    // Redraws the bar (at most ten times a second) after `doneRefreshes`.
    void Update(uint64_t doneRefreshes);
    // Replaces the bar by `line`, or prints `line` alone when there is no bar.
    void Finish(const std::string& line);
    // Seconds of wall clock since the start, and show seconds per wall second.
    double ElapsedSeconds() const;
    double Speed(uint64_t doneRefreshes) const;

private:
    using Clock = std::chrono::steady_clock;
    uint64_t total_;
    bool terminal_;
    bool drawn_ = false;
    Clock::time_point start_, lastDraw_;
};
