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

// Makes a new directory under `base`, owner-only whatever the umask, and opens it
// (`*dirFd`, to be closed by the caller). 0, or the errno of what failed; nothing
// is left behind on failure.
int MakePrivateDirectory(const char* base, PrivateDirectory* made, int* dirFd);

// Removes the directory if it is still the one made (and empty). Async-signal-safe.
void RemovePrivateDirectory(const PrivateDirectory& made);
