// What a capture leaves while it runs (its hidden partial output, its scratch
// directory) carries the process's number in its name and stays locked by that
// process; a later run removes what a killed run (SIGKILL, a power cut) left,
// once its process is gone and its lock is free.
#pragma once
#include <string>

// "PREFIX" + this process's number + "-XXXXXX" + "SUFFIX": a pattern for mkstemps
// or mkdtemp whose results RemoveLeftovers recognises.
std::string LeftoverPattern(const std::string& directory, const std::string& prefix, const std::string& suffix);

// Holds an exclusive lock on `fd` for as long as it stays open (where the file
// system has locks at all).
void LockWhileOpen(int fd);

// Removes from `directory` every entry named by LeftoverPattern(prefix, suffix)
// that belongs to this user, whose process has ended and whose lock nobody holds:
// files, or with `directories` whole directories.
void RemoveLeftovers(const std::string& directory, const std::string& prefix, const std::string& suffix,
                     bool directories);
