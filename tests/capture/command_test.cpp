// quillmoor-capture as a command: help and version, bad arguments, an existing
// output, an output that cannot be created, a write that fails half-way and an
// interrupted run; each with its status, its message and no partial file left.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "tests/capture/capture_fixture.h"

namespace {

// Reads the file as raw bytes. A file that cannot be opened gives an empty string rather than an
// error, so callers also check the exit status or the directory's entries.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1.
int CountLines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(CaptureCommand, HelpAndVersionGoToStandardOutput) {
    ScratchDir dir;
    const CommandResult help = RunCapture({"--help"}, dir.path().string());
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.err.empty());
    for (const char* option : {"--from", "--to", "--rate", "--size", "--codec", "--key", "--seed", "--force", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option << " is not documented";
    const CommandResult version = RunCapture({"--version"}, dir.path().string());
    EXPECT_EQ(version.status, 0);
    // The version macro has to be a string literal, since it is joined to its neighbours at
    // compile time. Comparing the whole output means one extra line fails the test.
    EXPECT_EQ(version.out, "quillmoor-capture " QUILLMOOR_VERSION "\n");
}

TEST(CaptureCommand, BadArgumentsGiveTheUsageAndStatus2) {
    // One row is one complete command line, the first being no arguments. Several rows differ from
    // an accepted form in a single detail: 1441x1080 is refused for .mp4, while odd sizes such as
    // 641x401 are accepted for .mkv in the lossless tests, and 5:256 has the shape of the accepted
    // 600:1.
    const std::vector<std::vector<std::string>> cases{
        {},
        {"--bogus", "a.mkv"},
        {"a.mkv", "b.mkv"},
        {"a.avi"},
        {"--codec", "lossless", "a.mp4"},
        {"--codec", "vp9", "a.mp4"},
        {"--codec", "h264", "a.webm"},
        {"--rate", "0", "a.mkv"},
        {"--rate", "70/0", "a.mkv"},
        {"--rate", "fast", "a.mkv"},
        {"--size", "1440", "a.mkv"},
        {"--size", "8x6", "a.mkv"},
        {"--size", "1441x1080", "a.mp4"},
        {"--from", "12x", "a.mkv"},
        {"--from", "1.5", "a.mkv"},
        {"--from", "700", "--to", "600", "a.mkv"},
        {"--to", "0s", "a.mkv"},
        {"--key", "5", "a.mkv"},
        {"--key", "5:256", "a.mkv"},
        {"--seed", "-1", "a.mkv"},
        {"--force=yes", "a.mkv"},
        {"--rate"},
    };
    // All rows share this directory, so the single check after the loop catches a file left by any
    // of them.
    ScratchDir dir;
    for (const auto& args : cases) {
        std::string line;
        for (const std::string& a : args) line += a + " ";
        const CommandResult run = RunCapture(args, dir.path().string());
        EXPECT_EQ(run.status, 2) << line;
        // The leading newline in the searched text requires the usage to begin a line after some
        // earlier text, so a usage printed without a message before it fails.
        EXPECT_NE(run.err.find("\nusage: quillmoor-capture"), std::string::npos) << line << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << line;
    }
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(CaptureCommand, AStretchPastTheEndOfTheShowIsABadArgument) {
    ScratchDir dir;
    // 200 s is about 14,017 refreshes at the native 70.086 a second. The test relies on the show
    // being shorter than that; a longer show needs a later start here.
    const CommandResult run = RunCapture({"--from", "200s", "a.mkv"}, dir.path().string());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("past the end of the show"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\nusage: quillmoor-capture"), std::string::npos) << run.err;
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(CaptureCommand, AnExistingOutputIsKeptUnlessForced) {
    ScratchDir dir;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the capture looks at it.
    std::ofstream(dir / "old.mkv") << "precious";
    const CommandResult refused = RunCapture({"--to", "3", "--size", "320x240", "old.mkv"}, dir.path().string());
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("exists"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadFile(dir / "old.mkv"), "precious");
    EXPECT_EQ(dir.Entries().size(), 1u);

    const CommandResult forced =
        RunCapture({"--force", "--to", "3", "--size", "320x240", "old.mkv"}, dir.path().string());
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(ReadFile(dir / "old.mkv"), "precious");
    // Still one entry: the new file took the old one's name and no working file stays beside it.
    EXPECT_EQ(dir.Entries().size(), 1u);
    // Not on a terminal: one line, and it says what was written.
    EXPECT_EQ(CountLines(forced.err), 1) << forced.err;
    EXPECT_NE(forced.err.find("wrote old.mkv"), std::string::npos) << forced.err;
}

TEST(CaptureCommand, TheSameShowGivesTheSameFile) {
    ScratchDir dir;
    for (const char* name : {"one.mkv", "two.mkv"}) {
        const CommandResult run = RunCapture({"--from", "600", "--to", "640", "--size", "320x240", name}, dir.path().string());
        ASSERT_EQ(run.status, 0) << run.err;
    }
    // Compared byte for byte, so a time stamp or random identifier in the container would fail
    // this. Wrapping the comparison in EXPECT_TRUE keeps a failure from printing two binary files.
    EXPECT_TRUE(ReadFile(dir / "one.mkv") == ReadFile(dir / "two.mkv"));
}

TEST(CaptureCommand, AnOutputThatCannotBeCreatedFailsBeforeRendering) {
    ScratchDir dir;
    std::ofstream(dir / "file") << "x";
    std::filesystem::create_directory(dir / "folder.mkv");
    // Three different obstacles: the parent directory is missing, the parent is a regular file,
    // and the target itself is a directory.
    for (const std::string& target : {dir / "missing/a.mkv", dir / "file/a.mkv", dir / "folder.mkv"}) {
        // With no --to, a tool that rendered first would go through the whole show for each
        // target. The checks are on the status and the message, not on the time taken.
        const CommandResult run = RunCapture({target}, dir.path().string());
        EXPECT_EQ(run.status, 1) << target;
        EXPECT_EQ(CountLines(run.err), 1) << run.err;
        EXPECT_EQ(run.err.find("wrote"), std::string::npos) << run.err;
    }
    // Entries promises no order, so the names are sorted before they are compared with a fixed
    // list.
    std::vector<std::string> left = dir.Entries();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"file", "folder.mkv"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder.mkv"));
}

TEST(CaptureCommand, AWriteThatFailsHalfWayLeavesNothing) {
    // Every file the tool writes is capped at 2 MB: the lossless stream passes that
    // within the first second of pictures.
    ScratchDir dir;
    // The cap is 2 << 20 = 2,097,152 bytes. Since SIGXFSZ is ignored, the write past it returns an
    // error, and the tool must report that itself with status 1 instead of dying by the signal.
    const CommandResult run =
        RunCapture({"--from", "600", "--to", "900", "--size", "640x480", "big.mkv"}, dir.path().string(), 2 << 20);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("nothing written"), std::string::npos) << run.err;
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(CaptureCommand, AnInterruptedRunLeavesNothing) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        ScratchDir dir;
        // No --to is given, so there is a whole show to render and the run should still be busy
        // when the signal arrives.
        const pid_t pid = StartCapture({"--size", "320x240", "whole.mkv"}, dir.path().string());
        // Wait until the file being written has its header: the rendering has begun.
        EXPECT_TRUE(WaitUntilWriting(pid, dir.path()));
        // The wait above uses EXPECT, not ASSERT, so that the child is signalled and collected
        // even when the wait times out. An early return would leave it running.
        kill(pid, signal);
        const CommandResult run = WaitCapture(pid);
        // For example SIGINT, signal 2, gives 130 and SIGTERM, signal 15, gives 143.
        EXPECT_EQ(run.status, 128 + signal) << run.err;
        EXPECT_NE(run.err.find("interrupted"), std::string::npos) << run.err;
        EXPECT_TRUE(dir.Entries().empty());
    }
}

TEST(CaptureCommand, AKilledRunLeavesNothingALaterRunDoesNotRemove) {
    // SIGKILL gives no chance to clean up: the output is an unnamed file until it is
    // complete, and the scratch directory left behind goes with the next capture.
    ScratchDir dir, scratch;
    // The 0 means no file size cap. The separate scratch base keeps the output and the scratch
    // directory apart, so what the kill leaves in each can be checked by itself.
    const pid_t pid = StartCapture({"--size", "320x240", "whole.mkv"}, dir.path().string(), 0, scratch.path().string());
    ASSERT_TRUE(WaitUntilWriting(pid, dir.path()));
    kill(pid, SIGKILL);
    // SIGKILL is 9, so the status is 137. Waiting here also reaps the process, which must come
    // before the later capture: an unreaped child still holds its process number and could pass
    // for a live one.
    EXPECT_EQ(WaitCapture(pid).status, 128 + SIGKILL);
    EXPECT_TRUE(dir.Entries().empty());
    ASSERT_EQ(scratch.Entries().size(), 1u) << "the killed run left no scratch directory to test the clean-up on";

    // A scratch directory of a live process (this one) and a stranger's name stay.
    const std::string live = "quillmoor-capture-" + std::to_string(getpid()) + "-abcdef";
    std::filesystem::create_directory(scratch / live);
    std::filesystem::create_directory(scratch / "quillmoor-capture-notes");
    const CommandResult later = RunCapture({"--to", "3", "--size", "320x240", "later.mkv"}, dir.path().string(), 0,
                                           scratch.path().string());
    ASSERT_EQ(later.status, 0) << later.err;
    std::vector<std::string> left = scratch.Entries();
    std::sort(left.begin(), left.end());
    // The live name sorts first because the digits of its process number come before the "n" of
    // "notes". The killed run's directory is the one that must have gone.
    EXPECT_EQ(left, (std::vector<std::string>{live, "quillmoor-capture-notes"}));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"later.mkv"}));
}

