// The in-process show recording and the child-process runner of the capture tests.
#include "tests/capture/capture_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/headless/headless.h"
#include "video/display.h"

// Runs the show in two ways for the capture tests. RecordShow plays it inside this process on the
// headless back end and gathers pictures, samples and scene starts through observers. StartCapture
// launches the capture program as a child whose output goes to files in a log directory of its
// own; WaitCapture collects these by pid and deletes them, so each started child needs one wait.
// WaitUntilWriting can watch a running child in between.
extern char** environ;

namespace {

// A file that can't be opened yields an empty string, not an error.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Output files of each started child, by pid.
std::map<pid_t, std::string> LogDirs;

}  // namespace

// The show runs inside a scratch directory, so the process-wide working directory changes for the
// length of the call. An escapeAt of 0 scripts no key.
ShowRecording RecordShow(const std::set<uint64_t>& refreshes, uint64_t escapeAt) {
    ShowRecording recording;
    ScratchDir dir;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    HeadlessReset();
    if (escapeAt > 0) HeadlessSetKeyScript({ScriptedKey{static_cast<int64_t>(escapeAt), -1, 1}});
    HeadlessSetRefreshObserver([&](uint64_t number, const Refresh& refresh) {
        // Only requested refreshes are converted; each kept picture takes 320 * 400 pixels of four
        // bytes.
        if (!refreshes.count(number)) return;
        std::vector<uint32_t>& rgb = recording.pictures[number];
        rgb.resize(320 * 400);
        RefreshToRgb(refresh, rgb.data());
    });
    HeadlessSetAudioObserver([&](const int16_t* s, uint32_t frames) {
        // A frame is two samples, so the range ends at s + 2 * frames.
        recording.samples.insert(recording.samples.end(), s, s + 2 * frames);
    });
    const HeadlessRunResult run = HeadlessRunShow();
    recording.refreshes = run.refreshes;
    for (const HeadlessSceneStart& scene : run.scenes) {
        // emplace keeps the first entry for a name: a scene that starts twice, like the sun
        // object, is recorded at its earlier start.
        recording.firstRefreshOf.emplace(scene.name, scene.refresh);
        recording.startNsOf.emplace(scene.name, scene.timeNs);
    }
    HeadlessReset();
    std::filesystem::current_path(previous);
    return recording;
}

// Repeats each pixel repeatX by repeatY times. With both at 2, output pixel (5, 3) comes from
// source pixel (2, 1).
std::vector<uint32_t> Enlarge(const std::vector<uint32_t>& picture, int repeatX, int repeatY) {
    const int width = 320 * repeatX, height = 400 * repeatY;
    std::vector<uint32_t> out(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                picture[static_cast<size_t>(y / repeatY) * 320 + static_cast<size_t>(x / repeatX)];
    return out;
}

uint64_t FirstSampleOf(uint64_t refresh) {
    const unsigned __int128 ticks = RefreshShownFromTicks(refresh);
    // Rounded up to the first sample not before the refresh appears: refresh 0 starts at 629.2
    // samples, giving 630.
    return static_cast<uint64_t>((ticks * 44100 + DotClockHz - 1) / DotClockHz);
}

ScratchDir::ScratchDir() {
    char pattern[] = "/tmp/quillmoor-capture-test-XXXXXX";
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array.
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary directory");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error_code form reports a failed removal without throwing, which in a destructor would
    // end the process.
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> ScratchDir::Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
    return names;
}

pid_t StartCapture(const std::vector<std::string>& args, const std::string& dir, uint64_t fileSizeLimit,
                   const std::string& scratchBase) {
    char pattern[] = "/tmp/quillmoor-capture-log-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a log directory");
    const std::string logs = pattern;
    std::vector<std::string> argv{QUILLMOOR_CAPTURE_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    // These pointers reach into argv's strings, so argv must not change from here until exec.
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    // The environment is made here: between fork and exec nothing may allocate.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // With a scratch base given, both inherited variables are dropped, but only TMPDIR is set
        // anew.
        if (!scratchBase.empty() && (entry.rfind("TMPDIR=", 0) == 0 || entry.rfind("XDG_RUNTIME_DIR=", 0) == 0))
            continue;
        environment.push_back(entry);
    }
    if (!scratchBase.empty()) environment.push_back("TMPDIR=" + scratchBase);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string outPath = logs + "/out", errPath = logs + "/err";
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = open("/dev/null", O_RDONLY);
        // Leaves by _exit, so the child neither flushes stdio buffers copied from the parent nor
        // runs its exit handlers.
        if (out < 0 || err < 0 || null < 0 || chdir(dir.c_str()) != 0) _exit(127);
        dup2(null, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (fileSizeLimit > 0) {
            // An ignored signal stays ignored across exec, so a write beyond the limit fails with
            // EFBIG instead of killing the child.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execve(pointers[0], pointers.data(), envp.data());
        _exit(127);
    }
    if (pid < 0) throw std::runtime_error("cannot start quillmoor-capture");
    // Remembered only in the parent; WaitCapture finds the output files through this entry.
    LogDirs[pid] = logs;
    return pid;
}

// Blocks until the child ends. A normal exit gives its own code, a signal 128 plus its number:
// SIGKILL (9) becomes 137.
CommandResult WaitCapture(pid_t pid) {
    CommandResult result;
    int status = 0;
    if (waitpid(pid, &status, 0) == pid)
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const std::string logs = LogDirs[pid];
    LogDirs.erase(pid);
    result.out = ReadWhole(logs + "/out");
    result.err = ReadWhole(logs + "/err");
    std::error_code ec;
    std::filesystem::remove_all(logs, ec);
    return result;
}

CommandResult RunCapture(const std::vector<std::string>& args, const std::string& dir, uint64_t fileSizeLimit,
                         const std::string& scratchBase) {
    return WaitCapture(StartCapture(args, dir, fileSizeLimit, scratchBase));
}

// Looks through the child's open descriptors in /proc for a regular file below dir that holds
// strictly more than `bytes`.
bool WritingInto(pid_t pid, const std::filesystem::path& dir, uint64_t bytes) {
    std::error_code ec;
    // The descriptor links show resolved paths, hence canonical; the closing slash keeps /tmp/a
    // from matching /tmp/ab.
    const std::string prefix = std::filesystem::canonical(dir, ec).string() + "/";
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, ec)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        // The child may close a descriptor between the listing and this read; such an entry is
        // skipped.
        if (ec || target.rfind(prefix, 0) != 0) continue;
        struct stat info {};
        if (stat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) > bytes)
            return true;
    }
    return false;
}

// Polls up to 600 times, 50 ms apart, so it gives up after about 30 seconds.
bool WaitUntilWriting(pid_t pid, const std::filesystem::path& dir, uint64_t bytes) {
    for (int i = 0; i < 600; ++i) {
        if (WritingInto(pid, dir, bytes)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}
