// The whole show on the headless platform: every scene in order, each ending on
// the query where its cue first holds, the fixed-length scenes taking their
// frames, the music on time, each start logged with the music the show read
// last, and the same result on every run.
#include <gtest/gtest.h>

#include "show/slogans.h"
#include "tests/show/show_run.h"

namespace {

// The runs besides the default show, each made once per process on first use.
const ShowRecord& SecondRun() {
    static const ShowRecord show = RunRecordedShow({.fingerprints = true});
    return show;
}
// A device that renders 4,096 frames (93 ms) ahead of what is heard, and no device.
const ShowRecord& DeviceAheadRun() {
    static const ShowRecord show = RunRecordedShow({.soundAheadFrames = 4096});
    return show;
}
const ShowRecord& SilentRun() {
    static const ShowRecord show = RunRecordedShow({.soundOutput = false});
    return show;
}
// Devices that pull the music through callbacks of 1,024 frames with one such
// buffer queued ahead: one that pulls ten times too fast (as ALSA's null device
// does), and one that stops asking for 2 s from 20.5 s on (over the zoom's wait for
// position 6 at 21.7 s).
constexpr uint32_t PulledQueue = 1024;
const ShowRecord& TooFastRun() {
    static const ShowRecord show = RunRecordedShow({.pullingOutput = HeadlessPullingOutput{.speed = 10}});
    return show;
}
const ShowRecord& StalledRun() {
    static const ShowRecord show = RunRecordedShow(
        {.pullingOutput = HeadlessPullingOutput{.stallFromNs = 20500000000, .stallForNs = 2000000000}});
    return show;
}

// The queries made while scene `index` of `show` ran.
std::vector<Query> SceneQueries(const ShowRecord& show, size_t index) {
    const size_t from = show.scenes[index].firstQuery;
    const size_t to = index + 1 < show.scenes.size() ? show.scenes[index + 1].firstQuery : show.queries.size();
    return {show.queries.begin() + static_cast<long>(from), show.queries.begin() + static_cast<long>(to)};
}

class WholeShow : public ::testing::Test {
protected:
    const ShowRecord& First = DefaultShow();

    // The queries made while scene `index` ran.
    std::vector<Query> QueriesOf(size_t index) const { return SceneQueries(First, index); }
    size_t SceneIndex(const std::string& name, int occurrence = 0) const {
        for (size_t i = 0; i < First.scenes.size(); ++i)
            if (First.scenes[i].name == name && occurrence-- == 0) return i;
        ADD_FAILURE() << "no scene " << name;
        return 0;
    }
};

TEST_F(WholeShow, RunsEverySceneInOrderAndEndsWithOneSlogan) {
    std::vector<std::string> names;
    for (const SceneStart& s : First.scenes)
        if (s.name.rfind("Page ", 0) != 0) names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "BackdropScene", "EmblemSpinScene", "WhiteOutScene", "TitlePictureScene", "ZoomScene",
                         "TitleWordsScene", "TitleRevealScene", "CreditPagesScene", "SunObjectScene",
                         "InterludeScene", "SunObjectScene", "FadeOutScene", "ClosingPagesScene", "FinaleScene",
                         "ClosingFadeScene"}));
    EXPECT_EQ(First.result.exitStatus, 0);
    HeadlessReset();
    WriteSlogan(SloganIndexForSeed(7));
    EXPECT_EQ(First.result.console, HeadlessConsoleOutput());
    // About 2 1/4 minutes: the closing fade ends at row 62 of position 36.
    // (36, 62) is heard at 134.605 s; the fade sees it within a frame.
    EXPECT_NEAR(static_cast<double>(First.result.endTimeNs) / 1e9, 134.605 + 0.007, 0.01);
}

struct CueCase {
    const char* scene;
    int occurrence;
    bool (*holds)(const Query&);
};

