// The mode 13h refresh clock: 25.175 MHz dot clock, 800 dots a line, 449 lines a
// refresh (70.0863 Hz, 14.268 ms), the vertical sync pulse on for 2 of the lines.
// Integer arithmetic on dot ticks, so the clock never drifts over the show.
//
// Pulse k starts at dot tick 359,200 * k; pulse 0 at the clock's time 0, when the
// show starts. At each pulse the display samples Screen, the DAC and the scan-line
// value, and shows that picture until the next pulse. Refresh n is the picture
// sampled at pulse n + 1, shown from pulse n + 1 to pulse n + 2: refresh 0 is the
// first one the show can have drawn (pulse 0 shows only the blank display it starts
// from). Every back end and the capture number and place refreshes so.
#pragma once
#include <cstdint>

constexpr uint64_t DotClockHz = 25175000;
constexpr uint64_t TicksPerRefresh = 800 * 449;   // 359,200
constexpr uint64_t TicksPerPulse = 800 * 2;       // 1,600, about 63.6 us

// The pulse at which refresh `refresh` is sampled, and the refresh a pulse samples
// (pulse 0 samples none: only the blank display before refresh 0).
constexpr uint64_t PulseOfRefresh(uint64_t refresh) { return refresh + 1; }
constexpr uint64_t RefreshOfPulse(uint64_t pulse) { return pulse - 1; }
// The dot tick from which refresh `refresh` is shown (until the next refresh's).
constexpr uint64_t RefreshShownFromTicks(uint64_t refresh) { return PulseOfRefresh(refresh) * TicksPerRefresh; }

// Dot ticks elapsed at `ns` (rounded down).
uint64_t TicksAtNs(uint64_t ns);
// The first nanosecond at or after which `ticks` have elapsed.
uint64_t NsAtTicks(uint64_t ticks);
// Number of pulse starts at or before `ns` (pulse 0 starts at ns 0, so at least 1).
uint64_t PulsesStartedBy(uint64_t ns);
// The first ns after `ns` at which the retrace signal changes.
uint64_t NextRetraceEdgeNs(uint64_t ns);
// How far to move a clock that reads `ns` forward (less than a refresh) so that the
// next pulse starts `leadNs` (less than a refresh) after the moved reading.
uint64_t ShiftForPulseLead(uint64_t ns, uint64_t leadNs);
// Identity of the pulse or gap that holds at `ns`: 2k for pulse k, 2k+1 for the
// gap after it. Polls that see the same interval see the same signal.
uint64_t RetraceIntervalAt(uint64_t ns);
