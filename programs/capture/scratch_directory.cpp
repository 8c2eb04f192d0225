// mkdtemp gives the owner-only mode; removal takes whatever the show left.
#include "programs/capture/scratch_directory.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <vector>

bool ScratchDirectory::Enter(std::string* error) {
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    if (!base || !*base) base = std::getenv("TMPDIR");
    if (!base || !*base) base = "/tmp";
    const std::string pattern = std::string(base) + "/quillmoor-capture-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        *error = "cannot make a scratch directory in " + std::string(base) + ": " + std::strerror(errno);
        return false;
    }
    std::error_code ec;
    previous_ = std::filesystem::current_path(ec);
    path_ = name.data();
    std::filesystem::current_path(path_, ec);
    if (ec) {
        *error = "cannot enter " + path_.string() + ": " + ec.message();
        return false;
    }
    return true;
}

ScratchDirectory::~ScratchDirectory() {
    if (path_.empty()) return;
    std::error_code ec;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
}