bool Exact1(const Query& q) { return q.position == 1; }
bool P2R56(const Query& q) { return q.position >= 2 && q.row >= 56; }
bool P4(const Query& q) { return q.position >= 4; }
bool P6(const Query& q) { return q.position >= 6; }
bool P7R32(const Query& q) { return q.position >= 7 && q.row >= 32; }
bool P8(const Query& q) { return q.position >= 8; }
bool P10(const Query& q) { return q.position >= 10; }
bool P11R32(const Query& q) { return q.position >= 11 && q.row >= 32; }
bool P13(const Query& q) { return q.position >= 13; }
bool P14R32(const Query& q) { return q.position >= 14 && q.row >= 32; }
bool P16(const Query& q) { return q.position >= 16; }
bool P18(const Query& q) { return q.position >= 18; }
bool P25R32(const Query& q) { return q.position >= 25 && q.row >= 32; }
bool P27(const Query& q) { return q.position >= 27; }
bool P20(const Query& q) { return q.position >= 20; }
bool P21R16(const Query& q) { return q.position >= 21 && q.row >= 16; }
bool P24(const Query& q) { return q.position >= 24; }
bool P28(const Query& q) { return q.position >= 28; }
bool Exact36(const Query& q) { return q.position == 36; }
bool Row62(const Query& q) { return q.row >= 62; }

TEST_F(WholeShow, EachSceneEndsOnTheQueryWhereItsCueFirstHolds) {
    const CueCase cases[] = {
        {"BackdropScene", 0, Exact1},      {"EmblemSpinScene", 0, P2R56}, {"TitlePictureScene", 0, P4},
        {"ZoomScene", 0, P6},              {"TitleWordsScene", 0, P7R32}, {"TitleRevealScene", 0, P8},
        {"Page 1", 0, P10},                {"Page 2", 0, P11R32},         {"Page 3", 0, P13},
        {"Page 4", 0, P14R32},             {"Page 5", 0, P16},            {"Page 6", 0, P18},
        {"SunObjectScene", 0, P20},        {"Page 7", 0, P21R16},         {"SunObjectScene", 1, P24},
        {"Page 8", 0, P25R32},             {"Page 9", 0, P27},            {"Page 10", 0, P28},
        {"FinaleScene", 0, Exact36},       {"ClosingFadeScene", 0, Row62},
    };
    for (const CueCase& c : cases) {
        const std::vector<Query> q = QueriesOf(SceneIndex(c.scene, c.occurrence));
        ASSERT_FALSE(q.empty()) << c.scene;
        EXPECT_TRUE(c.holds(q.back())) << c.scene << " ended at " << q.back().position << "," << q.back().row;
        // The wait or frame before the last one saw the cue not yet holding.
        if (q.size() >= 2) {
            EXPECT_FALSE(c.holds(q[q.size() - 2])) << c.scene;
        }
    }
}

// What the headless program's scene log gives as the music at a scene's start is
// the answer of the show's last query before it (the one that met the cue the
// scene starts on, or the cue before a fixed-length scene), as the query
// recorder saw it.
TEST_F(WholeShow, EachSceneStartCarriesTheMusicTheShowReadLast) {
    const std::vector<HeadlessSceneStart>& logged = First.result.scenes;
    ASSERT_EQ(logged.size(), First.scenes.size());
    for (size_t i = 0; i < logged.size(); ++i) {
        const size_t before = First.scenes[i].firstQuery;
        ASSERT_GT(before, 0u) << logged[i].name << ": start-up queries the music before the first scene";
        const Query& last = First.queries[before - 1];
        EXPECT_TRUE(logged[i].musicRead) << logged[i].name;
        EXPECT_EQ(logged[i].position, last.position) << logged[i].name;
        EXPECT_EQ(logged[i].row, last.row) << logged[i].name;
    }
}

TEST_F(WholeShow, FixedLengthScenesTakeTheirFrames) {
    const auto refreshes = [&](const std::string& name) {
        const size_t i = SceneIndex(name);
        return First.scenes[i + 1].refresh - First.scenes[i].refresh;
    };
    EXPECT_EQ(refreshes("WhiteOutScene"), 17u);
    EXPECT_EQ(refreshes("FadeOutScene"), 33u);
    // The zoom's 80 frames come before its wait for position 6.
    const size_t zoom = SceneIndex("ZoomScene");
    const Query firstWait = QueriesOf(zoom).front();
    EXPECT_EQ(firstWait.refresh - First.scenes[zoom].refresh, 80u);
}

