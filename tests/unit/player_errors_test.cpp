// Every way the show's player fails, with the message it ends on: one line,
// "MIDAS Error: " and the text of its error code (or the format check's own
// words), then status 1. A text swapped for another code's shows in its row.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/player.h"
#include "platform/headless/headless.h"
#include "tests/show/show_run.h"

namespace {

std::vector<char> ShowModule() {
    std::ifstream file(QUILLMOOR_SOURCE_DIR "/assets/quillmoor.s3m", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const char* name, const std::vector<char>& bytes) {
    std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Opens "tune.s3m" (as the set-up left it) after a proper start of the player.
void LoadTune() {
    PreparePlayer();
    StartPlayer();
    ModuleHandleType module = nullptr;
    StartModuleFile("tune.s3m", 0, &module);
}

struct FailureCase {
    const char* what;
    std::function<void()> setUp;  // in a fresh directory
    std::function<void()> fail;   // the player call that must end the show
    const char* text;
};

const FailureCase Cases[] = {
    {"no such file", [] {}, LoadTune, "File does not exist"},
    {"a file that cannot be opened (a link to itself)", [] { ASSERT_EQ(symlink("tune.s3m", "tune.s3m"), 0); }, LoadTune,
     "Unable to open file"},
    {"a file that cannot be read (a directory)", [] { std::filesystem::create_directory("tune.s3m"); }, LoadTune,
     "Unable to read file"},
    {"not a Scream Tracker 3 module", [] { WriteFile("tune.s3m", std::vector<char>(2000, 'x')); }, LoadTune,
     "Unknown module format"},
    {"an S3M header the library refuses (order and pattern counts past the file)",
     [] {
         std::vector<char> bytes = ShowModule();
         bytes.resize(96);
         bytes[32] = bytes[33] = bytes[34] = bytes[35] = bytes[36] = bytes[37] = static_cast<char>(0xFF);
         WriteFile("tune.s3m", bytes);
     },
     LoadTune, "Invalid module file"},
    {"the player started before it was prepared", [] { ShutPlayer(); }, [] { StartPlayer(); },
     "Invalid function arguments"},
    {"no module to end", [] {}, [] { EndModule(nullptr); }, "Invalid function arguments"},
};

class PlayerFailure : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override { HeadlessReset(); }
    void TearDown() override { HeadlessReset(); }
};

TEST_P(PlayerFailure, EndsWithItsOwnMessageAndStatusOne) {
    const FailureCase& c = Cases[GetParam()];
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    c.setUp();
    int status = -1;
    try {
        c.fail();
    } catch (const HeadlessExit& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(HeadlessConsoleOutput(), std::string("MIDAS Error: ") + c.text + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerFailure, ::testing::Range<size_t>(0, std::size(Cases)));

// The show's own start-up asks the player for its position record and the channel
// records: too little memory left ends it with that code's text.
TEST(PlayerFailureInTheShow, TooLittleMemoryForTheChannelRecords) {
    TempDirectory dir;
    HeadlessReset();
    PlayerSetFreeMemory(30);  // the 20-byte position record fits, 4 x 11 channel bytes do not
    const ShowRecord show = RunShow();
    PlayerSetFreeMemory(300000);
    HeadlessReset();
    EXPECT_EQ(show.result.exitStatus, 1);
    EXPECT_EQ(show.result.console, "MIDAS Error: Out of conventional memory\n");
}

}  // namespace
