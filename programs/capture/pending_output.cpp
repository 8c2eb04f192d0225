// Temporary file beside the target, created exclusively, and a rename that does
// not replace a file unless asked to.
#include "programs/capture/pending_output.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

std::string Reason(int code) { return std::strerror(code); }

}  // namespace

PendingOutput::~PendingOutput() { Discard(); }

bool PendingOutput::Create(const std::string& target, bool force, std::string* error) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(target, ec);
    if (ec) {
        *error = target + ": " + ec.message();
        return false;
    }
    struct stat info {};
    if (lstat(absolute.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            *error = target + " is a directory";
            return false;
        }
        if (!force) {
            *error = target + " exists (--force replaces it)";
            return false;
        }
    } else if (errno != ENOENT) {
        *error = target + ": " + Reason(errno);
        return false;
    }
    std::string hidden(1, '.');
    hidden += absolute.filename().string();
    hidden += ".XXXXXX.part";
    const std::string pattern = (absolute.parent_path() / hidden).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemps(name.data(), 5);
    if (fd < 0) {
        *error = target + " cannot be created: " + Reason(errno);
        return false;
    }
    close(fd);
    target_ = absolute.string();
    temporary_ = name.data();
    force_ = force;
    return true;
}

bool PendingOutput::Commit(std::string* error) {
    // The permissions a new file would get: 0666 less the umask.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(temporary_.c_str(), 0666 & ~mask);
    int renamed = 0;
    if (force_) {
        renamed = rename(temporary_.c_str(), target_.c_str());
    } else {
        renamed = renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
        // A file system without the no-replace rename: a hard link fails the same way on an existing name.
        if (renamed != 0 && errno == EINVAL && (renamed = link(temporary_.c_str(), target_.c_str())) == 0)
            unlink(temporary_.c_str());
    }
    if (renamed != 0) {
        *error = errno == EEXIST ? target_ + " appeared while rendering (--force replaces it)"
                                 : target_ + ": " + Reason(errno);
        Discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void PendingOutput::Discard() {
    if (temporary_.empty()) return;
    unlink(temporary_.c_str());
    temporary_.clear();
}
