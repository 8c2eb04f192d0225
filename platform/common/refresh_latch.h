// Once per refresh: the latch behind the display's sampling and the player's
// refresh work. It answers yes at the first look at the clock after a pulse
// starts, and no again until the next pulse; a look after several pulses answers
// yes once, for the newest.
#pragma once
#include <cstdint>

class RefreshLatch {
public:
    // True when a pulse started at or before `nowNs` that no earlier true answer
    // covered; `pulse` (when given) is then the newest such pulse and `passed` (when
    // given) how many pulses started since the last true answer (since the start,
    // or the last Reset, for the first).
    bool Due(uint64_t nowNs, uint64_t* pulse = nullptr, uint64_t* passed = nullptr);
    // As at program start: the pulse at time 0 is due.
    void Reset() { pulsesSeen_ = 0; }

private:
    uint64_t pulsesSeen_ = 0;  // pulse starts counted at the last true answer
};
