// A private working directory for the show's start-up (it writes and deletes its
// temporary module file in the current directory): made under $XDG_RUNTIME_DIR,
// else $TMPDIR, else /tmp, with mode 0700; the previous directory is restored and
// the scratch directory removed afterwards, or by a later capture if this one is killed.
#pragma once
#include <filesystem>
#include <string>

class ScratchDirectory {
public:
    ScratchDirectory() = default;
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // Makes the directory and changes into it; false with a message on failure.
    bool Enter(std::string* error);

private:
    std::filesystem::path path_, previous_;
    int lock_ = -1;  // held open, and locked, while the directory is in use
};
