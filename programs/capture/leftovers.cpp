// Leftovers named by process number: a live process (or one whose number cannot be
// asked about) keeps its files; a free lock confirms that nobody writes them,
// even from another process namespace that sees other numbers.
#include "programs/capture/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace {

// Builds temporary names that carry the process number, and later scans a directory for such names
// to delete those whose maker has ended. LeftoverPattern and OwnerOf must agree on the layout,
// since one writes what the other parses. RemoveLeftovers tests name, process, user, type and lock
// in turn, and skips an entry at the first doubt.
constexpr size_t RandomPart = 6;  // the XXXXXX of mkstemps and mkdtemp

// The process number in `name` = prefix + digits + "-" + six characters + suffix, or 0.
pid_t OwnerOf(const std::string& name, const std::string& prefix, const std::string& suffix) {
    // The 2 stands for at least one digit and the dash.
    if (name.size() < prefix.size() + 2 + RandomPart + suffix.size()) return 0;
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return 0;
    const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Counted from the end: "1234-abcdef" has 11 characters, so the dash is at 4.
    const size_t dash = middle.size() - RandomPart - 1;
    // Nine digits at most, so the number cannot overflow a 32-bit pid_t.
    if (middle[dash] != '-' || dash == 0 || dash > 9) return 0;
    pid_t pid = 0;
    for (size_t i = 0; i < dash; ++i) {
        if (middle[i] < '0' || middle[i] > '9') return 0;
        pid = pid * 10 + (middle[i] - '0');
    }
    return pid;
}

// Signal 0 only probes; EPERM means the process exists under another user, so it counts as alive.
bool ProcessGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

std::string LeftoverPattern(const std::string& directory, const std::string& prefix, const std::string& suffix) {
    return directory + "/" + prefix + std::to_string(getpid()) + "-XXXXXX" + suffix;
}

void LockWhileOpen(int fd) {
    // Only an interrupted call is repeated; after any other error the file stays unlocked.
    while (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EINTR) {
    }
}

void RemoveLeftovers(const std::string& directory, const std::string& prefix, const std::string& suffix,
                     bool directories) {
    const int dirFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    // On success the listing owns dirFd, and closedir closes it.
    DIR* listing = fdopendir(dirFd);
    if (!listing) {
        close(dirFd);
        return;
    }
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        const pid_t pid = OwnerOf(name, prefix, suffix);
        if (pid <= 0 || pid == getpid() || !ProcessGone(pid)) continue;
        struct stat info {};
        if (fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_uid != geteuid()) continue;
        if (directories ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)) continue;
        // O_NONBLOCK keeps the open from hanging should the name have become a FIFO.
        const int fd = openat(dirFd, name.c_str(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (directories ? O_DIRECTORY : 0));
        if (fd < 0) continue;
        struct stat opened {};
        // The name may have been given to another file since fstatat.
        const bool same = fstat(fd, &opened) == 0 && opened.st_ino == info.st_ino && opened.st_dev == info.st_dev;
        const bool free = same && flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (free) {
            if (directories) {
                std::error_code ec;
                std::filesystem::remove_all(std::filesystem::path(directory) / name, ec);
            } else {
                unlinkat(dirFd, name.c_str(), 0);
            }
        }
        // Also releases the lock, which was held through the removal.
        close(fd);
    }
    closedir(listing);
}
