// The module copy's private directory: made by mkdtemp, checked to be the show's
// own new directory before anything goes into it, removed only while it still is.
#include "assets/private_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

const char* NonEmpty(const char* value) { return value && value[0] != '\0' ? value : nullptr; }

// Opens the directory mkdtemp just made at `path`, once it is seen to be the
// caller's own. Under a umask of 0777 mkdtemp makes it with mode 0000, which its
// owner may not open for reading: the owner's rights are given back by name first
// (a chmod succeeds only on a file of our own), and the directory then opened is
// checked to be the one looked at before.
int OpenOwnedDirectory(const char* path, int* dirFd) {
    const int look = open(path, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (look < 0) return errno;
    struct stat seen{};
    int error = fstat(look, &seen) != 0 ? errno : 0;
    close(look);
    if (error != 0) return error;
    if (seen.st_uid != geteuid()) return EPERM;  // not what mkdtemp just made
    if ((seen.st_mode & 0700) != 0700 && chmod(path, 0700) != 0) return errno;
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat opened{};
    if (fstat(fd, &opened) != 0) error = errno;
    else if (opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) error = EPERM;
    if (error != 0) {
        close(fd);
        return error;
    }
    *dirFd = fd;
    return 0;
}

}  // namespace

std::array<const char*, 2> PrivateDirectoryBases() {
    const char* temporary = NonEmpty(std::getenv("TMPDIR"));
    return {NonEmpty(std::getenv("XDG_RUNTIME_DIR")), temporary ? temporary : "/tmp"};
}

int MakePrivateDirectory(const char* base, PrivateDirectory* made, int* dirFd) {
    const int length = std::snprintf(made->path, sizeof made->path, "%s/quillmoor-XXXXXX", base);
    if (length < 0 || static_cast<size_t>(length) >= sizeof made->path) return ENAMETOOLONG;
    if (!mkdtemp(made->path)) return errno;
    int fd = -1;
    int error = OpenOwnedDirectory(made->path, &fd);
    struct stat st{};
    if (error == 0 && fstat(fd, &st) != 0) error = errno;
    if (error == 0 && fchmod(fd, 0700) != 0) error = errno;
    // Held until the descriptor is closed: a file system without locks only means
    // the directory is never swept by a later start.
    if (error == 0) flock(fd, LOCK_EX | LOCK_NB);
    if (error != 0) {
        if (fd >= 0) close(fd);
        if (error != EPERM) rmdir(made->path);  // only what mkdtemp made for us
        return error;
    }
    made->device = st.st_dev;
    made->inode = st.st_ino;
    *dirFd = fd;
    return 0;
}

void RemovePrivateDirectory(const PrivateDirectory& made) {
    struct stat st{};
    if (lstat(made.path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == made.device && st.st_ino == made.inode)
        rmdir(made.path);
}

namespace {

// "quillmoor-" and the six characters mkdtemp puts in.
bool IsPrivateDirectoryName(const char* name) {
    return std::strncmp(name, "quillmoor-", 10) == 0 && std::strlen(name) == 16;
}

constexpr time_t SettledSeconds = 1;  // a live show locks its directory within microseconds

bool Settled(const struct stat& st) {
    const time_t now = time(nullptr);
    const time_t latest = st.st_mtime > st.st_ctime ? st.st_mtime : st.st_ctime;
    return latest + SettledSeconds < now;
}

// One leftover candidate `name` under the open base `baseFd`.
void SweepIfDead(int baseFd, const char* name, const char* copyName) {
    struct stat seen{};
    if (fstatat(baseFd, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(seen.st_mode) ||
        seen.st_uid != geteuid() || !Settled(seen))
        return;
    // A show killed before it gave its directory the owner's rights (umask 0777).
    if ((seen.st_mode & 0700) != 0700 && fchmodat(baseFd, name, 0700, 0) != 0) return;
    const int fd = openat(baseFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat opened{};
    const bool same = fstat(fd, &opened) == 0 && opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino;
    if (same && flock(fd, LOCK_EX | LOCK_NB) == 0) {  // nobody holds it: its show is gone
        unlinkat(fd, copyName, 0);
        unlinkat(baseFd, name, AT_REMOVEDIR);  // fails, keeping it, when anything else is in it
    }
    close(fd);
}

}  // namespace

void SweepDeadPrivateDirectories(const char* base, const char* copyName) {
    const int baseFd = open(base, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (baseFd < 0) return;
    const int listFd = dup(baseFd);
    DIR* list = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (!list) {
        if (listFd >= 0) close(listFd);
        close(baseFd);
        return;
    }
    while (const dirent* entry = readdir(list))
        if (IsPrivateDirectoryName(entry->d_name)) SweepIfDead(baseFd, entry->d_name, copyName);
    closedir(list);
    close(baseFd);
}
