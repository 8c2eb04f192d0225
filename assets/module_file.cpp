// Writing, scrubbing and deleting the temporary module file. The file is only
// ever created fresh with owner-only permissions and never opened through a
// symbolic link, so whatever else stands at that name (a link, a pipe, a file
// with a second hard link) cannot make the show write into another file: an old
// entry of that name is removed first, never written through.
#include "assets/module_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "assets/assets.h"

const char* const TempModuleFileName = "ripperss.uck";

namespace {

// Removes whatever non-directory entry has the name, then creates a new regular
// file exclusively. Returns -1 when that cannot be done (the player then reports
// that the module file cannot be opened).
int CreateFresh() {
    struct stat st{};
    if (lstat(TempModuleFileName, &st) == 0 && !S_ISDIR(st.st_mode)) unlink(TempModuleFileName);
    return open(TempModuleFileName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

void WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a failed write is not reported; the player's load tells
        data += n;
        size -= static_cast<size_t>(n);
    }
}

}  // namespace

void WriteModuleFile() {
    const int fd = CreateFresh();
    if (fd < 0) return;
    WriteAll(fd, ModuleBlock, sizeof ModuleBlock);
    close(fd);
}

void ScrubTempFile() {
    // Overwrite our own file in place (same inode, still a plain file of one link),
    // so the module's bytes are gone from the disk blocks too, then delete it.
    const int fd = open(TempModuleFileName, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st{};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
            if (ftruncate(fd, 0) == 0) {
                const std::vector<uint8_t> filler(57000, 0);
                WriteAll(fd, filler.data(), filler.size());
            }
        }
        close(fd);
    }
    struct stat st{};
    if (lstat(TempModuleFileName, &st) == 0 && !S_ISDIR(st.st_mode)) unlink(TempModuleFileName);
}
