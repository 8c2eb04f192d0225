// The output file as the house writes files: never over an existing file without
// --force, checked before any work, written where no half-written file can stay
// behind and given its name only when complete, removed on failure.
#pragma once
#include <string>

class PendingOutput {
public:
    PendingOutput() = default;
    ~PendingOutput();  // removes the temporary file unless committed
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    // Refuses an existing target unless `force`, removes what killed runs left for
    // the same target, then creates the file being written: an unnamed file in the
    // target's directory where the file system has them (nothing is left if the
    // process is killed), else ".NAME.PID-XXXXXX.part" beside the target, locked,
    // owner-only until committed. False with a message when either fails.
    bool Create(const std::string& target, bool force, std::string* error);
    // The path to write the file through (a /proc/self/fd link for an unnamed file).
    const std::string& TemporaryPath() const { return path_; }
    // Gives the file the usual permissions and its name; without `force` an
    // existing target (made meanwhile) is still never replaced.
    bool Commit(std::string* error);
    // Removes the temporary file.
    void Discard();

private:
    bool CommitUnnamed(std::string* error);
    bool CommitNamed(std::string* error);

    std::string target_, directory_, prefix_;
    std::string path_;   // what the encoder opens
    std::string named_;  // the hidden name, when the file has one
    int fd_ = -1;
    bool force_ = false;
};
