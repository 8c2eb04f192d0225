// The headless sound output plays at the rate the player opened it at: what is
// heard after a second of virtual time, and what the WAV writer is told.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/sound_output.h"

namespace {

uint64_t RenderedFrames = 0;

uint64_t CountFrames(int16_t* interleaved, uint32_t frames) {
    for (uint32_t i = 0; i < 2 * frames; ++i) interleaved[i] = 0;
    const uint64_t first = RenderedFrames;
    RenderedFrames += frames;
    return first;
}

TEST(HeadlessSound, PlaysAtTheRateItWasOpenedAt) {
    for (const uint32_t rate : {44100u, 48000u, 22050u}) {
        SCOPED_TRACE(rate);
        HeadlessReset();
        RenderedFrames = 0;
        ASSERT_TRUE(SoundOutputOpen(rate, CountFrames));
        HeadlessAdvance(1000000000u);
        EXPECT_EQ(SoundOutputHeardFrames(), rate);
        EXPECT_GE(RenderedFrames, rate);
        EXPECT_EQ(HeadlessSoundRate(), rate);
        SoundOutputClose();
    }
    HeadlessReset();
}

}  // namespace
