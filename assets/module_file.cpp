// Writing, scrubbing and deleting the temporary module file. The file is only
// ever created fresh with owner-only permissions and never opened through a
// symbolic link, so whatever else stands at that name (a link, a pipe, a file
// with a second hard link, a file we may not remove) cannot make the show write
// into another file: an old entry of that name is removed first, never written
// through, and the scrub touches only the file the show itself created.
#include "assets/module_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "assets/assets.h"

const char* const TempModuleFileName = "ripperss.uck";

namespace {

// The file WriteModuleFile created, so that the scrub never touches another one.
bool Created = false;
dev_t CreatedDevice = 0;
ino_t CreatedInode = 0;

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
    Created = false;
    const int fd = CreateFresh();
    if (fd < 0) return;
    struct stat st{};
    if (fstat(fd, &st) == 0) {
        Created = true;
        CreatedDevice = st.st_dev;
        CreatedInode = st.st_ino;
    }
    WriteAll(fd, ModuleBlock, sizeof ModuleBlock);
    close(fd);
}

void ScrubTempFile() {
    if (!Created) return;  // nothing of ours stands at that name
    Created = false;
    // Truncate our own file (the same inode, still a plain file of one link) and
    // fill it with 57,000 bytes that are not the module, then delete the name.
    const int fd = open(TempModuleFileName, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st{};
    const bool ours = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
                      st.st_dev == CreatedDevice && st.st_ino == CreatedInode;
    if (ours && ftruncate(fd, 0) == 0) {
        const std::vector<uint8_t> filler(57000, 0);
        WriteAll(fd, filler.data(), filler.size());
    }
    close(fd);
    if (ours) unlink(TempModuleFileName);
}