TEST_F(WholeShow, MusicCuesLandOnTime) {
    // Position p starts at p * 480/133 s; the row delays at position 17 add 21 rows.
    // The mixer counts whole samples per tick: 829 of 828.95, 0.0064 % slow.
    const double position = 480.0 / 133.0, row = 7.5 / 133.0;
    // Waits see a cue within 1 ms; frame loops within a frame of its query (a text
    // page queries at the start of its two-refresh iteration, so up to four refreshes).
    const auto near = [](double seen, double nominal, double late) {
        EXPECT_NEAR(seen, nominal * 1.000064 + late / 2, 0.002 + late / 2);
    };
    near(First.scenes[SceneIndex("EmblemSpinScene")].timeNs / 1e9, position, 0);
    near(First.scenes[SceneIndex("ZoomScene")].timeNs / 1e9, 4 * position, 0);
    near(First.scenes[SceneIndex("SunObjectScene")].timeNs / 1e9, 18 * position + 21 * row, 0.058);
    near(First.scenes[SceneIndex("InterludeScene")].timeNs / 1e9, 20 * position + 21 * row, 0.015);
}

TEST_F(WholeShow, HiddenScreenBytesStayZero) {
    for (int i = 64004; i < 65536; ++i) ASSERT_EQ(First.screenAfter[i], 0) << i;
}

TEST_F(WholeShow, CuesFollowWhatIsHeardWhateverTheDeviceBuffers) {
    // Rendering ahead, or rendering on demand on the silent device, moves stamps by
    // at most one 64-frame chunk: no scene starts more than a refresh apart.
    for (const ShowRecord* other : {&DeviceAheadRun(), &SilentRun()}) {
        ASSERT_EQ(other->scenes.size(), First.scenes.size());
        for (size_t i = 0; i < First.scenes.size(); ++i)
            EXPECT_NEAR(static_cast<double>(other->scenes[i].refresh), static_cast<double>(First.scenes[i].refresh), 1.0)
                << First.scenes[i].name;
    }
    EXPECT_EQ(SilentRun().warnings, "no sound output could be opened; the show plays silently\n");
    EXPECT_EQ(First.warnings, "");
}

TEST_F(WholeShow, CuesLandOnTimeWhenTheDeviceRacesOrStalls) {
    // Each scene sees its cue at the query where it first holds. That query may come
    // no more than a refresh before the moment the default run's queries place the
    // cue at (plus the pulled device's queue, which delays what is heard), and the
    // query before it no more than a refresh after.
    const double refresh = 359200.0 / 25175000.0 * 1e9;
    const struct {
        const char* name;
        const ShowRecord& show;
        double latencyNs;
    } runs[] = {
        {"ten times too fast", TooFastRun(), 0.0},
        {"stalled for 2 s", StalledRun(), PulledQueue * 1e9 / 44100},
    };
    for (const auto& run : runs) {
        ASSERT_EQ(run.show.scenes.size(), First.scenes.size()) << run.name;
        EXPECT_NEAR(static_cast<double>(run.show.result.endTimeNs), First.result.endTimeNs + run.latencyNs, refresh)
            << run.name;
        for (size_t i = 0; i + 1 < First.scenes.size(); ++i) {
            const std::vector<Query> nominal = QueriesOf(i), seen = SceneQueries(run.show, i);
            if (nominal.size() < 2 || seen.size() < 2) continue;  // ends after a fixed number of frames
            const double cueAfter = static_cast<double>(nominal[nominal.size() - 2].timeNs) + run.latencyNs;
            const double cueBy = static_cast<double>(nominal.back().timeNs) + run.latencyNs;
            EXPECT_GE(static_cast<double>(seen.back().timeNs), cueAfter - refresh) << run.name << ", " << First.scenes[i].name;
            EXPECT_LE(static_cast<double>(seen[seen.size() - 2].timeNs), cueBy + refresh) << run.name << ", " << First.scenes[i].name;
        }
    }
}

TEST_F(WholeShow, EveryRunIsIdentical) {
    const ShowRecord& second = SecondRun();
    ASSERT_EQ(First.scenes.size(), second.scenes.size());
    for (size_t i = 0; i < First.scenes.size(); ++i) EXPECT_EQ(First.scenes[i].refresh, second.scenes[i].refresh);
    EXPECT_EQ(First.result.endTimeNs, second.result.endTimeNs);
    ASSERT_EQ(First.refreshes.size(), second.refreshes.size());
    for (size_t n = 0; n < First.refreshes.size(); ++n) {
        const RefreshPrint &a = First.refreshes[n], &b = second.refreshes[n];
        ASSERT_TRUE(a.screen == b.screen && a.dac == b.dac && a.maxScanLine == b.maxScanLine) << "refresh " << n;
    }
}

}  // namespace