TEST(CaptureCommand, ATerminalSeesAProgressBar) {
    ScratchDir dir;
    int terminal = -1;
    // The child is started by hand and stays in the test's working directory, so the output is
    // named through the scratch directory instead of by a bare name.
    const std::string output = dir / "bar.mkv";
    // The child gets the pseudo-terminal as its standard input, output and error; the parent reads
    // the other end through `terminal`.
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    // Some build machines have no pseudo-terminals at all (no /dev/pts).
    if (pid < 0) GTEST_SKIP() << "no pseudo-terminal can be opened here: " << std::strerror(errno);
    if (pid == 0) {
        setenv("TERM", "xterm", 1);
        execl(QUILLMOOR_CAPTURE_EXE, QUILLMOOR_CAPTURE_EXE, "--from", "600", "--to", "1300", "--size", "320x240",
              output.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit ends the copy of the test process without running its
        // exit handlers, and 127 makes the status check below fail.
        _exit(127);
    }
    std::string screen;
    char buffer[4096];
    // The output is drained before waitpid. In the other order a child that filled the terminal's
    // buffer would block on writing while the parent waited for it to end.
    for (;;) {
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the child has gone
        screen.append(buffer, static_cast<size_t>(n));
    }
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << screen;
    // The stretch from 600 to 1300 is 700 refreshes, which gives the total looked for in the bar.
    // The carriage return shows that the bar is redrawn on its own line.
    for (const char* part : {"%", "/700 refreshes", "x real time", " left", "\r", "wrote "})
        EXPECT_NE(screen.find(part), std::string::npos) << "'" << part << "' missing from: " << screen;
}

}  // namespace
