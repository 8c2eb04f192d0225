// The module copy's private directory: made by mkdtemp, checked to be the show's
// own new directory before anything goes into it, removed only while it still is.
#include "assets/private_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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
