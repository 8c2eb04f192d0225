// The private directory the module copy goes into when the current directory
// cannot hold it: "quillmoor-XXXXXX", mode 0700, under the user's runtime directory
// or the system temporary directory.
#pragma once
#include <limits.h>
#include <sys/types.h>

#include <array>

struct PrivateDirectory {
    char path[PATH_MAX];
    dev_t device;
    ino_t inode;
};

// Where to try, in order: $XDG_RUNTIME_DIR (null when unset or empty), then the
// system temporary directory ($TMPDIR, else /tmp).
std::array<const char*, 2> PrivateDirectoryBases();

// Makes a new directory under `base`, owner-only whatever the umask, opens it
// (`*dirFd`) and locks it (flock) for as long as that descriptor stays open, so
// that a later start can tell it from the leftover of a show that was killed.
// 0, or the errno of what failed; nothing is left behind on failure.
int MakePrivateDirectory(const char* base, PrivateDirectory* made, int* dirFd);

// Removes what shows that no longer run left under `base` (killed while their copy
// existed): every "quillmoor-XXXXXX" directory of this user that nobody holds
// locked and that is more than a second old (a show that has only just made its
// directory has not locked it yet), with the file `copyName` in it. Anything else
// in such a directory keeps it.
void SweepDeadPrivateDirectories(const char* base, const char* copyName);

// Removes the directory if it is still the one made (and empty). Async-signal-safe.
void RemovePrivateDirectory(const PrivateDirectory& made);
