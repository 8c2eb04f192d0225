// A bounded queue from the show's thread to the scaling threads and on to one
// encoding thread, kept in order by the queue itself: a picture job is written
// only once it is scaled and every job before it is written.
#include "programs/capture/encoder_pipeline.h"

#include <algorithm>

#include "video/display.h"

namespace {

// Memory for the pool of pictures and for the scalers' own planes: at the largest
// sizes three pictures and one scaler, as many as are worth it at the usual ones.
constexpr size_t PoolBudget = 128u << 20;
constexpr size_t ScalerBudget = 64u << 20;
constexpr size_t MinPool = 3, MaxPool = 12;
constexpr size_t MaxScalers = 4;

size_t PictureBytes(const ScalePlan& plan) {
    return 3 * static_cast<size_t>(plan.width) * static_cast<size_t>(plan.height);
}

// A scaler keeps the enlarged refresh and, with a final step, the area's planes.
size_t ScalerBytes(const ScalePlan& plan) {
    if (!plan.finalStep) return 1;
    return 3 * (static_cast<size_t>(RefreshWidth) * static_cast<size_t>(plan.repeatX) * static_cast<size_t>(RefreshLines) *
                    static_cast<size_t>(plan.repeatY) +
                static_cast<size_t>(plan.areaW + 64) * static_cast<size_t>(plan.areaH));
}

}  // namespace

EncoderPipeline::EncoderPipeline(VideoFile& file, const ScalePlan& plan) : file_(file) {
    const size_t pool = std::clamp(PoolBudget / PictureBytes(plan), MinPool, MaxPool);
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t scalers = std::clamp(std::min(ScalerBudget / ScalerBytes(plan), cores / 4), size_t{1}, MaxScalers);
    PictureScaler blank(plan);
    for (size_t i = 0; i < pool; ++i) {
        pool_.push_back(std::make_unique<PlanarPicture>(blank.BlankPicture()));
        free_.push_back(pool_.back().get());
    }
    for (size_t i = 0; i < scalers; ++i) scalers_.push_back(std::make_unique<PictureScaler>(plan));
    threads_.emplace_back([this] { Encode(); });
    for (auto& scaler : scalers_) threads_.emplace_back([this, s = scaler.get()] { Scale(*s); });
}

EncoderPipeline::~EncoderPipeline() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
    file_.Settle();  // no encoder is still reading a picture of the pool
}

void EncoderPipeline::ThrowIfFailed() {
    if (!failure_.empty()) throw CaptureError(failure_);
}

void EncoderPipeline::Fail(const std::string& failure) {
    if (failure_.empty()) failure_ = failure;
    changed_.notify_all();
}

void EncoderPipeline::Queue(std::unique_ptr<Job> job) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // No more pictures waiting than the pool holds: the show waits for the encoder.
        if (job->kind == Kind::Picture)
            changed_.wait(lock, [this] { return picturesQueued_ < pool_.size() || !failure_.empty(); });
        ThrowIfFailed();
        if (job->kind == Kind::Picture) ++picturesQueued_;
        if (job->kind != Kind::Picture) job->ready = true;
        jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
}

void EncoderPipeline::QueueRefresh(const uint32_t* rgb, uint64_t frames) {
    auto job = std::make_unique<Job>();
    job->kind = Kind::Picture;
    job->frames = frames;
    job->rgb.assign(rgb, rgb + RefreshPixels);
    Queue(std::move(job));
}

void EncoderPipeline::QueueRepeat(uint64_t frames) {
    auto job = std::make_unique<Job>();
    job->kind = Kind::Repeat;
    job->frames = frames;
    Queue(std::move(job));
}

void EncoderPipeline::QueueSound(const int16_t* interleaved, size_t frames) {
    auto job = std::make_unique<Job>();
    job->samples.assign(interleaved, interleaved + 2 * frames);
    Queue(std::move(job));
}

void EncoderPipeline::Finish() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return (jobs_.empty() && !busy_) || !failure_.empty(); });
        ThrowIfFailed();
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
    file_.Finish();  // the threads have ended: the file is this thread's alone now
}

void EncoderPipeline::Scale(PictureScaler& scaler) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        Job* job = nullptr;
        changed_.wait(lock, [&] {
            if (stopping_ || !failure_.empty()) return true;
            if (free_.empty()) return false;
            for (auto& j : jobs_)
                if (j->kind == Kind::Picture && !j->scaling) {
                    job = j.get();
                    return true;
                }
            return false;
        });
        if (!job) return;
        job->scaling = true;
        PlanarPicture* picture = free_.back();
        free_.pop_back();
        lock.unlock();
        scaler.Scale(job->rgb.data(), *picture);
        lock.lock();
        job->picture = picture;
        job->ready = true;
        changed_.notify_all();
    }
}

void EncoderPipeline::Encode() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !failure_.empty() || (!jobs_.empty() && jobs_.front()->ready); });
        if (stopping_ || !failure_.empty()) return;
        std::unique_ptr<Job> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        std::string failure;
        try {
            if (job->kind == Kind::Sound) {
                file_.WriteSound(job->samples.data(), job->samples.size() / 2);
            } else {
                uint64_t frames = job->frames;
                if (job->kind == Kind::Picture) {
                    // The picture goes back to the pool once the encoder has read it.
                    PlanarPicture* picture = job->picture;
                    file_.WritePicture(*picture, [this, picture] {
                        std::lock_guard<std::mutex> lock(mutex_);
                        free_.push_back(picture);
                        --picturesQueued_;
                        changed_.notify_all();
                    });
                    --frames;
                }
                for (uint64_t i = 0; i < frames; ++i) file_.RepeatPicture();
            }
        } catch (const CaptureError& error) {
            failure = error.what();
        }
        lock.lock();
        busy_ = false;
        if (!failure.empty()) Fail(failure);  // the jobs stay until the end: a scaler may hold one
        changed_.notify_all();
    }
}
