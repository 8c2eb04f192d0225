// One video file being written through the FFmpeg libraries: the picture stream,
// the sound stream if the profile has one, and the muxer that interleaves them.
// Every failure throws CaptureError with a message naming the step.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "programs/capture/capture_timing.h"
#include "programs/capture/encoding_profile.h"
#include "programs/capture/picture_lanes.h"
#include "programs/capture/picture_scaler.h"

struct CaptureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class VideoFile {
public:
    // Opens `path` (a plain file path, never a URL) and writes the header. The
    // sound, if any, comes in as 44,100 Hz interleaved stereo 16-bit samples.
    VideoFile(const std::string& path, const EncodingProfile& profile, int width, int height, FrameRate rate);
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // The layout the pictures come in (PlanarPicture::format), the encoder's own.
    PictureFormat Format() const;
    // The next output frame (its time is its number / rate), in Format().
    void WritePicture(const PlanarPicture& picture);
    // The same, where the encoder may go on reading `picture` after the call, on
    // another thread: `done` is called (on any thread) once it has been read.
    void WritePicture(const PlanarPicture& picture, std::function<void()> done);
    // True when the pictures are encoded on stretches of the show by encoders side
    // by side (the profile's videoStretch), which draw each frame themselves: the
    // pictures then come best as drawings (below), small while they wait.
    bool DrawsInLanes() const;
    // The next output frame, drawn by its encoder's lane; `bytes` is what the drawing
    // holds. Only where DrawsInLanes.
    void WritePicture(PictureLanes::Drawing draw, size_t bytes);
    // The next output frame, the same picture as the one before: an encoder whose
    // frames stand alone (FFV1) is not asked again, its packet is written again.
    void RepeatPicture();
    // The next `frames` stereo frames of sound.
    void WriteSound(const int16_t* interleaved, size_t frames);
    // Drains the encoders, writes the trailer and closes the file.
    void Finish();
    // Waits until no picture handed over is still being read or encoded.
    void Settle();

private:
    struct State;
    std::unique_ptr<State> state_;
};
