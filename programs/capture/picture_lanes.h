// Several encoders of one intra-only codec (FFV1, every frame a key frame of its
// own) side by side, each on a thread of its own: frame k goes to lane k mod N,
// and the packets come back in the order the frames went in. One encoder's slices
// keep only some of the cores busy; lanes keep the rest busy with other frames.
#pragma once
#include <condition_variable>
#include <cstdint>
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

class PictureLanes {
public:
    // `lanes` encoders opened like `model` (an opened encoder), with the same options.
    PictureLanes(const AVCodecContext* model, const AVDictionary* options, int lanes);
    ~PictureLanes();
    PictureLanes(const PictureLanes&) = delete;
    PictureLanes& operator=(const PictureLanes&) = delete;

    int Count() const { return static_cast<int>(lanes_.size()); }
    // Starts encoding `picture` as the frame of time `pts` on the next lane, which
    // must have given back its last packet (Take); `done` is called, on the lane's
    // thread, once the picture has been read.
    void Submit(const PlanarPicture& picture, int64_t pts, std::function<void()> done);
    // Waits for the packet of the oldest frame not yet taken and moves it into
    // `packet`. Throws CaptureError if that lane failed.
    void Take(AVPacket* packet);
    // Waits until no lane is still encoding (or reading a picture).
    void Settle();

private:
    struct Lane;
    void Work(Lane& lane);

    std::vector<std::unique_ptr<Lane>> lanes_;
    uint64_t submitted_ = 0, taken_ = 0;
};
