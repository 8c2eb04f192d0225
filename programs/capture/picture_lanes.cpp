// Each lane draws its frames into its own encoder frame, gives back what the
// drawing read, and encodes; the packets wait in the lane until they are taken,
// the lanes' packets taken in the order of the frames.
#include "programs/capture/picture_lanes.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
}

#include <cstring>

#include "programs/capture/video_file.h"

struct PictureLanes::Job {
    Drawing draw;
    std::function<void()> done;
    int64_t pts = 0;
    size_t bytes = 0;
    bool first = false, last = false;  // of its stretch
    bool end = false;                  // no frame: the stretch ends before its length
    AVFrame* drawn = nullptr;          // by stretches: the frame drawn for it, once drawn
};

struct PictureLanes::Lane {
    AVCodecContext* encoder = nullptr;  // by stretches: the current stretch's, while there is one
    AVFrame* frame = nullptr;
    LaneScratch scratch;
    std::deque<Job> jobs;
    size_t queuedBytes = 0;
    std::deque<Job> drawn;       // by stretches: drawn, waiting for the encoder
    AVFrame* lastDrawn = nullptr;  // by stretches: a reference to the frame drawn last
    bool drawing = false;
    std::deque<AVPacket*> packets;  // made and not yet taken, in the order of the frames
    std::string failure;
    int64_t shift = 0;  // the current stretch's first frame
    bool busy = false, stopping = false;
    std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;
    std::thread drawer;  // by stretches: draws ahead of the encoder, on a thread of its own
};

namespace {

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// By stretches a lane draws this many frames ahead of its encoder: unpacking and
// scaling a refresh takes about as long as x264 takes for a frame on its share of the cores.
constexpr size_t DrawnAhead = 3;

// A writable frame of the encoder's size and layout.
AVFrame* NewEncoderFrame(const AVCodecContext* model) {
    AVFrame* frame = av_frame_alloc();
    if (!frame) throw CaptureError("out of memory");
    frame->format = model->pix_fmt;
    frame->width = model->width;
    frame->height = model->height;
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
        throw CaptureError("allocating a picture");
    }
    return frame;
}

void FreePackets(std::vector<AVPacket*>& packets) {
    for (AVPacket*& packet : packets) av_packet_free(&packet);
    packets.clear();
}

}  // namespace

void CopyPictureToFrame(const PlanarPicture& in, AVFrame* frame) {
    for (int p = 0; p < in.planes; ++p)
        for (int y = 0; y < in.rows[p]; ++y)
            std::memcpy(frame->data[p] + static_cast<ptrdiff_t>(y) * frame->linesize[p], in.Row(p, y),
                        static_cast<size_t>(in.stride[p]));
}

AVCodecContext* OpenEncoderLike(const AVCodecContext* model, const AVDictionary* options) {
    AVCodecContext* e = avcodec_alloc_context3(model->codec);
    if (!e) throw CaptureError("out of memory");
    e->width = model->width;
    e->height = model->height;
    e->pix_fmt = model->pix_fmt;
    e->sample_aspect_ratio = model->sample_aspect_ratio;
    e->framerate = model->framerate;
    e->time_base = model->time_base;
    e->thread_count = model->thread_count;
    e->color_range = model->color_range;
    e->colorspace = model->colorspace;
    e->color_primaries = model->color_primaries;
    e->color_trc = model->color_trc;
    e->flags = model->flags;
    AVDictionary* copy = nullptr;
    av_dict_copy(&copy, options, 0);
    const int opened = avcodec_open2(e, model->codec, &copy);
    av_dict_free(&copy);
    if (opened < 0) {
        avcodec_free_context(&e);
        throw CaptureError(std::string("opening another ") + model->codec->name + " encoder: " + ErrorText(opened));
    }
    return e;
}

