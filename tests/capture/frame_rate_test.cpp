// Other frame rates: each output frame is the refresh shown at that frame's
// instant (the last one whose pulse started at or before it), across a scene
// change, below the native rate (refreshes left out) and above it (repeated).
#include <gtest/gtest.h>

#include "tests/capture/capture_fixture.h"
#include "tests/capture/media_reader.h"

namespace {

TEST(FrameRate, EachFrameShowsTheRefreshShownAtItsInstant) {
    // The white-out hands over to the title picture at refresh 746.
    constexpr uint64_t From = 730, To = 760;
    struct Case {
        const char* rate;
        uint64_t num, den;
    } cases[] = {{"60", 60, 1}, {"120", 120, 1}};
    std::set<uint64_t> wanted;
    for (uint64_t r = From; r < To; ++r) wanted.insert(r);
    const ShowRecording recording = RecordShow(wanted);
    ASSERT_EQ(recording.firstRefreshOf.at("TitlePictureScene"), 746u);

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("--rate ") + c.rate);
        ScratchDir dir;
        const CommandResult run = RunCapture({"--from", std::to_string(From), "--to", std::to_string(To), "--rate",
                                              c.rate, "--size", "1600x1200", "rate.mkv"},
                                             dir.path().string());
        ASSERT_EQ(run.status, 0) << run.err;
        const MediaFile media = ReadMedia(dir / "rate.mkv", [](int64_t) { return true; });
        EXPECT_NEAR(media.frameRate, static_cast<double>(c.num) / static_cast<double>(c.den), 1e-6);

        // Frame k stands for (From + 1) * 359200 / 25175000 + k * den / num seconds,
        // from when refresh From is first shown: refresh From + whole refresh periods since.
        const unsigned __int128 span = static_cast<unsigned __int128>(To - From) * TicksPerRefresh * c.num;
        const int64_t frames = static_cast<int64_t>((span + c.den * DotClockHz - 1) / (c.den * DotClockHz));
        ASSERT_EQ(media.frames, frames);
        std::set<uint64_t> shown;
        for (int64_t k = 0; k < frames; ++k) {
            const unsigned __int128 ticks = static_cast<unsigned __int128>(From) * TicksPerRefresh * c.num +
                                            static_cast<unsigned __int128>(k) * c.den * DotClockHz;
            const uint64_t refresh = static_cast<uint64_t>(ticks / (static_cast<unsigned __int128>(c.num) * TicksPerRefresh));
            shown.insert(refresh);
            EXPECT_TRUE(media.pictures.at(k) == Enlarge(recording.pictures.at(refresh), 5, 3))
                << "frame " << k << " should show refresh " << refresh;
        }
        // Below the native rate some refreshes are left out, above it every one is shown.
        if (c.num < 70 * c.den) EXPECT_LT(shown.size(), To - From);
        else EXPECT_EQ(shown.size(), To - From);
    }
}

}  // namespace
