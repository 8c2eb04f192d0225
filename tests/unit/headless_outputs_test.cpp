// quillmoor-headless's outputs: the directories it is told to write into are
// created, a path that cannot be made ends it at once with one line and status 2,
// a bad command line ends it before any output is made, and the WAV file replaces
// its target only when complete (through a link, never over a pipe).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kHeadless = std::string(QUILLMOOR_BINARY_DIR) + "/quillmoor-headless";

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A fresh working directory holding a regular file "file" and a directory "dir".
class HeadlessOutputs : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillmoor-outputs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        work = pattern;
        std::ofstream(work / "file") << "not a directory\n";
        fs::create_directory(work / "dir");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(work, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(work, ignored);
    }
    // Runs quillmoor-headless in the working directory with the arguments (each
    // quoted once for the shell).
    // Standard output goes to `out`: a file of the test's own by default, or a
    // shell redirection or pipe ("> /dev/full", "| head -c0").
    Outcome Headless(const std::vector<std::string>& args, const std::string& out = "") {
        std::string command = "cd '" + work.string() + "' && '" + kHeadless + "'";
        for (const std::string& arg : args) command += " '" + arg + "'";
        command += " 2> '" + (work / "stderr.txt").string() + "'";
        if (out.empty()) command += " > '" + (work / "stdout.txt").string() + "'";
        else if (out[0] == '|') command = "set -o pipefail; " + command + " " + out;
        else command += " " + out;
        Outcome run;
        const int status = std::system(("bash -c \"" + command + "\"").c_str());
        run.status = (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
        run.out = ReadText(work / "stdout.txt");
        run.err = ReadText(work / "stderr.txt");
        fs::remove(work / "stdout.txt");
        fs::remove(work / "stderr.txt");
        return run;
    }
    // Every name under the working directory, relative to it.
    std::vector<std::string> Listing() {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(work))
            names.push_back(fs::relative(entry.path(), work).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path work;
};

TEST_F(HeadlessOutputs, TheReadmeExampleWritesIntoTheDirectoryItCreates) {
    const Outcome run = Headless({"--png-dir", "out", "--every", "70", "--wav", "out/music.wav", "--scenes"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.out.empty()) << "no slogan";
    // Refreshes 0, 70, ... 9380 of the 9435 the show lasts, the music, and nothing else.
    std::vector<std::string> expected = {"dir", "file", "out", "out/music.wav"};
    for (int n = 0; n <= 9380; n += 70) {
        char name[32];
        std::snprintf(name, sizeof name, "out/refresh-%06d.png", n);
        expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(), expected);
    const std::string wav = ReadText(work / "out/music.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
}

// One scene alone: its refreshes from its start (as --scenes logs it) to the next
// mark's, or its first --count; by name or by number; a scene the show has not is
// refused before anything is made.
TEST_F(HeadlessOutputs, OneSceneAloneIsItsRefreshesFromItsStart) {
    const Outcome log = Headless({"--scenes"});
    ASSERT_EQ(log.status, 0) << log.err;
    // "refresh N (T s, position P row R): NAME" lines, in order.
    std::vector<std::pair<uint64_t, std::string>> marks;
    std::istringstream lines(log.err);
    for (std::string line; std::getline(lines, line);) {
        unsigned long long refresh = 0;
        char name[64] = {};
        if (std::sscanf(line.c_str(), "refresh %llu (%*[^)]): %63[^\n]", &refresh, name) == 2)
            marks.emplace_back(refresh, name);
    }
    ASSERT_GT(marks.size(), 20u);
    const auto pictures = [&](const std::string& dir) {
        std::vector<uint64_t> numbers;
        for (const auto& entry : fs::directory_iterator(work / dir))
            numbers.push_back(std::stoull(entry.path().filename().string().substr(8, 6)));
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    };
    // Page 7 (mark 17 in the log's order) alone, by name and by number: every refresh
    // from its start to the next mark's.
    size_t page7 = 0;
    while (page7 < marks.size() && marks[page7].second != "Page 7") ++page7;
    ASSERT_LT(page7 + 1, marks.size());
    std::vector<uint64_t> expected;
    for (uint64_t n = marks[page7].first; n < marks[page7 + 1].first; ++n) expected.push_back(n);
    ASSERT_EQ(Headless({"--scene", "Page 7", "--png-dir", "byname"}).status, 0);
    EXPECT_EQ(pictures("byname"), expected);
    ASSERT_EQ(Headless({"--scene", std::to_string(page7 + 1), "--png-dir", "bynumber"}).status, 0);
    EXPECT_EQ(pictures("bynumber"), expected);
    ASSERT_EQ(Headless({"--scene", "Page 7", "--count", "3", "--png-dir", "three"}).status, 0);
    EXPECT_EQ(pictures("three"), std::vector<uint64_t>(expected.begin(), expected.begin() + 3));
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--scene", "NoSuchScene", "--png-dir", "refused"}, {"--count", "3", "--png-dir", "refused"}}) {
        const Outcome refused = Headless(args);
        EXPECT_EQ(refused.status, 2) << args[0];
        EXPECT_NE(refused.err.find("usage:"), std::string::npos) << refused.err;
        EXPECT_FALSE(fs::exists(work / "refused"));
    }
}

TEST_F(HeadlessOutputs, NestedDirectoriesAreCreatedForPicturesAndMusic) {
    const Outcome run = Headless({"--png-dir", "a/b/c/", "--refresh", "140", "--wav", "d/e/music.wav"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(work / "a/b/c/refresh-000140.png"));
    EXPECT_TRUE(fs::is_regular_file(work / "d/e/music.wav"));
    // Only the picture and the music: no scratch or temporary file is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(work / "a/b/c"), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(work / "d/e"), fs::directory_iterator()), 1);
}

TEST_F(HeadlessOutputs, AnOutputThatCannotBeMadeEndsAtOnceWithStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* named;  // what the one line must name
    };
    std::vector<Case> cases = {
        {{"--png-dir", "file/pictures"}, "file/pictures"},
        {{"--png-dir", "file"}, "file"},
        {{"--png-dir", std::string(300, 'p')}, "ppp"},
        {{"--wav", "dir"}, "dir"},
        {{"--wav", "dir/"}, "dir/"},
        {{"--wav", "file/music.wav"}, "file"},
        {{"--wav", "dir/" + std::string(300, 'w') + ".wav"}, "www"},
        {{"--png-dir", "/proc/self"}, "/proc/self"},  // a directory nobody can write into
        // The pictures could be written, the music not: still nothing is rendered.
        {{"--png-dir", "pictures", "--every", "1", "--wav", "file/music.wav"}, "file"},
    };
    if (geteuid() != 0) {  // permissions do not stop root
        fs::create_directory(work / "locked");
        fs::permissions(work / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({{"--png-dir", "locked/pictures"}, "locked/pictures"});
        cases.push_back({{"--png-dir", "locked"}, "locked"});
        cases.push_back({{"--wav", "locked/music.wav"}, "locked/music.wav"});
    }
    for (const Case& c : cases) {
        const std::string shown = c.args.back().substr(0, 40);
        const Outcome run = Headless(c.args);
        EXPECT_EQ(run.status, 2) << shown << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << shown << ": " << run.err;
        EXPECT_EQ(run.err.rfind("quillmoor-headless: ", 0), 0u) << shown << ": " << run.err;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << shown << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << shown << ": the show ran";
        if (fs::exists(work / "pictures")) {
            EXPECT_TRUE(fs::is_empty(work / "pictures")) << shown << ": a picture was rendered";
            fs::remove(work / "pictures");
        }
    }
    EXPECT_TRUE(fs::is_empty(work / "dir")) << "a scratch or temporary file was left";
}

// A bad command line is refused before any output is made: status 2, what is wrong
// and the usage on standard error, nothing on standard output, no directory made.
// --help and --version answer on standard output alone.
TEST_F(HeadlessOutputs, ABadCommandLineMakesNothingAndHelpAndVersionAnswer) {
    const std::vector<std::vector<std::string>> bad = {
        {"--png-dir", "pictures", "--every", "abc"},
        {"--png-dir", "pictures", "--refresh", "140x"},
        {"--wav", "music/music.wav", "--key", "300:256"},
        {"--png-dir", "pictures", "--seed", "-1"},
        {"--png-dir", "pictures", "--bogus"},
        {"--wav", "music/music.wav", "extra"},
        {"--png-dir"},
    };
    for (const auto& args : bad) {
        const std::string shown = args.back();
        const Outcome run = Headless(args);
        EXPECT_EQ(run.status, 2) << shown << ": " << run.err;
        EXPECT_EQ(run.err.rfind("quillmoor-headless: ", 0), 0u) << shown << ": " << run.err;
        EXPECT_NE(run.err.find("'" + shown + "'"), std::string::npos) << shown << ": " << run.err;
        EXPECT_NE(run.err.find("\nusage: quillmoor-headless [--png-dir DIR]"), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << shown << ": the show ran";
        EXPECT_EQ(Listing(), (std::vector<std::string>{"dir", "file"})) << shown << ": an output was made";
    }
    const Outcome help = Headless({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: quillmoor-headless", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("Exit status:"), std::string::npos) << help.out;
    EXPECT_TRUE(help.err.empty()) << help.err;
    const Outcome version = Headless({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "quillmoor-headless " QUILLMOOR_VERSION "\n");
    EXPECT_TRUE(version.err.empty()) << version.err;
    EXPECT_EQ(Listing(), (std::vector<std::string>{"dir", "file"}));
}

// Two outputs that would land in one file are refused before anything is rendered,
// whichever way the second names it.
TEST_F(HeadlessOutputs, TwoOutputsInOneFileAreRefusedWithStatusTwo) {
    std::ofstream(work / "dir/old.wav") << "old";
    fs::create_symlink("dir/old.wav", work / "link.wav");
    const std::vector<std::vector<std::string>> cases = {
        {"--wav", "music.wav", "--hashes", "music.wav"},
        {"--wav", "music.wav", "--hashes", "./dir/../music.wav"},
        {"--wav", "dir/old.wav", "--hashes", "link.wav"},
        {"--png-dir", "pictures", "--refresh", "140", "--hashes", "pictures/refresh-000140.png"},
        {"--png-dir", "pictures", "--every", "70", "--wav", "./pictures/refresh-000210.png"},
    };
    for (const auto& args : cases) {
        const std::string shown = args.back();
        const Outcome run = Headless(args);
        EXPECT_EQ(run.status, 2) << shown << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << shown << ": " << run.err;
        EXPECT_NE(run.err.find(shown), std::string::npos) << shown << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << shown << ": the show ran";
        EXPECT_FALSE(fs::exists(work / "music.wav")) << shown << ": an output was made";
        EXPECT_FALSE(fs::exists(work / "pictures")) << shown << ": an output was made";
        EXPECT_EQ(ReadText(work / "dir/old.wav"), "old") << shown;
    }
    // A picture the run does not write, and a device, are no collision.
    const Outcome apart = Headless({"--png-dir", "pictures", "--refresh", "140", "--hashes", "pictures/refresh-000141.png",
                                    "--key", "200:1", "--wav", "/dev/null"});
    EXPECT_EQ(apart.status, 0) << apart.err;
    EXPECT_TRUE(fs::is_regular_file(work / "pictures/refresh-000141.png"));
}

// The slogan, or the music sent to standard output, that cannot be written there is
// said in one line with status 1: never a silent 0, never death by SIGPIPE (141).
TEST_F(HeadlessOutputs, AStandardOutputThatCannotBeWrittenIsStatusOne) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {{}, "> /dev/full", "cannot write to standard output: No space left on device"},
        {{}, "| head -c0", "cannot write to standard output: Broken pipe"},
        {{"--wav", "/dev/stdout"}, "| head -c0", "cannot write /dev/stdout: Broken pipe"},
    };
    for (const Case& c : cases) {
        const Outcome run = Headless(c.args, c.out);
        EXPECT_EQ(run.status, 1) << c.out << ": " << run.err;
        EXPECT_NE(run.err.find(std::string("quillmoor-headless: ") + c.reason + "\n"), std::string::npos)
            << c.out << ": " << run.err;
    }
}

TEST_F(HeadlessOutputs, TheMusicGoesThroughALinkAndIntoAPipeWithoutReplacingThem) {
    std::ofstream(work / "dir/old.wav") << "old";
    fs::create_symlink("dir/old.wav", work / "link.wav");
    const Outcome linked = Headless({"--wav", "link.wav"});
    ASSERT_EQ(linked.status, 0) << linked.err;
    EXPECT_TRUE(fs::is_symlink(work / "link.wav"));
    EXPECT_EQ(ReadText(work / "dir/old.wav").substr(0, 4), "RIFF");
    EXPECT_EQ(std::distance(fs::directory_iterator(work / "dir"), fs::directory_iterator()), 1);

    ASSERT_EQ(mkfifo((work / "pipe").c_str(), 0600), 0);
    std::string heard;
    std::thread listener([&] { heard = ReadText(work / "pipe"); });
    const Outcome piped = Headless({"--wav", "pipe"});
    // Should the pipe never have been opened, this lets the listener go.
    const int release = open((work / "pipe").c_str(), O_WRONLY | O_NONBLOCK);
    if (release >= 0) close(release);
    listener.join();
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(fs::is_fifo(work / "pipe"));
    EXPECT_EQ(heard.substr(0, 4), "RIFF");
    EXPECT_EQ(heard.size(), fs::file_size(work / "dir/old.wav"));
}

}  // namespace
