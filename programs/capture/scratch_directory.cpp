// mkdtemp gives the owner-only mode; removal takes whatever the show left. The
// directory is named and locked as a leftover, so that one a killed capture left
// is removed by the next.
#include "programs/capture/scratch_directory.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "programs/capture/leftovers.h"

namespace {

const std::string Prefix = "quillmoor-capture-";

}  // namespace

bool ScratchDirectory::Enter(std::string* error) {
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    if (!base || !*base) base = std::getenv("TMPDIR");
    if (!base || !*base) base = "/tmp";
    RemoveLeftovers(base, Prefix, "", true);
    const std::string pattern = LeftoverPattern(base, Prefix, "");
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        *error = "cannot make a scratch directory in " + std::string(base) + ": " + std::strerror(errno);
        return false;
    }
    path_ = name.data();
    lock_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_ >= 0) LockWhileOpen(lock_);
    std::error_code ec;
    previous_ = std::filesystem::current_path(ec);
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
    if (lock_ >= 0) close(lock_);
}
