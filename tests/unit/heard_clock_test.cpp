// The heard-frame estimate on a fake clock: tables of callback and query times, as
// a steady device, a late audio thread, a slow device clock, a device that pulls
// ten times too fast and one that stalls give them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/common/heard_clock.h"

namespace {

constexpr uint32_t Rate = 44100;
constexpr uint32_t Buffer = 1024;  // frames per callback
constexpr uint64_t Ms = 1000000;

// The time at which `frames` frames have played from `from`, rounded up to the ns.
uint64_t NsOf(uint64_t frames) { return (frames * 1000000000u + Rate - 1) / Rate; }

// One step of a table: a callback handing over `frames` frames (from the end of what
// was handed over so far), or a query that must answer `heard` (give or take `slack`).
struct Step {
    uint64_t atNs;
    uint32_t frames;  // 0: a query
    int64_t heard = -1;
    int64_t slack = 0;
};

void RunTable(const char* name, uint32_t queueFrames, const std::vector<Step>& steps) {
    HeardClock clock;
    clock.Open(0, Rate, queueFrames);
    for (const Step& s : steps) {
        if (s.frames > 0) {
            clock.Delivered(s.atNs, clock.DeliveredEnd(), s.frames, true);
        } else {
            EXPECT_NEAR(static_cast<double>(clock.HeardAt(s.atNs)), static_cast<double>(s.heard),
                        static_cast<double>(s.slack))
                << name << " at " << s.atNs / 1e6 << " ms";
        }
    }
}

TEST(HeardClock, FollowsTheCallbacksOfADeviceWithItsQueue) {
    // A device with two buffers queued ahead of each callback (SDL's ALSA output):
    // three callbacks at once fill it and playing starts, then one every 1,024
    // frames, as each buffer has played.
    const uint32_t q = 2 * Buffer;
    RunTable("steady", q,
             {
                 {0, 0, 0},  // nothing heard before the first callback
                 {0, Buffer}, {0, Buffer}, {0, Buffer},
                 {NsOf(1000), 0, 1000},  // heard = time since playing began
                 {NsOf(Buffer), Buffer},
                 {NsOf(1500), 0, 1500},
                 {NsOf(2 * Buffer), Buffer},
                 {NsOf(2 * Buffer) + 5 * Ms, 0, 2 * Buffer + 220, 1},  // between callbacks: along the clock
             });
    // The audio thread wakes 6 ms late for buffer 4: the estimate keeps to the line
    // the punctual callbacks drew, it does not step back.
    RunTable("late callback", q,
             {
                 {0, Buffer}, {0, Buffer}, {0, Buffer}, {NsOf(Buffer), Buffer},
                 {NsOf(2 * Buffer) + 6 * Ms, Buffer},
                 {NsOf(2 * Buffer) + 7 * Ms, 0, 2 * Buffer + 308, 1},
                 {NsOf(3 * Buffer), Buffer},
                 {NsOf(3 * Buffer) + 1 * Ms, 0, 3 * Buffer + 44, 1},
             });
    // A device slow to start, its first callback 100 ms after the opening: the
    // estimate waits for it, then follows it.
    RunTable("slow start", Buffer,
             {
                 {50 * Ms, 0, 0},
                 {100 * Ms, Buffer},
                 {110 * Ms, 0, 0},  // its first buffer is still queued
                 {100 * Ms + NsOf(Buffer), Buffer},
                 {100 * Ms + NsOf(Buffer) + 1 * Ms, 0, 44, 1},
             });
    // A PulseAudio stream: at most three quarters of a buffer queued ahead of a
    // callback. It connects 2 ms after the opening and skips 200 frames as it
    // starts, so frame f plays at 2 ms + (f - 200) / rate: ahead of the clock since
    // opening by 112 frames. The callbacks' line is followed, not held back to the
    // clock (which would put every row 2.5 ms late).
    const uint32_t pulseQueue = 3 * Buffer / 4;
    const auto playsAt = [](uint64_t frame) { return 2 * Ms + NsOf(frame) - NsOf(200); };
    RunTable("skips as it starts", pulseQueue,
             {
                 {2 * Ms, Buffer},
                 {playsAt(Buffer - pulseQueue), Buffer},
                 {playsAt(2 * Buffer - pulseQueue), Buffer},
                 {playsAt(2 * Buffer - pulseQueue) + 5 * Ms, 0, 2 * Buffer - pulseQueue + 220, 1},
                 {playsAt(3 * Buffer - pulseQueue), Buffer},
                 {playsAt(3 * Buffer - pulseQueue) + 10 * Ms, 0, 3 * Buffer - pulseQueue + 441, 1},
             });
}

TEST(HeardClock, FollowsADeviceClockSlowerOrFasterThanOurs) {
    // After 60 s of callbacks a device 0.05 % slow is 30 ms behind the clock, one
    // 0.05 % fast 30 ms ahead, a PulseAudio null sink (260 ppm fast) 16 ms ahead; the
    // estimate follows each to within the 0.1 % let-down of one gap.
    for (const double pace : {1.0005, 1 / 1.0005, 1 / 1.00026}) {
        HeardClock clock;
        clock.Open(0, Rate, Buffer);
        uint64_t t = 0;
        for (int k = 0; k < 2600; ++k) {
            clock.Delivered(t, clock.DeliveredEnd(), Buffer, true);
            t = static_cast<uint64_t>(static_cast<double>(NsOf(static_cast<uint64_t>(k + 1) * Buffer)) * pace);
        }
        const uint64_t queryNs = t - 1 * Ms;
        const double truth = static_cast<double>(queryNs) / pace * Rate / 1e9 - Buffer;
        EXPECT_NEAR(static_cast<double>(clock.HeardAt(queryNs)), truth, Buffer / 1000.0 + 2) << pace;
    }
}

TEST(HeardClock, NeverRunsAheadOfTheClockOfADeviceThatPullsTooFast) {
    // ALSA's null device: callbacks ten times as often as the frames play. Until its
    // line is further ahead than a device that skipped frames could be, the
    // estimate may follow it by up to one queue (here one buffer); then the clock.
    HeardClock clock;
    clock.Open(0, Rate, Buffer);
    uint64_t t = 0;
    uint64_t delayed = 0;  // callbacks the estimator held back
    while (t < 2000 * Ms) {
        if (const uint64_t wait = clock.PullDelayNs(t, Buffer)) {
            ++delayed;
            t += wait;
            continue;
        }
        clock.Delivered(t, clock.DeliveredEnd(), Buffer, true);
        EXPECT_LE(clock.HeardAt(t), t * Rate / 1000000000u + Buffer) << t;
        t += NsOf(Buffer) / 10;
    }
    EXPECT_EQ(clock.HeardAt(t), t * Rate / 1000000000u);
    EXPECT_GT(delayed, 0u);
    // Held back to a quarter second beyond its queue: never further ahead than that.
    const uint64_t ahead = clock.DeliveredEnd() - t * Rate / 1000000000u;
    EXPECT_LE(ahead, 2 * Buffer + Rate / 4 + 1);
    EXPECT_GE(ahead, Rate / 4);
}

TEST(HeardClock, GoesOnAlongTheClockWhileTheDeviceStallsAndFollowsItAgain) {
    HeardClock clock;
    clock.Open(0, Rate, Buffer);
    // A device that does not call at all within a quarter second has its queue filled for it.
    EXPECT_EQ(clock.StandInFramesDue(200 * Ms), 0u);
    EXPECT_EQ(clock.StandInFramesDue(300 * Ms), Buffer);
    uint64_t stallNs = 0;  // the last callback: none after it for 2 s
    for (uint64_t k = 0; k < 40; ++k) clock.Delivered(stallNs = NsOf(k * Buffer), clock.DeliveredEnd(), Buffer, true);
    // Its last two buffers play out: nothing to stand in for yet.
    EXPECT_EQ(clock.StandInFramesDue(stallNs + NsOf(2 * Buffer) - 1 * Ms), 0u);
    // The owner renders on the device's behalf at each query; the position goes on.
    for (uint64_t q = stallNs + 10 * Ms; q < stallNs + 2000 * Ms; q += 10 * Ms) {
        if (const uint64_t due = clock.StandInFramesDue(q)) {
            EXPECT_GE(q, stallNs + NsOf(2 * Buffer));
            clock.Delivered(q, clock.DeliveredEnd(), static_cast<uint32_t>(due), false);
        }
        const double expected = static_cast<double>(q) * Rate / 1e9 - Buffer;
        EXPECT_NEAR(static_cast<double>(clock.HeardAt(q)), expected, 1.0) << q;
        EXPECT_GE(clock.DeliveredEnd(), clock.HeardAt(q));  // the music is there for every answer
    }
    // Back 2 s later, asking for the frames after the queue the last stand-in filled
    // some milliseconds before: its line starts later than the one the stand-in kept,
    // so the show holds (never goes back) until that line catches up, then follows it.
    const uint64_t back = stallNs + 2000 * Ms;
    const uint64_t before = clock.HeardAt(back);
    clock.Delivered(back, clock.DeliveredEnd(), Buffer, true);
    const int64_t line = static_cast<int64_t>(clock.DeliveredEnd()) - 2 * Buffer - static_cast<int64_t>(back * Rate / 1000000000u);
    EXPECT_EQ(clock.StandInFramesDue(back + 1 * Ms), 0u);
    EXPECT_EQ(clock.HeardAt(back + 1 * Ms), before);
    clock.Delivered(back + NsOf(Buffer), clock.DeliveredEnd(), Buffer, true);
    const uint64_t later = back + 50 * Ms;
    EXPECT_NEAR(static_cast<double>(clock.HeardAt(later)), static_cast<double>(line) + later * 44100.0 / 1e9, 2.0);
    EXPECT_LT(line, -static_cast<int64_t>(Buffer));
}

}  // namespace
