// An output on a file system without hard links, unnamed files or the no-replace
// rename (exFAT through FUSE, as on many memory cards): a finished export still
// gets its name, an existing file is still kept, and what a killed run leaves is
// removed by the next run for that name, never while its process lives. The test
// makes and mounts an exFAT image where it can (root, /dev/fuse, a loop device).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tests/capture/capture_fixture.h"

namespace {

// The output of a shell command line (our own fixed paths only), or "" on failure.
std::string Output(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return text;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    if (pclose(pipe) != 0) return "";
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// An exFAT image of 64 MB in a scratch directory, on a loop device, mounted with
// exfat-fuse at mount(); unmounted and detached again at the end.
class ExfatMount {
public:
    ExfatMount() {
        if (geteuid() != 0) {
            why_ = "mounting needs root";
            return;
        }
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            why_ = "no /dev/fuse";
            return;
        }
        for (const char* tool : {"mkfs.exfat", "mount.exfat-fuse", "losetup"})
            if (Output(std::string("command -v ") + tool).empty()) {
                why_ = std::string("no ") + tool + " (packages exfatprogs, exfat-fuse)";
                return;
            }
        std::filesystem::create_directory(dir_ / "mount");
        const std::string image = dir_ / "exfat.img";
        if (std::system(("truncate -s 64M '" + image + "' && mkfs.exfat '" + image + "' >/dev/null 2>&1").c_str()) != 0) {
            why_ = "mkfs.exfat failed";
            return;
        }
        device_ = Output("losetup -f --show '" + image + "' 2>/dev/null");
        if (device_.empty()) {
            why_ = "no loop device can be set up here";
            return;
        }
        if (std::system(("mount.exfat-fuse '" + device_ + "' '" + mount() + "' >/dev/null 2>&1").c_str()) != 0) {
            why_ = "exfat-fuse cannot mount here";
            return;
        }
        mounted_ = true;
    }
    ~ExfatMount() {
        // The file system may still be busy with the last file closed: a few tries.
        for (int attempt = 0; mounted_ && attempt < 50; ++attempt) {
            mounted_ = std::system(("umount '" + mount() + "' 2>/dev/null").c_str()) != 0;
            if (mounted_) usleep(100000);
        }
        if (mounted_) (void)std::system(("umount -l '" + mount() + "'").c_str());
        if (!device_.empty()) (void)std::system(("losetup -d '" + device_ + "'").c_str());
    }
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    std::string mount() const { return dir_ / "mount"; }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(mount())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    ScratchDir dir_;
    std::string device_, why_;
    bool mounted_ = false;
};

TEST(NoLinkFileSystem, AFinishedExportGetsItsNameAndAnExistingFileStays) {
    ExfatMount exfat;
    if (!exfat.mounted()) GTEST_SKIP() << "no exFAT file system to test on: " << exfat.why();
    // The file system is what the test is about: no hard links there.
    std::ofstream(exfat.mount() + "/probe") << "x";
    ASSERT_NE(link((exfat.mount() + "/probe").c_str(), (exfat.mount() + "/probe2").c_str()), 0);
    std::filesystem::remove(exfat.mount() + "/probe");

    const std::vector<std::string> stretch{"--from", "600", "--to", "610", "--size", "320x240"};
    std::vector<std::string> args = stretch;
    args.push_back("card.mkv");
    const CommandResult run = RunCapture(args, exfat.mount());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(exfat.Entries(), (std::vector<std::string>{"card.mkv"}));
    EXPECT_GT(std::filesystem::file_size(exfat.mount() + "/card.mkv"), 1000u);

    std::ofstream(exfat.mount() + "/kept.mkv") << "precious";
    args = stretch;
    args.push_back("kept.mkv");
    const CommandResult refused = RunCapture(args, exfat.mount());
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("exists"), std::string::npos) << refused.err;
    {
        std::ifstream kept(exfat.mount() + "/kept.mkv");  // closed again before it is replaced
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "precious");
    }

    args.insert(args.begin(), "--force");
    const CommandResult forced = RunCapture(args, exfat.mount());
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(exfat.Entries(), (std::vector<std::string>{"card.mkv", "kept.mkv"}));
    EXPECT_GT(std::filesystem::file_size(exfat.mount() + "/kept.mkv"), 1000u);
}

TEST(NoLinkFileSystem, AKilledRunsPartialFileGoesWithTheNextRunForTheName) {
    ExfatMount exfat;
    if (!exfat.mounted()) GTEST_SKIP() << "no exFAT file system to test on: " << exfat.why();
    const pid_t killed = StartCapture({"--size", "320x240", "show.mkv"}, exfat.mount());
    ASSERT_TRUE(WaitUntilWriting(killed, exfat.mount()));
    kill(killed, SIGKILL);
    ASSERT_EQ(WaitCapture(killed).status, 128 + SIGKILL);
    ASSERT_EQ(exfat.Entries().size(), 1u);
    const std::string partial = exfat.Entries()[0];
    EXPECT_EQ(partial.rfind(".show.mkv." + std::to_string(killed) + "-", 0), 0u) << partial;

    // A live run's partial file stays while another run for the name finishes.
    const pid_t live = StartCapture({"--size", "320x240", "show.mkv"}, exfat.mount());
    ASSERT_TRUE(WaitUntilWriting(live, exfat.mount()));
    kill(live, SIGSTOP);  // alive, its file open and locked, until the other run is done
    const CommandResult later = RunCapture({"--to", "3", "--size", "320x240", "show.mkv"}, exfat.mount());
    EXPECT_EQ(later.status, 0) << later.err;
    std::vector<std::string> left = exfat.Entries();
    ASSERT_EQ(left.size(), 2u) << "the killed run's partial file is not removed, or the live one's is";
    EXPECT_EQ(std::count(left.begin(), left.end(), partial), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), "show.mkv"), 1);
    kill(live, SIGTERM);
    kill(live, SIGCONT);
    EXPECT_EQ(WaitCapture(live).status, 128 + SIGTERM);
    EXPECT_EQ(exfat.Entries(), (std::vector<std::string>{"show.mkv"}));
}

}  // namespace
