// A bounded queue between the show's thread and one encoding thread.
#include "programs/capture/encoder_pipeline.h"

namespace {

constexpr int PoolSize = 3;  // one being scaled, one waiting, one being encoded

}  // namespace

EncoderPipeline::EncoderPipeline(VideoFile& file, const PictureScaler& scaler) : file_(file) {
    for (int i = 0; i < PoolSize; ++i) {
        pool_.push_back(std::make_unique<PlanarPicture>(scaler.BlankPicture()));
        free_.push_back(pool_.back().get());
    }
    worker_ = std::thread([this] { Work(); });
}

EncoderPipeline::~EncoderPipeline() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void EncoderPipeline::ThrowIfFailed() {
    if (!failure_.empty()) throw CaptureError(failure_);
}

PlanarPicture& EncoderPipeline::TakePicture() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !free_.empty() || !failure_.empty(); });
    ThrowIfFailed();
    PlanarPicture* picture = free_.back();
    free_.pop_back();
    return *picture;
}

void EncoderPipeline::QueuePicture(PlanarPicture& picture, uint64_t frames) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ThrowIfFailed();
        jobs_.push_back(Job{&picture, frames, {}});
    }
    changed_.notify_all();
}

void EncoderPipeline::QueueSound(const int16_t* interleaved, size_t frames) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ThrowIfFailed();
        jobs_.push_back(Job{nullptr, 0, std::vector<int16_t>(interleaved, interleaved + 2 * frames)});
    }
    changed_.notify_all();
}

void EncoderPipeline::Finish() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return (jobs_.empty() && !busy_) || !failure_.empty(); });
        ThrowIfFailed();
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
    file_.Finish();  // the worker has ended: the file is this thread's alone now
}

void EncoderPipeline::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
        if (stopping_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        std::string failure;
        try {
            if (job.picture)
                for (uint64_t i = 0; i < job.frames; ++i) file_.WritePicture(*job.picture);
            else
                file_.WriteSound(job.samples.data(), job.samples.size() / 2);
        } catch (const CaptureError& error) {
            failure = error.what();
        }
        lock.lock();
        busy_ = false;
        if (job.picture) free_.push_back(job.picture);
        if (!failure.empty()) {
            failure_ = failure;
            jobs_.clear();
        }
        changed_.notify_all();
    }
}
