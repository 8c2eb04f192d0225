// The shared wait policy of platform/common/show_waits.h, on the headless clock:
// retrace polls sleep to the next change and report the change they slept for,
// even when the sleep ends late; a music query that asks again for an answer it has
// just been given twice, with no retrace poll between, sleeps until the player's
// answer can change.
#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "state/refresh_clock.h"
#include "platform/common/show_waits.h"
#include "platform/headless/headless.h"
#include "tests/show/show_run.h"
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

// A frame's work between retrace waits: none, most of a refresh, past the next
// pulse, over two refreshes; with sleeps that end on time or a refresh late. Each
// wait sees one retrace start, however many pulses passed while the show worked
// or slept: the count is the show's frames, not the refreshes.
TEST(ShowWaits, EachRetraceWaitSeesOneRetraceStartHoweverLongTheFrameTook) {
    const uint64_t refresh = NsAtTicks(TicksPerRefresh);
    for (const uint64_t late : {uint64_t{0}, refresh + 1000000}) {
        for (const uint64_t work : {uint64_t{0}, refresh * 9 / 10, refresh * 3 / 2, refresh * 5 / 2}) {
            HeadlessReset();
            HeadlessSetLateWake(late);
            WaitRetrace();
            const uint64_t seen = RetraceStartsSeen(), lost = RefreshesLost(), refreshes = HeadlessRefreshCount();
            for (int frame = 0; frame < 20; ++frame) {
                HeadlessAdvance(work);
                WaitRetrace();
            }
            EXPECT_EQ(RetraceStartsSeen() - seen, 20u) << "work " << work << " ns, late by " << late << " ns";
            // Every retrace start in a retrace-paced loop is either seen or lost.
            EXPECT_EQ(RetraceStartsSeen() - seen + RefreshesLost() - lost, HeadlessRefreshCount() - refreshes)
                << "work " << work << " ns, late by " << late << " ns";
            if (work > refresh || late > refresh) {
                EXPECT_GT(HeadlessRefreshCount() - refreshes, 20u) << "work " << work << " ns, late by " << late << " ns";
            }
        }
    }
    HeadlessReset();
}

// A cue wait that oversleeps its moment by whole refreshes has lost them (the cue is
// met that late); a sleep late by less than a refresh, or the pulses a cue wait
// sleeps through on purpose, lose none.
TEST(ShowWaits, ACueWaitLosesTheWholeRefreshesItOversleptBy) {
    const uint64_t refresh = NsAtTicks(TicksPerRefresh);
    const struct {
        uint64_t late, lost;
    } cases[] = {{0, 0}, {refresh / 2, 0}, {refresh * 5 / 2, 2}};
    for (const auto& c : cases) {
        HeadlessReset();
        HeadlessSetLateWake(c.late);
        WaitRetrace();
        const uint64_t lost = RefreshesLost();
        const uint64_t changes = HeadlessTimeNs() + 3 * refresh;  // the answer holds for three refreshes
        for (int query = 0; query < 3; ++query) PlatformPlayerPolled(changes);
        EXPECT_EQ(RefreshesLost() - lost, c.lost) << "late by " << c.late << " ns";
        // The retrace poll after the cue wait counts none of the pulses slept through.
        HeadlessSetLateWake(0);
        WaitRetrace();
        EXPECT_EQ(RefreshesLost() - lost, c.lost) << "late by " << c.late << " ns";
    }
    HeadlessReset();
}

// One step of a run of polls: a retrace poll, or a music query told that the previous
// answer may change `changesIn` ns from now (0: not told), and how long it slept.
struct PollStep {
    const char* what;
    bool retrace;
    int64_t changesIn;
    uint64_t slept;
};
constexpr PollStep PollSteps[] = {
    {"a first query", false, 0, 0},
    {"the first repeat, not told", false, 0, 0},
    {"a loop asking again, not told: the pause", false, 0, CuePauseNs},
    {"after the pause the answer is new: its first repeat", false, 23456789, 0},
    {"asking again: until the answer can change", false, 23456789, 23456789},
    {"the first repeat of the new answer", false, 5000000, 0},
    {"an answer that may have changed already", false, -1, 0},
    {"its first repeat", false, 5000000, 0},
    {"a retrace poll", true, 0, 0},
    {"the query after it", false, 5000000, 0},
    {"the first repeat after the retrace poll", false, 5000000, 0},
    {"asking a third time", false, 5000000, 5000000},
};

// A query returns at once after a retrace poll, when the previous answer may have
// changed, and the first time it would give the previous answer again (a scene's
// first query after the cue wait that started it); only a query asking once more
// sleeps until the answer can change, or 1 ms when the player could not tell.
TEST(ShowWaits, OnlyAQueryAskingAgainForTheSameAnswerSleeps) {
    HeadlessReset();
    for (const PollStep& step : PollSteps) {
        const uint64_t start = PlatformClockNs();
        if (step.retrace) {
            InRetrace();
            continue;
        }
        PlatformPlayerPolled(step.changesIn == 0 ? 0 : start + static_cast<uint64_t>(step.changesIn));
        EXPECT_EQ(PlatformClockNs() - start, step.slept) << step.what;
    }
    HeadlessReset();
}

