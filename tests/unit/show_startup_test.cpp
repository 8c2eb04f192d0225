// Start-up, the Escape abort and the ends of the show, on the headless platform
// (where each Escape case ends the show is in the golden Escape table).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <algorithm>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "tests/show/show_run.h"
#include "assets/assets.h"
#include "assets/module_file.h"
#include "platform/player.h"
#include "platform/console.h"
#include "show/slogans.h"

namespace {

// Runs the show with scripted keys and checks what is left afterwards: exit status, console text,
// mode events and the files in the directory. Later tests call the module copy, slogan and player
// functions directly, without a run. The headless platform's state and the player's free memory
// are global to the process, so they are set before each use. File names are relative and resolve
// inside the TempDirectory, which has to exist before anything is written.
constexpr uint8_t EscapePress = 1;

// A file that cannot be opened reads as an empty string, so a missing file fails a comparison with
// its expected text.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The directory is a member, so it is made before SetUp and lasts until after TearDown. The free
// memory is put back on both sides because a test may lower it, and the value would carry over to
// the next one.
class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        PlayerSetFreeMemory(300000);
    }
    void TearDown() override {
        HeadlessReset();
        PlayerSetFreeMemory(300000);
    }
    TempDirectory dir;
};

TEST_F(StartUpTest, EscapeAbortsSilentlyAndLeavesNoFile) {
    std::vector<std::string> events;
    // Set before the run, since the graphics event already comes during start-up.
    HeadlessSetEventObserver([&](const std::string& e) { events.push_back(e); });
    std::ofstream("ripperss.uck") << "an old file of that name";
    const ShowRecord r = RunShow({{.atRefresh = 400, .scanCode = EscapePress}});
    EXPECT_EQ(r.result.exitStatus, 0);
    EXPECT_EQ(r.result.console, "");
    // The closing text event shows that the abort leaves graphics mode, and the empty console that
    // it prints no slogan.
    EXPECT_EQ(events, (std::vector<std::string>{"graphics", "text"}));
    EXPECT_TRUE(dir.Entries().empty());
    // Refresh 400 is in the turning emblem, which tests Escape every frame.
    ASSERT_FALSE(r.scenes.empty());
    EXPECT_EQ(r.scenes.back().name, "EmblemSpinScene");
    EXPECT_LE(r.result.refreshes, 402u);
}

TEST_F(StartUpTest, KeysCanBeScriptedAtAVirtualTime) {
    // 5 s is in the turning emblem (refresh 350); the abort follows within a frame.
    const ShowRecord r = RunShow({{.atTimeNs = 5000000000, .scanCode = EscapePress}});
    EXPECT_EQ(r.result.exitStatus, 0);
    EXPECT_GE(r.result.endTimeNs, 5000000000u);
    // At 14268124 ns a refresh, 5 s falls 350.4 refreshes in; the limit of two periods leaves room
    // for refreshes 351 and 352 to begin.
    EXPECT_LE(r.result.endTimeNs, 5000000000u + 2 * 14268124u);
}

TEST_F(StartUpTest, TemporaryModuleFileExistsOnlyDuringStartUp) {
    // Seen from the first music query on (start-up step 11), the file is gone.
    bool seenDuringShow = true;
    HeadlessSetRefreshObserver([&](uint64_t, const Refresh&) {
        // True means that no refresh so far has found the file; one sighting turns it false for
        // good.
        seenDuringShow = seenDuringShow && !std::filesystem::exists("ripperss.uck");
    });
    const ShowRecord r = RunShow({{.atRefresh = 300, .scanCode = EscapePress}});
    EXPECT_EQ(r.result.exitStatus, 0);
    EXPECT_TRUE(seenDuringShow);
    EXPECT_FALSE(std::filesystem::exists("ripperss.uck"));
}

TEST_F(StartUpTest, SymbolicLinkAtTheFileNameLeavesItsTargetUntouched) {
    std::ofstream("precious.txt") << "the user's own words";
    std::filesystem::create_symlink("precious.txt", "ripperss.uck");
    const ShowRecord r = RunShow({{.atRefresh = 300, .scanCode = EscapePress}});
    EXPECT_EQ(r.result.exitStatus, 0);
    EXPECT_EQ(ReadFile("precious.txt"), "the user's own words");
    // Only the target is left, so the link itself was removed and not followed.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"precious.txt"}));
}

TEST_F(StartUpTest, HardLinkAtTheFileNameLeavesTheOtherNameUntouched) {
    std::ofstream("precious.txt") << "kept";
    // Both names now share one file, so writing the module in place would change precious.txt as
    // well. Without the link the test would prove nothing, hence the ASSERT.
    ASSERT_EQ(link("precious.txt", "ripperss.uck"), 0);
    const ShowRecord r = RunShow({{.atRefresh = 300, .scanCode = EscapePress}});
    EXPECT_EQ(r.result.exitStatus, 0);
    EXPECT_EQ(ReadFile("precious.txt"), "kept");
    EXPECT_FALSE(std::filesystem::exists("ripperss.uck"));
}

TEST_F(StartUpTest, FailingPositionRecordEndsWithTheMessageAndStatusOne) {
    // With nothing free, the first memory request of start-up fails. It has to follow SetUp, which
    // sets 300000.
    PlayerSetFreeMemory(0);
    std::vector<std::string> events;
    HeadlessSetEventObserver([&](const std::string& e) { events.push_back(e); });
    const ShowRecord r = RunShow();
    EXPECT_EQ(r.result.console, "MIDAS Error: Out of conventional memory\n");
    EXPECT_EQ(r.result.exitStatus, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"graphics"}));  // the message shows over the graphics
    EXPECT_TRUE(dir.Entries().empty());
}

