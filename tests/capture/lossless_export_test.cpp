// The lossless export read back: its frames, rate and duration, its pictures
// against the show's refreshes enlarged by the size rule, its sound against the
// show's samples, at the start of a stretch, at the show's end and at a size that
// takes the final scaling step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "platform/common/gentle_picture.h"
#include "platform/headless/headless.h"
#include "tests/capture/capture_fixture.h"
#include "tests/capture/media_reader.h"
#include "programs/capture/picture_scaler.h"

namespace {

// Dot clock divided by ticks per refresh, about 70.0863 refreshes a second. As a double it is
// rounded, so comparisons with it allow a tolerance.
constexpr double NativeRate = 25175000.0 / 359200.0;

// One recording of the whole show serves every test of this file.
const ShowRecording& Recording() {
    // Built on the first call and kept until the process ends. Only the refreshes listed here have
    // pictures: a test that asks for another gets an exception from at(), so new tests must add
    // theirs.
    static const ShowRecording recording = [] {
        std::set<uint64_t> wanted{600, 601, 637, 699, 700, 1100};
        // The closing-fade test looks up the show's last refresh in this range, so the show must
        // end before refresh 9500 or the range must grow.
        for (uint64_t r = 9300; r < 9500; ++r) wanted.insert(r);
        for (uint64_t r = 2200; r < 2260; ++r) wanted.insert(r);
        return RecordShow(wanted);
    }();
    return recording;
}

// Counts in stereo pairs, `end` excluded, and doubles the positions to index the interleaved
// values. Clamping `end` first lets UINT64_MAX mean "to the end" and keeps the doubling from
// overflowing. `first` is not clamped and must lie within the recording.
std::vector<int16_t> SamplesBetween(uint64_t first, uint64_t end) {
    const std::vector<int16_t>& all = Recording().samples;
    end = std::min<uint64_t>(end, all.size() / 2);
    return std::vector<int16_t>(all.begin() + static_cast<ptrdiff_t>(2 * first),
                                all.begin() + static_cast<ptrdiff_t>(2 * end));
}

// True if a value passes 1000 of the 32767 possible. The tests check this on the expected sound,
// because two silent stretches would match without proving anything.
bool Audible(const std::vector<int16_t>& samples) {
    for (int16_t s : samples)
        if (std::abs(s) > 1000) return true;
    return false;
}

TEST(LosslessExport, AStretchHoldsEveryRefreshAndSampleExactly) {
    ScratchDir dir;
    const CommandResult run =
        RunCapture({"--from", "600", "--to", "700", "--size", "1600x1200", "stretch.mkv"}, dir.path().string());
    ASSERT_EQ(run.status, 0) << run.err;
    // The predicate chooses which decoded pictures are kept; the frame count still covers the
    // whole file. At 1600x1200 one picture is 7.68 MB, so keeping three of the 100 saves much
    // memory.
    const MediaFile media = ReadMedia(dir / "stretch.mkv", [](int64_t k) { return k == 0 || k == 37 || k == 99; });

    EXPECT_EQ(media.videoCodec, "ffv1");
    EXPECT_EQ(media.audioCodec, "flac");
    EXPECT_EQ(media.width, 1600);
    EXPECT_EQ(media.height, 1200);
    EXPECT_EQ(media.frames, 100);
    EXPECT_NEAR(media.frameRate, NativeRate, 1e-4);
    // 100 refreshes last about 1.4268 s; the tolerance is 2 ms.
    EXPECT_NEAR(media.durationSeconds, 100 / NativeRate, 0.002);
    for (const auto& [k, picture] : media.pictures)
        EXPECT_TRUE(picture == Enlarge(Recording().pictures.at(600 + static_cast<uint64_t>(k)), 5, 3))
            << "frame " << k << " is not refresh " << 600 + k << " with columns x5 and lines x3";

    EXPECT_EQ(media.sampleRate, 44100);
    // The stretch runs from the first sample of refresh 600 up to, but not including, that of
    // refresh 700. 601 * 629.2242 is 378,163.76, rounded up to 378,164, and 701 * 629.2242 is
    // 441,086.19, rounded up to 441,087, so 62,923 pairs are expected.
    const std::vector<int16_t> expected = SamplesBetween(FirstSampleOf(600), FirstSampleOf(700));
    ASSERT_TRUE(Audible(expected));
    EXPECT_TRUE(media.samples == expected) << "decoded " << media.samples.size() / 2 << " samples, expected "
                                           << expected.size() / 2;
}

TEST(LosslessExport, RefreshesEqualToTheOneBeforeAreEveryOneThere) {
    // The sun object's stretch draws every other refresh: half of them equal the
    // refresh before, and each frame must still be its own refresh.
    ScratchDir dir;
    const CommandResult run =
        RunCapture({"--from", "2200", "--to", "2260", "--size", "1600x1200", "halves.mkv"}, dir.path().string());
    ASSERT_EQ(run.status, 0) << run.err;
    const MediaFile media = ReadMedia(dir / "halves.mkv", [](int64_t) { return true; });
    // An export that merged equal neighbours would hold fewer than 60 frames and stop here.
    ASSERT_EQ(media.frames, 60);
    int repeated = 0;
    for (const auto& [k, picture] : media.pictures) {
        const uint64_t refresh = 2200 + static_cast<uint64_t>(k);
        // This compares the recording with itself, not the decoded frames: it checks that the
        // stretch really has repeats. Frame 0 is skipped because refresh 2199 is not recorded and
        // at() would throw.
        if (k > 0 && Recording().pictures.at(refresh) == Recording().pictures.at(refresh - 1)) ++repeated;
        EXPECT_TRUE(picture == Enlarge(Recording().pictures.at(refresh), 5, 3)) << "frame " << k;
    }
    EXPECT_GE(repeated, 20) << "the stretch no longer has the repeated refreshes this test is about";
}

TEST(LosslessExport, TheEndHoldsTheFinaleRowsAndTheWholeClosingFade) {
    // From inside the closing fade, no --to: to the show's last refresh and last sample.
    ScratchDir dir;
    const CommandResult run = RunCapture({"--from", "9300", "--size", "1600x1200", "end.mkv"}, dir.path().string());
    ASSERT_EQ(run.status, 0) << run.err;
    const uint64_t refreshes = Recording().refreshes;
    // `refreshes` is a count, so the last refresh is one less, and the frame index is taken from
    // 9300: a show of 9,400 refreshes would give 99.
    const int64_t last = static_cast<int64_t>(refreshes - 9300) - 1;
    const MediaFile media = ReadMedia(dir / "end.mkv", [&](int64_t k) { return k == 0 || k == last; });

    EXPECT_EQ(media.frames, last + 1);
    for (const auto& [k, picture] : media.pictures)
        EXPECT_TRUE(picture == Enlarge(Recording().pictures.at(9300 + static_cast<uint64_t>(k)), 5, 3))
            << "frame " << k;
    // UINT64_MAX is cut to the recording's length, so all sound up to the last recorded sample
    // must be in the file.
    const std::vector<int16_t> expected = SamplesBetween(FirstSampleOf(9300), UINT64_MAX);
    ASSERT_TRUE(Audible(expected));
    EXPECT_TRUE(media.samples == expected) << "decoded " << media.samples.size() / 2 << " samples, expected "
                                           << expected.size() / 2;
}

TEST(LosslessExport, AScriptedEscapeEndsTheVideoWhereTheShowEnds) {
    // No pictures are kept, as this run only supplies the length and the sound after an Escape at
    // refresh 600. The shared recording cannot serve, since it plays to the end.
    const ShowRecording aborted = RecordShow({}, 600);
    ASSERT_LT(aborted.refreshes, Recording().refreshes);
    ScratchDir dir;
    // The key's refresh is counted from the start of the show, not from --from: 600 here is the
    // same 600 given to RecordShow, 50 refreshes into the video.
    const CommandResult run =
        RunCapture({"--key", "600:1", "--from", "550", "--size", "320x240", "abort.mkv"}, dir.path().string());
    ASSERT_EQ(run.status, 0) << run.err;
    const MediaFile media = ReadMedia(dir / "abort.mkv", [](int64_t) { return false; });
    EXPECT_EQ(media.frames, static_cast<int64_t>(aborted.refreshes - 550));
    const std::vector<int16_t> expected(aborted.samples.begin() + static_cast<ptrdiff_t>(2 * FirstSampleOf(550)),
                                        aborted.samples.end());
    EXPECT_TRUE(media.samples == expected) << "decoded " << media.samples.size() / 2 << " samples, expected "
                                           << expected.size() / 2;
}

TEST(LosslessExport, TheLargestExactSizeIsPixelRepetitionToo) {
    ScratchDir dir;
    const CommandResult run =
        RunCapture({"--from", "1100", "--to", "1101", "--size", "3200x2400", "large.mkv"}, dir.path().string());
    ASSERT_EQ(run.status, 0) << run.err;
    const MediaFile media = ReadMedia(dir / "large.mkv", [](int64_t) { return true; });
    ASSERT_EQ(media.frames, 1);
    // 3200 / 320 = 10 columns and 2400 / 400 = 6 lines for one source pixel.
    EXPECT_TRUE(media.pictures.at(0) == Enlarge(Recording().pictures.at(1100), 10, 6));
}

TEST(LosslessExport, OtherSizesScaleTheEnlargedPictureOnceAndKeepItCentredAt43) {
    // 1920x1080: a 1440x1080 picture between black bars of 240 columns. Its
    // enlargement is 1600x1200 (x5, x3), scaled once to 1440x1080: compare with a
    // plain area average of that enlargement.
    ScratchDir dir;
    const CommandResult run =
        RunCapture({"--from", "1100", "--to", "1101", "--size", "1920x1080", "wide.mkv"}, dir.path().string());
    ASSERT_EQ(run.status, 0) << run.err;
    const MediaFile media = ReadMedia(dir / "wide.mkv", [](int64_t) { return true; });
    ASSERT_EQ(media.frames, 1);
    const std::vector<uint32_t>& frame = media.pictures.at(0);

    const std::vector<uint32_t> enlarged = Enlarge(Recording().pictures.at(1100), 5, 3);
    std::vector<uint32_t> area, expected;
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) {
            const uint32_t pixel = frame[static_cast<size_t>(y) * 1920 + static_cast<size_t>(x)];
            // The bars take 1920 - 1440 = 480 columns, half on each side, so the picture covers
            // columns 240 to 1679.
            if (x < 240 || x >= 1680) {
                ASSERT_EQ(pixel, 0u) << "bar pixel " << x << "," << y;
                continue;
            }
            // `area` and `expected` each gain one entry per picture pixel in the same pass, so
            // equal indices mean the same place. Bar pixels are skipped for both.
            area.push_back(pixel);
            // Box of the enlarged picture under output pixel (x - 240, y): 10/9 of a pixel each way.
            double sum[3] = {};
            int n = 0;
            // The start is rounded down and the end up, so partly covered pixels are included: y =
            // 0 takes rows 0 and 1, y = 8 takes rows 8 and 9. They count with full weight, which
            // is why the result is compared by mean error and not for equality.
            for (int sy = (y * 10) / 9; sy < ((y + 1) * 10 + 8) / 9 && sy < 1200; ++sy)
                for (int sx = ((x - 240) * 10) / 9; sx < ((x - 239) * 10 + 8) / 9 && sx < 1600; ++sx, ++n)
                    for (int c = 0; c < 3; ++c) sum[c] += (enlarged[static_cast<size_t>(sy) * 1600 + static_cast<size_t>(sx)] >> (8 * c)) & 255;
            uint32_t average = 0;
            for (int c = 0; c < 3; ++c) average |= static_cast<uint32_t>(std::lround(sum[c] / n)) << (8 * c);
            expected.push_back(average);
        }
    EXPECT_LT(MeanError(area, expected), 0.5);
    // A smooth step, not a pick of the nearest pixel: edges take blended colours.
    const std::set<uint32_t> colours(enlarged.begin(), enlarged.end());
    // Counts output pixels whose colour does not occur in the enlargement. Picking the nearest
    // pixel would give 0; more than 1% of the 1,555,200 is required.
    size_t blended = 0;
    for (uint32_t pixel : area) blended += colours.count(pixel) ? 0 : 1;
    EXPECT_GT(blended, area.size() / 100) << "of " << area.size() << " pixels, " << blended << " blended";
}

