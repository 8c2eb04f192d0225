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

}  // namespace

std::array<const char*, 2> PrivateDirectoryBases() {
    const char* temporary = NonEmpty(std::getenv("TMPDIR"));
    return {NonEmpty(std::getenv("XDG_RUNTIME_DIR")), temporary ? temporary : "/tmp"};
}

int MakePrivateDirectory(const char* base, PrivateDirectory* made, int* dirFd) {
    const int length = std::snprintf(made->path, sizeof made->path, "%s/quillmoor-XXXXXX", base);
    if (length < 0 || static_cast<size_t>(length) >= sizeof made->path) return ENAMETOOLONG;
    if (!mkdtemp(made->path)) return errno;
    const int fd = open(made->path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st{};
    int error = 0;
    if (fd < 0) error = errno;
    else if (fstat(fd, &st) != 0) error = errno;
    else if (st.st_uid != geteuid()) error = EPERM;  // not what mkdtemp just made
    else if (fchmod(fd, 0700) != 0) error = errno;    // a umask of 0777 left it 0000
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
