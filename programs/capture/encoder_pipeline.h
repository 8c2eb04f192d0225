// Encoding beside the show: the show's thread hands over each needed refresh as
// 320x400 RGB; scaling threads share one scaler and draw the refreshes, a band of
// rows at a time, into pictures from a pool, in the encoder's own layout; one
// encoding thread feeds the pictures and the sound, in the order they were handed
// over, to the video file. A refresh equal to the one before is not scaled again:
// the file repeats its picture. The pool is sized by the picture's size, so the
// memory it takes stays bounded. Where the file's encoders sit on stretches of the
// show (VideoFile::DrawsInLanes), each refresh goes to them packed instead, and
// each encoder's lane unpacks and scales it as it needs it.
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
    EncoderPipeline(VideoFile& file, const ScalePlan& plan);
    ~EncoderPipeline();  // stops the threads; what is still queued is dropped
    EncoderPipeline(const EncoderPipeline&) = delete;
    EncoderPipeline& operator=(const EncoderPipeline&) = delete;

    // Queues a refresh (320x400 pixels of 0x00RRGGBB, copied) as the next `frames`
    // output frames; waits while the pipeline is full.
    void QueueRefresh(const uint32_t* rgb, uint64_t frames);
    // Queues the picture queued last as the next `frames` output frames again.
    void QueueRepeat(uint64_t frames);
    void QueueSound(const int16_t* interleaved, size_t frames);
    // Waits until everything queued is written, then finishes the file. Throws
    // CaptureError with the first failure of a worker, here or in any Queue call.
    void Finish();

private:
    enum class Kind { Picture, Repeat, Sound };
    struct Job {
        Kind kind = Kind::Sound;
        uint64_t frames = 0;
        std::vector<uint32_t> rgb;       // a picture's refresh
        PlanarPicture* picture = nullptr;  // set when its first band is taken
        int nextBand = 0, bandsDone = 0;
        bool ready = false;
        std::vector<int16_t> samples;
    };
    void Queue(std::unique_ptr<Job> job);
    void Scale();
    void Encode();
    void WriteToLanes(Job& job);  // on the encoding thread
    void ThrowIfFailed();  // with mutex_ held
    void Fail(const std::string& failure);  // with mutex_ held

    VideoFile& file_;
    std::vector<std::unique_ptr<PlanarPicture>> pool_;
    std::vector<PlanarPicture*> free_;
    PictureScaler scaler_;
    bool toLanes_ = false;    // refreshes go packed to the file's lanes, not to the scalers
    size_t queueLimit_ = 0;   // picture jobs that may wait
    std::deque<std::unique_ptr<Job>> jobs_;  // in the order handed over
    size_t picturesQueued_ = 0;              // picture jobs in jobs_
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string failure_;
    bool stopping_ = false;
    bool busy_ = false;  // the encoding thread is writing a job
    std::vector<std::thread> threads_;
};
