// quillmoor-headless --gentle against the show: the default hashes are the show's
// own refreshes, untouched by the gentle presentation running beside it, and the
// gentle hashes are the pictures the gentle presentation makes of those refreshes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/common/gentle_picture.h"
#include "platform/common/refresh_hash.h"
#include "platform/headless/headless.h"
#include "tests/show/show_run.h"

namespace fs = std::filesystem;

namespace {

const std::string kHeadless = std::string(QUILLMOOR_BINARY_DIR) + "/quillmoor-headless";

// The "REFRESH HASH" lines quillmoor-headless writes with these arguments.
std::vector<std::string> ProgramHashes(const fs::path& dir, const std::string& arguments) {
    const fs::path file = dir / "hashes.txt";
    const std::string command =
        "'" + kHeadless + "' " + arguments + " --hashes '" + file.string() + "' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    fs::remove(file);
    return lines;
}

std::string Line(uint64_t refresh, uint64_t hash) { return std::to_string(refresh) + " " + RefreshHashText(hash); }

}  // namespace

TEST(HeadlessGentle, DefaultHashesAreTheShowsOwnAndGentleOnesItsTemperedPictures) {
    TempDirectory dir;
    // The show here, with the gentle presentation tempering every refresh as it goes.
    auto gentle = std::make_unique<GentlePicture>();
    ResetGentlePicture(*gentle);
    std::vector<std::string> own, tempered;
    HeadlessReset();
    HeadlessSetRefreshObserver([&](uint64_t number, const Refresh& refresh) {
        TemperRefresh(*gentle, refresh);
        own.push_back(Line(number, RefreshHash(refresh)));
        tempered.push_back(Line(number, PictureHash(gentle->rgb)));
    });
    const HeadlessRunResult run = HeadlessRunShow();
    HeadlessReset();
    ASSERT_EQ(run.exitStatus, 0);
    ASSERT_GT(own.size(), 9000u);

    const std::vector<std::string> plain = ProgramHashes(dir.path(), "");
    const std::vector<std::string> gentleProgram = ProgramHashes(dir.path(), "--gentle");
    // The default hashes are the show's refreshes, as with no gentle code at all.
    EXPECT_EQ(plain, own);
    // The gentle ones are the tempered pictures, refresh for refresh, and not the same.
    EXPECT_EQ(gentleProgram, tempered);
    EXPECT_NE(gentleProgram, plain);
}
