// The triple buffer between the show's thread and the window thread (see
// refresh_hand_over.h).
#include "platform/common/refresh_hand_over.h"

#include <utility>

// Sampling is skipped while the display matches the slot last published; otherwise only slot
// indices are swapped under the lock, never picture data.
bool RefreshHandOver::DisplayHandedOver() const { return RefreshShowsDisplay(slots_[published_]); }

bool RefreshHandOver::HandOverDisplay() {
    if (DisplayHandedOver()) return false;
    SampleRefresh(slots_[fill_]);
    // Noted before the swap, as fill_ names another slot afterwards; it stays right even when
    // TakeNewest moves this slot to shown_.
    published_ = fill_;
    std::lock_guard<std::mutex> guard(lock_);
    std::swap(fill_, newest_);
    newestUnseen_ = true;
    return true;
}

const Refresh* RefreshHandOver::TakeNewest() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!newestUnseen_) return nullptr;
    std::swap(shown_, newest_);
    newestUnseen_ = false;
    return &slots_[shown_];
}

bool RefreshHandOver::NewestWaiting() {
    std::lock_guard<std::mutex> guard(lock_);
    return newestUnseen_;
}
