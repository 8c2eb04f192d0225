// The key events between the desktop and the show's keyboard read. The show reads
// the keyboard like the PC keyboard controller's data port, the latest raw key
// event; but a press and its release often arrive together (one batch of window
// events, a tap sent by an input tool or a remote desktop, a busy window thread), so
// each event stays for the read until the show has read it once, in order: a quick
// tap still shows its press to the next Escape test. An event the show did not read
// while it was the latest is lost, as on the PC, once a later event has stood for
// two refreshes: the keys pressed during the waits that never look at the keyboard
// are lost as they were in 1995. The refreshes the show lost to being held back (a
// busy machine, a stalled page) do not count towards the two: the show could not
// look then, as the PC's would have. With nothing unread, a read gives the latest
// event again (a held key reads as pressed until its release).
//
// No locks here: a back end whose events come from another thread guards it.
#pragma once
#include <cstdint>

#include "state/refresh_clock.h"

class KeyEvents {
public:
    static constexpr uint32_t Capacity = 64;  // unread events kept; beyond it the oldest goes
    static constexpr uint64_t KeptNs = 2 * TicksPerRefresh * 1000000000 / DotClockHz;  // two refreshes, 28.5 ms

    // No key event yet: reads give 0.
    void Clear();
    // A key event (set-1 scan code, release = code | 0x80) arrived at `nowNs`, when
    // the show had lost `lostRefreshes` refreshes to being held back (RefreshesLost).
    void Arrived(uint8_t scanCode, uint64_t nowNs, uint64_t lostRefreshes);
    // The show's read at `nowNs`, `lostRefreshes` lost by then: the oldest event it
    // has not read yet and may still see, else the latest event again.
    uint8_t Read(uint64_t nowNs, uint64_t lostRefreshes);

private:
    struct Event {
        uint8_t scanCode;
        uint64_t atNs;
        uint64_t lostBefore;  // the show's lost refreshes when it arrived
    };
    Event unread_[Capacity] = {};
    uint32_t first_ = 0;  // the oldest unread event
    uint32_t count_ = 0;
    uint8_t latest_ = 0;  // the event last read or passed over
};