TEST(LosslessExport, TheBarsAreBlackAndEvenAtEverySize) {
    // A refresh whose first and last columns are lit, so the picture reaches both
    // edges of its area and any spill past them shows in the bars.
    uint64_t lit = 0;
    // The map is ordered by refresh number, so this finds the earliest recorded picture with a
    // non-black pixel in column 0 and in column 319, not necessarily on the same line.
    for (const auto& [number, picture] : Recording().pictures) {
        bool left = false, right = false;
        for (size_t line = 0; line < 400; ++line) {
            left = left || picture[line * 320] != 0;
            right = right || picture[line * 320 + 319] != 0;
        }
        if (left && right) {
            lit = number;
            break;
        }
    }
    // 0 can stand for "none found" because refresh 0 is not among the recorded ones.
    ASSERT_NE(lit, 0u) << "no recorded refresh lights both edge columns";

    // Odd and even sizes, all wider than 4:3 except 1001x1000, which puts the bars above and below
    // instead of at the sides.
    const char* sizes[] = {"1280x800", "1000x700", "641x401", "320x200", "1001x1000", "1920x1080"};
    for (const char* size : sizes) {
        SCOPED_TRACE(size);
        ScratchDir dir;
        const CommandResult run = RunCapture(
            {"--from", std::to_string(lit), "--to", std::to_string(lit + 1), "--size", size, "bars.mkv"},
            dir.path().string());
        ASSERT_EQ(run.status, 0) << run.err;
        const MediaFile media = ReadMedia(dir / "bars.mkv", [](int64_t) { return true; });
        ASSERT_EQ(media.frames, 1);
        const std::vector<uint32_t>& frame = media.pictures.at(0);
        const int width = media.width, height = media.height;
        // The frame is judged against this plan, so the plan itself is checked first; otherwise a
        // misplaced area would simply be taken as right.
        const ScalePlan plan = PlanScale(width, height);
        // Centred: the bars on either side differ by one pixel at most.
        EXPECT_LE(std::abs(plan.areaX - (width - plan.areaX - plan.areaW)), 1);
        EXPECT_LE(std::abs(plan.areaY - (height - plan.areaY - plan.areaH)), 1);
        // Whole pixels seldom give exactly 4:3. One line too many shifts this difference by 4 and
        // one column by 3, so about one pixel of rounding is allowed; 1440x1080 gives exactly 0.
        EXPECT_LE(std::abs(plan.areaW * 3 - plan.areaH * 4), 4) << "the area is not 4:3";
        size_t lightBar = 0, firstLit = 0, lastLit = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t pixel = frame[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
                const bool inside = x >= plan.areaX && x < plan.areaX + plan.areaW && y >= plan.areaY &&
                                    y < plan.areaY + plan.areaH;
                if (!inside) lightBar += pixel != 0;
                // Black bars alone would also pass if the picture were drawn too narrow. Requiring
                // light in the area's first and last columns shows that it fills the planned
                // width.
                if (inside && x == plan.areaX) firstLit += pixel != 0;
                if (inside && x == plan.areaX + plan.areaW - 1) lastLit += pixel != 0;
            }
        EXPECT_EQ(lightBar, 0u) << "pixels outside the area are not black";
        EXPECT_GT(firstLit, 0u) << "the area's first column is all black";
        EXPECT_GT(lastLit, 0u) << "the area's last column is all black";
    }
}

}  // namespace

