// The heard module of a hidden replay, rendered behind the show's thread.
#include "music/heard_follower.h"

#include "music/module_open.h"

#include <vector>

void HeardFollower::Start(std::unique_ptr<openmpt::module> heard, uint32_t rate, uint32_t chunkFrames) {
    Cancel();
    heard_ = std::move(heard);
    rate_ = rate;
    chunkFrames_ = chunkFrames;
    finishing_ = cancelled_ = false;
    pending_.clear();
    worker_ = std::thread(&HeardFollower::Run, this);
}

void HeardFollower::Follow(uint32_t frames) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        pending_.push_back(frames);
    }
    changed_.notify_one();
}

std::unique_ptr<openmpt::module> HeardFollower::Finish() {
    if (!worker_.joinable()) return nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        finishing_ = true;
    }
    changed_.notify_one();
    worker_.join();
    return std::move(heard_);
}

void HeardFollower::Cancel() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        cancelled_ = true;
    }
    changed_.notify_one();
    worker_.join();
    heard_.reset();
}

// Each render in the chunks the show's thread cut it into: whole chunks, then the
// rest (libopenmpt's mixing depends on where the chunks end).
void HeardFollower::Run() {
    std::vector<int16_t> scratch(2 * static_cast<size_t>(chunkFrames_));
    for (;;) {
        uint32_t frames = 0;
        {
            std::unique_lock<std::mutex> guard(lock_);
            changed_.wait(guard, [this] { return cancelled_ || finishing_ || !pending_.empty(); });
            if (cancelled_ || pending_.empty()) return;  // finishing with nothing left
            frames = pending_.front();
            pending_.pop_front();
        }
        RenderDiscarded(*heard_, rate_, chunkFrames_, frames, scratch.data());
    }
}