bool SameStreamHeader(const AVCodecContext* a, const AVCodecContext* b) {
    if (a->extradata_size != b->extradata_size) return false;
    return a->extradata_size == 0 ||
           std::memcmp(a->extradata, b->extradata, static_cast<size_t>(a->extradata_size)) == 0;
}

bool StretchesJoin(const AVCodecContext* model, const AVDictionary* options) {
    AVCodecContext* trial = nullptr;
    try {
        trial = OpenEncoderLike(model, options);
    } catch (const CaptureError&) {
        return false;
    }
    const bool same = SameStreamHeader(model, trial);
    avcodec_free_context(&trial);
    return same;
}

PictureLanes::PictureLanes(const AVCodecContext* model, const AVDictionary* options, int lanes, int64_t stretch,
                           size_t queueBytes)
    : model_(model), stretch_(std::max<int64_t>(1, stretch)),
      queueFrames_(stretch_ > 1 ? static_cast<size_t>(2 * stretch_) : 1), queueBytes_(queueBytes) {
    av_dict_copy(&options_, options, 0);
    try {
        for (int i = 0; i < lanes; ++i) {
            lanes_.push_back(std::make_unique<Lane>());
            Lane& lane = *lanes_.back();
            if (stretch_ > 1) continue;  // each stretch opens its own encoder, its drawer makes the frames
            // Frame by frame one encoder and one frame serve the whole capture.
            lane.encoder = OpenEncoderLike(model, options);
            lane.frame = NewEncoderFrame(model);
        }
    } catch (...) {
        for (auto& lane : lanes_) {
            av_frame_free(&lane->frame);
            avcodec_free_context(&lane->encoder);
        }
        av_dict_free(&options_);
        throw;
    }
    // Only once every lane is ready: no thread is left running by a failure above.
    for (auto& lane : lanes_) {
        Lane* l = lane.get();
        l->thread = std::thread([this, l] { Work(*l); });
        if (stretch_ > 1) l->drawer = std::thread([this, l] { Draw(*l); });
    }
}

PictureLanes::~PictureLanes() {
    for (auto& lane : lanes_) {
        {
            std::lock_guard<std::mutex> lock(lane->mutex);
            lane->stopping = true;
        }
        lane->changed.notify_all();
        if (lane->thread.joinable()) lane->thread.join();
        if (lane->drawer.joinable()) lane->drawer.join();
        for (Job& job : lane->drawn) av_frame_free(&job.drawn);
        av_frame_free(&lane->lastDrawn);
        for (AVPacket*& packet : lane->packets) av_packet_free(&packet);
        av_frame_free(&lane->frame);
        avcodec_free_context(&lane->encoder);
    }
    av_dict_free(&options_);
}

void PictureLanes::Push(Lane& lane, Job job) {
    {
        std::unique_lock<std::mutex> lock(lane.mutex);
        lane.changed.wait(lock, [&] {
            if (!lane.failure.empty()) return true;
            if (stretch_ == 1) return lane.jobs.empty() && !lane.busy && lane.packets.empty();
            return lane.jobs.size() < queueFrames_ && (lane.jobs.empty() || lane.queuedBytes + job.bytes <= queueBytes_);
        });
        if (!lane.failure.empty()) throw CaptureError(lane.failure);
        lane.queuedBytes += job.bytes;
        lane.jobs.push_back(std::move(job));
    }
    lane.changed.notify_all();
}

void PictureLanes::Submit(Drawing draw, int64_t pts, size_t bytes, std::function<void()> done) {
    Lane& lane = LaneOfFrame(submitted_);
    Job job;
    job.draw = std::move(draw);
    job.done = std::move(done);
    job.pts = pts;
    job.bytes = bytes;
    job.first = submitted_ % static_cast<uint64_t>(stretch_) == 0;
    job.last = (submitted_ + 1) % static_cast<uint64_t>(stretch_) == 0;
    ++submitted_;
    Push(lane, std::move(job));
}

