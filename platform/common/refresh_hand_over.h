// The hand-over of sampled refreshes from the show's thread to the window thread:
// a triple buffer. Each side owns one slot, the third holds the newest refresh,
// and the two sides swap slots with it under a short lock, so neither ever waits
// for the other's work; the newest refresh wins and older ones are dropped. The
// show's thread compares the display model with the slot it last handed over, in
// place, and copies the display only when it differs.
#pragma once
#include <mutex>

#include "video/display.h"

class RefreshHandOver {
public:
    // Show's thread: the display model still shows the refresh last handed over
    // (at first the all-black one), so a sample now would hand over nothing.
    bool DisplayHandedOver() const;

    // Show's thread: samples the display model and hands it over as the newest
    // refresh, unless it shows the refresh last handed over. True when handed over.
    bool HandOverDisplay();

    // Window thread: the newest refresh, if one was handed over since the last
    // call, else null. The slot stays the window thread's until its next call.
    const Refresh* TakeNewest();

    // Either thread: a refresh handed over waits, not yet taken by TakeNewest.
    bool NewestWaiting();

private:
    Refresh slots_[3]{};
    int fill_ = 0;  // the show's thread's slot; only that thread changes it
    int newest_ = 1;
    int shown_ = 2;  // the window thread's slot
    bool newestUnseen_ = false;
    // The slot last handed over (at first the all-black newest one). Only the
    // show's thread writes a slot, and only fill_, which differs from this one
    // until the next hand-over, so the slot keeps that refresh until then and the
    // show's thread may read it while the window thread does.
    int published_ = 1;
    std::mutex lock_;  // guards the swaps of fill_, newest_, shown_ and newestUnseen_
};
