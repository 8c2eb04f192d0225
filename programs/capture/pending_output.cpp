// An unnamed file (O_TMPFILE) linked into place at the end, or where the file
// system has none a hidden named one renamed into place; a rename that does not
// replace a file unless asked to, even on file systems without hard links.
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

#include "programs/capture/leftovers.h"

namespace {

const std::string PartSuffix = ".part";

std::string Reason(int code) { return std::strerror(code); }

// A fresh hidden name beside the target, created and open: mkstemps on the pattern.
int MakeHidden(const std::string& pattern, std::string* name) {
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back('\0');
    const int fd = mkstemps(text.data(), static_cast<int>(PartSuffix.size()));
    if (fd >= 0) *name = text.data();
    return fd;
}

// Errors of link() that mean the file system has no hard links, not that the name is taken.
bool NoLinksHere(int code) {
    return code == EPERM || code == EOPNOTSUPP || code == ENOSYS || code == EINVAL || code == EMLINK;
}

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
    target_ = absolute.string();
    directory_ = absolute.parent_path().string();
    prefix_.assign(1, '.');
    prefix_ += absolute.filename().string();
    prefix_ += '.';
    force_ = force;
    RemoveLeftovers(directory_, prefix_, PartSuffix, false);

    fd_ = open(directory_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
        path_ = "/proc/self/fd/" + std::to_string(fd_);
        if (access(path_.c_str(), W_OK) == 0) return true;
        close(fd_);  // no /proc to reach it through
        fd_ = -1;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        *error = target + " cannot be created: " + Reason(errno);
        return false;
    }
    fd_ = MakeHidden(LeftoverPattern(directory_, prefix_, PartSuffix), &named_);
    if (fd_ < 0) {
        *error = target + " cannot be created: " + Reason(errno);
        return false;
    }
    LockWhileOpen(fd_);
    path_ = named_;
    return true;
}

bool PendingOutput::CommitUnnamed(std::string* error) {
    if (!force_) {
        // A link fails on an existing name: it never replaces one.
        if (linkat(AT_FDCWD, path_.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        *error = errno == EEXIST ? target_ + " appeared while rendering (--force replaces it)"
                                 : target_ + ": " + Reason(errno);
        return false;
    }
    // Replacing: a hidden name first (one of this process, so a later run removes it
    // if this one is killed in between), then a rename over the target in one step.
    std::string hidden;
    int code = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = MakeHidden(LeftoverPattern(directory_, prefix_, PartSuffix), &hidden);
        if (fd < 0) {
            code = errno;
            hidden.clear();
            break;
        }
        close(fd);
        unlink(hidden.c_str());
        if (linkat(AT_FDCWD, path_.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
        code = errno;
        hidden.clear();
        if (code != EEXIST) break;
    }
    if (hidden.empty()) {
        *error = target_ + ": " + Reason(code);
        return false;
    }
    if (rename(hidden.c_str(), target_.c_str()) == 0) return true;
    *error = target_ + ": " + Reason(errno);
    unlink(hidden.c_str());
    return false;
}

bool PendingOutput::CommitNamed(std::string* error) {
    int renamed = 0;
    if (force_) {
        renamed = rename(named_.c_str(), target_.c_str());
    } else {
        renamed = renameat2(AT_FDCWD, named_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
        // A file system without the no-replace rename: a hard link fails the same way on an existing name.
        if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
            renamed = link(named_.c_str(), target_.c_str());
            if (renamed == 0) {
                unlink(named_.c_str());
            } else if (NoLinksHere(errno)) {
                // Nor hard links (exFAT, many FUSE file systems): the name is checked once more
                // and the file renamed; a finished render is never thrown away for want of a link.
                struct stat info {};
                if (lstat(target_.c_str(), &info) == 0) errno = EEXIST;
                else if (errno == ENOENT) renamed = rename(named_.c_str(), target_.c_str());
            }
        }
    }
    if (renamed == 0) return true;
    *error = errno == EEXIST ? target_ + " appeared while rendering (--force replaces it)"
                             : target_ + ": " + Reason(errno);
    return false;
}

bool PendingOutput::Commit(std::string* error) {
    // The permissions a new file would get: 0666 less the umask.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
    const bool committed = named_.empty() ? CommitUnnamed(error) : CommitNamed(error);
    if (!committed) {
        Discard();
        return false;
    }
    named_.clear();
    Discard();  // closes the descriptor; the file now lives under its name
    return true;
}

void PendingOutput::Discard() {
    if (!named_.empty()) unlink(named_.c_str());
    named_.clear();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    path_.clear();
}
