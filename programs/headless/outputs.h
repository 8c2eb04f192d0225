// The files quillmoor-headless writes, made ready before the show renders: the
// directories are created and every output is shown to be writable, so that a
// bad path costs no work and leaves nothing half-written.
#pragma once
#include <string>
#include <vector>

// Creates `dir` and its missing parents and checks that a file can be created in
// it (by making and removing a scratch file). On failure `error` holds one line.
bool PrepareOutputDirectory(const std::string& dir, std::string* error);

// Two outputs that would land in the same file (the same path however written, the
// same file through a link, the same pipe) overwrite each other's work: false,
// with one line in `error` naming both. Devices such as /dev/null may be shared.
// `pictureNamed` tells whether a name in the picture directory is one of the
// run's pictures.
struct OutputPaths {
    std::string pngDir;
    std::string wavPath;
    std::string hashPath;
};
bool OutputsApart(const OutputPaths& paths, bool (*pictureNamed)(const std::string& name, const void* context),
                  const void* context, std::string* error);

// A file written under a temporary name beside its target and renamed onto the
// target once it is complete. A link is followed (the file it names is the one
// replaced); a device or a pipe is written directly, never replaced.
struct PendingFile {
    std::string path;           // as given, for messages
    std::string target;         // the name the finished file takes
    std::string temporaryPath;  // empty when writing directly, or once committed or discarded
    int fd = -1;
};

// Creates the target's directory when missing and opens the temporary file beside
// the target (or the device or pipe itself); fails, with one line in `error`,
// when either cannot be made or the target is a directory.
bool OpenPendingFile(const std::string& path, PendingFile* file, std::string* error);
// Writes `bytes` and gives the file its name.
bool CommitPendingFile(PendingFile* file, const std::vector<char>& bytes, std::string* error);
// Removes the temporary file, leaving the target as it was.
void DiscardPendingFile(PendingFile* file);
