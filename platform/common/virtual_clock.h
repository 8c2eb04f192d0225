// The virtual refresh clock of the deterministic platforms (the headless back end
// and the page's test mode). Time moves only when told to, straight to the
// deadline; every refresh whose pulse starts on the way is handed to the caller in
// order, with the clock standing at that pulse, so a run gives the same refreshes
// every time. Refreshes are numbered as state/refresh_clock.h numbers them: refresh
// n is handed over at pulse n + 1.
#pragma once
#include <cstdint>

// Back to time 0 with no refresh started.
void VirtualClockReset();
uint64_t VirtualClockNs();
// Refreshes handed over so far (during onPulse: not yet counting that one).
uint64_t VirtualRefreshesStarted();
// Moves the clock forward to `ns` (a time already passed changes nothing). For each
// pulse start on the way the clock first stands at it and onPulse(number) is called.
void VirtualClockAdvanceTo(uint64_t ns, void (*onPulse)(uint64_t number));

// The clock as it stands, to be put back when the show resumes at a scene's start.
struct VirtualClockState {
    uint64_t nowNs, nextPulse;
};
VirtualClockState VirtualClockNow();
void VirtualClockRestore(const VirtualClockState& state);
