// The triple buffer of presented pictures (see picture_hand_over.h).
#include "platform/common/picture_hand_over.h"

#include <cstring>
#include <utility>

// Pictures pass between the threads by swapping slot indices under the lock; the pixel copy runs
// outside it, in a slot TakeNewest never touches.
PictureHandOver::PictureHandOver() {
    for (auto& slot : slots_) slot = std::make_unique<uint32_t[]>(RefreshPixels);
}

void PictureHandOver::HandOver(const uint32_t* rgb) {
    std::memcpy(slots_[fill_].get(), rgb, RefreshPixels * sizeof(uint32_t));
    std::lock_guard<std::mutex> guard(lock_);
    std::swap(fill_, newest_);
    newestUnseen_ = true;
}

const uint32_t* PictureHandOver::TakeNewest() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!newestUnseen_) return nullptr;
    // The slot given back holds an older picture, so the cleared flag keeps a second call from
    // returning it.
    std::swap(shown_, newest_);
    newestUnseen_ = false;
    return slots_[shown_].get();
}

bool PictureHandOver::NewestWaiting() {
    std::lock_guard<std::mutex> guard(lock_);
    return newestUnseen_;
}