TEST_F(StartUpTest, ModuleCopyIsOwnerOnlyAndTheScrubRemovesIt) {
    std::ofstream("ripperss.uck") << "old";
    // Opening an existing file keeps its mode, so a copy written into this one would still be 0666
    // and fail the check for 0600.
    chmod("ripperss.uck", 0666);
    WriteModuleFile();
    struct stat st{};
    // lstat does not follow a link, so the check is on the name itself.
    ASSERT_EQ(lstat("ripperss.uck", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadFile("ripperss.uck"), std::string(reinterpret_cast<const char*>(ModuleBlock), sizeof ModuleBlock));
    // Whoever still has the file open sees the filler, not the module.
    const int held = open("ripperss.uck", O_RDONLY);
    ASSERT_GE(held, 0);
    ScrubTempFile();
    EXPECT_TRUE(dir.Entries().empty());
    std::vector<uint8_t> left(60000, 0xAA);
    // An open descriptor keeps the file's data after its name is gone, so this reads what the
    // scrub wrote. The buffer is larger than the file, so the result of 57000 is its full length.
    EXPECT_EQ(pread(held, left.data(), left.size(), 0), 57000);
    EXPECT_TRUE(std::all_of(left.begin(), left.begin() + 57000, [](uint8_t b) { return b != 0xAA; }));
    EXPECT_NE(0, std::memcmp(left.data(), ModuleBlock, 1000));
    close(held);
}

TEST(Slogans, EachIsWrittenAsUtf8AndEveryIndexCanBeDrawn) {
    const char* expected[10] = {
        "...so the cow is now planted...\n",
        "Quillmoor - ja data virtaa\n",
        "What's a deadline?!\n",
        "\"Oh no! Not another slogan!\"\n",
        "Quillmoor - \"kuka meihin oikein liittää membereitä?!\"\n",
        "Fatal error occured while initializing DMA-mask interrupt handlers\n...not\n",
        "Quillmoor - \"ja kohta sinussakin asuu pieni lehmä...\"\n",
        "Quillmoor - \"Voi ei! Onko siinä liivatetta?!\"\n",
        "qUill≡Oor - when Quillmoor got a name\n",
        "Quillmoor - \"Amontilladoa parhaille ystävillemme!\"\n",
    };
    // Characters, one byte each, without the line break. The fifth slogan is 53 bytes here but 56
    // in UTF-8, where each of its three ä takes two; the sixth counts only the 66 before its inner
    // line break.
    const size_t lengths[10] = {31, 26, 19, 28, 53, 66, 53, 45, 37, 50};
    for (uint16_t i = 0; i < 10; ++i) {
        // Empties the console, so that the comparison sees one slogan and not all those written so
        // far.
        HeadlessReset();
        WriteSlogan(i);
        EXPECT_EQ(HeadlessConsoleOutput(), expected[i]) << i;
        EXPECT_EQ(std::strlen(ExitSlogans[i].first), lengths[i]) << i;
    }
    std::set<uint16_t> drawn;
    for (uint32_t seed = 0; seed < 500; ++seed) {
        const uint16_t index = SloganIndexForSeed(seed);
        ASSERT_LT(index, 10);
        drawn.insert(index);
    }
    // The indices are all below 10, so ten different ones mean that each was drawn.
    EXPECT_EQ(drawn.size(), 10u);
    // The draw is the engine's first output, 3499211612 for its default seed 5489 in
    // every C++ library, reduced modulo 10: the browser's build prints the same slogan.
    EXPECT_EQ(SloganIndexForSeed(5489), 2);
}

TEST(PlayerErrors, MemoryServiceCodes) {
    PlayerSetFreeMemory(100);
    void* block = nullptr;
    EXPECT_EQ(PlayerGetMem(101, &block), 2);
    // This size breaks both limits, and the code shows which is tested first: 2 for too little
    // memory, not 4 for the size.
    EXPECT_EQ(PlayerGetMem(65530, &block), 2);  // not fitting comes first
    PlayerSetFreeMemory(300000);
    // With enough memory free the size alone decides: 65529 is accepted and one byte more is
    // refused.
    EXPECT_EQ(PlayerGetMem(65530, &block), 4);
    EXPECT_EQ(PlayerGetMem(65529, &block), 0);
    EXPECT_EQ(PlayerFreeMem(block), 0);
    // Unlike free(), a null block is an error here and gives code 4.
    EXPECT_EQ(PlayerFreeMem(nullptr), 4);
    EXPECT_STREQ(PlayerErrorText[2], "Out of conventional memory");
    EXPECT_STREQ(PlayerErrorText[4], "Invalid conventional memory block");
    // The codes returned above index this table; for 31 only the text is checked.
    EXPECT_STREQ(PlayerErrorText[31], "Unable to write file");
}

TEST(PlayerErrors, ForeignModuleFormatIsRefused) {
    HeadlessReset();
    TempDirectory dir;
    std::vector<char> notS3m(2000, 'x');
    std::ofstream("tune.mod", std::ios::binary).write(notS3m.data(), static_cast<std::streamsize>(notS3m.size()));
    // The player has to be prepared before it is started. Both calls stay outside the try, so an
    // exit in either fails the test and is not taken for the refusal.
    PreparePlayer();
    StartPlayer();
    ModuleHandleType module = nullptr;
    try {
        StartModuleFile("tune.mod", 0, &module);
        FAIL() << "a foreign file was accepted";
    } catch (const HeadlessExit& e) {
        EXPECT_EQ(e.status, 1);
    }
    EXPECT_EQ(HeadlessConsoleOutput(), "MIDAS Error: Unknown module format\n");
}

}  // namespace
