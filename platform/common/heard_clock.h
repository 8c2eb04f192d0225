// The frame the listener hears now, estimated from a sound device's callbacks. One
// estimator for every back end whose device pulls audio (SDL audio, the headless
// platform's pulling outputs); no locks and no device calls here, its owner guards
// it and feeds it the callback times and frame counts.
//
// A device asks for audio when its queue has room: a callback at time t that hands
// the device the frames from `first` on finds at most `queueFrames` frames still
// queued ahead of them, so the listener has heard at least first - queueFrames by
// then, and one frame more every 1/rate s after. Each callback gives such a lower
// bound; a late callback (the audio thread woke late) gives a lower one. The
// estimate is the highest of them, let down by 0.1 % of the time between callbacks
// so that a device clock slightly slower than ours is still followed.
//
// Two limits keep the show's clock honest with devices that do not pace:
//  - the estimate never runs ahead of the monotonic clock since the device was
//    opened (a device that pulls audio faster than it plays it, like ALSA's null
//    device, cannot race the show), and a device that pulls more than a quarter
//    second ahead of that is made to wait (PullDelayNs). Callbacks that put the
//    line up to one queue plus 0.1 % of the time since opening ahead of the clock
//    are followed, though: they come from a device that skipped frames as it
//    started (a PulseAudio stream that runs dry between its first buffers drops
//    what arrives late) or whose clock is a little fast (a PulseAudio null sink
//    runs 260 ppm fast, as it counts its time in whole microseconds per block);
//  - when the device stops asking for audio (a stalled or suspended output), the
//    estimate goes on along the clock, and once the device's queue has run dry its
//    owner renders the frames the device would have taken on its behalf
//    (StandInFramesDue), so the music's position goes on too; after a quarter
//    second without a callback the device's next callback sets the estimate
//    afresh, so the show follows the device again.
#pragma once
#include <cstdint>

#include "platform/sound_output.h"

class HeardClock {
public:
    static constexpr uint64_t StallNs = 250000000;  // no callback for this long: stalled
    static constexpr uint32_t LeakPerMille = 1;     // 0.1 % of the time between callbacks

    // The device opened at `nowNs`, playing `rate` frames a second, with at most
    // `queueFrames` frames queued ahead of a callback's first frame.
    void Open(uint64_t nowNs, uint32_t rate, uint32_t queueFrames);

    // Frames first..first+frames-1 were handed over at `nowNs`: by the device's own
    // callback, or rendered on its behalf while it stalled (byDevice false).
    void Delivered(uint64_t nowNs, uint64_t first, uint32_t frames, bool byDevice);

    // Frames the listener has heard by `nowNs`. Never less than an earlier answer.
    uint64_t HeardAt(uint64_t nowNs);

    // How many frames to render on a stalled device's behalf at `nowNs`: 0 while it
    // still has frames queued; once they have run out, enough to fill its queue
    // again along the clock. A device that has not called at all is given a
    // quarter second before its queue is filled for it.
    uint64_t StandInFramesDue(uint64_t nowNs) const;
    // The same frames, claimed: they count as handed over until Delivered reports
    // them (byDevice false), so a second thread asking meanwhile finds them taken
    // and the music is never rendered twice for one stretch.
    uint64_t ClaimStandInFrames(uint64_t nowNs);
    // How long a callback at `nowNs` asking for `frames` should wait first: 0 unless
    // the device is pulling more than a quarter second ahead of the clock.
    uint64_t PullDelayNs(uint64_t nowNs, uint32_t frames) const;

    uint64_t DeliveredEnd() const { return deliveredEnd_; }
    uint32_t QueueFrames() const { return queueFrames_; }

private:
    int64_t FramesIn(uint64_t ns) const;  // whole frames played in `ns`
    int64_t EstimateAt(uint64_t nowNs) const;

    uint32_t rate_ = 44100;
    uint32_t queueFrames_ = 0;
    uint64_t openNs_ = 0;
    bool hasLine_ = false;        // no callback yet: nothing heard
    int64_t line_ = 0;            // heard(t) = line_ + FramesIn(t - openNs_), before the limits
    uint64_t lineNs_ = 0;         // when line_ was last set (for its let-down)
    uint64_t lastDeviceNs_ = 0;   // the device's latest callback (or its opening)
    uint64_t deliveredEnd_ = 0;   // frames handed over so far
    uint64_t claimed_ = 0;        // stand-in frames claimed and not yet handed over
    uint64_t lastAnswer_ = 0;
};

// Renders `frames` frames through `render` on a stalled device's behalf and throws
// them away, handing `delivered` the first frame and the length of each block (its
// owner records them in its HeardClock under its own lock, which is not held while
// `render` runs).
void RenderDiscarded(SoundRenderFn render, uint64_t frames, void (*delivered)(uint64_t first, uint32_t count));
