// The viewer's controls: the rules over refresh numbers on a small scene table,
// the show times and scene names the options take, and scripted sequences on the
// headless platform whose every shown refresh and every stretch of music heard is
// the uninterrupted show's at the same refresh.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/refresh_hash.h"
#include "platform/common/show_replay.h"
#include "platform/common/viewer_controls.h"
#include "platform/common/virtual_clock.h"
#include "platform/headless/headless.h"
#include "platform/headless/viewer_script.h"
#include "tests/show/show_run.h"

namespace {

// --- the rules ---------------------------------------------------------------

// Scenes at 0, 100 (twice: a scene and its first page) and 500; the show ends at 1000.
SceneTable SmallTable() { return SceneTable{{{"A", 0}, {"B", 100}, {"Page 1", 100}, {"C", 500}}, 1000}; }

struct RuleCase {
    const char* what;
    ViewerControl control;
    uint64_t shown;
    bool paused;
    bool used;
    bool pausedAfter;
    std::optional<uint64_t> seekTo;
    bool step;
    bool quit;
};

TEST(ViewerControls, EachControlGoesWhereAVideoPlayerWould) {
    const RuleCase cases[] = {
        {"pause", ViewerControl::PauseResume, 40, false, true, true, {}, false, false},
        {"resume", ViewerControl::PauseResume, 40, true, true, false, {}, false, false},
        {"a step while playing is the show's key", ViewerControl::StepForward, 40, false, false, false, {}, false, false},
        {"a step while paused", ViewerControl::StepForward, 40, true, true, true, {}, true, false},
        {"no step past the end", ViewerControl::StepForward, 1000, true, true, true, {}, false, false},
        {"a step back while paused", ViewerControl::StepBack, 40, true, true, true, 39, false, false},
        {"no step back before the start", ViewerControl::StepBack, 0, true, true, true, {}, false, false},
        {"five seconds on: 350.4 refreshes", ViewerControl::Forward, 40, false, true, false, 390, false, false},
        {"five seconds on, stopped at the end", ViewerControl::Forward, 800, false, true, false, 1000, false, false},
        {"five seconds back (350.4 refreshes), paused stays paused", ViewerControl::Back, 400, true, true, true, 49, false, false},
        {"five seconds back, stopped at the start", ViewerControl::Back, 300, false, true, false, 0, false, false},
        {"next scene, a page at the same refresh counted once", ViewerControl::NextScene, 40, false, true, false, 100,
         false, false},
        {"next scene from a scene's start", ViewerControl::NextScene, 100, false, true, false, 500, false, false},
        {"no scene after the last", ViewerControl::NextScene, 600, false, true, false, {}, false, false},
        {"the current scene's start", ViewerControl::SceneStart, 171, false, true, false, 100, false, false},
        {"within a second of it: the previous scene's", ViewerControl::SceneStart, 170, false, true, false, 0, false,
         false},
        {"at the first scene: its start", ViewerControl::SceneStart, 20, false, true, false, 0, false, false},
        {"home", ViewerControl::Home, 700, true, true, true, 0, false, false},
        {"escape while playing is the show's key", ViewerControl::Escape, 40, false, false, false, {}, false, false},
        {"escape while paused ends the program", ViewerControl::Escape, 40, true, true, true, {}, false, true},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ViewerAction action = ApplyViewerControl(c.control, ViewerState{c.shown, c.paused}, SmallTable());
        EXPECT_EQ(action.used, c.used);
        if (!c.used) continue;
        EXPECT_EQ(action.paused, c.pausedAfter);
        EXPECT_EQ(action.seekTo, c.seekTo);
        EXPECT_EQ(action.stepForward, c.step);
        EXPECT_EQ(action.quit, c.quit);
    }
    EXPECT_EQ(ApplyViewerControl(ViewerControl::SeekTo, {}, SmallTable(), 5000).seekTo, std::optional<uint64_t>(1000));
}

TEST(ViewerControls, ShowTimesAndSceneNames) {
    const struct {
        const char* text;
        std::optional<uint64_t> refresh;
    } times[] = {
        {"0", 0},         {"5", 350},    {"1:06", 4625}, {"66", 4625}, {"66.2", 4639}, {"0:00.5", 35},
        {"1:6", {}},      {"1:60", {}},  {"", {}},       {"5.", {}},   {"-1", {}},     {"5s", {}},
        {"1:06:00", {}},  {"0.0000000001", {}},
    };
    for (const auto& t : times) {
        SCOPED_TRACE(t.text);
        uint64_t refresh = 77777;
        EXPECT_EQ(ReadShowTime(t.text, &refresh), t.refresh.has_value());
        if (t.refresh) {
            EXPECT_EQ(refresh, *t.refresh);
        }
    }
    const SceneTable table = SmallTable();
    EXPECT_EQ(FindSceneStart(table, "C"), std::optional<uint64_t>(500));
    EXPECT_EQ(FindSceneStart(table, "Page 1"), std::optional<uint64_t>(100));
    EXPECT_EQ(FindSceneStart(table, "1"), std::optional<uint64_t>(0));
    EXPECT_EQ(FindSceneStart(table, "4"), std::optional<uint64_t>(500));
    EXPECT_EQ(FindSceneStart(table, "5"), std::nullopt);
    EXPECT_EQ(FindSceneStart(table, "0"), std::nullopt);
    EXPECT_EQ(FindSceneStart(table, "D"), std::nullopt);
}

// --- scripted sequences on the headless platform -----------------------------

// The uninterrupted show: each refresh's hash, how many music frames had been
// handed over when it was sampled, all the music, and where the scenes start.
struct Reference {
    SceneTable scenes;
    std::vector<uint64_t> hash;
    std::vector<size_t> framesAt;
    std::vector<int16_t> music;
};

// The sound output a run plays through (the exact one when nothing is set).
using OutputSetup = std::function<void()>;

Reference RunUninterrupted(const OutputSetup& output) {
    Reference made;
    TempDirectory dir;
    HeadlessReset();
    made.scenes = HeadlessSceneTable();
    if (output) output();
    HeadlessSetAudioObserver([&](const int16_t* s, uint32_t frames) { made.music.insert(made.music.end(), s, s + 2 * frames); });
    HeadlessSetRefreshObserver([&](uint64_t, const Refresh& refresh) {
        made.hash.push_back(RefreshHash(refresh));
        made.framesAt.push_back(made.music.size() / 2);
    });
    HeadlessRunShow();
    HeadlessReset();
    return made;
}

const Reference& Uninterrupted() {
    static const Reference reference = RunUninterrupted(nullptr);
    return reference;
}

uint64_t SceneStart(const char* name) {
    const std::optional<uint64_t> start = FindSceneStart(Uninterrupted().scenes, name);
    EXPECT_TRUE(start.has_value()) << name;
    return start.value_or(0);
}

struct Shown {
    uint64_t number;
    uint64_t hash;
    size_t framesBefore;  // music frames heard before it was shown
};

struct Viewed {
    HeadlessRunResult result;
    std::vector<Shown> shown;
    std::vector<int16_t> music;
};

Viewed RunWithControls(std::vector<ScriptedControl> controls, const OutputSetup& output = nullptr) {
    const SceneTable& scenes = Uninterrupted().scenes;  // made before this run's platform is set up
    Viewed viewed;
    TempDirectory dir;
    HeadlessReset();
    if (output) output();
    HeadlessSetAudioObserver([&](const int16_t* s, uint32_t frames) { viewed.music.insert(viewed.music.end(), s, s + 2 * frames); });
    HeadlessSetControlScript(std::move(controls), scenes, [&](uint64_t index, uint64_t number, const Refresh& refresh) {
        EXPECT_EQ(index, viewed.shown.size());
        viewed.shown.push_back({number, RefreshHash(refresh), viewed.music.size() / 2});
    });
    viewed.result = HeadlessRunShow();
    HeadlessReset();
    return viewed;
}

// Every refresh shown is the uninterrupted show's at that number, and the music
// heard between two shown refreshes is the uninterrupted show's between them when
// the show went on by one, nothing when it stood still or jumped: after a seek the
// music goes on from exactly the target's moment.
void ExpectUninterruptedPicturesAndMusic(const Viewed& viewed, const Reference& ref = Uninterrupted()) {
    for (size_t i = 0; i < viewed.shown.size(); ++i) {
        const Shown& s = viewed.shown[i];
        ASSERT_LT(s.number, ref.hash.size());
        ASSERT_EQ(s.hash, ref.hash[s.number]) << "shown " << i << ", refresh " << s.number;
        if (i + 1 == viewed.shown.size()) break;
        const Shown& next = viewed.shown[i + 1];
        const size_t frames = next.framesBefore - s.framesBefore;
        if (next.number != s.number + 1) {
            ASSERT_EQ(frames, 0u) << "music heard across a pause or a seek at shown " << i;
            continue;
        }
        const size_t from = ref.framesAt[s.number];
        ASSERT_EQ(frames, ref.framesAt[next.number] - from) << "shown " << i;
        for (size_t f = 0; f < 2 * frames; ++f)
            ASSERT_EQ(viewed.music[2 * s.framesBefore + f], ref.music[2 * from + f])
                << "music after shown " << i << " (refresh " << s.number << "), sample " << f;
    }
}

TEST(ViewerScript, PauseStepSeekAndSceneJumpsShowTheUninterruptedShow) {
    const Reference& ref = Uninterrupted();
    const uint64_t last = ref.scenes.lastRefresh;
    ASSERT_EQ(last + 1, ref.hash.size());
    const uint64_t emblem = SceneStart("EmblemSpinScene"), whiteOut = SceneStart("WhiteOutScene"),
                   title = SceneStart("TitlePictureScene");
    // Each control, where the viewer is when it comes, and what is shown next.
    struct Step {
        uint64_t atShown;
        ScriptedControl control;
        uint64_t shownNext;
    };
    auto at = [](uint64_t shown, ViewerControl control, uint64_t target = 0) {
        return ScriptedControl{shown, control, target};
    };
    const Step steps[] = {
        {5, at(5, ViewerControl::PauseResume), 5},
        {8, at(8, ViewerControl::StepForward), 6},
        {10, at(10, ViewerControl::StepBack), 5},
        {11, at(11, ViewerControl::StepBack), 4},
        {12, at(12, ViewerControl::PauseResume), 5},
        {20, at(20, ViewerControl::NextScene), emblem},
        {30, at(30, ViewerControl::Forward), emblem + 9 + 350},
        {40, at(40, ViewerControl::Back), emblem + 9 + 350 + 9 - 351},
        {50, at(50, ViewerControl::NextScene), whiteOut},
        {150, at(150, ViewerControl::SceneStart), title},
        {155, at(155, ViewerControl::SceneStart), whiteOut},
        {160, at(160, ViewerControl::Home), 0},
        {170, at(170, ViewerControl::SeekTo, last - 40), last - 40},  // the last second
        {175, at(175, ViewerControl::PauseResume), last - 36},
        {180, at(180, ViewerControl::StepBack), last - 37},
        {185, at(185, ViewerControl::PauseResume), last - 36},
    };
    std::vector<ScriptedControl> controls;
    for (const Step& step : steps) controls.push_back(step.control);
    const Viewed viewed = RunWithControls(controls);

    EXPECT_EQ(viewed.result.exitStatus, 0);
    EXPECT_NE(viewed.result.console.find("Quillmoor - "), std::string::npos) << "the show ends normally";
    ASSERT_FALSE(viewed.shown.empty());
    EXPECT_EQ(viewed.shown.back().number, last);
    for (const Step& step : steps) {
        ASSERT_GT(viewed.shown.size(), step.atShown + 1);
        EXPECT_EQ(viewed.shown[step.atShown + 1].number, step.shownNext) << "after the control at shown " << step.atShown;
    }
    ExpectUninterruptedPicturesAndMusic(viewed);
}

// A seek's replay renders the heard music on a thread of its own, in the chunks
// the hidden run renders: on every sound output the music from each target on is
// the uninterrupted show's there, sample by sample, up to the end.
TEST(ViewerScript, SeeksOnEverySoundOutputGoOnWithTheUninterruptedMusic) {
    struct Output {
        const char* name;
        OutputSetup open;
    };
    const Output outputs[] = {
        {"a device buffer ahead", [] { HeadlessSetSoundOutput(true, 3000); }},
        {"a pulling device", [] { HeadlessSetPullingOutput({}); }},
        {"a pulling device that stalls before the first target",
         [] { HeadlessSetPullingOutput({512, 2048, 1, 40000000000u, 500000000u}); }},
    };
    for (const Output& output : outputs) {
        SCOPED_TRACE(output.name);
        const Reference ref = RunUninterrupted(output.open);
        ASSERT_FALSE(ref.hash.empty());
        const uint64_t last = ref.hash.size() - 1;  // a pulling device's show ends a few refreshes later
        const uint64_t sun = FindSceneStart(ref.scenes, "SunObjectScene").value_or(0);
        const Viewed viewed = RunWithControls({{3, ViewerControl::SeekTo, sun + 50},
                                               {60, ViewerControl::SeekTo, last - 300}},
                                              output.open);
        ASSERT_EQ(viewed.shown.size(), 4 + 57 + 301u);
        EXPECT_EQ(viewed.shown[4].number, sun + 50);
        EXPECT_EQ(viewed.shown.back().number, last);
        ExpectUninterruptedPicturesAndMusic(viewed, ref);
        EXPECT_GT(viewed.music.size(), 2 * 44100 * 4u) << "the music after the last target is compared";
    }
}

TEST(ViewerScript, EscapeWhilePausedEndsAtOnceAndWhilePlayingIsTheShowsKey) {
    const Viewed paused = RunWithControls({{3, ViewerControl::PauseResume, 0}, {6, ViewerControl::Escape, 0}});
    EXPECT_EQ(paused.result.exitStatus, 0);
    EXPECT_EQ(paused.result.console, "") << "no slogan: the program ends at once";
    ASSERT_EQ(paused.shown.size(), 7u);
    EXPECT_EQ(paused.shown.back().number, 3u);

    // Escape while playing goes to the show, which ends at its next look at the
    // keyboard as with a pressed key: the same end as a scripted Escape key.
    const uint64_t words = SceneStart("TitleWordsScene");
    const Viewed playing = RunWithControls({{words + 30, ViewerControl::Escape, 0}});
    EXPECT_EQ(playing.result.exitStatus, 0);
    EXPECT_EQ(playing.result.console, "");
    ASSERT_FALSE(playing.shown.empty());
    EXPECT_LT(playing.shown.back().number, SceneStart("TitleRevealScene"));
    ExpectUninterruptedPicturesAndMusic(playing);
}

}  // namespace

