// Two threads that find the same frames due on a stalled device's behalf (its
// callback, back after the stall, and the show's music query) must render each
// frame once: the render holds each caller until the other has come in too, so
// an unclaimed stretch is seen by both.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/common/heard_clock.h"
#include "platform/common/stand_in_render.h"

namespace {

constexpr uint32_t Rate = 44100;
constexpr uint32_t Queue = 1024;
constexpr uint64_t Ms = 1000000;

std::atomic<uint64_t> Rendered{0};
std::atomic<int> Renderers{0};  // callers that have come into the render so far

// The music's frame counter, as the player's render keeps it. A caller's first
// block waits (at most 300 ms) for a second caller, so a second render of the same
// stretch, if it can happen, does.
uint64_t CountingRender(int16_t*, uint32_t frames) {
    thread_local bool waited = false;
    if (!waited) {
        waited = true;
        ++Renderers;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (Renderers < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    }
    return Rendered.fetch_add(frames);
}

TEST(StandInRender, TwoThreadsRenderTheFramesDueOnce) {
    struct Case {
        const char* name;
        bool calledBefore;  // the device called once before it stalled
    };
    for (const Case c : {Case{"stalled after its first callback", true}, Case{"never called", false}}) {
        SCOPED_TRACE(c.name);
        HeardClock clock;
        clock.Open(0, Rate, Queue);
        Rendered = 0;
        Renderers = 0;
        if (c.calledBefore) {
            clock.Delivered(0, 0, Queue, true);
            Rendered = Queue;
        }
        const uint64_t now = 500 * Ms;
        const uint64_t due = clock.StandInFramesDue(now);
        ASSERT_GT(due, 0u);
        std::mutex lock;
        std::thread a([&] { RenderStandIn(clock, lock, now, CountingRender); });
        std::thread b([&] { RenderStandIn(clock, lock, now, CountingRender); });
        a.join();
        b.join();
        EXPECT_EQ(Rendered.load(), (c.calledBefore ? Queue : 0) + due);
        EXPECT_EQ(clock.StandInFramesDue(now), 0u);
    }
}

}  // namespace
