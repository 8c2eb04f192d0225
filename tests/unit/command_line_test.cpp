// The programs' command line: long options, values read strictly, one line for
// what is wrong; and the standard descriptors a program finds open at entry.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/common/command_line.h"
#include "platform/common/standard_descriptors.h"

namespace {

TEST(CommandLine, ValuesAreReadStrictly) {
    struct Case {
        const char* text;
        bool good;
        uint32_t width, height;
    };
    const Case sizes[] = {
        {"640x480", true, 640, 480}, {"32x32", true, 32, 32},   {"16384x16384", true, 16384, 16384},
        {"31x480", false, 0, 0},     {"640x16385", false, 0, 0}, {"640", false, 0, 0},
        {"640x", false, 0, 0},       {"x480", false, 0, 0},      {"640X480", false, 0, 0},
        {"640x480x2", false, 0, 0},  {"-640x480", false, 0, 0},  {" 640x480", false, 0, 0},
        {"99999999999999999999x1", false, 0, 0},
    };
    for (const Case& c : sizes) {
        uint32_t w = 0, h = 0;
        EXPECT_EQ(ReadSize(c.text, 32, 16384, &w, &h), c.good) << c.text;
        if (c.good) {
            EXPECT_EQ(w, c.width) << c.text;
            EXPECT_EQ(h, c.height) << c.text;
        }
    }
    uint32_t n = 7;
    EXPECT_TRUE(ReadNumber("0", 0, 100, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(ReadNumber("100", 0, 100, &n));
    EXPECT_EQ(n, 100u);
    for (const char* bad : {"101", "", "+5", "-0", "5%", "1e2", "4294967296"}) EXPECT_FALSE(ReadNumber(bad, 0, 100, &n)) << bad;
}

TEST(CommandLine, EachArgumentIsTakenOrNamedInTheError) {
    bool quiet = false;
    std::string level;
    const std::vector<CommandLineOption> options = {
        {"quiet", nullptr, [&](const char*) { quiet = true; return true; }},
        {"level", "0..9", [&](const char* v) { level = v; return v[0] >= '0' && v[0] <= '9' && v[1] == 0; }},
    };
    struct Case {
        std::vector<const char*> args;
        std::string error;
        bool quiet;
        std::string level;
    };
    const Case cases[] = {
        {{}, "", false, ""},
        {{"--quiet", "--level", "3"}, "", true, "3"},
        {{"--level=4"}, "", false, "4"},
        {{"--level", "3", "--level", "5"}, "", false, "5"},
        {{"--loud"}, "unknown option '--loud'", false, ""},
        {{"-q"}, "unexpected argument '-q'", false, ""},
        {{"file"}, "unexpected argument 'file'", false, ""},
        {{"--"}, "unexpected argument '--'", false, ""},
        {{"--quiet=yes"}, "'--quiet' takes no value", false, ""},
        {{"--level"}, "'--level' needs a value (0..9)", false, ""},
        {{"--level", "12"}, "bad value '12' for '--level' (0..9)", false, "12"},
        {{"--level="}, "bad value '' for '--level' (0..9)", false, ""},
    };
    for (const Case& c : cases) {
        quiet = false;
        level.clear();
        std::vector<const char*> argv = {"program"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options), c.error) << c.error;
        EXPECT_EQ(quiet, c.quiet) << c.error;
        EXPECT_EQ(level, c.level) << c.error;
    }
}

// In a child started with descriptors 0..2 closed: after the call each is open on
// /dev/null, and the next file opened is not one of them.
TEST(StandardDescriptors, ClosedOnesAreOpenedOnDevNull) {
    struct stat null{};
    ASSERT_EQ(stat("/dev/null", &null), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(0);
        close(2);
        int code = 0;
        OpenClosedStandardDescriptors();
        for (int fd = 0; fd <= 2; ++fd) {
            struct stat st{};
            if (fstat(fd, &st) != 0) code |= 1 << fd;
            else if (fd != 1 && st.st_rdev != null.st_rdev) code |= 8 << fd;
        }
        if (fcntl(0, F_GETFL) & O_ACCMODE) code |= 64;  // standard input is read-only
        const int next = open("/dev/null", O_RDONLY);
        if (next <= 2) code |= 128;
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
