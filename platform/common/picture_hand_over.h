// The hand-over of presented pictures (320x400 of 0x00RRGGBB: the gentle
// presentation's) from the show's thread to the window thread: a triple buffer
// like RefreshHandOver's, for pictures the show's thread has already made.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>

#include "video/display.h"

class PictureHandOver {
public:
    PictureHandOver();
    // Show's thread: copies `rgb` into its slot and hands it over as the newest.
    void HandOver(const uint32_t* rgb);
    // Window thread: the newest picture, if one was handed over since the last
    // call, else null. The slot stays the window thread's until its next call.
    const uint32_t* TakeNewest();

    // Either thread: a picture handed over waits, not yet taken by TakeNewest.
    bool NewestWaiting();

private:
    std::unique_ptr<uint32_t[]> slots_[3];
    int fill_ = 0;  // the show's thread's slot
    int newest_ = 1;
    int shown_ = 2;  // the window thread's slot
    bool newestUnseen_ = false;
    std::mutex lock_;  // guards the swaps of fill_, newest_, shown_ and newestUnseen_
};
