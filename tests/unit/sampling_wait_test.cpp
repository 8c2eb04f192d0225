// The real-time back ends' sleep that samples the display, run on the virtual
// clock: one sample per refresh at the first look after its pulse, whatever the
// wake rule; it wakes once more only for a picture that changed.
#include <gtest/gtest.h>

#include <vector>

#include "platform/common/refresh_latch.h"
#include "platform/common/sampling_wait.h"
#include "platform/common/virtual_clock.h"
#include "state/refresh_clock.h"

namespace {

RefreshLatch Latch;
std::vector<uint64_t> SampledPulses;
std::vector<uint64_t> Wakes;  // where each sleep was asked to end
bool HandedOver = false;

bool SampleIfDue(uint64_t now) {
    uint64_t pulse = 0;
    if (!Latch.Due(now, &pulse)) return false;
    SampledPulses.push_back(pulse);
    return true;
}
bool DisplayHandedOver() { return HandedOver; }
void NoPulse(uint64_t) {}
void Sleep(uint64_t, uint64_t until) {
    Wakes.push_back(until);
    VirtualClockAdvanceTo(until, NoPulse);
}

uint64_t PulseNs(uint64_t pulse) { return NsAtTicks(pulse * TicksPerRefresh); }

struct Case {
    const char* what;
    bool handedOver;
    std::vector<uint64_t> wakes;  // in ns
};

TEST(SleepSampling, SamplesEachRefreshOnceAndWakesByItsRule) {
    // The show drew in pulse 2's period and sleeps to 3.5 periods later.
    const uint64_t from = PulseNs(2) + 5000000, deadline = PulseNs(5) + 7000000;
    const uint64_t pulseEnd3 = NsAtTicks(3 * TicksPerRefresh + TicksPerPulse);
    const Case cases[] = {
        {"picture changed: once at the next pulse's end", false, {pulseEnd3, deadline}},
        {"picture handed over: straight to the deadline", true, {deadline}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualClockReset();
        VirtualClockAdvanceTo(from, NoPulse);
        Latch.Reset();
        Latch.Due(from);  // refresh 2's pulse was sampled before the show drew and called
        SampledPulses.clear();
        Wakes.clear();
        HandedOver = c.handedOver;
        const SamplingSleep how{SampleIfDue, DisplayHandedOver, Sleep, nullptr};
        SleepSampling(deadline, how);
        EXPECT_EQ(VirtualClockNs(), deadline);
        EXPECT_EQ(Wakes, c.wakes);
        // Each pulse looked at after it starts is sampled once.
        std::vector<uint64_t> expected;
        for (uint64_t pulse = 3; pulse <= 5; ++pulse)
            for (uint64_t wake : c.wakes)
                if (wake >= PulseNs(pulse) && wake < PulseNs(pulse + 1)) {
                    expected.push_back(pulse);
                    break;
                }
        EXPECT_EQ(SampledPulses, expected);
    }
}

TEST(RefreshLatch, DueOncePerPulseAndOnceForSeveral) {
    RefreshLatch latch;
    uint64_t pulse = 99;
    EXPECT_TRUE(latch.Due(0, &pulse));  // pulse 0 starts at time 0
    EXPECT_EQ(pulse, 0u);
    EXPECT_FALSE(latch.Due(PulseNs(1) - 1));
    EXPECT_TRUE(latch.Due(PulseNs(1)));
    EXPECT_FALSE(latch.Due(PulseNs(1) + 1000));
    EXPECT_TRUE(latch.Due(PulseNs(4) + 1000, &pulse));  // three pulses gone: once, for the newest
    EXPECT_EQ(pulse, 4u);
    EXPECT_FALSE(latch.Due(PulseNs(5) - 1));
    latch.Reset();
    EXPECT_TRUE(latch.Due(PulseNs(5) - 1, &pulse));
    EXPECT_EQ(pulse, 4u);
}

}  // namespace