// --- the replay a back end with a real clock runs up to a seek's target ----------

namespace {

std::vector<uint32_t> RenderedBlocks;
uint64_t FakeRender(int16_t*, uint32_t frames) {
    uint64_t first = 0;
    for (uint32_t block : RenderedBlocks) first += block;
    RenderedBlocks.push_back(frames);
    return first;
}

}  // namespace

TEST(ShowReplay, StopsAtTheTargetsPulseAndRendersTheMusicHeardBlockByBlock) {
    ReplayBegin(10);
    ASSERT_TRUE(ReplayActive());
    EXPECT_EQ(ReplayClockNs(), 0u);
    const uint64_t target = SampleNsOfRefresh(10);
    EXPECT_FALSE(ReplayWaitUntil(target - 1)) << "a wait that ends before the target's pulse";
    EXPECT_EQ(ReplayClockNs(), target - 1);
    EXPECT_TRUE(ReplayWaitUntil(target + 5000000)) << "a wait past the target's pulse stops there";
    EXPECT_FALSE(ReplayActive());
    EXPECT_EQ(ReplayLiveNs(), target);
    EXPECT_EQ(ReplayClockNs(), target);
    EXPECT_EQ(VirtualRefreshesStarted(), 11u) << "refreshes 0 to 10 have been sampled";

    RenderedBlocks.clear();
    ExactSoundOpen(1000, 44100, FakeRender);
    ASSERT_TRUE(ExactSoundIsOpen());
    EXPECT_EQ(ExactSoundHeardFrames(1000 + 500000000), 22050u);
    EXPECT_EQ(ExactSoundHeardFrames(1000 + 1000000000), 44100u);
    EXPECT_EQ(ExactSoundHeardFrames(1000 + 999999999), 44099u) << "an earlier moment renders nothing more";
    EXPECT_EQ(ExactSoundFramesRendered(), 44100u);
    uint64_t total = 0;
    for (uint32_t block : RenderedBlocks) {
        EXPECT_LE(block, 1024u);
        total += block;
    }
    EXPECT_EQ(total, 44100u);
    ExactSoundClose();
    EXPECT_FALSE(ExactSoundIsOpen());
    VirtualClockReset();
}

namespace {

// The names --start-scene is checked against before any run are the marks the
// uninterrupted show makes, in order; names and numbers beyond them are refused.
TEST(WholeShowSceneMarks, AreTheNamesAStartSceneIsCheckedAgainst) {
    const std::vector<HeadlessSceneStart>& marks = DefaultShow().result.scenes;
    ASSERT_EQ(marks.size(), std::size(ShowSceneMarks));
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].name, ShowSceneMarks[i]) << "mark " << i + 1;
        EXPECT_TRUE(NamesASceneMark(marks[i].name));
        EXPECT_TRUE(NamesASceneMark(std::to_string(i + 1)));
    }
    for (const char* text : {"NoSuchScene", "0", "26", "Page 11", "", "zoomscene"})
        EXPECT_FALSE(NamesASceneMark(text)) << text;
}

}  // namespace
