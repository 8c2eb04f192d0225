// The triple buffer: each side owns one slot, the third holds the newest refresh,
// and the two sides swap slots with it under a short lock.
#include "platform/sdl/refresh_handover.h"

#include <mutex>
#include <utility>


namespace {

Refresh Slots[3];
int FillIndex = 0;   // the show's thread's slot; only that thread changes it
int NewestIndex = 1;
int ShownIndex = 2;  // the window thread's slot
bool NewestUnseen = false;
std::mutex SlotLock;  // guards the swaps of FillIndex, NewestIndex, ShownIndex and NewestUnseen

}  // namespace

Refresh& RefreshSlotToFill() { return Slots[FillIndex]; }

void PublishFilledRefresh() {
    std::lock_guard<std::mutex> guard(SlotLock);
    std::swap(FillIndex, NewestIndex);
    NewestUnseen = true;
}

const Refresh* TakeNewestRefresh() {
    std::lock_guard<std::mutex> guard(SlotLock);
    if (!NewestUnseen) return nullptr;
    std::swap(ShownIndex, NewestIndex);
    NewestUnseen = false;
    return &Slots[ShownIndex];
}
