// Writing, scrubbing and deleting the temporary module file.
//
// The copy is only ever created fresh (exclusively, never through a symbolic link)
// and stays open from its creation to the scrub. The player loads it through that
// descriptor (/proc/self/fd/N), so a file renamed over the name in between is never
// loaded, and the scrub overwrites the show's own file through it, whatever its
// mode, then deletes the name only while it still leads to that file. The one entry
// the show removes without having made it is a non-directory standing at
// "ripperss.uck" in the current directory before start-up, as always: it is
// replaced, never written through. Every file operation of the removal is
// async-signal-safe, so the immediate exit on a second signal can use it too.
#include "assets/module_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "assets/assets.h"
#include "assets/private_directory.h"

const char* const TempModuleFileName = "ripperss.uck";

namespace {

constexpr size_t FillerBytes = 57000;
const uint8_t Filler[FillerBytes] = {};  // not the module: any bytes would do

// The copy the show made, set before each of its pending flags is raised so that
// whoever removes the copy (the scrub or a signal handler) sees a finished record.
std::atomic<int> CopyDescriptor{-1};  // open for reading and writing until the scrub
std::atomic<bool> NamePending{false};  // CopyPath still to be deleted
std::atomic<bool> DirectoryPending{false};  // PrivateDirectory still to be removed
std::atomic<int> DirectoryDescriptor{-1};  // holds the private directory's lock while it lives
char CopyPath[PATH_MAX] = "";
dev_t CopyDevice = 0;
ino_t CopyInode = 0;
PrivateDirectory Private{};

char LoadName[PATH_MAX] = "";
uint16_t Fault = 0;
std::string FaultDetail;

// Marks what a failed place returns when the copy was written but cannot be loaded
// through its descriptor (no /proc): the name alone is then not trusted there.
constexpr int NoDescriptorPath = -1;

// 0, or the errno of the write that failed (ENOSPC for a write that wrote nothing).
int WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

bool SameFile(const struct stat& st, dev_t device, ino_t inode) { return st.st_dev == device && st.st_ino == inode; }

// The scrub and the signal-time removal alike: filler over the show's own file,
// then its name and the private directory, each only if it is still the show's.
void RemoveCopy() {
    const int fd = CopyDescriptor.exchange(-1);
    if (fd >= 0) {
        if (lseek(fd, 0, SEEK_SET) == 0 && ftruncate(fd, 0) == 0) WriteAll(fd, Filler, FillerBytes);
        close(fd);
    }
    struct stat st{};
    if (NamePending.exchange(false) && lstat(CopyPath, &st) == 0 && SameFile(st, CopyDevice, CopyInode))
        unlink(CopyPath);
    if (DirectoryPending.exchange(false)) RemovePrivateDirectory(Private);
    const int dirFd = DirectoryDescriptor.exchange(-1);
    if (dirFd >= 0) close(dirFd);
}

// Takes a freshly created copy into the record, makes it owner-only whatever the
// umask, and writes the whole module into it. 0, or the errno of the failure (the
// copy is then removed again).
int AdoptAndWrite(int fd, const char* path) {
    struct stat st{};
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        return error;
    }
    std::snprintf(CopyPath, sizeof CopyPath, "%s", path);
    CopyDevice = st.st_dev;
    CopyInode = st.st_ino;
    NamePending = true;
    CopyDescriptor = fd;
    int error = fchmod(fd, 0600) == 0 ? 0 : errno;
    if (error == 0) error = WriteAll(fd, ModuleBlock, sizeof ModuleBlock);
    if (error != 0) {
        RemoveCopy();
        return error;
    }
    // The player loads the copy by its descriptor; /proc shows it as a name.
    std::snprintf(LoadName, sizeof LoadName, "/proc/self/fd/%d", fd);
    struct stat seen{};
    if (stat(LoadName, &seen) != 0 || !SameFile(seen, CopyDevice, CopyInode)) LoadName[0] = '\0';
    return 0;
}

