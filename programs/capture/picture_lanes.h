// Several encoders of one codec side by side, each on a thread of its own, and
// their packets joined back in the order the frames went in. Two ways to split:
//  - frame by frame, for an intra-only codec (FFV1, every frame a key frame of its
//    own): frame k goes to lane k mod N and its packet comes back at once;
//  - by stretches, for a codec whose frames refer to each other (H.264): the
//    frames of stretch j (each `stretch` frames long) go to lane j mod N, which
//    encodes every stretch as a stream of its own with a fresh encoder, so that
//    it starts on a key frame that refers to nothing before it; its packets' times
//    are moved by the stretch's first frame.
// One encoder's threads keep only some of the cores busy; lanes keep the rest busy
// with other frames.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "programs/capture/picture_scaler.h"

struct AVCodecContext;
struct AVDictionary;
struct AVFrame;
struct AVPacket;

// Copies the picture's planes, row by row, into `frame`, one of the same size and
// layout (the scaler made it in the encoder's own).
void CopyPictureToFrame(const PlanarPicture& in, AVFrame* frame);

// An encoder opened like `model` (an opened encoder) with `options`; throws
// CaptureError when it cannot be opened.
AVCodecContext* OpenEncoderLike(const AVCodecContext* model, const AVDictionary* options);

// True when the two opened encoders' streams begin with the same header (H.264's
// sequence and picture parameter sets in their extradata): only then can a player
// decode packets of both against the one header a file holds.
bool SameStreamHeader(const AVCodecContext* a, const AVCodecContext* b);

// True when an encoder opened like `model` with `options` gives the model's header:
// the stretches of encoders opened so may be joined into one stream.
bool StretchesJoin(const AVCodecContext* model, const AVDictionary* options);

// What a lane keeps for drawing its frames: a refresh and the picture scaled from it.
struct LaneScratch {
    std::vector<uint32_t> rgb;
    PlanarPicture picture;
};

class PictureLanes {
public:
    // Draws the next frame into the lane's encoder frame (writable, the encoder's
    // size and layout); null draws nothing: the frame drawn last goes in again.
    using Drawing = std::function<void(AVFrame* frame, LaneScratch& scratch)>;

    // `lanes` encoders opened like `model`, with the same options. `stretch` 1 splits
    // frame by frame (each lane holds one frame at a time); a longer stretch splits
    // by stretches, each lane holding up to two stretches' frames, at most
    // `queueBytes` of their drawings' own size.
    PictureLanes(const AVCodecContext* model, const AVDictionary* options, int lanes, int64_t stretch = 1,
                 size_t queueBytes = 0);
    ~PictureLanes();  // drops what is still queued
    PictureLanes(const PictureLanes&) = delete;
    PictureLanes& operator=(const PictureLanes&) = delete;

    int Count() const { return static_cast<int>(lanes_.size()); }
    int64_t Stretch() const { return stretch_; }
    // Hands the next frame (time `pts`) to its lane, waiting while that lane's queue
    // is full (frame by frame: until it has given back its last packet, Take);
    // `bytes` is what `draw` holds. `done` is called, on the lane's thread, once the
    // frame is drawn. Throws CaptureError if that lane failed.
    void Submit(Drawing draw, int64_t pts, size_t bytes = 0, std::function<void()> done = nullptr);
    // No more frames: the last stretch ends with the frames handed over.
    void EndStretches();
    // Moves the packet of the oldest frame not yet taken into `packet`: Take waits
    // for it, TryTake only takes it when it is there. Throws CaptureError if its
    // lane failed.
    void Take(AVPacket* packet);
    bool TryTake(AVPacket* packet);
    // Drops the frames no lane has begun, waits until no lane is drawing or encoding.
    void Settle();

private:
    struct Lane;
    struct Job;
    Lane& LaneOfFrame(uint64_t frame) { return *lanes_[(frame / static_cast<uint64_t>(stretch_)) % lanes_.size()]; }
    void Push(Lane& lane, Job job);
    bool TakeFrom(Lane& lane, AVPacket* packet, bool wait);
    void Work(Lane& lane);
    void Draw(Lane& lane);
    void Encode(Lane& lane, Job& job);

    const AVCodecContext* model_;
    AVDictionary* options_ = nullptr;  // for each stretch's fresh encoder
    int64_t stretch_;
    size_t queueFrames_, queueBytes_;
    std::vector<std::unique_ptr<Lane>> lanes_;
    uint64_t submitted_ = 0, taken_ = 0;
};