void PictureLanes::EndStretches() {
    if (stretch_ == 1 || submitted_ % static_cast<uint64_t>(stretch_) == 0) return;
    Job job;
    job.end = true;
    Lane& lane = LaneOfFrame(submitted_ - 1);
    submitted_ += static_cast<uint64_t>(stretch_) - submitted_ % static_cast<uint64_t>(stretch_);
    Push(lane, std::move(job));
}

bool PictureLanes::TakeFrom(Lane& lane, AVPacket* packet, bool wait) {
    std::unique_lock<std::mutex> lock(lane.mutex);
    if (wait) lane.changed.wait(lock, [&] { return !lane.packets.empty() || !lane.failure.empty(); });
    if (!lane.failure.empty()) throw CaptureError(lane.failure);
    if (lane.packets.empty()) return false;
    AVPacket* made = lane.packets.front();
    lane.packets.pop_front();
    av_packet_unref(packet);  // whatever it held before goes
    av_packet_move_ref(packet, made);
    av_packet_free(&made);
    lock.unlock();
    lane.changed.notify_all();  // frame by frame, the lane is free for the next frame
    return true;
}

void PictureLanes::Take(AVPacket* packet) {
    TakeFrom(LaneOfFrame(taken_), packet, true);
    ++taken_;
}

bool PictureLanes::TryTake(AVPacket* packet) {
    if (taken_ >= submitted_ || !TakeFrom(LaneOfFrame(taken_), packet, false)) return false;
    ++taken_;
    return true;
}

void PictureLanes::Settle() {
    for (auto& lane : lanes_) {
        std::unique_lock<std::mutex> lock(lane->mutex);
        lane->jobs.clear();
        lane->queuedBytes = 0;
        for (Job& job : lane->drawn) av_frame_free(&job.drawn);
        lane->drawn.clear();
        lane->changed.notify_all();
        lane->changed.wait(lock, [&] { return !lane->busy && !lane->drawing; });
    }
}

// Draws (frame by frame) and encodes one job; its packets, times moved to the
// capture's frames, go to the lane's packets.
void PictureLanes::Encode(Lane& lane, Job& job) {
    std::vector<AVPacket*> made;
    const char* name = model_->codec->name;
    auto receive = [&] {
        for (;;) {
            AVPacket* packet = av_packet_alloc();
            if (!packet) throw CaptureError("out of memory");
            const int got = avcodec_receive_packet(lane.encoder, packet);
            if (got < 0) {
                av_packet_free(&packet);
                if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
                throw CaptureError(std::string("encoding with ") + name + ": " + ErrorText(got));
            }
            packet->pts += lane.shift;
            packet->dts += lane.shift;
            made.push_back(packet);
        }
    };
    try {
        if (stretch_ > 1 && job.first) {
            // A stretch of its own: a fresh encoder, its first frame a key frame that
            // needs nothing before it. Its header must be the one the file holds.
            avcodec_free_context(&lane.encoder);
            lane.encoder = OpenEncoderLike(model_, options_);
            if (!SameStreamHeader(model_, lane.encoder))
                throw CaptureError(std::string("the ") + name +
                                   " encoders of the stretches begin their streams differently: not joined");
            lane.shift = job.pts;
        }
        if (!job.end) {
            // By stretches the drawer has drawn the frame; frame by frame it is drawn here.
            AVFrame* frame = job.drawn ? job.drawn : lane.frame;
            int code = 0;
            if (!job.drawn && job.draw) {
                code = av_frame_make_writable(lane.frame);
                if (code >= 0) job.draw(lane.frame, lane.scratch);
            }
            if (job.done) job.done();  // what the drawing read may go back now
            job.done = nullptr;
            if (code < 0) throw CaptureError("allocating a picture");
            frame->pts = job.pts - lane.shift;
            code = avcodec_send_frame(lane.encoder, frame);
            av_frame_free(&job.drawn);
            if (code < 0) throw CaptureError(std::string("encoding with ") + name + ": " + ErrorText(code));
            receive();
            // Frame by frame, every frame stands alone: its packet comes at once, or
            // the encoder is not one for such lanes.
            if (stretch_ == 1 && made.size() != 1) throw CaptureError(std::string(name) + " kept a picture back");
        }
        if (stretch_ > 1 && (job.last || job.end)) {
            const int code = avcodec_send_frame(lane.encoder, nullptr);
            if (code < 0) throw CaptureError(std::string("encoding with ") + name + ": " + ErrorText(code));
            receive();
            avcodec_free_context(&lane.encoder);
        }
    } catch (...) {
        if (job.done) job.done();
        av_frame_free(&job.drawn);
        FreePackets(made);
        throw;
    }
    std::lock_guard<std::mutex> lock(lane.mutex);
    lane.packets.insert(lane.packets.end(), made.begin(), made.end());
}

