// What the capture tests compare with and how they run the tool: the show
// recorded in-process on the headless platform (chosen refreshes as 320x400 RGB,
// every music sample), the documented size rule for exact multiples, and the
// quillmoor-capture executable run in a fresh directory.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "state/refresh_clock.h"

struct ShowRecording {
    std::map<uint64_t, std::vector<uint32_t>> pictures;  // refresh -> 320x400 0x00RRGGBB
    std::vector<int16_t> samples;                        // interleaved stereo, from sample 0
    uint64_t refreshes = 0;
    std::map<std::string, uint64_t> firstRefreshOf;      // scene name -> the refresh it starts on
    std::map<std::string, uint64_t> startNsOf;           // scene name -> the virtual time it started at
};

// Runs the whole show once (seed 0) with Escape pressed at `escapeAt` (0: never)
// and keeps the refreshes asked for.
ShowRecording RecordShow(const std::set<uint64_t>& refreshes, uint64_t escapeAt = 0);

// A refresh's picture enlarged by whole multiples: column c and line n fill
// (repeatX x repeatY) output pixels.
std::vector<uint32_t> Enlarge(const std::vector<uint32_t>& picture, int repeatX, int repeatY);

// The first music sample at or after `refresh` is first shown:
// ceil((refresh + 1) * 359200 * 44100 / 25175000).
uint64_t FirstSampleOf(uint64_t refresh);

// A fresh directory, removed with everything in it afterwards.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    std::vector<std::string> Entries() const;

private:
    std::filesystem::path path_;
};

struct CommandResult {
    int status = -1;  // exit status, or 128 + signal when killed
    std::string out, err;
};

// Starts quillmoor-capture with `args` in directory `dir`, standard output and
// error going to files outside it. `fileSizeLimit` > 0 caps the size of every file
// it writes (RLIMIT_FSIZE, with SIGXFSZ ignored so writes fail instead). A
// `scratchBase` makes it the only place for the capture's scratch directory
// ($TMPDIR, with $XDG_RUNTIME_DIR unset).
pid_t StartCapture(const std::vector<std::string>& args, const std::string& dir, uint64_t fileSizeLimit = 0,
                   const std::string& scratchBase = "");
CommandResult WaitCapture(pid_t pid);
CommandResult RunCapture(const std::vector<std::string>& args, const std::string& dir, uint64_t fileSizeLimit = 0,
                         const std::string& scratchBase = "");

// True once process `pid` holds open a file of more than `bytes` bytes in `dir`,
// named or unnamed: the capture has begun writing its output there.
bool WritingInto(pid_t pid, const std::filesystem::path& dir, uint64_t bytes = 0);
// Waits up to 30 s for WritingInto.
bool WaitUntilWriting(pid_t pid, const std::filesystem::path& dir, uint64_t bytes = 0);