// One latch for the display's sample and the player's refresh work: whichever looks
// at the clock first after a pulse starts (a real-time sleep's wake, or the look
// after a poll) does both, once, and every later look in that refresh does neither.
std::vector<uint64_t> SampledPulses;
std::vector<uint64_t> PassedAtSample;
int RefreshWorks = 0;
void NoteSample(uint64_t, uint64_t pulse, uint64_t passed) {
    SampledPulses.push_back(pulse);
    PassedAtSample.push_back(passed);
}
void NoteWork() { ++RefreshWorks; }

TEST(ShowWaits, TheSleepsLooksAndThePollsShareOneLatchForSampleAndWork) {
    HeadlessReset();
    SampledPulses.clear();
    PassedAtSample.clear();
    RefreshWorks = 0;
    SetRefreshSampling(NoteSample);
    PlatformSetRefreshWork(NoteWork);
    const uint64_t refresh = NsAtTicks(TicksPerRefresh);
    EXPECT_TRUE(LookForRefresh(PlatformClockNs()));  // a sleep's look at pulse 0
    PlatformPlayerPolled(0);                         // a first query: at once, the same pulse
    EXPECT_EQ(RefreshWorks, 1);
    HeadlessAdvance(refresh / 2);
    PlatformPlayerPolled(0);  // the first repeat: at once, still pulse 0
    EXPECT_EQ(RefreshWorks, 1);
    HeadlessAdvance(refresh);  // pulse 1 started on the way
    PlatformPlayerPolled(0);   // a query answered anew looks first: it samples and works
    EXPECT_FALSE(LookForRefresh(PlatformClockNs()));  // the sleep's look after it: nothing
    EXPECT_EQ(RefreshWorks, 2);
    HeadlessAdvance(3 * refresh);  // pulses 2, 3 and 4 started
    EXPECT_TRUE(LookForRefresh(PlatformClockNs()));
    PlatformPlayerPolled(0);
    EXPECT_EQ(RefreshWorks, 3);
    ForgetRefreshLooks();  // the clock gone live after a replay: due at once
    EXPECT_TRUE(LookForRefresh(PlatformClockNs()));
    EXPECT_EQ(RefreshWorks, 4);
    EXPECT_EQ(SampledPulses, (std::vector<uint64_t>{0, 1, 4, 4}));
    EXPECT_EQ(PassedAtSample, (std::vector<uint64_t>{1, 1, 3, 5}));
    SetRefreshSampling(nullptr);
    PlatformSetRefreshWork(nullptr);
    HeadlessReset();
}

// Scenes whose first step is a music query, and the refresh (from the scene's start)
// that first shows their own picture as their code gives it, that query answered
// at once. The emblem draws its first frame, waits for the retrace and copies it:
// one. A credit page draws its first letter straight to the screen (0); when that
// is blank, its second, after one retrace (1); when both are, the panel after two
// (2).
struct FirstPicture {
    const char* scene;
    uint64_t offset;
};
constexpr FirstPicture FirstPictures[] = {
    {"EmblemSpinScene", 1}, {"Page 1", 2}, {"Page 2", 0}, {"Page 3", 0}, {"Page 4", 0},
    {"Page 5", 0},          {"Page 6", 0}, {"Page 7", 1}, {"Page 8", 0}, {"Page 9", 0},
    {"Page 10", 0},
};

// The first query of such a scene may follow the query that ended the scene before
// with no retrace poll between (the backdrop's cue wait, the title reveal's last
// frame): it must not sleep until that answer can change, or the picture comes
// late. Both with a device that renders nothing ahead (the player cannot tell when
// its answer changes: a 1 ms pause) and with one that buffers 4096 frames (it can:
// a sleep of up to a row).
TEST(WholeShowWaits, ASceneThatStartsByQueryingShowsItsFirstPictureWhenItsCodeSays) {
    const ShowRecord ahead = RunRecordedShow({.fingerprints = true, .soundAheadFrames = 4096});
    for (const ShowRecord* show : {&DefaultShow(), &ahead}) {
        const char* device = show == &ahead ? "4096 frames ahead" : "nothing ahead";
        for (const FirstPicture& c : FirstPictures) {
            size_t index = show->scenes.size();
            for (size_t i = 0; i < show->scenes.size(); ++i)
                if (SceneLabel(show->scenes, i) == c.scene) index = i;
            ASSERT_LT(index, show->scenes.size()) << c.scene;
            const SceneStart& start = show->scenes[index];
            uint64_t offset = 0;
            while (start.refresh + offset < show->refreshes.size() &&
                   show->refreshes[start.refresh + offset] == start.display)
                ++offset;
            EXPECT_EQ(offset, c.offset) << c.scene << " from refresh " << start.refresh << ", " << device;
        }
    }
}

}  // namespace
