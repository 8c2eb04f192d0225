// The temporary module copy: where it goes, that the player loads exactly the bytes
// the show wrote, and that the scrub removes the show's own copy and nothing else.
// (Faults that need another user or a small file system: tests/hostile/.)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "tests/show/show_run.h"
#include "assets/assets.h"
#include "assets/module_file.h"
#include "platform/player.h"

namespace {

constexpr uint8_t EscapePress = 1;

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::string Module(reinterpret_cast<const char*>(ModuleBlock), sizeof ModuleBlock);

// A directory of its own, outside the working directory, removed afterwards.
struct ScratchDirectory {
    ScratchDirectory() {
        char pattern[] = "/tmp/quillmoor-scratch-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~ScratchDirectory() { std::filesystem::remove_all(path); }
    std::vector<std::filesystem::path> Entries() const {
        std::vector<std::filesystem::path> found;
        for (const auto& e : std::filesystem::directory_iterator(path)) found.push_back(e.path());
        return found;
    }
    std::filesystem::path path;
};

// Runs in a fresh working directory with the environment's temporary places under
// the test's control; restores the environment and the umask afterwards.
class ModuleCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        Save("TMPDIR", savedTmp_);
        Save("XDG_RUNTIME_DIR", savedRuntime_);
        savedMask_ = umask(022);
        setenv("TMPDIR", temporary.path.c_str(), 1);
        unsetenv("XDG_RUNTIME_DIR");
    }
    void TearDown() override {
        ScrubTempFile();
        umask(savedMask_);
        Restore("TMPDIR", savedTmp_);
        Restore("XDG_RUNTIME_DIR", savedRuntime_);
        HeadlessReset();
    }
    TempDirectory dir;           // the working directory
    ScratchDirectory temporary;  // $TMPDIR
    ScratchDirectory runtime;    // $XDG_RUNTIME_DIR when a test sets it

private:
    static void Save(const char* name, std::optional<std::string>& slot) {
        if (const char* v = std::getenv(name)) slot = v;
    }
    static void Restore(const char* name, const std::optional<std::string>& slot) {
        if (slot) setenv(name, slot->c_str(), 1);
        else unsetenv(name);
    }
    std::optional<std::string> savedTmp_, savedRuntime_;
    mode_t savedMask_ = 022;
};

mode_t ModeOf(const std::filesystem::path& p) {
    struct stat st{};
    return lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(ModuleCopyTest, PlayerLoadsTheShowsCopyEvenWhenAnotherFileIsRenamedOverIt) {
    WriteModuleFile();
    ASSERT_EQ(TempModuleFault(), 0);
    // Between the write and the load, and on until the scrub, the name leads to
    // someone else's file: it is neither loaded nor written nor deleted.
    std::ofstream("planted") << "not a module, and not the show's";
    ASSERT_EQ(rename("planted", "ripperss.uck"), 0);
    PreparePlayer();
    StartPlayer();
    ModuleHandleType module = nullptr;
    try {
        StartModuleFile(TempModuleLoadName(), 0, &module);
    } catch (const HeadlessExit&) {
        FAIL() << "the player loaded the planted file: " << HeadlessConsoleOutput();
    }
    EXPECT_EQ(ModuleChannelCount(module), 4);
    ScrubTempFile();
    EXPECT_EQ(ReadFile("ripperss.uck"), "not a module, and not the show's");
    EndModule(module);
    ShutPlayer();
}

TEST_F(ModuleCopyTest, CopyIsOwnerOnlyAndLeavesNothingUnderAnyUmask) {
    for (const mode_t mask : {mode_t{022}, mode_t{0277}, mode_t{0777}}) {
        umask(mask);
        WriteModuleFile();
        ASSERT_EQ(TempModuleFault(), 0) << std::oct << mask << ": " << TempModuleFaultDetail();
        EXPECT_EQ(ModeOf("ripperss.uck"), 0600u) << std::oct << mask;
        EXPECT_EQ(ReadFile(TempModuleLoadName()), Module) << std::oct << mask;
        ScrubTempFile();
        EXPECT_TRUE(dir.Entries().empty()) << std::oct << mask;
    }
    umask(0277);
    const ShowRecord r = RunShow({{.atRefresh = 300, .scanCode = EscapePress}});
    EXPECT_EQ(r.result.exitStatus, 0);
    EXPECT_TRUE(dir.Entries().empty());
}

// Where the copy goes when the working directory cannot hold it (here: a directory
// stands at the name, which the show never removes).
struct PlaceCase {
    const char* what;
    bool runtimeSet;       // $XDG_RUNTIME_DIR names a directory of its own
    bool runtimeMissing;   // ... one that does not exist
    bool inRuntime;        // the copy is expected there, else under $TMPDIR
};

TEST_F(ModuleCopyTest, CopyGoesToAPrivateDirectoryWhenTheWorkingDirectoryCannotHoldIt) {
    std::filesystem::create_directory("ripperss.uck");
    std::ofstream("ripperss.uck/inside") << "kept";
    const PlaceCase cases[] = {
        {"no runtime directory: $TMPDIR", false, false, false},
        {"the runtime directory first", true, false, true},
        {"a runtime directory that does not exist: $TMPDIR", true, true, false},
    };
    for (const mode_t mask : {mode_t{022}, mode_t{0777}}) {
        for (const PlaceCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (mask == 0777 ? ", umask 0777" : ""));
            const std::filesystem::path runtimeBase = c.runtimeMissing ? runtime.path / "gone" : runtime.path;
            if (c.runtimeSet) setenv("XDG_RUNTIME_DIR", runtimeBase.c_str(), 1);
            else unsetenv("XDG_RUNTIME_DIR");
            umask(mask);
            WriteModuleFile();
            umask(022);
            ASSERT_EQ(TempModuleFault(), 0) << TempModuleFaultDetail();
            const ScratchDirectory& base = c.inRuntime ? runtime : temporary;
            const auto made = base.Entries();
            ASSERT_EQ(made.size(), 1u);
            EXPECT_EQ(made[0].filename().string().rfind("quillmoor-", 0), 0u) << made[0];
            EXPECT_EQ(ModeOf(made[0]), 0700u);
            EXPECT_EQ(ModeOf(made[0] / "ripperss.uck"), 0600u);
            EXPECT_EQ(ReadFile(made[0] / "ripperss.uck"), Module);
            EXPECT_EQ(ReadFile(TempModuleLoadName()), Module);
            ScrubTempFile();
            EXPECT_TRUE(temporary.Entries().empty());
            EXPECT_TRUE(runtime.Entries().empty());
            EXPECT_EQ(ReadFile("ripperss.uck/inside"), "kept");
        }
    }
}