// --gentle records the gentle presentation: every refresh tempered from the first,
// as quillmoor-headless --gentle makes it, here across the title reveal's step to
// white, where the tempered pictures differ from the show's own.
TEST(LosslessExport, GentleRecordsTheTemperedPictures) {
    // These are frames 0, 30 and 59 of the stretch that starts at 1900.
    const std::set<uint64_t> wanted{1900, 1930, 1959};
    std::map<uint64_t, std::vector<uint32_t>> tempered, own;
    auto gentle = std::make_unique<GentlePicture>();
    ResetGentlePicture(*gentle);
    HeadlessReset();
    HeadlessSetRefreshObserver([&](uint64_t number, const Refresh& refresh) {
        // Tempering comes before the early return because `gentle` carries its state from one
        // refresh to the next. Feeding it the wanted refreshes alone would give other pictures
        // than a run over the whole show.
        TemperRefresh(*gentle, refresh);
        if (!wanted.count(number)) return;
        tempered[number].assign(gentle->rgb, gentle->rgb + RefreshPixels);
        // The untempered picture is kept as well, to prove at the end that tempering changed at
        // least one of the compared refreshes.
        own[number].resize(RefreshPixels);
        RefreshToRgb(refresh, own[number].data());
    });
    HeadlessRunShow();
    HeadlessReset();

    ScratchDir dir;
    const CommandResult run = RunCapture({"--gentle", "--from", "1900", "--to", "1960", "--size", "1600x1200",
                                          "gentle.mkv"},
                                         dir.path().string());
    ASSERT_EQ(run.status, 0) << run.err;
    const MediaFile media = ReadMedia(dir / "gentle.mkv", [](int64_t k) { return k == 0 || k == 30 || k == 59; });
    // Without this count the loop below would pass over missing pictures unnoticed.
    ASSERT_EQ(media.pictures.size(), 3u);
    bool differs = false;
    for (const auto& [k, picture] : media.pictures) {
        const uint64_t refresh = 1900 + static_cast<uint64_t>(k);
        EXPECT_TRUE(picture == Enlarge(tempered.at(refresh), 5, 3)) << "frame " << k << " is not the tempered refresh";
        differs = differs || tempered.at(refresh) != own.at(refresh);
    }
    EXPECT_TRUE(differs) << "the stretch should show the tempering";
}
