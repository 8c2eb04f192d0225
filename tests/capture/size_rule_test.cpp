// The size rule's plan for the sizes the help and the README name: the 4:3 area,
// the whole multiples (smallest that reach or exceed it) and whether a final
// scaling step follows.
#include <gtest/gtest.h>

#include "programs/capture/capture_options.h"
#include "programs/capture/picture_scaler.h"

namespace {

TEST(SizeRule, PlansTheAreaTheMultiplesAndTheFinalStep) {
    struct Case {
        int width, height;
        int areaX, areaY, areaW, areaH, repeatX, repeatY;
        bool finalStep;
    } cases[] = {
        {1440, 1080, 0, 0, 1440, 1080, 5, 3, true},    // the default: 1600x1200 scaled down
        {1600, 1200, 0, 0, 1600, 1200, 5, 3, false},   // exact
        {3200, 2400, 0, 0, 3200, 2400, 10, 6, false},  // exact
        {320, 240, 0, 0, 320, 240, 1, 1, true},        // 320x400 scaled down
        {1920, 1080, 240, 0, 1440, 1080, 5, 3, true},  // bars left and right
        {1600, 1600, 0, 200, 1600, 1200, 5, 3, false}, // bars above and below
        {1601, 1200, 0, 0, 1600, 1200, 5, 3, false},   // one column of bar
        {2000, 1500, 0, 0, 2000, 1500, 7, 4, true},    // 2240x1600 scaled down
    };
    for (const Case& c : cases) {
        const ScalePlan plan = PlanScale(c.width, c.height);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(plan.areaX, c.areaX);
        EXPECT_EQ(plan.areaY, c.areaY);
        EXPECT_EQ(plan.areaW, c.areaW);
        EXPECT_EQ(plan.areaH, c.areaH);
        EXPECT_EQ(plan.repeatX, c.repeatX);
        EXPECT_EQ(plan.repeatY, c.repeatY);
        EXPECT_EQ(plan.finalStep, c.finalStep);
    }
}

// The largest sizes each codec takes, and one step past them: lossless by the
// memory its encoder sets aside, H.264 and VP9 by their levels (H.264 also in
// macroblocks a second).
TEST(SizeRule, EachCodecTakesTheSizesItsLimitsAllowAndRefusesTheRest) {
    struct Case {
        const char* output;
        const char* size;
        const char* rate;
        bool taken;
    } cases[] = {
        {"a.mkv", "4096x2560", "native", true},  {"a.mkv", "4096x2561", "native", false},
        {"a.mkv", "8192x1280", "native", true},  {"a.mkv", "8192x6144", "native", false},
        {"a.mp4", "8192x4352", "native", true},  {"a.mp4", "8192x4354", "native", false},
        {"a.mp4", "6400x4800", "native", true},  {"a.mp4", "8192x6144", "native", false},
        {"a.mp4", "1920x1080", "1000", true},    {"a.mp4", "3840x2160", "1000", false},
        {"a.webm", "4096x2176", "native", true}, {"a.webm", "4096x2178", "native", false},
        {"a.webm", "3440x2580", "native", true}, {"a.webm", "3840x2880", "native", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.output) + " " + c.size + " at " + c.rate);
        const char* argv[] = {"quillmoor-capture", "--size", c.size, "--rate", c.rate, c.output};
        CaptureOptions options;
        std::string error;
        const CommandLineRequest request = ParseCaptureOptions(6, argv, &options, &error);
        EXPECT_EQ(request, c.taken ? CommandLineRequest::Run : CommandLineRequest::BadUsage) << error;
        if (!c.taken) {
            EXPECT_NE(error.find("at most"), std::string::npos) << error;
        }
    }
}

// The output's name in a refusal is escaped as every argument a message quotes:
// a name with an escape sequence or a carriage return never reaches the terminal raw.
TEST(CaptureOptionsText, ARefusedOutputNameIsQuotedEscaped) {
    struct Case {
        const char* codec;
        const char* output;
        const char* shown;
    } cases[] = {
        {"h264", "show\x1b]0;owned\x07.avi", "'show\\x1B]0;owned\\x07.avi'"},
        {"vp9", "show\r.mp4", "'show\\x0D.mp4'"},
    };
    for (const Case& c : cases) {
        const char* argv[] = {"quillmoor-capture", "--codec", c.codec, c.output};
        CaptureOptions options;
        std::string error;
        EXPECT_EQ(ParseCaptureOptions(4, argv, &options, &error), CommandLineRequest::BadUsage);
        EXPECT_NE(error.find(c.shown), std::string::npos) << error;
        EXPECT_EQ(error.find_first_of("\x1b\r"), std::string::npos) << error;
    }
}

}  // namespace
