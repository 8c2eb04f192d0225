// The heard module of a seek's hidden replay, rendered on a thread of its own.
// While the replay runs, the music it renders is thrown away and only the rows
// and orders matter: the show's thread renders those from the module opened
// without its samples (the same rows and orders after every chunk, however the
// music is cut into chunks), and hands each render's length here, where the heard
// module is rendered in exactly the same chunks, so that it reaches the replay's
// target in exactly the state the uninterrupted run leaves it in there.
#pragma once
#include <libopenmpt/libopenmpt.hpp>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class HeardFollower {
public:
    HeardFollower() = default;
    ~HeardFollower() { Cancel(); }
    HeardFollower(const HeardFollower&) = delete;
    HeardFollower& operator=(const HeardFollower&) = delete;

    // Takes the heard module, at frame 0, and starts following.
    void Start(std::unique_ptr<openmpt::module> heard, uint32_t rate, uint32_t chunkFrames);
    bool Following() const { return worker_.joinable(); }
    // The show's thread rendered `frames` more (in chunks of chunkFrames and a rest).
    void Follow(uint32_t frames);
    // Waits until every render handed over is rendered, and gives the module back.
    std::unique_ptr<openmpt::module> Finish();
    // Stops at once and drops the module (the replay never went live).
    void Cancel();

private:
    void Run();

    std::unique_ptr<openmpt::module> heard_;
    uint32_t rate_ = 0, chunkFrames_ = 0;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<uint32_t> pending_;
    bool finishing_ = false, cancelled_ = false;
    std::thread worker_;
};