TEST_F(ModuleCopyTest, ShowPlaysFromThePrivateDirectoryAndLeavesNothing) {
    std::filesystem::create_directory("ripperss.uck");
    const ShowRecord r = RunShow({{.atRefresh = 300, .scanCode = EscapePress}});
    EXPECT_EQ(r.result.exitStatus, 0);
    EXPECT_EQ(r.result.console, "");
    EXPECT_EQ(r.warnings, "");
    EXPECT_GE(r.result.refreshes, 300u);
    EXPECT_TRUE(temporary.Entries().empty());
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"ripperss.uck"}));
}

// What shows killed while their copy existed left in $TMPDIR goes at the next start
// that uses it; a show that still runs (its directory locked), one that has only
// just made its directory, and a directory holding anything else are left alone.
TEST_F(ModuleCopyTest, AStartSweepsTheDirectoriesOfShowsThatNoLongerRun) {
    std::filesystem::create_directory("ripperss.uck");
    struct Left {
        const char* name;
        bool old;         // made more than a second ago
        bool locked;      // its show still runs
        const char* other;  // another file beside the copy, or null
        mode_t mode;
        bool swept;
    };
    const Left left[] = {
        {"quillmoor-dead01", true, false, nullptr, 0700, true},
        {"quillmoor-dead02", true, false, nullptr, 0000, true},  // killed before its mode was set (umask 0777)
        {"quillmoor-alive1", true, true, nullptr, 0700, false},
        {"quillmoor-young1", false, false, nullptr, 0700, false},
        {"quillmoor-other1", true, false, "notes", 0700, false},
        {"quillmoor-longer-name", true, false, nullptr, 0700, false},
    };
    std::vector<int> locks;
    for (const Left& l : left) {
        const std::filesystem::path d = temporary.path / l.name;
        std::filesystem::create_directory(d);
        std::ofstream(d / "ripperss.uck") << Module;
        if (l.other) std::ofstream(d / l.other) << "kept";
        if (l.locked) {
            locks.push_back(open(d.c_str(), O_RDONLY | O_DIRECTORY));
            ASSERT_EQ(flock(locks.back(), LOCK_EX | LOCK_NB), 0);
        }
        chmod(d.c_str(), l.mode);
        if (l.old) {
            const timespec times[2] = {{time(nullptr) - 10, 0}, {time(nullptr) - 10, 0}};
            utimensat(AT_FDCWD, d.c_str(), times, 0);
        }
    }
    // The directories' change times are now: the sweep looks at the later of the two.
    sleep(2);
    for (const Left& l : left) {
        if (l.old) continue;
        const timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
        utimensat(AT_FDCWD, (temporary.path / l.name).c_str(), times, 0);
    }
    WriteModuleFile();
    ASSERT_EQ(TempModuleFault(), 0) << TempModuleFaultDetail();
    ScrubTempFile();
    for (const Left& l : left) {
        const std::filesystem::path d = temporary.path / l.name;
        EXPECT_EQ(!std::filesystem::exists(d), l.swept) << l.name;
        chmod(d.c_str(), 0700);
    }
    for (const int fd : locks) close(fd);
}

TEST_F(ModuleCopyTest, NoPlaceAnywhereTakesTheErrorEndNamingTheCause) {
    std::filesystem::create_directory("ripperss.uck");
    const std::filesystem::path missing = temporary.path / "gone";
    setenv("TMPDIR", missing.c_str(), 1);
    std::vector<std::string> events;
    HeadlessSetEventObserver([&](const std::string& e) { events.push_back(e); });
    const ShowRecord r = RunShow();
    EXPECT_EQ(r.result.exitStatus, 1);
    EXPECT_EQ(r.result.console, "MIDAS Error: Invalid path\n");
    EXPECT_EQ(r.warnings, "the module copy cannot be written in the current directory (File exists); nor in " +
                              missing.string() + " (No such file or directory)\n");
    EXPECT_EQ(events, (std::vector<std::string>{"graphics"}));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"ripperss.uck"}));
    EXPECT_TRUE(temporary.Entries().empty());
}

}  // namespace
