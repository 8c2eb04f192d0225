// A bounded queue from the show's thread to the scaling threads and on to one
// encoding thread, kept in order by the queue itself: a picture job is written
// only once all its bands are scaled and every job before it is written.
#include "programs/capture/encoder_pipeline.h"

#include <algorithm>

#include "programs/capture/packed_refresh.h"
#include "video/display.h"

namespace {

// Memory for the pool of pictures: at the largest sizes three pictures, as many
// as are worth it at the usual ones.
constexpr size_t PoolBudget = 128u << 20;
constexpr size_t MinPool = 3, MaxPool = 12;
constexpr size_t MaxScalers = 4;

size_t PictureBytes(const PlanarPicture& picture) {
    size_t bytes = 0;
    for (int p = 0; p < picture.planes; ++p) bytes += picture.plane[p].size();
    return bytes;
}

}  // namespace

EncoderPipeline::EncoderPipeline(VideoFile& file, const ScalePlan& plan)
    : file_(file), scaler_(plan, file.Format()), toLanes_(file.DrawsInLanes()) {
    if (toLanes_) {
        // The lanes scale; this thread packs the refreshes for them in order.
        queueLimit_ = MaxPool;
        threads_.emplace_back([this] { Encode(); });
        return;
    }
    PlanarPicture blank = scaler_.BlankPicture();
    const size_t pool = std::clamp(PoolBudget / PictureBytes(blank), MinPool, MaxPool);
    // The encoder takes most of the cores; the bands of a picture keep a few more busy.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t scalers = std::clamp(cores / 4, size_t{1}, MaxScalers);
    for (size_t i = 0; i < pool; ++i) {
        pool_.push_back(std::make_unique<PlanarPicture>(blank));
        free_.push_back(pool_.back().get());
    }
    queueLimit_ = pool;
    threads_.emplace_back([this] { Encode(); });
    for (size_t i = 0; i < scalers; ++i) threads_.emplace_back([this] { Scale(); });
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
            changed_.wait(lock, [this] { return picturesQueued_ < queueLimit_ || !failure_.empty(); });
        ThrowIfFailed();
        if (job->kind == Kind::Picture) ++picturesQueued_;
        if (job->kind != Kind::Picture || toLanes_) job->ready = true;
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

void EncoderPipeline::Scale() {
    const int bands = scaler_.Bands();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // The oldest picture with a band nobody has taken, once it has a picture of the pool.
        Job* job = nullptr;
        changed_.wait(lock, [&] {
            if (stopping_ || !failure_.empty()) return true;
            for (auto& j : jobs_)
                if (j->kind == Kind::Picture && j->nextBand < bands) {
                    if (!j->picture && free_.empty()) return false;
                    job = j.get();
                    return true;
                }
            return false;
        });
        if (!job) return;
        if (!job->picture) {
            job->picture = free_.back();
            free_.pop_back();
        }
        const int band = job->nextBand++;
        lock.unlock();
        scaler_.ScaleBand(job->rgb.data(), *job->picture, band);
        lock.lock();
        if (++job->bandsDone == bands) {
            job->ready = true;
            changed_.notify_all();
        }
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
                if (job->kind == Kind::Picture && toLanes_) {
                    WriteToLanes(*job);
                    --frames;
                } else if (job->kind == Kind::Picture) {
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

void EncoderPipeline::WriteToLanes(Job& job) {
    auto packed = std::make_shared<const std::vector<uint8_t>>(PackRefresh(job.rgb.data()));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --picturesQueued_;  // the refresh waits packed from now on
    }
    changed_.notify_all();
    const PictureScaler* scaler = &scaler_;
    file_.WritePicture(
        [packed, scaler](AVFrame* frame, LaneScratch& scratch) {
            UnpackRefresh(*packed, scratch.rgb);
            if (scratch.picture.width == 0) scratch.picture = scaler->BlankPicture();
            scaler->Scale(scratch.rgb.data(), scratch.picture);
            CopyPictureToFrame(scratch.picture, frame);
        },
        packed->size());
}
