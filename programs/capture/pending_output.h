// The output file as the house writes files: never over an existing file without
// --force, checked before any work, written under a temporary name beside the
// target and renamed over it only when complete, removed on failure.
#pragma once
#include <string>

class PendingOutput {
public:
    PendingOutput() = default;
    ~PendingOutput();  // removes the temporary file unless committed
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    // Refuses an existing target unless `force`, then creates the temporary file
    // (".NAME.XXXXXX.part" in the target's directory, owner-only until committed).
    // False with a message when either fails.
    bool Create(const std::string& target, bool force, std::string* error);
    // Absolute path of the temporary file.
    const std::string& TemporaryPath() const { return temporary_; }
    // Gives the file the usual permissions and renames it to the target; without
    // `force` an existing target (made meanwhile) is still never replaced.
    bool Commit(std::string* error);
    // Removes the temporary file.
    void Discard();

private:
    std::string target_, temporary_;
    bool force_ = false;
};