void PictureLanes::Work(Lane& lane) {
    // Frame by frame the jobs come straight here; by stretches through the drawer.
    std::deque<Job>& source = stretch_ > 1 ? lane.drawn : lane.jobs;
    std::unique_lock<std::mutex> lock(lane.mutex);
    for (;;) {
        lane.changed.wait(lock, [&] { return !source.empty() || lane.stopping; });
        if (lane.stopping) return;
        Job job = std::move(source.front());
        source.pop_front();
        if (stretch_ == 1) lane.queuedBytes -= job.bytes;
        lane.busy = true;
        const bool failed = !lane.failure.empty();
        lock.unlock();
        lane.changed.notify_all();  // room in the queue
        std::string failure;
        if (failed) {
            if (job.done) job.done();
            av_frame_free(&job.drawn);
        } else {
            try {
                Encode(lane, job);
            } catch (const std::exception& error) {
                failure = error.what();
            }
        }
        lock.lock();
        if (!failure.empty() && lane.failure.empty()) lane.failure = failure;
        lane.busy = false;
        lane.changed.notify_all();
    }
}

// By stretches: unpacks and scales the lane's next frames into frames of their own
// (a repeat is the frame drawn last again), a few ahead of the encoder.
void PictureLanes::Draw(Lane& lane) {
    std::unique_lock<std::mutex> lock(lane.mutex);
    for (;;) {
        lane.changed.wait(lock, [&] { return (!lane.jobs.empty() && lane.drawn.size() < DrawnAhead) || lane.stopping; });
        if (lane.stopping) return;
        Job job = std::move(lane.jobs.front());
        lane.jobs.pop_front();
        lane.queuedBytes -= job.bytes;
        lane.drawing = true;
        const bool failed = !lane.failure.empty();
        lock.unlock();
        lane.changed.notify_all();  // room in the queue
        std::string failure;
        try {
            if (!failed && !job.end) {
                if (job.draw) {
                    AVFrame* frame = NewEncoderFrame(model_);
                    job.drawn = frame;
                    job.draw(frame, lane.scratch);
                    av_frame_free(&lane.lastDrawn);
                    lane.lastDrawn = av_frame_clone(frame);
                } else {
                    if (!lane.lastDrawn) throw CaptureError("a repeat before the lane's first picture");
                    job.drawn = av_frame_clone(lane.lastDrawn);
                }
                if (!job.drawn || !lane.lastDrawn) throw CaptureError("out of memory");
            }
        } catch (const std::exception& error) {
            failure = error.what();
            av_frame_free(&job.drawn);
        }
        if (job.done) job.done();
        job.done = nullptr;
        lock.lock();
        if (!failure.empty() && lane.failure.empty()) lane.failure = failure;
        // A failed drawing holds no frame: it was freed above.
        if (!failed && failure.empty()) lane.drawn.push_back(std::move(job));
        lane.drawing = false;
        lane.changed.notify_all();
    }
}
