// The shared wait policy of platform/common/show_waits.h, on the headless clock:
// retrace polls sleep to the next change and report the change they slept for,
// even when the sleep ends late; music queries without a retrace poll between them
// sleep until the player's answer can change.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "state/refresh_clock.h"
#include "platform/common/show_waits.h"
#include "platform/headless/headless.h"
#include "video/display.h"
#include "video/frame.h"

namespace {

// Late wakes: none, inside the 64 us pulse, past it, most of a refresh, a refresh
// and more.
constexpr uint64_t LateWakes[] = {0, 30000, 100000, 10000000, 14300000, 20000000};

// Virtual time stands still between polls, so every poll after the first sleeps;
// each must come back with the signal changed, however late it woke. And woken
// late by less than a refresh, WaitRetrace still returns once per refresh.
TEST(ShowWaits, RetracePollsReportTheChangeTheySleptForHoweverLateTheyWake) {
    for (const uint64_t late : LateWakes) {
        HeadlessReset();
        HeadlessSetLateWake(late);
        bool previous = InRetrace();
        for (int poll = 1; poll <= 40; ++poll) {
            const bool now = InRetrace();
            ASSERT_NE(now, previous) << "late by " << late << " ns, poll " << poll;
            previous = now;
        }
        if (late >= NsAtTicks(TicksPerRefresh)) continue;
        WaitRetrace();
        const uint64_t first = HeadlessRefreshCount();
        for (int n = 1; n <= 20; ++n) WaitRetrace();
        EXPECT_EQ(HeadlessRefreshCount() - first, 20u) << "late by " << late << " ns";
    }
    HeadlessReset();
}

// A music query right after another sleeps until the moment the player said its
// answer may change, or 1 ms when it could not tell; one after a retrace poll does
// not sleep.
TEST(ShowWaits, CueQueriesSleepUntilTheAnswerCanChangeUnlessTheDisplayWaited) {
    HeadlessReset();
    PlatformPlayerPolled(0);
    uint64_t start = PlatformClockNs();
    PlatformPlayerPolled(0);
    EXPECT_EQ(PlatformClockNs() - start, CuePauseNs);
    start = PlatformClockNs();
    PlatformPlayerPolled(start + 23456789);
    EXPECT_EQ(PlatformClockNs() - start, 23456789u);
    start = PlatformClockNs();
    PlatformPlayerPolled(start - 1);  // already due: no sleep
    EXPECT_EQ(PlatformClockNs(), start);
    InRetrace();
    const uint64_t afterPoll = PlatformClockNs();
    PlatformPlayerPolled(afterPoll + 5000000);
    EXPECT_EQ(PlatformClockNs(), afterPoll);
    HeadlessReset();
}

}  // namespace
