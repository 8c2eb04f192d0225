// Resuming the show at a timeline step's start from the state kept there by an
// uninterrupted run: every later refresh and every later sample of the music is
// the uninterrupted run's, so no part of the state the scenes go on from is
// missing from what is kept.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

#include "platform/headless/headless.h"
#include "show/timeline.h"
#include "tests/show/show_run.h"

namespace {

// A fingerprint of every byte sampled (quicker than the hash table's FNV-1a; the
// runs here are compared with each other only).
uint64_t Fingerprint(const Refresh& refresh) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(&refresh), sizeof refresh));
}

struct RunRecord {
    std::vector<uint64_t> numbers, hashes;
    std::vector<int16_t> music;
    HeadlessRunResult result;
};

// One run on a freshly reset platform with `output`'s sound output, keeping
// checkpoints into `kept` or resuming at `from`.
RunRecord RunShow(const std::function<void()>& output, std::vector<HeadlessCheckpointPtr>* kept,
            const HeadlessCheckpoint* from) {
    RunRecord run;
    TempDirectory dir;
    HeadlessReset();
    output();
    HeadlessSetAudioObserver([&](const int16_t* s, uint32_t frames) { run.music.insert(run.music.end(), s, s + 2 * frames); });
    HeadlessSetRefreshObserver([&](uint64_t number, const Refresh& refresh) {
        run.numbers.push_back(number);
        run.hashes.push_back(Fingerprint(refresh));
    });
    HeadlessKeepCheckpoints(kept);
    HeadlessResumeAt(from);
    run.result = HeadlessRunShow();
    HeadlessReset();
    return run;
}

TEST(ShowResume, EveryStepStartGoesOnAsTheUninterruptedShow) {
    // A device buffer ahead: the music rendered at a step's start runs past what is heard.
    const struct {
        const char* name;
        std::function<void()> output;
    } outputs[] = {
        {"a device buffer ahead", [] { HeadlessSetSoundOutput(true, 3000); }},
    };
    for (const auto& output : outputs) {
        SCOPED_TRACE(output.name);
        std::vector<HeadlessCheckpointPtr> kept;
        const RunRecord whole = RunShow(output.output, &kept, nullptr);
        ASSERT_EQ(kept.size(), TimelineStepCount);
        ASSERT_FALSE(whole.hashes.empty());
        for (const HeadlessCheckpointPtr& checkpoint : kept) {
            const size_t step = HeadlessCheckpointStep(*checkpoint);
            const uint64_t first = HeadlessCheckpointRefresh(*checkpoint);
            const uint64_t frames = HeadlessCheckpointFrames(*checkpoint);
            SCOPED_TRACE(::testing::Message() << "step " << step << " at refresh " << first);
            const RunRecord resumed = RunShow(output.output, nullptr, checkpoint.get());
            EXPECT_EQ(resumed.result.exitStatus, 0);
            EXPECT_EQ(resumed.result.console, whole.result.console) << "the same slogan";
            ASSERT_EQ(resumed.hashes.size(), whole.hashes.size() - first);
            for (size_t i = 0; i < resumed.hashes.size(); ++i) {
                ASSERT_EQ(resumed.numbers[i], first + i);
                ASSERT_EQ(resumed.hashes[i], whole.hashes[first + i]) << "refresh " << first + i;
            }
            ASSERT_EQ(resumed.music.size(), whole.music.size() - 2 * frames);
            for (size_t s = 0; s < resumed.music.size(); ++s)
                ASSERT_EQ(resumed.music[s], whole.music[2 * frames + s]) << "music sample " << s;
        }
    }
}

}  // namespace
