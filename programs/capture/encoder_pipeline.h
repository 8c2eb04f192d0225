// Encoding beside the show: the show's thread scales each needed refresh into a
// picture from a small pool and queues it; one worker thread feeds the pictures and
// the sound, in the order they were queued, to the video file. The two halves of
// the work then overlap instead of taking turns.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "programs/capture/picture_scaler.h"
#include "programs/capture/video_file.h"

class EncoderPipeline {
public:
    // The pool's pictures are blank pictures of `scaler`'s plan.
    EncoderPipeline(VideoFile& file, const PictureScaler& scaler);
    ~EncoderPipeline();  // stops the worker; what is still queued is dropped
    EncoderPipeline(const EncoderPipeline&) = delete;
    EncoderPipeline& operator=(const EncoderPipeline&) = delete;

    // A picture of the pool to scale into (waits while all are queued).
    PlanarPicture& TakePicture();
    // Queues the taken picture as the next `frames` output frames.
    void QueuePicture(PlanarPicture& picture, uint64_t frames);
    void QueueSound(const int16_t* interleaved, size_t frames);
    // Waits until everything queued is written, then finishes the file. Throws
    // CaptureError with the first failure of the worker, here or in any Queue call.
    void Finish();

private:
    struct Job {
        PlanarPicture* picture = nullptr;  // null: a sound job
        uint64_t frames = 0;
        std::vector<int16_t> samples;
    };
    void Work();
    void ThrowIfFailed();  // with mutex_ held

    VideoFile& file_;
    std::vector<std::unique_ptr<PlanarPicture>> pool_;
    std::vector<PlanarPicture*> free_;
    std::deque<Job> jobs_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string failure_;
    bool stopping_ = false;
    bool busy_ = false;
    std::thread worker_;
};