// "ripperss.uck" in the current directory; whatever non-directory stood there is
// removed first (start-up replaces it, never writes through it).
int PlaceInCurrentDirectory() {
    struct stat st{};
    if (lstat(TempModuleFileName, &st) == 0 && !S_ISDIR(st.st_mode)) unlink(TempModuleFileName);
    const int fd = open(TempModuleFileName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    const int error = AdoptAndWrite(fd, TempModuleFileName);
    if (error != 0) return error;
    if (LoadName[0] != '\0') return 0;
    // Without /proc the name is all the player has, and here others may rename
    // over it: the private directory is safe for that.
    RemoveCopy();
    return NoDescriptorPath;
}

// "ripperss.uck" in a new private directory under `base`, once the leftovers of
// killed shows there are gone.
int PlaceInPrivateDirectory(const char* base) {
    SweepDeadPrivateDirectories(base, TempModuleFileName);
    int dirFd = -1;
    const int error = MakePrivateDirectory(base, &Private, &dirFd);
    if (error != 0) return error;
    DirectoryPending = true;
    DirectoryDescriptor = dirFd;  // open, and so locked, until the directory is removed
    char path[PATH_MAX];
    const int length = std::snprintf(path, sizeof path, "%s/%s", Private.path, TempModuleFileName);
    int fd = -1, openError = ENAMETOOLONG;
    if (length >= 0 && static_cast<size_t>(length) < sizeof path) {
        fd = openat(dirFd, TempModuleFileName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        openError = fd < 0 ? errno : 0;
    }
    if (fd < 0) {
        RemoveCopy();
        return openError;
    }
    const int writeError = AdoptAndWrite(fd, path);
    if (writeError != 0) return writeError;
    // Nobody else can reach into the directory, so its path is safe without /proc.
    if (LoadName[0] == '\0') std::snprintf(LoadName, sizeof LoadName, "%s", CopyPath);
    return 0;
}

// The player's error code for why a copy could not be written.
uint16_t FaultCode(int error) {
    switch (error) {
        case ENOSPC: case EDQUOT: case EFBIG: return 28;             // "Disk full"
        case EACCES: case EPERM: case EROFS: return 25;              // "Access denied"
        case EMFILE: case ENFILE: return 27;                         // "Too many open files"
        case EEXIST: return 26;                                      // "File exists"
        case ENOENT: case ENOTDIR: case ENAMETOOLONG: case ELOOP: return 30;  // "Invalid path"
        default: return 31;                                          // "Unable to write file"
    }
}

void NoteFailure(const char* where, int error) {
    FaultDetail += FaultDetail.empty() ? "the module copy cannot be written " : "; nor ";
    FaultDetail += where;
    FaultDetail += " (";
    FaultDetail += error == NoDescriptorPath ? "no /proc/self/fd to load it through" : std::strerror(error);
    FaultDetail += ")";
}

}  // namespace

void WriteModuleFile() {
    RemoveCopy();  // a copy left from an earlier run in this process
    LoadName[0] = '\0';
    Fault = 0;
    FaultDetail.clear();
    int error = PlaceInCurrentDirectory();
    if (error == 0) return;
    NoteFailure("in the current directory", error);
    for (const char* base : PrivateDirectoryBases()) {
        if (!base) continue;
        error = PlaceInPrivateDirectory(base);
        if (error == 0) {
            FaultDetail.clear();
            return;
        }
        NoteFailure((std::string("in ") + base).c_str(), error);
    }
    Fault = FaultCode(error);
}

const char* TempModuleLoadName() { return LoadName[0] != '\0' ? LoadName : nullptr; }

uint16_t TempModuleFault() { return Fault; }

const char* TempModuleFaultDetail() { return FaultDetail.c_str(); }

void ScrubTempFile() { RemoveCopy(); }
