// Each lane copies the picture into its own frame, gives the picture back, and
// encodes; the packet waits in the lane until it is taken.
#include "programs/capture/picture_lanes.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
}

#include <cstring>

#include "programs/capture/video_file.h"

struct PictureLanes::Lane {
    AVCodecContext* encoder = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    const PlanarPicture* picture = nullptr;  // the job, while there is one
    std::function<void()> done;
    std::string failure;
    bool busy = false, ready = false, stopping = false;
    std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;
};

namespace {

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

void CopyPictureToFrame(const PlanarPicture& in, AVFrame* frame) {
    for (int p = 0; p < in.planes; ++p)
        for (int y = 0; y < in.rows[p]; ++y)
            std::memcpy(frame->data[p] + static_cast<ptrdiff_t>(y) * frame->linesize[p], in.Row(p, y),
                        static_cast<size_t>(in.stride[p]));
}

PictureLanes::PictureLanes(const AVCodecContext* model, const AVDictionary* options, int lanes) {
    for (int i = 0; i < lanes; ++i) {
        auto lane = std::make_unique<Lane>();
        lane->encoder = avcodec_alloc_context3(model->codec);
        lane->frame = av_frame_alloc();
        lane->packet = av_packet_alloc();
        if (!lane->encoder || !lane->frame || !lane->packet) throw CaptureError("out of memory");
        AVCodecContext* e = lane->encoder;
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
        if (opened < 0) throw CaptureError(std::string("opening another ") + model->codec->name + " encoder: " + ErrorText(opened));
        lane->frame->format = model->pix_fmt;
        lane->frame->width = model->width;
        lane->frame->height = model->height;
        if (av_frame_get_buffer(lane->frame, 0) < 0) throw CaptureError("allocating a picture");
        lanes_.push_back(std::move(lane));
        Lane* l = lanes_.back().get();
        l->thread = std::thread([this, l] { Work(*l); });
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
        av_packet_free(&lane->packet);
        av_frame_free(&lane->frame);
        avcodec_free_context(&lane->encoder);
    }
}

void PictureLanes::Submit(const PlanarPicture& picture, int64_t pts, std::function<void()> done) {
    Lane& lane = *lanes_[submitted_++ % lanes_.size()];
    {
        std::lock_guard<std::mutex> lock(lane.mutex);
        lane.picture = &picture;
        lane.done = std::move(done);
        lane.frame->pts = pts;
        lane.busy = true;
        lane.ready = false;
    }
    lane.changed.notify_all();
}

void PictureLanes::Take(AVPacket* packet) {
    Lane& lane = *lanes_[taken_++ % lanes_.size()];
    std::unique_lock<std::mutex> lock(lane.mutex);
    lane.changed.wait(lock, [&] { return lane.ready; });
    lane.ready = false;
    if (!lane.failure.empty()) throw CaptureError(lane.failure);
    av_packet_move_ref(packet, lane.packet);
}

void PictureLanes::Settle() {
    for (auto& lane : lanes_) {
        std::unique_lock<std::mutex> lock(lane->mutex);
        lane->changed.wait(lock, [&] { return !lane->busy; });
    }
}

void PictureLanes::Work(Lane& lane) {
    std::unique_lock<std::mutex> lock(lane.mutex);
    for (;;) {
        lane.changed.wait(lock, [&] { return lane.busy || lane.stopping; });
        if (lane.stopping) return;
        const PlanarPicture* picture = lane.picture;
        std::function<void()> done = std::move(lane.done);
        lock.unlock();
        std::string failure;
        int code = av_frame_make_writable(lane.frame);
        if (code >= 0) CopyPictureToFrame(*picture, lane.frame);
        if (done) done();  // the picture may go back to its pool now
        if (code >= 0) code = avcodec_send_frame(lane.encoder, lane.frame);
        if (code >= 0) code = avcodec_receive_packet(lane.encoder, lane.packet);
        // Every frame stands alone: its packet comes at once, or the encoder is not one for lanes.
        if (code == AVERROR(EAGAIN)) failure = std::string(lane.encoder->codec->name) + " kept a picture back";
        else if (code < 0) failure = std::string("encoding with ") + lane.encoder->codec->name + ": " + ErrorText(code);
        lock.lock();
        lane.failure = failure;
        lane.busy = false;
        lane.ready = true;
        lane.changed.notify_all();
    }
}
